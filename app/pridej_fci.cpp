/*
 * Collects a formula, a name, a pen width and a colour in a modal dialog and turns them into an
 * entry of the shared function_list. The OK handler does the work: it parses the formula, adds an
 * item to both function combo boxes, appends the entry, selects it in the list window, reports it
 * and asks for a redraw. The parse result and its error code live in the shared last_parsed and
 * parse_error. Both list combos must keep the same item order, since one index serves them both.
 */
#include "pridej_fci.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <string>

#include "controls.h"
#include "cp1250.h"
#include "dorvanka.h"
#include "engine_host.h"
#include "forms.h"
#include "grafika_ovl.h"
#include "math_stuff.h"
#include "numbers.h"
#include "objekty.h"
#include "seznam_fci.h"
#include "vystup.h"
#include "windows.h"
#include "zasfce.h"

Tpridani_fce::Tpridani_fce(QWidget* parent) : QDialog(parent) {
  setObjectName("pridani_fce");
  setWindowTitle(QString::fromUtf8("Přidej funkci"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(313, 187), ToolWindowSize::fixed, false);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  place(Bevel1, 8, 40, 297, 105);

  e_vzorec = new QLineEdit(this);
  e_vzorec->setObjectName("e_vzorec");
  take_any_length(e_vzorec);
  e_vzorec->setFont(with_pixel_size(font(), 13));
  place(e_vzorec, 8, 8, 297, 24);

  Label1 = make_label(this, "Label1", "Jméno funkce", 16, 54);
  e_jmeno = new QLineEdit(this);
  e_jmeno->setObjectName("e_jmeno");
  place(e_jmeno, 104, 50, 193, 21);

  Label2 = make_label(this, "Label2", "Šířka pera:", 16, 86);
  t_sirkapera = new QSlider(Qt::Horizontal, this);
  t_sirkapera->setObjectName("t_sirkapera");
  // The range 0 to 5 is what lets OKBtnClick narrow the slider value to uint8_t without loss.
  t_sirkapera->setRange(0, 5);
  t_sirkapera->setPageStep(1);
  t_sirkapera->setTickPosition(QSlider::TicksBelow);
  t_sirkapera->setTickInterval(1);
  place(t_sirkapera, 100, 80, 150, 25);
  e_sirkapera = make_echo_field(this, "e_sirkapera", QStringLiteral("2"));
  place(e_sirkapera, 256, 82, 25, 21);

  Label3 = make_label(this, "Label3", "Barva pera", 16, 118);
  i_barva = new TColorSwatch(this);
  i_barva->setObjectName("i_barva");
  place(i_barva, 104, 112, 33, 25);

  OKBtn = make_push_button(this, "OKBtn", "OK", 79, 154);
  OKBtn->setDefault(true);
  CancelBtn = make_push_button(this, "CancelBtn", "Cancel", 159, 154);

  setTabOrder(e_vzorec, e_jmeno);
  setTabOrder(e_jmeno, t_sirkapera);
  setTabOrder(t_sirkapera, OKBtn);
  setTabOrder(OKBtn, CancelBtn);

  bind_modal_button(OKBtn, this, mrOk, [this] { OKBtnClick(OKBtn); });
  bind_modal_button(CancelBtn, this, mrCancel, {});
  on_change(t_sirkapera, [this] { t_sirkaperaChange(t_sirkapera); });
  i_barva->OnClick = [this] { i_barvaClick(i_barva); };
}

void Tpridani_fce::reject() { CancelBtn->click(); }

void Tpridani_fce::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  center_on_screen(this);
}

// Runs after the constructor has connected the slider, so a change to 2 also passes through
// t_sirkaperaChange.
void Tpridani_fce::FormCreate() {
  i_barva->fill(clBlack);
  t_sirkapera->setValue(2);
}

void Tpridani_fce::i_barvaClick(QObject*) {
  ColorDialog1.Execute(this);
  // The swatch only displays the colour; OKBtnClick reads ColorDialog1.Color itself.
  i_barva->fill(ColorDialog1.Color);
}

void Tpridani_fce::t_sirkaperaChange(QObject*) {
  e_sirkapera->setText(QString::fromStdString(IntToStr(t_sirkapera->value())));
}

void Tpridani_fce::OKBtnClick(QObject*) {
  parse_error = 0;
  last_parsed = parse_formula(utf8_to_cp1250(e_vzorec->text().toStdString()), parse_error);
  if (parse_error != 0) {
    show_error(parse_error);
    // A formula that fails to parse stops here, before a combo box or function_list has been
    // touched.
    empty_work_lists();
    return;
  }

  // The items show the name as the document holds it, in the code page, as the legend and the
  // listing do: a character outside it reads "?" everywhere.
  const std::string name = utf8_to_cp1250(e_jmeno->text().toStdString());
  const QString item_text = QString::fromStdString(cp1250_to_utf8(name));
  Tfunkce_upravy* list_window = forms::funkce_upravy;
  QComboBox* toolbar_combo = forms::Form1->c_seznam_fci;
  // The item is added first because its position becomes the entry's index, the key by which
  // c_seznamSelect later finds the entry.
  const int index = combo_add_item(list_window->c_seznam, item_text);
  function_list->append_function(last_parsed, index, ColorDialog1.Color,
                                 static_cast<uint8_t>(t_sirkapera->value()), name);
  list_window->c_seznam->setCurrentIndex(index);
  combo_add_item(toolbar_combo, item_text);
  toolbar_combo->setCurrentIndex(index);
  enable_function_commands(true);
  // This looks up the entry whose index equals the combo's current one, so it has to follow both
  // append_function and setCurrentIndex.
  list_window->c_seznamSelect(list_window->c_seznam);

  std::string formula;
  // The message prints the formula back from the parsed tree, not from the typed text, so it shows
  // how the input was understood.
  formula_text(last_parsed, 0, formula);
  add_message_line("> vyraz \"" + cp1250_to_utf8(formula) + "\" byl uspesne zpracovan");
  forms::grafika->b_kresli_grafClick(OKBtn);
}
