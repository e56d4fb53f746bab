/*
 * Builds a fixed-size window of view controls and turns its clicks into redraws. The three text
 * fields hold the view: the buttons rewrite a field, then b_kresli_grafClick parses the fields
 * again, sets the shared scale and draws. Text typed but not yet drawn is therefore picked up by
 * the next click on any control. The two check boxes hold the switches that grid_on and
 * axis_values_on report.
 */
#include "grafika_ovl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "controls.h"
#include "dorvanka.h"
#include "errors.h"
#include "forms.h"
#include "kresba.h"
#include "numbers.h"
#include "objekty.h"
#include "timage.h"
#include "windows.h"

namespace {

enum class Glyph { plus, minus, up, down, left, right, centre, curve };

// The small buttons' pictures: 16 x 16, dark grey on a transparent background.
QIcon glyph_icon(Glyph glyph) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x30, 0x30, 0x30);
  painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(ink);
  auto arrow = [&](QPointF tip, QPointF base1, QPointF base2) {
    painter.drawPolygon(QPolygonF({tip, base1, base2}));
  };
  // The coordinates are pixels with y growing downwards, so the up arrow has its tip at y = 3 and
  // its base at y = 12.
  switch (glyph) {
    case Glyph::plus:
      painter.drawLine(QPointF(3, 8), QPointF(13, 8));
      painter.drawLine(QPointF(8, 3), QPointF(8, 13));
      break;
    case Glyph::minus:
      painter.drawLine(QPointF(3, 8), QPointF(13, 8));
      break;
    case Glyph::up:
      arrow({8, 3}, {3, 12}, {13, 12});
      break;
    case Glyph::down:
      arrow({8, 13}, {3, 4}, {13, 4});
      break;
    case Glyph::left:
      arrow({3, 8}, {12, 3}, {12, 13});
      break;
    case Glyph::right:
      arrow({13, 8}, {4, 3}, {4, 13});
      break;
    case Glyph::centre:
      // The ring must stay hollow, so the brush is off for it and back on for the dot of radius
      // 1.5 inside.
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QPointF(8, 8), 5, 5);
      painter.setBrush(ink);
      painter.drawEllipse(QPointF(8, 8), 1.5, 1.5);
      break;
    // The two halves meet at (8, 8) without a kink, because the control points (7, 1) and (9, 15)
    // lie on one line through it. The brush is off since a filled path would be closed from end to
    // end and painted solid.
    case Glyph::curve: {
      QPainterPath wave(QPointF(1, 9));
      wave.cubicTo(QPointF(4, 1), QPointF(7, 1), QPointF(8, 8));
      wave.cubicTo(QPointF(9, 15), QPointF(12, 15), QPointF(15, 7));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(wave);
      break;
    }
  }
  return QIcon(pixmap);
}

QToolButton* make_glyph_button(QWidget* parent, const char* name, Glyph glyph, int left, int top) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(glyph_icon(glyph));
  button->setAutoRaise(false);
  place(button, left, top, 24, 24);
  return button;
}

QLineEdit* make_view_field(QWidget* parent, const char* name, const char* text, int left, int top,
                           int width) {
  auto* field = new QLineEdit(QString::fromUtf8(text), parent);
  field->setObjectName(name);
  field->setFont(with_pixel_size(parent->font(), 13));
  place(field, left, top, width, 24);
  return field;
}

QCheckBox* make_switch(QWidget* parent, const char* name, const char* caption, int left, int top,
                       int width) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  // Both switches start checked, so the grid and the axis values are on until the user clears
  // them.
  box->setChecked(true);
  place(box, left, top, width, 17);
  return box;
}

// Raises EConvertError when the text is no number, so a caller that reads before it writes leaves
// the field as it was.
double number_in(const QLineEdit* field) { return StrToFloat(field->text().toStdString()); }

void write_number(QLineEdit* field, double value) {
  field->setText(QString::fromStdString(FloatToStr(value)));
}

}  // namespace

