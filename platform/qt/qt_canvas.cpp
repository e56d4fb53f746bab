#include "qt_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>

#include "cp1250.h"

namespace {

QColor to_qcolor(TColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

uint32_t to_rgb32(TColor color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

// The rectangle [x1, x2) x [y1, y2) with its corners in order; false when it covers nothing.
bool normalise(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  return x2 > x1 && y2 > y1;
}

}  // namespace

QString cp1250_to_qstring(const std::string& bytes) {
  return QString::fromStdString(cp1250_to_utf8(bytes));
}

// =============================================================================================
TPainterCanvas::TPainterCanvas(QPaintDevice* device) : device_(device) {}

TPainterCanvas::~TPainterCanvas() { EndPainting(); }

void TPainterCanvas::SetDevice(QPaintDevice* device) {
  EndPainting();
  device_ = device;
  metrics_.reset();
  font_dirty_ = true;
}

QPainter* TPainterCanvas::Painter() {
  if (!painter_.isActive()) {
    if (device_ == nullptr || device_->width() <= 0 || device_->height() <= 0) return nullptr;
    if (!painter_.begin(device_)) return nullptr;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    PainterBegun(painter_);
  }
  return &painter_;
}

void TPainterCanvas::EndPainting() {
  FlushPending();
  if (painter_.isActive()) {
    painter_.end();
    PaintingEnded();
  }
}

QPen TPainterCanvas::CurrentPen() const {
  // Widths 0 and 1 both give the thin line.
  QPen pen(to_qcolor(pen_color_), std::max(pen_width_, 1));
  if (pen_width_ > 1) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::BevelJoin);
  }
  return pen;
}

void TPainterCanvas::SetPenColor(TColor color) {
  if (color != pen_color_) FlushPending();
  TCanvas::SetPenColor(color);
}

void TPainterCanvas::SetPenWidth(int32_t width) {
  if (width != pen_width_) FlushPending();
  TCanvas::SetPenWidth(width);
}

void TPainterCanvas::SetFontName(const std::string& name) {
  if (name != font_name_) font_dirty_ = true;
  TCanvas::SetFontName(name);
}

void TPainterCanvas::SetFontHeight(int32_t height) {
  if (height != font_height_) font_dirty_ = true;
  TCanvas::SetFontHeight(height);
}

const QFont& TPainterCanvas::Font() {
  if (font_dirty_) {
    font_ = QFont(cp1250_to_qstring(font_name_));
    font_.setStyleStrategy(QFont::NoAntialias);
    if (font_height_ < 0) {
      font_.setPixelSize(-font_height_);
    } else if (font_height_ > 0) {
      // A positive height is the whole cell: scale the em size so that the cell fits.
      font_.setPixelSize(font_height_);
      const int cell = QFontMetrics(font_, device_).height();
      if (cell > 0) font_.setPixelSize(std::max(1, font_height_ * font_height_ / cell));
    }
    metrics_ = std::make_unique<QFontMetrics>(font_, device_);
    font_dirty_ = false;
  }
  return font_;
}

const QFontMetrics& TPainterCanvas::Metrics() {
  Font();
  return *metrics_;
}

// ---- lines ----------------------------------------------------------------------------------
void TPainterCanvas::MoveTo(int32_t x, int32_t y) {
  FlushPending();
  SetPenPos(x, y);
}

void TPainterCanvas::LineTo(int32_t x, int32_t y) {
  if (pen_width_ > 1) {
    AppendToPolyline(QPoint(x, y));
  } else if (QPainter* painter = Painter()) {
    // The thin line on a device without direct pixel access: the end pixel is left out by
    // drawing up to the point before it along the line's major axis.
    const int32_t dx = x - pen_x_;
    const int32_t dy = y - pen_y_;
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    if (steps > 0) {
      painter->setPen(CurrentPen());
      const double back = 1.0 / steps;
      painter->drawLine(QPointF(pen_x_, pen_y_), QPointF(x - dx * back, y - dy * back));
    }
  }
  SetPenPos(x, y);
}

