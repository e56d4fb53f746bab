// The whole picture: frame, axes, grid, axis values, curves and legend, as pixels on the
// drawing area's picture and as calls on the recording surface (96 pixels per inch, unit 1 cm:
// one centimetre and one coordinate unit are 37.795 pixels).
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "kresba.h"
#include "math_stuff.h"
#include "numbers.h"
#include "objekty.h"
#include "qt_canvas.h"
#include "recording_canvas.h"
#include "reference_lines.h"
#include "timage.h"
#include "vystup.h"
#include "zasfce.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kGrid = 0xFFBBBBBB;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x008000;

std::vector<bool> hourglass_calls;
void record_hourglass(bool on) { hourglass_calls.push_back(on); }

struct Ring {
  int column, row;  // centre
};

std::vector<Ring> rings(const TRecordingCanvas& canvas) {
  std::vector<Ring> result;
  for (const std::string& call : canvas.only("Ellipse")) {
    int x1, y1, x2, y2;
    EXPECT_EQ(std::sscanf(call.c_str(), "Ellipse %d %d %d %d", &x1, &y1, &x2, &y2), 4);
    EXPECT_EQ(x2 - x1, 4);
    EXPECT_EQ(y2 - y1, 4);
    result.push_back({x1 + 2, y1 + 2});
  }
  return result;
}

// The calls from the first one equal to `first` to the end.
std::vector<std::string> from(const std::vector<std::string>& calls, const std::string& first) {
  auto at = std::find(calls.begin(), calls.end(), first);
  return {at, calls.end()};
}

class GraphDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    create_calculation_state(96);
    function_list = new Tzasfce;
    SetDecimalSeparator('.');
    switches.grid = false;
    switches.axis_values = false;
    install_graph_switches(&switches);
    hourglass_calls.clear();
    install_cursor_hook(record_hourglass);
  }
  void TearDown() override {
    delete function_list;
    function_list = nullptr;
    release_calculation_state();
    install_graph_switches(nullptr);
    install_cursor_hook(nullptr);
    set_drawing_area(nullptr);
  }

  Tvyraz& add(const char* formula, TColor color = clBlack, uint8_t pen_width = 1,
              const std::string& name = "") {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    const std::string shown = name.empty() ? "f" + std::to_string(function_list->count + 1) +
                                                 "(x)"
                                           : name;
    function_list->append_function(tree, function_list->count, color, pen_width, shown);
    return *function_list->head->prev;
  }

  static void save(const QImage& picture, const char* file) {
    const QString path = QString(RALVEX_TEST_OUTPUT_DIR) + "/" + file;
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
  }

  static int count_colour(const QImage& picture, QRgb colour) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == colour;
    }
    return n;
  }

  TFixedGraphSwitches switches;
};

// ---- frame ------------------------------------------------------------------------------------
TEST_F(GraphDrawing, ClearCanvasDrawsTheBorderAndWhitensInsideTheMargin) {
  TImage image;
  image.resize(100, 80);
  TCanvas& canvas = image.Canvas();
  canvas.SetBrushColor(kBlue);
  canvas.Rectangle(0, 0, 100, 80);
  canvas.SetBrushStyle(TBrushStyle::bsClear);  // as an empty list's drawing leaves it

  clear_canvas(image);
  const QImage& picture = image.Picture();
  for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 79}, {99, 79}, {50, 0}, {0, 40}, {99, 40}}) {
    EXPECT_EQ(picture.pixel(x, y), kBlack) << x << "," << y;
  }
  EXPECT_EQ(picture.pixel(2, 2), qRgb(0, 0, 255));  // the clear brush left the margin alone
  EXPECT_EQ(picture.pixel(5, 5), kWhite);
  EXPECT_EQ(picture.pixel(94, 74), kWhite);
  EXPECT_EQ(picture.pixel(95, 74), qRgb(0, 0, 255));  // right and bottom bounds left out

  clear_canvas(image);  // now with the solid white brush the first clearing set
  EXPECT_EQ(image.Picture().pixel(2, 2), kWhite);
  EXPECT_EQ(image.Picture().pixel(0, 0), kBlack);
}

