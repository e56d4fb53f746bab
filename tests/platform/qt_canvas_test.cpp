#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "busy_cursor.h"
#include "qt_canvas.h"
#include "reference_lines.h"
#include "timage.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

QImage white_image(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Every pixel that is not white.
PixelSet inked(const QImage& image) {
  PixelSet result;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != kWhite) result.insert({x, y});
    }
  }
  return result;
}

PixelSet shifted(const PixelSet& pixels, int dx, int dy) {
  PixelSet result;
  for (auto [x, y] : pixels) result.insert({x + dx, y + dy});
  return result;
}

PixelSet inside(const PixelSet& pixels, int w, int h) {
  PixelSet result;
  for (auto [x, y] : pixels) {
    if (x >= 0 && y >= 0 && x < w && y < h) result.insert({x, y});
  }
  return result;
}

// ---- thin lines ------------------------------------------------------------------------------
struct LineCase {
  int x0, y0, x1, y1;
  PixelSet pixels;
};

TEST(ImageCanvasLines, ThinLinesAreBresenhamWithoutTheirEndPixel) {
  const std::vector<LineCase> cases = {
      {2, 3, 7, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},  // right
      {7, 3, 2, 3, {{7, 3}, {6, 3}, {5, 3}, {4, 3}, {3, 3}}},  // left: the start stays
      {4, 1, 4, 5, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},          // down
      {4, 5, 4, 1, {{4, 5}, {4, 4}, {4, 3}, {4, 2}}},          // up
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},  // shallow slope
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},                  // 45 degrees
      {3, 0, 1, 6, {{3, 0}, {3, 1}, {2, 2}, {2, 3}, {2, 4}, {1, 5}}},  // steep, leftwards
      {5, 5, 5, 5, {}},                                         // empty line
  };
  for (const LineCase& line : cases) {
    QImage image = white_image(10, 8);
    TImageCanvas canvas(&image);
    canvas.MoveTo(line.x0, line.y0);
    canvas.LineTo(line.x1, line.y1);
    EXPECT_EQ(inked(canvas.Image()), line.pixels)
        << line.x0 << "," << line.y0 << " -> " << line.x1 << "," << line.y1;
    EXPECT_EQ(canvas.PenX(), line.x1);
    EXPECT_EQ(canvas.PenY(), line.y1);
  }
}

TEST(ImageCanvasLines, PolylineJoinsWithoutGapsAndInThePenColour) {
  QImage image = white_image(10, 10);
  TImageCanvas canvas(&image);
  canvas.SetPenColor(0x0000FF);  // red as 0x00BBGGRR
  canvas.MoveTo(1, 1);
  canvas.LineTo(5, 1);
  canvas.LineTo(5, 4);
  canvas.LineTo(1, 4);
  const PixelSet expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3},
                             {5, 4}, {4, 4}, {3, 4}, {2, 4}};
  const QImage& result = canvas.Image();
  EXPECT_EQ(inked(result), expected);
  EXPECT_EQ(result.pixel(5, 2), qRgb(255, 0, 0));
}