void TPainterCanvas::PolylineTo(const TCanvasPoint* points, std::size_t count) {
  if (pen_width_ <= 1 || count == 0) {
    TCanvas::PolylineTo(points, count);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const QPoint point(points[i].x, points[i].y);
    if (!pending_.isEmpty() && point == pending_.constLast()) continue;  // as AppendToPolyline
    AppendToPolyline(point);
  }
  SetPenPos(points[count - 1].x, points[count - 1].y);
}

// A point that only continues the last segment in its own direction replaces the segment's
// end: the stroke is the same, and a densely sampled curve becomes a short polyline (most of
// its samples go straight up or down their pixel column).
void TPainterCanvas::AppendToPolyline(QPoint point) {
  if (pending_.isEmpty()) pending_.append(QPoint(pen_x_, pen_y_));
  const QPoint last = pending_.constLast();
  if (point == last) return;
  const qsizetype n = pending_.size();
  if (n >= 2) {
    const QPoint before = pending_.at(n - 2);
    const int64_t ax = last.x() - before.x(), ay = last.y() - before.y();
    const int64_t bx = point.x() - last.x(), by = point.y() - last.y();
    if (ax * by - ay * bx == 0 && ax * bx + ay * by > 0) {
      pending_[n - 1] = point;
      return;
    }
  }
  pending_.append(point);
}

void TPainterCanvas::FlushPending() {
  if (pending_.isEmpty()) return;
  QPolygon points;
  points.swap(pending_);
  if (points.size() == 1) points.append(points.first());  // a wide dot where the line is empty
  if (PolylineMissesPicture(points)) return;
  DrawPolyline(points);
}

// The fraction bars of a large legend lie mostly far beyond the picture's right edge. A wide
// line reaches at most half a pen width beyond its points (round caps, bevel joins).
bool TPainterCanvas::PolylineMissesPicture(const QPolygon& points) const {
  const QRect bounds = points.boundingRect();
  return StrokeMissesPicture(bounds.left(), bounds.top(), int64_t{bounds.right()} + 1,
                             int64_t{bounds.bottom()} + 1);
}

void TPainterCanvas::DrawPolyline(const QPolygon& points) {
  QPainter* painter = Painter();
  if (painter == nullptr) return;
  painter->setPen(CurrentPen());
  painter->setBrush(Qt::NoBrush);
  painter->drawPolyline(points);
}

// ---- shapes ---------------------------------------------------------------------------------
void TPainterCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  FlushPending();
  if (!normalise(x1, y1, x2, y2)) return;
  QPainter* painter = Painter();
  if (painter == nullptr) return;
  QPen pen = CurrentPen();
  pen.setJoinStyle(Qt::MiterJoin);
  painter->setPen(pen);
  if (brush_style_ == TBrushStyle::bsSolid) {
    painter->setBrush(to_qcolor(brush_color_));
  } else {
    painter->setBrush(Qt::NoBrush);
  }
  // With a pen, QPainter covers one pixel more than the size it is given.
  painter->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TPainterCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  FlushPending();
  if (!normalise(x1, y1, x2, y2)) return;
  if (StrokeMissesPicture(x1, y1, x2, y2)) return;
  QPainter* painter = Painter();
  if (painter == nullptr) return;
  const bool filled = brush_style_ == TBrushStyle::bsSolid;
  if (pen_width_ <= 1) {
    painter->setPen(CurrentPen());
    painter->setBrush(filled ? QBrush(to_qcolor(brush_color_)) : QBrush(Qt::NoBrush));
    // Through the pixel centres: a small ring comes out round, not square.
    painter->drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
    return;
  }
  // A wide outline as the ring between two ellipses half a pen width outside and inside the
  // outline's path, so that a small ellipse with a wide pen is a solid dot, not a ring with a
  // hole in the middle.
  const double half = pen_width_ / 2.0;
  const QRectF path(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  const QRectF outer = path.adjusted(-half, -half, half, half);
  const QRectF inner = path.adjusted(half, half, -half, -half);
  painter->setPen(Qt::NoPen);
  if (filled && inner.width() > 0 && inner.height() > 0) {
    painter->setBrush(to_qcolor(brush_color_));
    painter->drawEllipse(inner);
  }
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(outer);
  if (inner.width() > 0 && inner.height() > 0) ring.addEllipse(inner);
  painter->fillPath(ring, to_qcolor(pen_color_));
}