TEST_F(GraphDrawing, OnlyTheDrawingAreaGetsTheFrameAndTheHourglassComesAndGoes) {
  TImage platno, other;
  platno.resize(200, 100);
  other.resize(200, 100);
  set_drawing_area(&platno);
  draw_graph(0, 0, 200, 0, 0, 100, platno.Canvas());
  draw_graph(0, 0, 200, 0, 0, 100, other.Canvas());
  EXPECT_EQ(platno.Picture().pixel(0, 0), kBlack);
  EXPECT_EQ(other.Picture().pixel(0, 0), kWhite);
  EXPECT_EQ(hourglass_calls, (std::vector<bool>{true, false, true, false}));
}

// ---- axes and grid ------------------------------------------------------------------------------
TEST_F(GraphDrawing, XAxisRunsOneRowBelowTheRowOfTheCentreValue) {
  for (int height : {360, 361}) {
    TImage image;
    image.resize(200, height);
    set_drawing_area(&image);
    add("1", kRed);
    draw_graph(0, 0, 200, 0, 1, height, image.Canvas());
    const QImage& picture = image.Picture();
    if (height == 360) {
      EXPECT_EQ(picture.pixel(50, 180), qRgb(255, 0, 0));
      EXPECT_EQ(picture.pixel(50, 181), kBlack);
    } else {  // both on row 181: the curve over the axis
      EXPECT_EQ(picture.pixel(50, 181), qRgb(255, 0, 0));
      EXPECT_EQ(picture.pixel(50, 180), kWhite);
      EXPECT_EQ(picture.pixel(50, 182), kWhite);
    }
    EXPECT_EQ(picture.pixel(100, 100), kBlack);  // the y axis in column width div 2
    EXPECT_EQ(picture.pixel(101, 100), kWhite);
    function_list->clear_functions();
  }
}

TEST_F(GraphDrawing, GridLinesStandEveryCentimetreOnBothSidesOfTheAxes) {
  TImage image;
  image.resize(400, 400);
  set_drawing_area(&image);
  switches.grid = true;
  draw_graph(0, 0, 400, 0, 0, 400, image.Canvas());
  const QImage& picture = image.Picture();
  std::vector<int> grey_rows, grey_columns;
  for (int i = 6; i < 394; ++i) {
    if (picture.pixel(20, i) == kGrid) grey_rows.push_back(i);
    if (picture.pixel(i, 20) == kGrid) grey_columns.push_back(i);
  }
  // 37.795, 75.591, 113.386, 151.181, 188.976 pixels from the centre, rounded.
  const std::vector<int> expected = {11, 49, 87, 124, 162, 238, 276, 313, 351, 389};
  EXPECT_EQ(grey_rows, expected);
  EXPECT_EQ(grey_columns, expected);
  EXPECT_EQ(picture.pixel(20, 201), kBlack);  // the x axis
}

TEST_F(GraphDrawing, AHalfHeightBelowOneCentimetreStillGetsOnePairOfLinesAndLabels) {
  TRecordingCanvas canvas;
  switches.grid = true;
  switches.axis_values = true;
  draw_graph(0, 0, 80, 0, 0, 50, canvas);
  const std::vector<std::string> lines = canvas.only("LineTo");
  auto count = [&](const std::string& call) { return std::count(lines.begin(), lines.end(), call); };
  EXPECT_EQ(count("LineTo 80 63"), 1);  // cy + 38, below the picture
  EXPECT_EQ(count("LineTo 80 -13"), 1);
  EXPECT_EQ(count("LineTo 78 50"), 1);  // vertical lines at cx +- 38
  EXPECT_EQ(count("LineTo 2 50"), 1);
  EXPECT_EQ(lines.size(), 2u + 4u + 2u + 2u);  // axes, grid, y ticks, x ticks
  const std::vector<std::string> texts = canvas.only("TextOut");
  EXPECT_EQ(texts.size(), 2u + 2u + 2u);  // centre label, one pair on each axis
}