// Lines partly or wholly outside the image set exactly the pixels that the same lines set
// inside a larger image, and lines millions of pixels long cost nothing.
TEST(ImageCanvasLines, ClippingKeepsThePixelsOfTheWholeLine) {
  const int w = 16, h = 12, margin = 40;
  const std::vector<std::array<int, 4>> lines = {
      {-30, -7, 25, 20}, {20, -3, -9, 14}, {-5, 6, 30, 6},  {7, -20, 9, 40},
      {-25, 30, 40, -25}, {15, 11, -1, -1}, {-3, -3, -1, -9}, {3, 13, 40, 50},
  };
  for (const auto& l : lines) {
    QImage small = white_image(w, h);
    TImageCanvas small_canvas(&small);
    small_canvas.MoveTo(l[0], l[1]);
    small_canvas.LineTo(l[2], l[3]);

    QImage big = white_image(w + 2 * margin, h + 2 * margin);
    TImageCanvas big_canvas(&big);
    big_canvas.MoveTo(l[0] + margin, l[1] + margin);
    big_canvas.LineTo(l[2] + margin, l[3] + margin);

    EXPECT_EQ(inked(small_canvas.Image()),
              inside(shifted(inked(big_canvas.Image()), -margin, -margin), w, h))
        << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
  }

  QImage image = white_image(20, 10);
  TImageCanvas canvas(&image);
  const auto start = std::chrono::steady_clock::now();
  canvas.MoveTo(-2000000000, 5);
  canvas.LineTo(2000000000, 5);
  canvas.MoveTo(-1000000000, -1000000000);
  canvas.LineTo(1000000000, 1000000000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  PixelSet expected;
  for (int x = 0; x < 20; ++x) expected.insert({x, 5});
  for (int i = 0; i < 10; ++i) expected.insert({i, i});
  EXPECT_EQ(inked(canvas.Image()), expected);
}

// Direct pixel writes and QPainter drawing mix in the order of the calls.
TEST(ImageCanvasLines, ThinLinesAndPainterShapesKeepTheirOrder) {
  QImage image = white_image(12, 12);
  TImageCanvas canvas(&image);
  canvas.MoveTo(0, 5);
  canvas.LineTo(12, 5);
  canvas.SetBrushColor(clWhite);
  canvas.SetPenColor(clWhite);
  canvas.Rectangle(2, 2, 8, 8);  // covers the middle of the line
  canvas.SetPenColor(clBlack);
  canvas.MoveTo(5, 0);
  canvas.LineTo(5, 12);
  const QImage& result = canvas.Image();
  EXPECT_EQ(result.pixel(1, 5), kBlack);
  EXPECT_EQ(result.pixel(4, 5), kWhite);
  EXPECT_EQ(result.pixel(8, 5), kBlack);
  EXPECT_EQ(result.pixel(5, 4), kBlack);
}

TEST(ImageCanvasLines, WidePensDrawThroughThePainterWhenThePictureIsRead) {
  QImage image = white_image(30, 20);
  TImageCanvas canvas(&image);
  canvas.SetPenWidth(3);
  canvas.MoveTo(5, 10);
  for (int x = 6; x <= 25; ++x) canvas.LineTo(x, 10);
  const QImage& result = canvas.Image();
  for (int x = 6; x <= 24; ++x) {  // the round caps end less than a pen width further
    EXPECT_EQ(result.pixel(x, 9), kBlack) << x;
    EXPECT_EQ(result.pixel(x, 11), kBlack) << x;
  }
  EXPECT_EQ(result.pixel(15, 7), kWhite);
  EXPECT_EQ(result.pixel(15, 13), kWhite);
  EXPECT_EQ(canvas.PenX(), 25);

  // A curve that turns back in its column keeps the far end of the turn.
  canvas.MoveTo(3, 2);
  canvas.LineTo(3, 8);
  canvas.LineTo(3, 5);
  canvas.LineTo(4, 5);
  const QImage& turned = canvas.Image();
  EXPECT_EQ(turned.pixel(3, 7), kBlack);
  EXPECT_EQ(turned.pixel(3, 12), kWhite);
}

// ---- runs of lines against the reference -------------------------------------------------------
// Points as a densely sampled curve gives them (mostly the same pixel or the next one), mixed
// with jumps inside the image, to points around it and to points far outside, in every
// direction.
std::vector<TCanvasPoint> random_polyline(std::mt19937& rng, int w, int h, int count) {
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<int> step(-2, 2);
  std::uniform_int_distribution<int> across_x(-2 * w, 3 * w), across_y(-2 * h, 3 * h);
  std::uniform_int_distribution<int> inside_x(0, w - 1), inside_y(0, h - 1);
  std::vector<TCanvasPoint> points;
  TCanvasPoint at{inside_x(rng), inside_y(rng)};
  for (int i = 0; i < count; ++i) {
    const int k = kind(rng);
    if (k < 30) {
      // the same pixel again
    } else if (k < 70) {
      at = {at.x + step(rng), at.y + step(rng)};
    } else if (k < 85) {
      at = {inside_x(rng), inside_y(rng)};
    } else {
      at = {across_x(rng), across_y(rng)};
    }
    points.push_back(at);
  }
  return points;
}

struct Format {
  QImage::Format format;
  const char* name;
};

// Thin lines drawn one LineTo at a time and in runs of any length give exactly the pixels of
// the plain rasteriser, in every 32-bit format, also when the pen position starts or ends
// outside the image and across colour changes.
TEST(ImageCanvasRuns, ThinLinesAreThePixelsOfTheReference) {
  const std::vector<Format> formats = {{QImage::Format_RGB32, "RGB32"},
                                       {QImage::Format_ARGB32, "ARGB32"},
                                       {QImage::Format_ARGB32_Premultiplied, "ARGB32 premultiplied"}};
  std::mt19937 rng(20261226);
  std::uniform_int_distribution<int> size(1, 70);
  std::uniform_int_distribution<int> run(1, 40);
  std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
  for (const Format& format : formats) {
    for (int round = 0; round < 150; ++round) {
      const int w = size(rng), h = size(rng);
      const std::vector<TCanvasPoint> points = random_polyline(rng, w, h, 200);
      const TColor first = colour(rng), second = colour(rng);
      QImage one_by_one(w, h, format.format), in_runs(w, h, format.format);
      QImage reference(w, h, format.format);
      for (QImage* image : {&one_by_one, &in_runs, &reference}) image->fill(Qt::white);
      TImageCanvas by_line(&one_by_one), by_run(&in_runs);
      const int32_t width = round % 3 == 0 ? 0 : 1;  // 0 and 1 are both the thin pen
      for (TCanvas* canvas : {static_cast<TCanvas*>(&by_line), static_cast<TCanvas*>(&by_run)}) {
        canvas->SetPenWidth(width);
        canvas->SetPenColor(first);
        canvas->MoveTo(points[0].x, points[0].y);
      }
      for (std::size_t i = 1; i < points.size(); ++i) {
        by_line.LineTo(points[i].x, points[i].y);
        if (i == points.size() / 2) by_line.SetPenColor(second);
      }
      for (std::size_t i = 1; i < points.size();) {
        const std::size_t end = std::min(points.size(), i + run(rng));
        const std::size_t half = points.size() / 2;
        if (i <= half && half < end) {  // the colour changes after the same point
          by_run.PolylineTo(&points[i], half + 1 - i);
          by_run.SetPenColor(second);
          i = half + 1;
          continue;
        }
        by_run.PolylineTo(&points[i], end - i);
        i = end;
      }
      for (std::size_t i = 1; i < points.size(); ++i) {
        reference_thin_line(reference, points[i - 1].x, points[i - 1].y, points[i].x,
                            points[i].y, i <= points.size() / 2 ? first : second);
      }
      const std::string where = std::string(format.name) + ", round " + std::to_string(round);
      EXPECT_TRUE(by_line.Image() == reference) << where;
      EXPECT_TRUE(by_run.Image() == reference) << where;
      EXPECT_EQ(by_run.PenX(), points.back().x) << where;
      EXPECT_EQ(by_run.PenY(), points.back().y) << where;
      EXPECT_EQ(by_line.PenX(), points.back().x) << where;
    }
  }
}

// Wide pens and pictures without 32-bit pixels draw through the painter: a run of lines gives
// the pixels of the same LineTo calls one at a time.
TEST(ImageCanvasRuns, WidePensAndOtherFormatsDrawRunsAsSingleLines) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> run(1, 30);
  struct Case {
    QImage::Format format;
    int32_t pen_width;
  };
  const std::vector<Case> cases = {{QImage::Format_RGB32, 2}, {QImage::Format_RGB32, 3},
                                   {QImage::Format_RGB32, 5}, {QImage::Format_RGB16, 1},
                                   {QImage::Format_RGB16, 2}, {QImage::Format_RGB888, 1}};
  for (const Case& c : cases) {
    for (int round = 0; round < 30; ++round) {
      const int w = 60, h = 45;
      const std::vector<TCanvasPoint> points = random_polyline(rng, w, h, 150);
      QImage one_by_one(w, h, c.format), in_runs(w, h, c.format);
      one_by_one.fill(Qt::white);
      in_runs.fill(Qt::white);
      TImageCanvas by_line(&one_by_one), by_run(&in_runs);
      for (TCanvas* canvas : {static_cast<TCanvas*>(&by_line), static_cast<TCanvas*>(&by_run)}) {
        canvas->SetPenWidth(c.pen_width);
        canvas->SetPenColor(0x2080F0);
        canvas->MoveTo(points[0].x, points[0].y);
      }
      for (std::size_t i = 1; i < points.size(); ++i) by_line.LineTo(points[i].x, points[i].y);
      for (std::size_t i = 1; i < points.size();) {
        const std::size_t end = std::min(points.size(), i + run(rng));
        by_run.PolylineTo(&points[i], end - i);
        i = end;
      }
      EXPECT_TRUE(by_line.Image() == by_run.Image())
          << "format " << c.format << ", pen " << c.pen_width << ", round " << round;
      EXPECT_EQ(by_run.PenX(), points.back().x);
      EXPECT_EQ(by_run.PenY(), points.back().y);
    }
  }
}

