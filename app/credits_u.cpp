/*
 * Builds a window of static text entirely in its constructor, with each label placed at fixed
 * coordinates instead of by a layout. The lines below the title take their font from the dialog,
 * so the dialog's font has to be set before the first of them is made.
 */
#include "credits_u.h"

#include <QLabel>

#include "windows.h"

namespace {

QLabel* make_line(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(font);
  // Measured only after the font is set: no layout will size the label later, and a size taken
  // with another font could cut the text off.
  label->adjustSize();
  label->move(left, top);
  return label;
}

}  // namespace

Tcredits::Tcredits(QWidget* parent) : QDialog(parent) {
  setObjectName("credits");
  setWindowTitle(QStringLiteral("O programu"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(330, 191), ToolWindowSize::sizeable, false);
  keep_outer_size(this, QSize(330, 191));  // frame included
  move(350, 116);

  Label1 = make_line(this, "Label1", QStringLiteral("Ralvex v 0.5"), black_title_font(27), 16, 8);
  Label2 = make_line(this, "Label2",
                     QString::fromUtf8("Program a grafika: vývojáři projektu Ralvex"),
                     bold(font()), 32, 48);
  Label3 = make_line(this, "Label3",
                     QString::fromUtf8("kreslení grafů funkcí a kalkulátor vzorců"), font(), 72,
                     64);
  Label4 = make_line(this, "Label4", QString::fromUtf8("pro Linux, postaveno na Qt 6"), font(),
                     72, 80);
  Label5 = make_line(this, "Label5", QString::fromUtf8("Testování: vývojáři projektu Ralvex"),
                     bold(font()), 32, 120);
}
