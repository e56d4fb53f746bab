/*
 * Paints the requested picture with QPainter at run time, so no image files are needed. ImageList1
 * passes the request to make_icon, which prepares a transparent pixmap and lets one drawing
 * function fill it. Every call paints anew with a fresh painter, so pens, brushes and render hints
 * set for one picture do not reach the next.
 */
#include "ikony.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kLight(0xE0, 0xE0, 0xE0);

// Two letters filling the picture, as the function commands show them.
void draw_letters(QPainter& painter, const char* letters) {
  QFont font(QStringLiteral("Arial"));
  // A size in pixels keeps the letters fitted to the 16-pixel picture whatever the screen's
  // resolution; a point size would vary with it.
  font.setPixelSize(12);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(kInk);
  painter.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QString::fromLatin1(letters));
}

void draw_page(QPainter& painter) {
  const QPolygon outline({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}});
  painter.setPen(kInk);
  painter.setBrush(Qt::white);
  painter.drawPolygon(outline);
  // The outline cuts the corner from (10, 1) to (13, 4); these two strokes close the triangle that
  // looks like the fold.
  painter.drawPolyline(QPolygon({{10, 1}, {10, 4}, {13, 4}}));
  painter.setPen(kGrey);
  for (int y = 6; y <= 12; y += 2) painter.drawLine(5, y, 11, y);
}

void draw_floppy(QPainter& painter) {
  painter.setPen(kInk);
  painter.setBrush(kGrey);
  // With a one-pixel pen drawRect covers one pixel more than its width and height: 13 from x = 1
  // reaches x = 14. Later rectangles cover earlier ones, so their order matters.
  painter.drawRect(1, 1, 13, 13);
  painter.setBrush(Qt::white);
  painter.drawRect(4, 1, 7, 5);     // the label
  painter.setBrush(kInk);
  painter.drawRect(8, 2, 2, 3);     // the shutter's window
  painter.setBrush(kLight);
  painter.drawRect(3, 9, 9, 5);     // the metal shutter
}

void draw_printer(QPainter& painter) {
  painter.setPen(kInk);
  painter.setBrush(Qt::white);
  painter.drawRect(4, 1, 7, 5);     // the sheet going in
  painter.setBrush(kGrey);
  painter.drawRect(1, 6, 13, 6);    // the body
  painter.setBrush(Qt::white);
  painter.drawRect(4, 10, 7, 4);    // the sheet coming out
  painter.setPen(kLight);
  painter.drawPoint(12, 8);
}

void draw_cross(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(3, 3), QPointF(13, 13));
  painter.drawLine(QPointF(13, 3), QPointF(3, 13));
}

void draw_form(QPainter& painter) {
  painter.setPen(kInk);
  painter.setBrush(Qt::white);
  painter.drawRect(1, 2, 13, 11);
  // Unlike drawRect, fillRect covers exactly its width: x = 2 to 13, just inside the frame's edges
  // at 1 and 14.
  painter.fillRect(2, 3, 12, 3, kGrey);  // the caption strip
  painter.setPen(kGrey);
  painter.drawLine(3, 8, 12, 8);
  painter.drawLine(3, 10, 10, 10);
}

void draw_wave(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath wave(QPointF(1, 9));
  wave.cubicTo(QPointF(4, 0), QPointF(7, 0), QPointF(8, 8));
  wave.cubicTo(QPointF(9, 16), QPointF(12, 16), QPointF(15, 7));
  painter.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(wave);
}

QIcon make_icon(TIcon icon) {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  switch (icon) {
    case TIcon::new_document: draw_page(painter); break;
    case TIcon::save_bitmap: draw_floppy(painter); break;
    case TIcon::print: draw_printer(painter); break;
    case TIcon::tangent: draw_letters(painter, "Te"); break;
    case TIcon::taylor: draw_letters(painter, "Tp"); break;
    case TIcon::derivative: draw_letters(painter, "Dx"); break;
    case TIcon::remove: draw_cross(painter); break;
    case TIcon::add: draw_letters(painter, "Fx"); break;
    case TIcon::edit: draw_form(painter); break;
    case TIcon::draw: draw_wave(painter); break;
  }
  // Ends the painting before the icon takes the pixmap, so that no painter is active on it at that
  // moment.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

QIcon ImageList1(TIcon icon) { return make_icon(icon); }

QIcon same_when_disabled(const QIcon& icon) {
  QIcon result = icon;
  // Qt greys a picture only when the icon has no pixmap for the disabled mode, so one is added for
  // both the off and the on state. The work is done on a copy; the caller's icon is unchanged.
  for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
    result.addPixmap(icon.pixmap(kIconSize, QIcon::Normal, state), QIcon::Disabled, state);
  }
  return result;
}