// The surface keeps its hold on the pixels between lines; a copy of the picture taken
// meanwhile, also straight from the image object, keeps what it had.
TEST(ImageCanvasRuns, ACopyTakenBetweenLinesKeepsItsPixels) {
  QImage image = white_image(20, 10);
  TImageCanvas canvas(&image);
  canvas.MoveTo(0, 2);
  canvas.LineTo(20, 2);
  const QImage copy = image;  // while the surface paints
  canvas.MoveTo(0, 5);
  canvas.LineTo(20, 5);
  const QImage read = canvas.Image();  // after the surface ended painting
  const TCanvasPoint run[] = {{0, 8}, {20, 8}};
  canvas.MoveTo(0, 7);
  canvas.PolylineTo(run, 2);
  EXPECT_EQ(copy.pixel(10, 2), kBlack);
  EXPECT_EQ(copy.pixel(10, 5), kWhite);
  EXPECT_EQ(read.pixel(10, 5), kBlack);
  EXPECT_EQ(read.pixel(10, 8), kWhite);
  EXPECT_EQ(canvas.Image().pixel(10, 8), kBlack);
  EXPECT_EQ(image.pixel(10, 8), kBlack);
}

// ---- shapes ----------------------------------------------------------------------------------
PixelSet box(int x1, int y1, int x2, int y2) {
  PixelSet result;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) result.insert({x, y});
  }
  return result;
}