// The product dots of a large legend lie mostly far beyond the picture's right edge. A shape
// stroked with the pen within [x1, x2) x [y1, y2) reaches at most half a pen width beyond those
// bounds; one whose bounds, widened by the whole pen width and two pixels more on every side,
// lie wholly outside a picture would change none of its pixels, so it is not drawn at all.
bool TPainterCanvas::StrokeMissesPicture(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
  if (!OnPicture()) return false;
  const int64_t margin = std::max(pen_width_, 1) + 2;
  const QImage& picture = Picture();
  return x2 + margin <= 0 || y2 + margin <= 0 || x1 - margin >= picture.width() ||
         y1 - margin >= picture.height();
}

// A picture is painted unclipped and untransformed, so what lies outside it is lost; a
// printer's page has a clip of its own.
bool TPainterCanvas::OnPicture() const {
  return device_ != nullptr && device_->devType() == QInternal::Image;
}

// The picture's own size is read directly: the device's asks the image through a virtual
// metric query, once for every text and dot of a legend.
const QImage& TPainterCanvas::Picture() const { return *static_cast<const QImage*>(device_); }

// ---- text -----------------------------------------------------------------------------------
void TPainterCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  FlushPending();
  if (TextMissesPicture(x, y, text)) return;
  QPainter* painter = Painter();
  if (painter == nullptr) return;
  const QString qtext = cp1250_to_qstring(text);
  const QFontMetrics& metrics = Metrics();
  if (brush_style_ == TBrushStyle::bsSolid) {
    painter->fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                      to_qcolor(brush_color_));
  }
  painter->setFont(Font());
  painter->setPen(QColor(Qt::black));
  painter->drawText(QPoint(x, y + metrics.ascent()), qtext);
}

// A large legend writes most of its texts far beyond the picture's right edge. A text whose
// cell, widened by twice the font height on every side for glyphs that reach out of it, lies
// wholly outside a picture would change none of its pixels, so it is not drawn at all.
bool TPainterCanvas::TextMissesPicture(int32_t x, int32_t y, const std::string& text) {
  if (!OnPicture()) return false;
  if (font_height_ == 0) return false;  // the toolkit's default size: no margin known
  const int64_t margin = 2 * int64_t{std::abs(font_height_)} + 2;
  if (x - margin >= Picture().width() || y - margin >= Picture().height()) return true;
  if (x >= 0 && y >= 0) return false;
  const QFontMetrics& metrics = Metrics();
  if (y + int64_t{metrics.height()} + margin <= 0) return true;
  return x < 0 && x + int64_t{metrics.horizontalAdvance(cp1250_to_qstring(text))} + margin <= 0;
}

int32_t TPainterCanvas::TextWidth(const std::string& text) {
  return Metrics().horizontalAdvance(cp1250_to_qstring(text));
}

int32_t TPainterCanvas::TextHeight(const std::string& /*text*/) { return Metrics().height(); }

// =============================================================================================
TImageCanvas::TImageCanvas(QImage* image) : TPainterCanvas(image), image_(image) {}

const QImage& TImageCanvas::Image() {
  EndPainting();
  return *image_;
}

void TImageCanvas::Release() { EndPainting(); }

void TImageCanvas::PaintingEnded() { raster_kept_ = false; }