// ---- axis values ----------------------------------------------------------------------------------
TEST_F(GraphDrawing, AxisValuesTicksAndLabelsAlternatingBelowAndAboveTheXAxis) {
  TRecordingCanvas canvas;
  switches.axis_values = true;
  draw_graph(0, 0, 200, 0, 0, 100, canvas);
  // At font height -10 "[0 " is 9 wide and " " 2; labels sit ts div 2 = 10 above their tick.
  const std::vector<std::string> expected = {
      "FontHeight -10", "BrushStyle clear", "PenWidth 1", "PenColor 0",
      "MoveTo 0 51", "LineTo 200 51", "MoveTo 100 0", "LineTo 100 100",
      "PenWidth 1", "PenColor 0",
      "TextOut 91 37 [0 ", "TextOut 102 37  0]",
      "MoveTo 98 88", "LineTo 102 88", "MoveTo 98 12", "LineTo 102 12",
      "TextOut 105 78 -1", "TextOut 105 2 1",
      "MoveTo 138 52", "LineTo 138 48", "MoveTo 62 52", "LineTo 62 48",
      "TextOut 138 55 1", "TextOut 62 55 -1",          // n = 1: below the axis
      "MoveTo 176 52", "LineTo 176 48", "MoveTo 24 52", "LineTo 24 48",
      "TextOut 176 37 2", "TextOut 24 37 -2",          // n = 2: above
  };
  EXPECT_EQ(canvas.drawing(), expected);

  canvas.clear();
  draw_graph(0, 0, 400, 1.5, -2, 100, canvas);
  const std::vector<std::string> texts = canvas.only("TextOut");
  ASSERT_EQ(texts.size(), 2u + 2u + 10u);
  EXPECT_EQ(texts[0], "TextOut 187 37 [1.5 ");
  EXPECT_EQ(texts[1], "TextOut 202 37  -2]");
  EXPECT_EQ(texts[4], "TextOut 238 55 2.5");    // n = 1 below
  EXPECT_EQ(texts[6], "TextOut 276 37 3.5");    // n = 2 above
  EXPECT_EQ(texts[8], "TextOut 313 55 4.5");    // n = 3 below
  EXPECT_EQ(texts[10], "TextOut 351 37 5.5");   // n = 4 above
  EXPECT_EQ(texts[13], "TextOut 11 55 -3.5");   // n = 5 below
}

TEST_F(GraphDrawing, HalfAUnitPerCentimetreLabelsEveryTwoUnitsAndANegativeUnitMirrors) {
  TRecordingCanvas canvas;
  switches.axis_values = true;
  scale.set_unit_length(0.5);
  draw_graph(0, 0, 200, 0, 0, 100, canvas);
  std::vector<std::string> texts = canvas.only("TextOut");
  EXPECT_EQ(texts[2], "TextOut 105 78 -2");
  EXPECT_EQ(texts[4], "TextOut 138 55 2");

  canvas.clear();
  add("x");
  scale.set_unit_length(-1);
  draw_graph(0, 0, 200, 0, 0, 100, canvas);
  texts = canvas.only("TextOut");
  EXPECT_EQ(texts[2], "TextOut 105 78 1");
  EXPECT_EQ(texts[4], "TextOut 138 55 -1");
  EXPECT_TRUE(canvas.only("Ellipse").empty());  // no curve
  EXPECT_EQ(samples_per_pixel, -3);             // Round(100 / -37.8): no samples
}

// ---- curves -------------------------------------------------------------------------------------
TEST_F(GraphDrawing, LnOpensOneSegmentRightOfZeroThatRunsToTheEdge) {
  TRecordingCanvas canvas;
  add("ln(x)");
  draw_graph(0, 0, 400, 0, 0, 360, canvas);
  // First sample right of 0: x = 1 / (3 k) = 0.00882, ln x = -4.731, 178.8 pixels down.
  const std::vector<std::string> ellipses = canvas.only("Ellipse");
  EXPECT_EQ(ellipses, (std::vector<std::string>{"Ellipse 198 357 202 361"}));
  EXPECT_EQ(from(canvas.drawing(), "Ellipse 198 357 202 361")[1], "MoveTo 200 359");
}