PixelSet outline(int x1, int y1, int x2, int y2) {
  PixelSet result = box(x1, y1, x2, y2);
  for (const Pixel& p : box(x1 + 1, y1 + 1, x2 - 1, y2 - 1)) result.erase(p);
  return result;
}

TEST(ImageCanvasShapes, RectangleLeavesOutRightAndBottomAndFillsWithASolidBrush) {
  QImage image = white_image(12, 10);
  TImageCanvas canvas(&image);
  canvas.SetBrushColor(0xFF0000);  // blue
  canvas.Rectangle(2, 3, 8, 7);
  const QImage& result = canvas.Image();
  EXPECT_EQ(inked(result), box(2, 3, 8, 7));
  EXPECT_EQ(result.pixel(2, 3), kBlack);   // outline in the pen colour
  EXPECT_EQ(result.pixel(7, 6), kBlack);
  EXPECT_EQ(result.pixel(4, 5), qRgb(0, 0, 255));
}

TEST(ImageCanvasShapes, ClearBrushDrawsOnlyTheOutlineAndAColourMakesItSolidAgain) {
  QImage image = white_image(12, 10);
  image.setPixel(4, 5, qRgb(0, 255, 0));
  TImageCanvas canvas(&image);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  canvas.Rectangle(2, 3, 8, 7);
  {
    const QImage& result = canvas.Image();
    PixelSet expected = outline(2, 3, 8, 7);
    expected.insert({4, 5});
    EXPECT_EQ(inked(result), expected);
  }
  canvas.SetBrushColor(clWhite);
  EXPECT_EQ(canvas.BrushStyle(), TBrushStyle::bsSolid);
  canvas.Rectangle(2, 3, 8, 7);
  EXPECT_EQ(inked(canvas.Image()), outline(2, 3, 8, 7));
}

TEST(ImageCanvasShapes, EllipseStaysInsideItsBoundsAndIsHollowWithAClearBrush) {
  QImage image = white_image(20, 20);
  TImageCanvas canvas(&image);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  canvas.Ellipse(3, 4, 13, 14);
  const PixelSet ring = inked(canvas.Image());
  EXPECT_FALSE(ring.empty());
  for (auto [x, y] : ring) {
    EXPECT_TRUE(x >= 3 && x < 13 && y >= 4 && y < 14) << x << "," << y;
  }
  EXPECT_TRUE(ring.count({3, 8}) && ring.count({12, 8}) && ring.count({8, 4}) &&
              ring.count({8, 13}));
  EXPECT_FALSE(ring.count({8, 9}));  // hollow

  // The curves' small ring, 4 by 4: round, without its corners.
  QImage small = white_image(10, 10);
  TImageCanvas small_canvas(&small);
  small_canvas.SetBrushStyle(TBrushStyle::bsClear);
  small_canvas.Ellipse(3, 4, 7, 8);
  EXPECT_EQ(inked(small_canvas.Image()), (PixelSet{{4, 4}, {5, 4}, {3, 5}, {6, 5}, {3, 6},
                                                   {6, 6}, {4, 7}, {5, 7}}));
}

TEST(ImageCanvasShapes, SmallEllipseWithAWidePenIsASolidDot) {
  QImage image = white_image(10, 10);
  TImageCanvas canvas(&image);
  canvas.SetPenWidth(2);
  canvas.SetBrushColor(clWhite);
  canvas.Ellipse(4, 4, 6, 6);
  const PixelSet dot = inked(canvas.Image());
  EXPECT_TRUE(dot.count({4, 4}) && dot.count({5, 4}) && dot.count({4, 5}) && dot.count({5, 5}));
  for (auto [x, y] : dot) EXPECT_TRUE(x >= 3 && x <= 6 && y >= 3 && y <= 6) << x << "," << y;
}