Tgrafika::Tgrafika(QWidget* parent) : QWidget(parent) {
  setObjectName("grafika");
  setWindowTitle(QString::fromUtf8(" ovládání grafu"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(120, 275), ToolWindowSize::fixed, true);

  b_kresli_graf = new QPushButton(QString::fromUtf8("Kresli graf"), this);
  b_kresli_graf->setObjectName("b_kresli_graf");
  b_kresli_graf->setFont(bold(font()));
  b_kresli_graf->setIcon(glyph_icon(Glyph::curve));
  place(b_kresli_graf, 17, 8, 85, 25);

  bi_plus = make_glyph_button(this, "bi_plus", Glyph::plus, 24, 37);
  bi_nahoru = make_glyph_button(this, "bi_nahoru", Glyph::up, 48, 37);
  bi_min = make_glyph_button(this, "bi_min", Glyph::minus, 71, 37);
  bi_doleva = make_glyph_button(this, "bi_doleva", Glyph::left, 24, 61);
  bi_stred = make_glyph_button(this, "bi_stred", Glyph::centre, 48, 61);
  bi_doprava = make_glyph_button(this, "bi_doprava", Glyph::right, 71, 61);
  bi_dolu = make_glyph_button(this, "bi_dolu", Glyph::down, 48, 85);

  Label3 = make_label(this, "Label3", "X", 24, 136);
  Label2 = make_label(this, "Label2", "střed ", 43, 136);
  Label4 = make_label(this, "Label4", "Y", 88, 136);
  e_stredx = make_view_field(this, "e_stredx", "0", 8, 153, 41);
  e_stredy = make_view_field(this, "e_stredy", "0", 72, 153, 39);
  Label1 = make_label(this, "Label1", "jednotka: ", 11, 191);
  e_jednotka = make_view_field(this, "e_jednotka", "1", 72, 185, 41);
  c_osy = make_switch(this, "c_osy", "Kreslit mžížkování", 8, 216, 113);
  // 4 pixels wider than at first: at 105 the caption lost its last letter.
  c_cisla = make_switch(this, "c_cisla", "Hodnoty na osách", 8, 240, 109);

  // Each call places one widget directly after another, so the pairs have to be linked from front
  // to back: 13 widgets take 12 calls. The order differs from the order of creation, which Qt
  // would follow otherwise.
  QWidget* tab_order[] = {e_jednotka, e_stredx, e_stredy, bi_plus,  bi_min,  bi_nahoru,    bi_doleva,
                          bi_doprava, bi_dolu,  bi_stred, c_osy,    c_cisla, b_kresli_graf};
  for (std::size_t i = 0; i + 1 < std::size(tab_order); ++i) {
    setTabOrder(tab_order[i], tab_order[i + 1]);
  }
  // A tool button takes the focus only by Tab by default; this lets a click give it the focus too.
  for (QToolButton* button : {bi_plus, bi_nahoru, bi_min, bi_doleva, bi_stred, bi_doprava, bi_dolu}) {
    button->setFocusPolicy(Qt::StrongFocus);
  }

  on_click(b_kresli_graf, [this] { b_kresli_grafClick(b_kresli_graf); });
  on_click(bi_plus, [this] { bi_plusClick(bi_plus); });
  on_click(bi_min, [this] { bi_minClick(bi_min); });
  on_click(bi_nahoru, [this] { bi_nahoruClick(bi_nahoru); });
  on_click(bi_dolu, [this] { bi_doluClick(bi_dolu); });
  on_click(bi_doleva, [this] { bi_dolevaClick(bi_doleva); });
  on_click(bi_doprava, [this] { bi_dopravaClick(bi_doprava); });
  on_click(bi_stred, [this] { bi_stredClick(bi_stred); });
  on_click(c_osy, [this] { c_osyClick(c_osy); });
  on_click(c_cisla, [this] { c_cislaClick(c_cisla); });
}

// The unit length goes into the shared scale before the centre is read. With "2" as the unit and
// "abc" as the X centre, the scale is already 2 when EConvertError ends the redraw, and the old
// picture stays. Note that draw_graph takes the height after the centre, not next to the width.
void Tgrafika::b_kresli_grafClick(QObject*) {
  scale.set_unit_length(number_in(e_jednotka));
  const double centre_x = number_in(e_stredx);
  const double centre_y = number_in(e_stredy);
  TImage* platno = forms::Form1->platno;
  draw_graph(0, 0, platno->Width(), centre_x, centre_y, platno->Height(), platno->Canvas());
}

// Read from the boxes at each call and not stored, so a redraw sees their present state.
bool Tgrafika::grid_on() { return c_osy->isChecked(); }
bool Tgrafika::axis_values_on() { return c_cisla->isChecked(); }

// Scales the unit length in the field: from 1, plus gives 2 and a following minus gives 1 again.
// The centre fields stay, so the picture grows or shrinks about its centre.
void Tgrafika::zoom(double factor) {
  write_number(e_jednotka, number_in(e_jednotka) * factor);
  b_kresli_grafClick(this);
}

// Moves the centre by one centimetre of the picture, expressed in coordinate units. With a unit
// length of 2 cm the step is 0.5, so a centre of 3 becomes 3.5 or 2.5. The step comes from the
// scale of the last redraw, not from the unit field; a newly typed unit takes effect only in the
// redraw that follows.
void Tgrafika::pan(QLineEdit* field, int direction) {
  // A unit length of 0 left by the last redraw: the division fails before the field is touched.
  const double step = FloatDivide(1.0, scale.unit_cm);
  write_number(field, number_in(field) + direction * step);
  b_kresli_grafClick(this);
}

void Tgrafika::bi_plusClick(QObject*) { zoom(2.0); }
void Tgrafika::bi_minClick(QObject*) { zoom(0.5); }
// The direction is that of the view centre: up raises the centre's Y, so the curves move down in
// the drawing area.
void Tgrafika::bi_nahoruClick(QObject*) { pan(e_stredy, +1); }
void Tgrafika::bi_doluClick(QObject*) { pan(e_stredy, -1); }
void Tgrafika::bi_dolevaClick(QObject*) { pan(e_stredx, -1); }
void Tgrafika::bi_dopravaClick(QObject*) { pan(e_stredx, +1); }

// Both fields are set before the single redraw, and the unit length is kept.
void Tgrafika::bi_stredClick(QObject*) {
  e_stredx->setText(QStringLiteral("0"));
  e_stredy->setText(QStringLiteral("0"));
  b_kresli_grafClick(this);
}

// The drawing asks for the switches only while it runs, so a changed box shows only after a full
// redraw. That redraw also reads the three fields and can fail on them.
void Tgrafika::c_osyClick(QObject*) { b_kresli_grafClick(b_kresli_graf); }
void Tgrafika::c_cislaClick(QObject*) { b_kresli_grafClick(b_kresli_graf); }
