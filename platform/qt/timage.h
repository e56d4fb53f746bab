// The drawing-area control: a widget that owns a picture and the surface drawing on it.
//
// The picture is made the size of the control on first use and grows with the control, never
// shrinks: when the control becomes wider or taller, the picture is enlarged to cover it, what
// was drawn stays where it was and the new area is white. Width() and Height() are the
// control's size, which the drawing uses; the part of the picture outside the control is not
// shown. The minimum height is QWidget's (setMinimumHeight), which setGeometry respects.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "qt_canvas.h"

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

class TImage : public QWidget {
  Q_OBJECT

 public:
  // Press of a mouse button at (x, y) in control pixels.
  using TMouseDownHandler = std::function<void(TMouseButton button, int32_t x, int32_t y)>;

  explicit TImage(QWidget* parent = nullptr);

  int32_t Width() const { return width(); }
  int32_t Height() const { return height(); }

  // The surface of the picture, which covers the control. Taking it schedules a repaint of the
  // control, so take it anew for every drawing.
  TCanvas& Canvas();
  // The picture with everything drawn so far (for showing, saving and tests).
  const QImage& Picture();

  // Runs on every press of the left, right or middle button; nil removes it.
  void SetOnMouseDown(TMouseDownHandler handler) { on_mouse_down_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void CoverControl();

  QImage picture_;
  TImageCanvas canvas_;
  TMouseDownHandler on_mouse_down_;
};