// Ellipses near, across and beyond every edge of a small picture leave exactly the pixels that
// the painter leaves when it is given every one of them: on a pixmap of the same size, where
// none is left out for lying outside. (A picture large enough to hold them whole, cropped, is
// no reference at the edges: the painter draws some small thin rings a pixel beyond their
// bounds there, and leaves them out itself where their bounds lie outside.) For every pen
// width, filled and hollow.
TEST(ImageCanvasShapes, EllipsesOutsideThePictureChangeNothingAndEllipsesAcrossItsEdgesAreClipped) {
  constexpr int kWidth = 40, kHeight = 30;
  struct Size {
    int w, h;
  };
  // The legend's product dot, the curves' ring, and larger ones.
  const std::vector<Size> sizes = {{2, 2}, {4, 4}, {9, 5}, {15, 22}};
  // Left (top) corners from beyond the near edge by up to 9 pixels, across both edges, and
  // beyond the far edge by up to 9 pixels.
  auto corners = [](int extent, int picture) {
    std::vector<int> at;
    for (int gap = 0; gap <= 9; ++gap) at.push_back(-extent - gap);
    at.push_back(-extent + 1);
    at.push_back(picture / 2 - extent / 2);
    at.push_back(picture - 1);
    for (int gap = 0; gap <= 9; ++gap) at.push_back(picture + gap);
    return at;
  };
  for (int32_t pen_width = 1; pen_width <= 5; ++pen_width) {
    for (const bool solid : {true, false}) {
      QImage small = white_image(kWidth, kHeight);
      QPixmap every(kWidth, kHeight);
      every.fill(Qt::white);
      TImageCanvas small_canvas(&small);
      auto every_canvas = std::make_unique<TPainterCanvas>(&every);
      for (TPainterCanvas* canvas : {static_cast<TPainterCanvas*>(&small_canvas),
                                     every_canvas.get()}) {
        canvas->SetPenWidth(pen_width);
        canvas->SetBrushColor(0x00FFFF);  // yellow inside
        if (!solid) canvas->SetBrushStyle(TBrushStyle::bsClear);
      }
      int n = 0;
      for (const Size& size : sizes) {
        for (const int x : corners(size.w, kWidth)) {
          for (const int y : corners(size.h, kHeight)) {
            const TColor pen = (++n % 2 == 0) ? clBlack : 0xFF0000;  // black and blue rings
            small_canvas.SetPenColor(pen);
            every_canvas->SetPenColor(pen);
            small_canvas.Ellipse(x, y, x + size.w, y + size.h);
            // The corners in the other order: the same ellipse.
            every_canvas->Ellipse(x + size.w, y + size.h, x, y);
          }
        }
      }
      const std::string label = std::to_string(pen_width) + (solid ? " solid" : "");
      every_canvas.reset();  // ends its painting
      const QImage& picture = small_canvas.Image();
      QImage reference = every.toImage().convertToFormat(picture.format());
      EXPECT_TRUE(picture == reference) << label;
      EXPECT_FALSE(inked(picture).empty());
    }
  }
}

