/*
 * Builds a small dialog for choosing a degree from 1 to 10 and passes it to
 * expand_selected_function when b_OK is clicked. The slider holds the degree; e_taylor only echoes
 * it, refreshed by t_taylorChange. Both buttons are bound with a modal result, and reject goes
 * through b_storno too.
 */
#include "taylor_u.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <string>

#include "busy_cursor.h"
#include "controls.h"
#include "dialogs.h"
#include "funkce_prikazy.h"
#include "numbers.h"
#include "windows.h"
#include "zasfce.h"

namespace {

// The hourglass while a command runs, the default cursor again however it ends.
class THourglass {
 public:
  THourglass() { set_hourglass_cursor(true); }
  ~THourglass() { set_hourglass_cursor(false); }
  // A copy's destructor would restore the default cursor while the command still runs.
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
};

}  // namespace

TTaylor_f::TTaylor_f(QWidget* parent) : QDialog(parent) {
  setObjectName("Taylor_f");
  setWindowTitle(QString::fromUtf8("Tailorův polynom"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(243, 87), ToolWindowSize::fixed, false);
  move(417, 239);

  Label1 = new QLabel(QString::fromUtf8("Stupeň"), this);
  Label1->setObjectName("Label1");
  Label1->setFont(bold(font()));
  Label1->adjustSize();
  Label1->move(31, 15);

  t_taylor = new QSlider(Qt::Horizontal, this);
  t_taylor->setObjectName("t_taylor");
  t_taylor->setRange(1, 10);
  t_taylor->setPageStep(1);
  t_taylor->setTickPosition(QSlider::TicksBelow);
  t_taylor->setTickInterval(1);
  t_taylor->setValue(2);
  place(t_taylor, 75, 11, 110, 31);
  // The text must match the slider's starting value, which is set before t_taylorChange is bound
  // and so does not reach this field.
  e_taylor = make_echo_field(this, "e_taylor", QStringLiteral("2"));
  place(e_taylor, 186, 13, 25, 21);

  b_OK = make_push_button(this, "b_OK", "Vytvoř", 32, 56);
  b_storno = make_push_button(this, "b_storno", "Storno", 136, 56);
  // No default button: Enter runs neither button, where Qt would make the first one the
  // default when the dialog is shown.
  for (QPushButton* button : {b_OK, b_storno}) button->setAutoDefault(false);
  setTabOrder(t_taylor, b_OK);
  setTabOrder(b_OK, b_storno);

  bind_modal_button(b_OK, this, mrOk, [this] { b_OKClick(b_OK); });
  bind_modal_button(b_storno, this, mrCancel, {});
  on_change(t_taylor, [this] { t_taylorChange(t_taylor); });
}

// The base reject is not called: ending the dialog is left to b_storno's binding. click() does
// nothing on a disabled button, so b_storno has to stay enabled.
void TTaylor_f::reject() { b_storno->click(); }

void TTaylor_f::t_taylorChange(QObject*) {
  e_taylor->setText(QString::fromStdString(IntToStr(t_taylor->value())));
}

void TTaylor_f::b_OKClick(QObject* Sender) {
  if (selected_function == nullptr) return;
  const THourglass hourglass;
  const int degree = t_taylor->value();
  const std::string n = IntToStr(degree);
  // The slider's range keeps the cast to uint8_t lossless. Degree 3 gives the pieces "taylor(" and
  // ")st 3" and the text "Polynom stupně 3".
  expand_selected_function(
      {static_cast<uint8_t>(degree), "taylor(", ")st " + n, "Polynom stupně " + n, "vytvořen"},
      Sender);
}