TEST_F(GraphDrawing, ReciprocalBreaksOffWithARingAndStartsAgainWithOne) {
  TRecordingCanvas canvas;
  add("1/x");
  draw_graph(0, 0, 400, 0, 0, 360, canvas);
  const std::vector<Ring> found = rings(canvas);
  ASSERT_EQ(found.size(), 3u);
  // The left branch starts at the first sample: x = -5.283, 1/x = -0.189, 7 pixels down.
  EXPECT_EQ(found[0].column, 0);
  EXPECT_EQ(found[0].row, 187);
  // It leaves the range where 1/x falls below -9.525 (x near -0.105, 4 pixels left of the
  // centre) with a ring at its last point inside, up to 360 pixels below the centre row.
  EXPECT_TRUE(found[1].column == 196 || found[1].column == 197) << found[1].column;
  EXPECT_GT(found[1].row, 500);
  EXPECT_LE(found[1].row, 540);
  // The right branch starts where 1/x falls below 9.525 and stays open to the right edge.
  EXPECT_TRUE(found[2].column == 203 || found[2].column == 204) << found[2].column;
  EXPECT_GE(found[2].row, -180);
  EXPECT_LT(found[2].row, -140);
}

// The lines of a segment reach the surface before the ring that ends it and after the ring
// and the move that start it.
TEST_F(GraphDrawing, SegmentsLinesComeBetweenTheirRings) {
  TRecordingCanvas canvas;
  add("1/x", kRed);
  draw_graph(0, 0, 400, 0, 0, 360, canvas);
  std::vector<std::string> calls = from(canvas.drawing(), "PenColor " + std::to_string(kRed));
  calls.erase(std::find(calls.begin(), calls.end(), "FontHeight -20"), calls.end());  // the legend
  std::vector<std::string> shape;  // the operations, each run of LineTo calls as one
  for (const std::string& call : calls) {
    const std::string op = call.substr(0, call.find(' '));
    if (op == "LineTo" && !shape.empty() && shape.back() == "LineTo") continue;
    if (op == "Ellipse" || op == "MoveTo" || op == "LineTo") shape.push_back(op);
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"Ellipse", "MoveTo", "LineTo", "Ellipse", "Ellipse",
                                             "MoveTo", "LineTo"}));
  // The closing ring stands one column on, in the row of the last line's end.
  const auto closing =
      std::find_if(calls.begin(), calls.end(), [n = 0](const std::string& c) mutable {
        return c.rfind("Ellipse", 0) == 0 && ++n == 2;
      });
  ASSERT_NE(closing, calls.end());
  int x1, y1, x2, y2, column, row;
  ASSERT_EQ(std::sscanf(closing->c_str(), "Ellipse %d %d %d %d", &x1, &y1, &x2, &y2), 4);
  ASSERT_EQ(std::sscanf((closing - 1)->c_str(), "LineTo %d %d", &column, &row), 2);
  EXPECT_EQ(row, y1 + 2);
  EXPECT_LE(x1 + 2 - column, 1);
}

TEST_F(GraphDrawing, UndefinedValuesAndMendedFaultsEndSegments) {
  TRecordingCanvas canvas;
  add("arcsin(x)");
  add("e^(1000*x)");  // overflows to undefined right of x = 0.71
  EXPECT_NO_THROW(draw_graph(0, 0, 400, 0, 0, 360, canvas));
  const std::vector<Ring> found = rings(canvas);
  ASSERT_EQ(found.size(), 4u);
  // Newest first: the exponential from the left edge to where it leaves the range just right
  // of 0; then arcsin from x = -1 to x = 1, 37.8 pixels either side of the centre.
  EXPECT_EQ(found[0].column, 0);
  EXPECT_EQ(found[1].column, 200);
  EXPECT_EQ(found[2].column, 162);
  EXPECT_EQ(found[3].column, 238);
  EXPECT_EQ(found[1].row, 180 - 38);  // the last value inside, e^0 = 1
  EXPECT_EQ(found[2].row, 180 + 56);  // arcsin(-0.9966) = -1.488
  EXPECT_EQ(found[3].row, 180 - 56);
}