// Wide lines are stroked whole: the fraction bars of the legend and bent polylines, from beyond
// each edge by up to 9 pixels, across both edges and inside, against a surface that draws
// every one of them.
TEST(ImageCanvasLines, WideLinesOutsideThePictureChangeNothingAndWideLinesAcrossItsEdgesAreClipped) {
  constexpr int kWidth = 40, kHeight = 30;
  struct Shape {
    std::vector<std::pair<int, int>> steps;  // from the start point
  };
  const std::vector<Shape> shapes = {
      {{{12, 0}}}, {{{0, 7}}}, {{{5, 5}, {10, 0}}}, {{{0, 0}}}, {{{-6, 3}, {-6, 9}, {4, 9}}}};
  auto starts = [](int picture) {
    std::vector<int> at;
    for (int gap = -9; gap <= 0; ++gap) at.push_back(gap - 12);
    for (int gap = -3; gap <= 3; ++gap) at.push_back(gap);
    at.push_back(picture / 2);
    for (int gap = -3; gap <= 9; ++gap) at.push_back(picture + gap);
    return at;
  };
  for (int32_t pen_width = 2; pen_width <= 5; ++pen_width) {
    QImage small = white_image(kWidth, kHeight);
    QPixmap every(kWidth, kHeight);
    every.fill(Qt::white);
    TImageCanvas small_canvas(&small);
    auto every_canvas = std::make_unique<TPainterCanvas>(&every);
    for (TPainterCanvas* canvas : {static_cast<TPainterCanvas*>(&small_canvas),
                                   every_canvas.get()}) {
      int n = 0;
      canvas->SetPenWidth(pen_width);
      for (const Shape& shape : shapes) {
        for (const int x : starts(kWidth)) {
          for (const int y : starts(kHeight)) {
            canvas->SetPenColor((++n % 2 == 0) ? clBlack : 0xFF0000);
            canvas->MoveTo(x, y);
            for (auto [dx, dy] : shape.steps) canvas->LineTo(x + dx, y + dy);
          }
        }
      }
      canvas->MoveTo(0, 0);  // the last line is stroked
    }
    every_canvas.reset();  // ends its painting
    const QImage& picture = small_canvas.Image();
    QImage reference = every.toImage().convertToFormat(picture.format());
    EXPECT_TRUE(picture == reference) << pen_width;
    EXPECT_FALSE(inked(picture).empty());
  }
}

// ---- text ------------------------------------------------------------------------------------
TEST(ImageCanvasText, ArialIsLiberationSansWithPixelHeightsAndNoAntialiasing) {
  QImage image = white_image(120, 40);
  TImageCanvas canvas(&image);
  canvas.SetFontName("Arial");
  canvas.SetFontHeight(-20);
  EXPECT_EQ(canvas.TextWidth("sin(x)"), 49);
  EXPECT_EQ(canvas.TextHeight("sin(x)"), 22);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  canvas.TextOut(10, 5, "sin(x)");
  const QImage& result = canvas.Image();
  const PixelSet ink = inked(result);
  ASSERT_FALSE(ink.empty());
  for (auto [x, y] : ink) {
    EXPECT_EQ(result.pixel(x, y), kBlack) << "grey pixel at " << x << "," << y;
    EXPECT_TRUE(x >= 10 && x < 10 + 49 && y >= 5 && y < 5 + 22) << x << "," << y;
  }
  canvas.SetFontHeight(-10);
  EXPECT_LT(canvas.TextWidth("sin(x)"), 49);
}

TEST(ImageCanvasText, SolidBrushFillsTheTextCellAndAClearOneKeepsTheBackground) {
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 255));
  TImageCanvas canvas(&image);
  canvas.SetFontName("Arial");
  canvas.SetFontHeight(-20);
  canvas.SetBrushColor(clWhite);
  canvas.TextOut(5, 5, "x");
  const int w = canvas.TextWidth("x");
  const int h = canvas.TextHeight("x");
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  canvas.TextOut(40, 5, "x");
  const QImage& result = canvas.Image();
  for (int y = 5; y < 5 + h; ++y) {
    for (int x = 5; x < 5 + w; ++x) EXPECT_NE(result.pixel(x, y), qRgb(0, 0, 255));
  }
  EXPECT_EQ(result.pixel(5 + w, 5), qRgb(0, 0, 255));
  EXPECT_EQ(result.pixel(40, 5), qRgb(0, 0, 255));  // the cell's corner is blank in "x"
  int black = 0;
  for (int y = 5; y < 5 + h; ++y) {
    for (int x = 40; x < 40 + w; ++x) black += result.pixel(x, y) == kBlack;
  }
  EXPECT_GT(black, 10);
}

TEST(ImageCanvasText, WindowsCodePageTextIsShownAsUnicode) {
  EXPECT_EQ(cp1250_to_qstring("\x9e\xe8\xec\x8a \xf8\xe1" "d"), QString::fromUtf8("žčěŠ řád"));
  QImage image = white_image(80, 30);
  TImageCanvas canvas(&image);
  canvas.SetFontName("Arial");
  canvas.SetFontHeight(-20);
  EXPECT_EQ(canvas.TextWidth("\xe8"), canvas.TextWidth("c"));  // č and c share an advance
}