void TImageCanvas::LineTo(int32_t x, int32_t y) {
  if (pen_width_ > 1) {
    TPainterCanvas::LineTo(x, y);
    return;
  }
  // A thin line to the pen position itself has no pixel: most of the steps of a densely
  // sampled curve stay in their pixel.
  if (x == pen_x_ && y == pen_y_) return;
  if (!TakeRaster()) {
    TPainterCanvas::LineTo(x, y);
    return;
  }
  FlushPending();
  RasterLine(pen_x_, pen_y_, x, y);
  SetPenPos(x, y);
}

void TImageCanvas::PolylineTo(const TCanvasPoint* points, std::size_t count) {
  if (pen_width_ > 1 || !TakeRaster()) {
    TPainterCanvas::PolylineTo(points, count);
    return;
  }
  FlushPending();
  int32_t x = pen_x_;
  int32_t y = pen_y_;
  for (std::size_t i = 0; i < count; ++i) {
    if (points[i].x == x && points[i].y == y) continue;
    RasterLine(x, y, points[i].x, points[i].y);
    x = points[i].x;
    y = points[i].y;
  }
  SetPenPos(x, y);
}

// The image's pixels, taken afresh unless they are kept from an earlier line; false when the
// image has no 32-bit pixels (the painter draws then) or none at all.
bool TImageCanvas::TakeRaster() {
  if (raster_kept_) return true;
  if (image_->depth() != 32) return false;
  if (image_->width() <= 0 || image_->height() <= 0) {
    raster_ = TRaster{};
    return true;
  }
  // Beginning the painter detaches the image; while it paints, the pixels cannot move.
  raster_kept_ = Painter() != nullptr;
  raster_.bits = reinterpret_cast<uint32_t*>(image_->bits());
  raster_.stride = image_->bytesPerLine() / 4;
  raster_.width = image_->width();
  raster_.height = image_->height();
  return true;
}

namespace {

// Bresenham along the major axis, the end pixel left out: step t of n sets the pixel whose
// minor coordinate is t * m / n rounded half up. `pixel` points at the first pixel; the steps
// are in pixels of the image's memory.
inline void thin_run(uint32_t* pixel, int64_t n, int64_t m, int64_t major_step,
                     int64_t minor_step, uint32_t colour) {
  int64_t error = n;
  for (int64_t t = 0; t < n; ++t) {
    *pixel = colour;
    pixel += major_step;
    error += 2 * m;
    if (error >= 2 * n) {
      error -= 2 * n;
      pixel += minor_step;
    }
  }
}

}  // namespace

// The line from (x0, y0) towards (x1, y1), the end pixel left out. A line with both ends
// inside the image, as nearly every piece of a curve, is drawn without any clipping.
void TImageCanvas::RasterLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const TRaster& r = raster_;
  const bool inside = x0 >= 0 && x0 < r.width && y0 >= 0 && y0 < r.height && x1 >= 0 &&
                      x1 < r.width && y1 >= 0 && y1 < r.height;
  if (!inside) {
    RasterClippedLine(x0, y0, x1, y1);
    return;
  }
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  const int64_t x_step = dx < 0 ? -1 : 1;
  const int64_t y_step = dy < 0 ? -r.stride : r.stride;
  uint32_t* start = r.bits + y0 * r.stride + x0;
  const uint32_t colour = to_rgb32(pen_color_);
  if (std::abs(dx) >= std::abs(dy)) {
    thin_run(start, std::abs(dx), std::abs(dy), x_step, y_step, colour);
  } else {
    thin_run(start, std::abs(dy), std::abs(dx), y_step, x_step, colour);
  }
}

