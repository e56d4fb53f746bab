// Drawing surfaces on Qt paint devices: a picture (QImage) and a printer page (QPrinter).
//
// Both keep the semantics of TCanvas (canvas.h). Fonts are set by family name and pixel size
// with antialiasing off; "Arial" resolves to Liberation Sans through fontconfig. Wide pens have
// round caps and joins.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <memory>

#include "canvas.h"

class QImage;
class QPrinter;
class QFontMetrics;

// Windows-1250 bytes to a QString.
QString cp1250_to_qstring(const std::string& bytes);

// A surface that draws through a QPainter on a paint device. Consecutive LineTo calls with a
// wide pen are collected into one polyline, which is drawn before anything else happens on the
// surface (another primitive, a pen change, a MoveTo, FlushPending).
class TPainterCanvas : public TCanvas {
 public:
  explicit TPainterCanvas(QPaintDevice* device);
  ~TPainterCanvas() override;
  TPainterCanvas(const TPainterCanvas&) = delete;
  TPainterCanvas& operator=(const TPainterCanvas&) = delete;

  void SetPenColor(TColor color) override;
  void SetPenWidth(int32_t width) override;
  void SetFontName(const std::string& name) override;
  void SetFontHeight(int32_t height) override;

  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void PolylineTo(const TCanvasPoint* points, std::size_t count) override;
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void TextOut(int32_t x, int32_t y, const std::string& text) override;
  int32_t TextWidth(const std::string& text) override;
  int32_t TextHeight(const std::string& text) override;

  // Draws the collected polyline, if any.
  void FlushPending();

 protected:
  // The painter, begun on the device when it is not active yet; nil when the device cannot be
  // painted on (an empty picture).
  QPainter* Painter();
  // Ends the painter (after FlushPending), so that the device can be read or replaced.
  void EndPainting();
  void SetDevice(QPaintDevice* device);
  // Runs each time the painter has begun on the device.
  virtual void PainterBegun(QPainter& /*painter*/) {}
  // Called when the painter has ended.
  virtual void PaintingEnded() {}

 private:
  bool OnPicture() const;
  const QImage& Picture() const;  // the device, when OnPicture
  bool TextMissesPicture(int32_t x, int32_t y, const std::string& text);
  bool StrokeMissesPicture(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
  bool PolylineMissesPicture(const QPolygon& points) const;
  void AppendToPolyline(QPoint point);
  void DrawPolyline(const QPolygon& points);
  const QFont& Font();
  const QFontMetrics& Metrics();
  QPen CurrentPen() const;

  QPaintDevice* device_;
  QPainter painter_;
  QPolygon pending_;  // the wide-pen polyline being collected
  QFont font_;
  std::unique_ptr<QFontMetrics> metrics_;
  bool font_dirty_ = true;
};

// The surface of a picture. One-pixel lines are rasterised on the image itself (exact: every
// pixel of the line from the pen position up to the point, the point itself left out); wider
// pens, rectangles, ellipses and text go through QPainter with antialiasing off.
class TImageCanvas : public TPainterCanvas {
 public:
  explicit TImageCanvas(QImage* image);

  void LineTo(int32_t x, int32_t y) override;
  void PolylineTo(const TCanvasPoint* points, std::size_t count) override;

  // The picture with everything drawn so far. The painter is ended, so the image may be copied
  // or saved; the next drawing begins it again.
  const QImage& Image();
  // Ends painting before the owner replaces the image object's contents, e.g. to grow it.
  void Release();

 protected:
  void PaintingEnded() override;

 private:
  // The 32-bit pixels of the image, for the thin lines.
  struct TRaster {
    uint32_t* bits = nullptr;
    int64_t stride = 0;  // pixels from one row to the next
    int64_t width = 0;
    int64_t height = 0;
  };

  bool TakeRaster();
  void RasterLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void RasterClippedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  QImage* image_;
  TRaster raster_;
  // raster_ stays valid while the painter is active: a copy of the image made meanwhile is a
  // deep one, so the pixels stay the picture's own.
  bool raster_kept_ = false;
};

// The surface of a printer's pages, in the printer's device pixels (its resolution). The job
// starts with the first drawing and ends with EndDoc (or the destructor). Drawing is clipped to
// the page (the printable area, 0, 0 to PageWidth, PageHeight): nothing reaches the paper's
// margins.
class TPrinterCanvas : public TPainterCanvas {
 public:
  explicit TPrinterCanvas(QPrinter* printer);
  ~TPrinterCanvas() override;

  int32_t PageWidth() const;
  int32_t PageHeight() const;
  // Starts a new page; false when the printer refused.
  bool NewPage();
  // Finishes the job.
  void EndDoc();

 protected:
  void PainterBegun(QPainter& painter) override;

 private:
  QPrinter* printer_;
};