// Texts near, across and beyond every edge of a small picture leave exactly the pixels that the
// same texts leave on the same part of a picture large enough to hold them whole, where none is
// left out for lying outside.
TEST(ImageCanvasText, TextsOutsideThePictureChangeNothingAndTextsAcrossItsEdgesAreClipped) {
  constexpr int kWidth = 120, kHeight = 60, kMargin = 250;
  const std::vector<int> xs = {-200, -90, -60, -43, -41, -35, -10, 0, 50, kWidth - 8,
                               kWidth + 5, kWidth + 40, kWidth + 42, kWidth + 80};
  const std::vector<int> ys = {-200, -90, -47, -43, -41, -30, -12, 0, 20, kHeight - 5,
                               kHeight + 30, kHeight + 41, kHeight + 43, kHeight + 90};
  for (const int32_t font_height : {-20, -10, 25}) {
    for (const bool solid : {true, false}) {
      QImage small = white_image(kWidth, kHeight);
      QImage large = white_image(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
      TImageCanvas small_canvas(&small), large_canvas(&large);
      for (TImageCanvas* canvas : {&small_canvas, &large_canvas}) {
        canvas->SetFontName("Arial");
        canvas->SetFontHeight(font_height);
        canvas->SetBrushColor(0x00FFFF);  // yellow cells
        if (!solid) canvas->SetBrushStyle(TBrushStyle::bsClear);
      }
      int n = 0;
      for (const int x : xs) {
        for (const int y : ys) {
          const char* text = (++n % 3 == 0) ? "\xc8j(f)W" : (n % 3 == 1 ? "sin" : "_Q|");
          small_canvas.TextOut(x, y, text);
          large_canvas.TextOut(x + kMargin, y + kMargin, text);
        }
      }
      const QImage expected = large_canvas.Image().copy(kMargin, kMargin, kWidth, kHeight);
      EXPECT_TRUE(small_canvas.Image() == expected) << font_height << (solid ? " solid" : "");
      EXPECT_FALSE(inked(expected).empty());
    }
  }
}

// ---- the drawing-area control ------------------------------------------------------------------
TEST(DrawingArea, PictureCoversTheControlAndKeepsWhatWasDrawnWhenItGrows) {
  TImage image;
  image.setMinimumHeight(100);
  image.setGeometry(0, 0, 200, 50);
  EXPECT_EQ(image.Width(), 200);
  EXPECT_EQ(image.Height(), 100);  // the minimum height holds
  TCanvas& canvas = image.Canvas();
  canvas.MoveTo(0, 0);
  canvas.LineTo(200, 100);
  EXPECT_EQ(image.Picture().size(), QSize(200, 100));

  image.setGeometry(0, 0, 300, 150);  // hidden: no resize event yet
  const QImage& grown = image.Picture();
  EXPECT_EQ(grown.size(), QSize(300, 150));
  EXPECT_EQ(grown.pixel(0, 0), kBlack);
  EXPECT_EQ(grown.pixel(100, 50), kBlack);
  EXPECT_EQ(grown.pixel(250, 120), kWhite);

  image.setGeometry(0, 0, 120, 110);  // shrinking keeps the whole picture
  EXPECT_EQ(image.Picture().size(), QSize(300, 150));
  EXPECT_EQ(image.Width(), 120);
  EXPECT_EQ(image.Picture().pixel(198, 99), kBlack);
}

TEST(DrawingArea, ShowsItsPicture) {
  TImage image;
  image.resize(60, 40);
  image.show();
  TCanvas& canvas = image.Canvas();
  canvas.SetBrushColor(0x00FF00);
  canvas.SetPenColor(0x00FF00);
  canvas.Rectangle(0, 0, 60, 40);
  const QImage shown = image.grab().toImage();
  EXPECT_EQ(shown.pixel(30, 20), qRgb(0, 255, 0));
}

TEST(DrawingArea, ForwardsPressesOfTheThreeButtons) {
  TImage image;
  image.resize(100, 100);
  image.show();
  std::vector<std::tuple<TMouseButton, int, int>> presses;
  image.SetOnMouseDown(
      [&](TMouseButton button, int32_t x, int32_t y) { presses.emplace_back(button, x, y); });
  QTest::mousePress(&image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
  QTest::mousePress(&image, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
  QTest::mousePress(&image, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 60));
  QTest::mousePress(&image, Qt::BackButton, Qt::NoModifier, QPoint(70, 80));
  using P = std::tuple<TMouseButton, int, int>;
  EXPECT_EQ(presses, (std::vector<P>{P{TMouseButton::mbLeft, 10, 20},
                                     P{TMouseButton::mbRight, 30, 40},
                                     P{TMouseButton::mbMiddle, 50, 60}}));
}

TEST(HourglassCursor, IsSetForTheApplicationAndResetOnce) {
  set_hourglass_cursor(true);
  set_hourglass_cursor(true);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  set_hourglass_cursor(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- printer page ------------------------------------------------------------------------------
TEST(PrinterCanvas, DrawsAPageIntoThePdfOfTheDefaultPrinter) {
  const QString path = QString(RALVEX_TEST_OUTPUT_DIR) + "/printer_canvas.pdf";
  QFile::remove(path);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setResolution(300);
  printer.setPageOrientation(QPageLayout::Landscape);
  {
    TPrinterCanvas canvas(&printer);
    EXPECT_GT(canvas.PageWidth(), canvas.PageHeight());
    canvas.SetFontName("Arial");
    canvas.SetFontHeight(-40);
    EXPECT_GT(canvas.TextWidth("sin(x)"), 80);
    canvas.MoveTo(100, 100);
    canvas.LineTo(1000, 100);
    canvas.SetPenWidth(2);
    canvas.LineTo(1000, 800);
    canvas.LineTo(100, 800);
    canvas.Ellipse(400, 400, 410, 410);
    canvas.TextOut(200, 200, "f1(x) = \xe8");
    canvas.EndDoc();
  }
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  EXPECT_GT(pdf.size(), 1000);
}

// One page of a PDF as a greyscale picture of the whole sheet at 300 dpi; null when poppler's
// pdftoppm is not installed.
QImage render_pdf_page(const QString& pdf, int page) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (tool.isEmpty()) return {};
  const QString stem = pdf + QStringLiteral(".") + QString::number(page);
  const QString number = QString::number(page);
  QProcess::execute(tool, {"-r", "300", "-gray", "-png", "-f", number, "-l", number, "-singlefile",
                           pdf, stem});
  return QImage(stem + QStringLiteral(".png"));
}

bool white_outside(const QImage& sheet, const QRect& area) {
  for (int y = 0; y < sheet.height(); ++y) {
    for (int x = 0; x < sheet.width(); ++x) {
      if (!area.contains(x, y) && qGray(sheet.pixel(x, y)) < 250) return false;
    }
  }
  return true;
}

bool dark_at(const QImage& sheet, QPoint at) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      if (sheet.valid(at + QPoint(dx, dy)) && qGray(sheet.pixel(at + QPoint(dx, dy))) < 100) {
        return true;
      }
    }
  }
  return false;
}