TEST_F(GraphDrawing, RangeIsMeasuredFromTheCentresY) {
  TRecordingCanvas canvas;
  add("x - 100");
  draw_graph(0, 0, 400, 0, -100, 360, canvas);
  // One segment across the picture, starting at x = -5.283, 200 pixels below the centre row.
  EXPECT_EQ(canvas.only("Ellipse"), (std::vector<std::string>{"Ellipse -2 378 2 382"}));
  EXPECT_EQ(canvas.only("LineTo").size(), 2u + 1199u);
}

TEST_F(GraphDrawing, AutomaticDensityFollowsTheUnitLength) {
  QImage picture(400, 360, QImage::Format_RGB32);
  TImageCanvas canvas(&picture);
  add("x");
  const std::vector<std::pair<double, int>> cases = {
      {1, 3}, {0.5, 5}, {0.125, 21}, {2, 1}, {8, 1}};  // 100 / k rounded, at least 1
  for (auto [unit, density] : cases) {
    scale.set_unit_length(unit);
    draw_graph(0, 0, 400, 0.5, 0, 360, canvas);
    EXPECT_EQ(samples_per_pixel, density) << unit;
    // x keeps the last sample: s * width - s * (width div 2) samples right of the centre.
    EXPECT_DOUBLE_EQ(x_node->node->value,
                     (density * 400.0 - density * 200.0) / (density * scale.px_per_unit) + 0.5);
  }
}

TEST_F(GraphDrawing, DensityLeftIsTheOldestSampledEntrysAndAnEmptyListLeavesItAlone) {
  QImage picture(200, 100, QImage::Format_RGB32);
  TImageCanvas canvas(&picture);
  samples_per_pixel = 15;
  x_node->node->value = 42;
  draw_graph(0, 0, 200, 0, 0, 100, canvas);
  EXPECT_EQ(samples_per_pixel, 15);
  EXPECT_EQ(x_node->node->value, 42);

  add("x").detail = 4;
  add("x^2").detail = 9;
  Tvyraz& hidden = add("x^3");
  hidden.detail = 11;
  hidden.pen_width = 0;
  draw_graph(0, 0, 200, 0, 0, 100, canvas);
  EXPECT_EQ(samples_per_pixel, 4);
}

// Whatever the unit length, one curve takes at most about four million samples.
TEST_F(GraphDrawing, DensityIsBoundedAtTinyUnitLengths) {
  QImage picture(100, 100, QImage::Format_RGB32);
  TImageCanvas canvas(&picture);
  add("x");
  for (double unit : {1e-9, 1e-15, 1e-300}) {
    scale.set_unit_length(unit);
    const auto start = std::chrono::steady_clock::now();
    draw_graph(0, 0, 100, 0, 0, 100, canvas);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(samples_per_pixel, kMaxSamplesPerCurve / 100) << unit;
  }
  Tvyraz& fixed = *function_list->head->next;
  fixed.detail = 15;
  draw_graph(0, 0, 100, 0, 0, 100, canvas);
  EXPECT_EQ(samples_per_pixel, 15);
}

TEST_F(GraphDrawing, UnitLengthZeroStopsTheDrawingWhereItDividesByIt) {
  TImage image;
  image.resize(200, 100);
  set_drawing_area(&image);
  switches.grid = true;
  switches.axis_values = true;
  scale.set_unit_length(0);
  x_node->node->value = 42;
  add("x");
  EXPECT_THROW(draw_graph(0, 0, 200, 0, 0, 100, image.Canvas()), EZeroDivide);
  EXPECT_EQ(hourglass_calls, (std::vector<bool>{true, false}));
  const QImage& picture = image.Picture();
  EXPECT_EQ(picture.pixel(20, 51), kBlack);  // the axes and the grid stay
  EXPECT_EQ(picture.pixel(20, 12), kGrid);

  // On the recording surface: the centre label is written, the first value divides.
  TRecordingCanvas canvas;
  EXPECT_THROW(draw_graph(0, 0, 200, 0, 0, 100, canvas), EZeroDivide);
  EXPECT_EQ(canvas.only("TextOut").size(), 2u);
  // Without the values, the automatic density divides; samples_per_pixel stays.
  switches.axis_values = false;
  samples_per_pixel = 15;
  EXPECT_THROW(draw_graph(0, 0, 200, 0, 0, 100, canvas), EZeroDivide);
  EXPECT_EQ(samples_per_pixel, 15);
  // With a fixed detail level, the first sample's x divides, after the density is stored.
  function_list->head->next->detail = 5;
  EXPECT_THROW(draw_graph(0, 0, 200, 0, 0, 100, canvas), EZeroDivide);
  EXPECT_EQ(samples_per_pixel, 5);
  EXPECT_EQ(x_node->node->value, 42);
  EXPECT_TRUE(canvas.only("Ellipse").empty());
}


