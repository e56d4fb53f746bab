#include "timage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

TImage::TImage(QWidget* parent) : QWidget(parent), canvas_(&picture_) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TCanvas& TImage::Canvas() {
  CoverControl();
  update();  // whoever takes the surface draws on it: show the picture again afterwards
  return canvas_;
}

const QImage& TImage::Picture() {
  CoverControl();
  return canvas_.Image();
}

// The size of a hidden control changes without a resize event until it is shown, so the
// picture is also checked whenever it is used.
void TImage::CoverControl() {
  const int w = std::max({width(), picture_.width(), 1});
  const int h = std::max({height(), picture_.height(), 1});
  if (w == picture_.width() && h == picture_.height()) return;
  canvas_.Release();
  QImage grown(w, h, QImage::Format_RGB32);
  grown.fill(Qt::white);
  if (!picture_.isNull()) {
    QPainter painter(&grown);
    painter.drawImage(0, 0, picture_);
  }
  picture_ = std::move(grown);
}

void TImage::paintEvent(QPaintEvent* event) {
  const QImage& picture = Picture();
  QPainter painter(this);
  painter.drawImage(event->rect(), picture, event->rect());
}

void TImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  CoverControl();
}

void TImage::mousePressEvent(QMouseEvent* event) {
  TMouseButton button;
  switch (event->button()) {
    case Qt::LeftButton: button = TMouseButton::mbLeft; break;
    case Qt::RightButton: button = TMouseButton::mbRight; break;
    case Qt::MiddleButton: button = TMouseButton::mbMiddle; break;
    default: QWidget::mousePressEvent(event); return;
  }
  if (on_mouse_down_) {
    const QPoint at = event->position().toPoint();
    on_mouse_down_(button, at.x(), at.y());
  }
}