// Whatever is drawn beyond the page, on every page, stays off the paper's margins, while what
// lies on the page reaches up to its edges.
TEST(PrinterCanvas, ClipsEveryPageToThePrintableArea) {
  QTemporaryDir dir;
  const QString path = dir.filePath("clipped.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setResolution(300);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();  // within the sheet
  ASSERT_GT(page.left(), 0);  // the default margins
  {
    TPrinterCanvas canvas(&printer);
    const int32_t w = canvas.PageWidth();
    const int32_t h = canvas.PageHeight();
    for (int sheet = 0; sheet < 2; ++sheet) {
      if (sheet == 1) {
        ASSERT_TRUE(canvas.NewPage());
      }
      canvas.SetPenWidth(1);
      canvas.MoveTo(w / 2, -900);  // thin, from far above to far below
      canvas.LineTo(w / 2, h + 900);
      canvas.SetPenWidth(5);
      canvas.MoveTo(-900, h / 2);  // wide, from far left to far right
      canvas.LineTo(w + 900, h / 2);
      canvas.SetBrushColor(clBlack);
      canvas.Rectangle(-50, -50, 200, 200);         // over the top left corner
      canvas.Ellipse(w - 100, h - 100, w + 100, h + 100);  // over the bottom right one
      canvas.SetFontName("Arial");
      canvas.SetFontHeight(-80);
      canvas.TextOut(w / 3, -40, "Hodnoty");  // half above the page
    }
    canvas.EndDoc();
  }
  for (int sheet = 1; sheet <= 2; ++sheet) {
    SCOPED_TRACE(sheet);
    const QImage picture = render_pdf_page(path, sheet);
    if (picture.isNull()) {
      GTEST_SKIP() << "pdftoppm is not installed: the pages go unchecked";
    }
    EXPECT_TRUE(white_outside(picture, page));
    EXPECT_TRUE(dark_at(picture, {page.center().x(), page.top() + 2}));
    EXPECT_TRUE(dark_at(picture, {page.center().x(), page.bottom() - 2}));
    EXPECT_TRUE(dark_at(picture, {page.left() + 2, page.center().y()}));
    EXPECT_TRUE(dark_at(picture, {page.right() - 2, page.center().y()}));
    EXPECT_TRUE(dark_at(picture, page.topLeft() + QPoint(2, 2)));
    EXPECT_TRUE(dark_at(picture, page.bottomRight() - QPoint(2, 2)));
  }
}

}  // namespace