// ---- legend -------------------------------------------------------------------------------------
TEST_F(GraphDrawing, LegendBoxesOfHiddenCurvesStayAndClearedFlagsLeaveNoGap) {
  TRecordingCanvas canvas;
  Tvyraz& a = add("x", kRed, 0, "A");  // no curve, a box
  Tvyraz& b = add("x^2", kBlue, 1, "B");
  b.draw_formula = false;              // a curve, no box
  add("x+1", kGreen, 2, "C");
  (void)a;
  draw_graph(0, 0, 400, 0, 0, 360, canvas);
  const std::vector<std::string> calls = canvas.drawing();

  // Curves newest first; the hidden one is neither sampled nor drawn.
  const auto green = std::find(calls.begin(), calls.end(), "PenColor " + std::to_string(kGreen));
  const auto blue = std::find(calls.begin(), calls.end(), "PenColor " + std::to_string(kBlue));
  ASSERT_NE(green, calls.end());
  EXPECT_LT(green, blue);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "PenColor " + std::to_string(kRed)), 0);
  EXPECT_EQ(canvas.only("Ellipse").size(), 1u + 2u);  // x + 1 stays inside, x^2 enters and leaves

  // "A = " is 30 wide: the box ends 10 after the formula; the next box starts ts - 10 below.
  const std::vector<std::string> white = {"BrushColor " + std::to_string(clWhite)};
  const std::vector<std::string> expected = {
      "FontHeight -20", "PenWidth 2", "PenColor 0", "FontName Arial",
      white[0], "Rectangle 10 10 80 42",
      "BrushColor " + std::to_string(kRed), "Rectangle 10 10 25 42",
      white[0], "TextOut 30 15 A = ", "TextOut 60 14 x",
      white[0], "Rectangle 10 52 101 84",
      "BrushColor " + std::to_string(kGreen), "Rectangle 10 52 25 84",
      white[0], "TextOut 30 57 C = ", "TextOut 60 56 x", "TextOut 86 56 1", "TextOut 72 57 +",
  };
  EXPECT_EQ(from(calls, "FontHeight -20"), expected);
  EXPECT_EQ(canvas.BrushStyle(), TBrushStyle::bsSolid);
  EXPECT_EQ(canvas.PenWidth(), 2);
  EXPECT_EQ(canvas.PenColor(), clBlack);
}

TEST_F(GraphDrawing, WithoutLegendBoxesTheBrushStaysClearAndOnPaperTheFirstBoxIsAt110) {
  TRecordingCanvas canvas;
  add("x").draw_formula = false;
  draw_graph(0, 0, 400, 0, 0, 360, canvas);
  EXPECT_EQ(canvas.BrushStyle(), TBrushStyle::bsClear);
  EXPECT_EQ(canvas.FontName(), "Arial");
  EXPECT_EQ(canvas.FontHeight(), -20);
  EXPECT_TRUE(canvas.only("Rectangle").empty());

  canvas.clear();
  function_list->head->next->draw_formula = true;
  text_size = 40;
  scale.set_dpi(300);
  draw_graph(100, 100, 3074, 0, 0, 2045, canvas);
  ASSERT_FALSE(canvas.only("Rectangle").empty());
  EXPECT_EQ(canvas.only("Rectangle")[0].rfind("Rectangle 110 110 ", 0), 0u);
  EXPECT_EQ(samples_per_pixel, 1);  // unit 1 cm at 300 pixels per inch
  // Labels at half the doubled size, the legend at the doubled size.
  const std::vector<std::string> heights = canvas.only("FontHeight");
  EXPECT_EQ(heights.front(), "FontHeight -20");
  EXPECT_EQ(heights.back(), "FontHeight -40");
}