// The same pixels for a line that may leave the image. Only the steps that fall inside the
// image are visited, so a line of any length costs what its visible part costs.
void TImageCanvas::RasterClippedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t width = raster_.width;
  const int64_t height = raster_.height;
  if (width <= 0 || height <= 0) return;
  // The line's pixels lie between its ends: none when both are beyond the same edge, as the
  // steps of a curve outside the picture.
  if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= width && x1 >= width) ||
      (y0 >= height && y1 >= height))
    return;
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  const int64_t n = std::max(std::abs(dx), std::abs(dy));
  if (n == 0) return;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const int64_t major0 = x_major ? x0 : y0;
  const int64_t minor0 = x_major ? y0 : x0;
  const int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int64_t minor_delta = x_major ? dy : dx;
  const int64_t minor_step = minor_delta < 0 ? -1 : 1;
  const int64_t m = std::abs(minor_delta);
  const int64_t major_size = x_major ? width : height;
  const int64_t minor_size = x_major ? height : width;

  // Steps whose major coordinate lies inside: major0 + t * major_step in [0, major_size).
  int64_t t_begin = 0;
  int64_t t_end = n;  // exclusive: the end pixel is left out
  if (major_step > 0) {
    t_begin = std::max(t_begin, -major0);
    t_end = std::min(t_end, major_size - major0);
  } else {
    t_begin = std::max(t_begin, major0 - (major_size - 1));
    t_end = std::min(t_end, major0 + 1);
  }
  if (t_begin >= t_end) return;

  // The minor offset grows monotonically with t; find the steps where it stays inside.
  auto minor_at = [&](int64_t t) { return minor0 + minor_step * ((2 * t * m + n) / (2 * n)); };
  auto minor_inside = [&](int64_t t) {
    const int64_t v = minor_at(t);
    return v >= 0 && v < minor_size;
  };
  auto minor_before = [&](int64_t t) {  // not yet reached the image along the minor axis
    const int64_t v = minor_at(t);
    return minor_step > 0 ? v < 0 : v >= minor_size;
  };
  // First step not before the image, then first step past it; nothing to search when both
  // ends are inside.
  if (!minor_inside(t_begin) || !minor_inside(t_end - 1)) {
    int64_t lo = t_begin, hi = t_end;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (minor_before(mid)) lo = mid + 1; else hi = mid;
    }
    t_begin = lo;
    hi = t_end;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (minor_inside(mid)) lo = mid + 1; else hi = mid;
    }
    t_end = lo;
    if (t_begin >= t_end) return;
  }

  uint32_t* bits = raster_.bits;
  const int64_t stride = raster_.stride;
  const uint32_t colour = to_rgb32(pen_color_);
  int64_t major = major0 + t_begin * major_step;
  const int64_t acc = 2 * t_begin * m + n;
  int64_t minor = minor0 + minor_step * (acc / (2 * n));
  int64_t error = acc % (2 * n);
  for (int64_t t = t_begin; t < t_end; ++t) {
    const int64_t px = x_major ? major : minor;
    const int64_t py = x_major ? minor : major;
    bits[py * stride + px] = colour;
    major += major_step;
    error += 2 * m;
    if (error >= 2 * n) {
      error -= 2 * n;
      minor += minor_step;
    }
  }
}

// =============================================================================================
TPrinterCanvas::TPrinterCanvas(QPrinter* printer) : TPainterCanvas(printer), printer_(printer) {}

TPrinterCanvas::~TPrinterCanvas() { EndDoc(); }

int32_t TPrinterCanvas::PageWidth() const { return printer_->width(); }
int32_t TPrinterCanvas::PageHeight() const { return printer_->height(); }

// On the printer a 1-pixel line or outline runs through the middle of its pixel row, so a
// rectangle over the page's last row ends half a pixel before PageHeight; the clip ends there
// too, so that no sliver of a stroke cut at the page's edge shows beside it.
void TPrinterCanvas::PainterBegun(QPainter& painter) {
  painter.setClipRect(QRectF(0, 0, PageWidth() - 0.5, PageHeight() - 0.5));
}

bool TPrinterCanvas::NewPage() {
  FlushPending();
  if (Painter() == nullptr) return false;
  return printer_->newPage();  // the painter keeps its clip on the new page
}

void TPrinterCanvas::EndDoc() { EndPainting(); }