// ---- fast paths against the plain ones ---------------------------------------------------------------
// The picture surface drawing every thin line call by call with the plain rasteriser, and runs
// of lines as single LineTo calls: the pixels the fast paths must give.
class TReferenceImageCanvas : public TImageCanvas {
 public:
  explicit TReferenceImageCanvas(QImage* image) : TImageCanvas(image), image_(image) {}

  void LineTo(int32_t x, int32_t y) override {
    if (pen_width_ > 1) {
      TImageCanvas::LineTo(x, y);
      return;
    }
    FlushPending();
    Painter();  // the painter's pixels and these stay one picture
    reference_thin_line(*image_, pen_x_, pen_y_, x, y, pen_color_);
    SetPenPos(x, y);
  }
  void PolylineTo(const TCanvasPoint* points, std::size_t count) override {
    TCanvas::PolylineTo(points, count);
  }

 private:
  QImage* image_;
};

TEST_F(GraphDrawing, PicturesAreThePixelsOfThePlainLineByLineDrawing) {
  struct View {
    double unit, centre_x, centre_y;
    uint8_t detail;
  };
  const std::vector<View> views = {{1, 0, 0, 15}, {1, 0, 0, 0}, {0.3, 3, 2, 7}, {2.5, -1, 4, 1}};
  const std::vector<std::pair<const char*, uint8_t>> formulas = {
      {"sin(x)", 2},     {"cos(2*x)", 1},     {"x^2 - 3", 1},      {"x^3 - 2*x", 3},
      {"1/x", 1},        {"ln(x)", 2},        {"e^x", 0},          {"abs(x) - 1", 5},
      {"tg(x)", 1},      {"(x^2 + 1)/(x - 3)", 2}};
  TColor colour = 0x2040C0;
  for (auto [formula, pen_width] : formulas) {
    add(formula, colour, pen_width);
    colour = (colour * 7 + 0x102030) & 0xFFFFFF;
  }
  switches.grid = true;
  switches.axis_values = true;
  for (const View& view : views) {
    for (Tvyraz* e = function_list->head->next; e != function_list->head; e = e->next) {
      e->detail = view.detail;
    }
    scale.set_unit_length(view.unit);
    QImage fast(640, 400, QImage::Format_RGB32), plain(640, 400, QImage::Format_RGB32);
    fast.fill(Qt::white);
    plain.fill(Qt::white);
    TImageCanvas fast_canvas(&fast);
    TReferenceImageCanvas plain_canvas(&plain);
    draw_graph(0, 0, 640, view.centre_x, view.centre_y, 400, fast_canvas);
    draw_graph(0, 0, 640, view.centre_x, view.centre_y, 400, plain_canvas);
    EXPECT_TRUE(fast_canvas.Image() == plain_canvas.Image())
        << "unit " << view.unit << ", centre " << view.centre_x << " " << view.centre_y;
  }

  // At the bound of samples per curve, where nearly every sample stays in its pixel.
  function_list->clear_functions();
  add("sin(x)", kRed, 1);
  add("x", kBlue, 1);
  scale.set_unit_length(1e-9);
  QImage fast(300, 200, QImage::Format_RGB32), plain(300, 200, QImage::Format_RGB32);
  fast.fill(Qt::white);
  plain.fill(Qt::white);
  TImageCanvas fast_canvas(&fast);
  TReferenceImageCanvas plain_canvas(&plain);
  draw_graph(0, 0, 300, 0, 0, 200, fast_canvas);
  draw_graph(0, 0, 300, 0, 0, 200, plain_canvas);
  EXPECT_EQ(samples_per_pixel, kMaxSamplesPerCurve / 300);
  EXPECT_TRUE(fast_canvas.Image() == plain_canvas.Image());
}

// The drawing's Round, without the library call, against its definition.
TEST(GraphRounding, RoundsToNearestWithTiesToEvenAndHoldsTheRange) {
  auto defined = [](double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0)) return std::numeric_limits<int32_t>::min();
    if (rounded > 2147483647.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
  };
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                -0.49999999999999994, 1e-300, 4503599627370495.5,
                                2147483646.5, 2147483647.0, 2147483647.4, 2147483647.5,
                                2147483648.0, -2147483647.5, -2147483648.0, -2147483648.5,
                                -2147483649.0, 1e300, -1e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::nextafter(0.5, 1.0), std::nextafter(0.5, 0.0)};
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> wide(-3e9, 3e9), narrow(-3000, 3000);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(wide(rng));
    const double v = narrow(rng);
    values.push_back(v);
    values.push_back(std::floor(v) + 0.5);  // a tie
  }
  for (double v : values) EXPECT_EQ(round_to_int(v), defined(v)) << v;
}

// ---- rendered pictures ------------------------------------------------------------------------------
class RenderedPicture : public GraphDrawing {
 protected:
  void SetUp() override {
    GraphDrawing::SetUp();
    switches.grid = true;
    switches.axis_values = true;
    image.resize(800, 500);
    set_drawing_area(&image);
  }
  void draw() { draw_graph(0, 0, image.Width(), 0, 0, image.Height(), image.Canvas()); }
  TImage image;
};

TEST_F(RenderedPicture, SineSquareAndReciprocal) {
  add("sin(x)", kRed, 2);
  add("x^2", kBlue, 1);
  add("1/x", kGreen, 2);
  draw();
  const QImage& picture = image.Picture();
  save(picture, "graph_sin_square_reciprocal.png");
  EXPECT_GT(count_colour(picture, qRgb(255, 0, 0)), 600);
  EXPECT_GT(count_colour(picture, qRgb(0, 0, 255)), 200);
  EXPECT_GT(count_colour(picture, qRgb(0, 128, 0)), 400);
  // sin(0) = 0 on the centre row; older curves lie over newer ones.
  EXPECT_EQ(picture.pixel(400, 250), qRgb(255, 0, 0));
}

TEST_F(RenderedPicture, LnAndTangent) {
  add("ln(x)", kRed, 2);
  add("tg(x)", kBlue, 1);
  draw();
  const QImage& picture = image.Picture();
  save(picture, "graph_ln_tg.png");
  EXPECT_GT(count_colour(picture, qRgb(255, 0, 0)), 300);
  EXPECT_GT(count_colour(picture, qRgb(0, 0, 255)), 300);
  // ln 1 = 0: one unit right of the centre, on the centre row.
  bool red_near = false;
  for (int dy = -1; dy <= 1; ++dy) red_near |= picture.pixel(438, 250 + dy) == qRgb(255, 0, 0);
  EXPECT_TRUE(red_near);
}

TEST_F(RenderedPicture, LegendOfTypesetFormulas) {
  const std::vector<std::pair<const char*, TColor>> formulas = {
      {"(x^2+1)/(x-3)", kRed}, {"sin(x)^2", kBlue}, {"-(x+1)", kGreen},
      {"2*(x+1)", 0x00C0C0},   {"e^x", 0xC000C0},   {"x^(x+1)", 0x808000}};
  for (auto [formula, colour] : formulas) add(formula, colour, 1);
  draw();
  const QImage& picture = image.Picture();
  save(picture, "graph_legend.png");

  // Every swatch where the running top puts it, with the real font's metrics.
  TCanvas& canvas = image.Canvas();
  int box_top = 10;
  for (Tvyraz* e = function_list->head->next; e != function_list->head; e = e->next) {
    TFormulaSize size;
    measure_formula(e->tree, 0, canvas, size);
    const QRgb swatch = qRgb(e->color & 0xFF, (e->color >> 8) & 0xFF, (e->color >> 16) & 0xFF);
    EXPECT_EQ(picture.pixel(17, box_top + 5), swatch) << e->name;
    EXPECT_EQ(picture.pixel(17, box_top + size.formula_height + 5), swatch) << e->name;
    EXPECT_EQ(picture.pixel(17, box_top + size.formula_height + 12), kWhite) << e->name;
    box_top += size.formula_height + text_size;
  }
}

}  // namespace
