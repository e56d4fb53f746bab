// The properties dialog and the command "Uprav" that fills and opens it.
#include "dialog_upravy_u.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <string>

#include "controls.h"
#include "cp1250.h"
#include "dorvanka.h"
#include "forms.h"
#include "numbers.h"
#include "vystup.h"
#include "windows.h"
#include "zasfce.h"

namespace {

// The field sits two pixels below the top passed in, which is the slider's: top 71 gives 73. Its
// right edge, 248 + 25 = 273, lines up with that of the edit fields, 104 + 169.
QLineEdit* make_echo(QWidget* parent, const char* name, int top) {
  QLineEdit* echo = make_echo_field(parent, name, QStringLiteral("0"));
  place(echo, 248, top + 2, 25, 21);
  return echo;
}

QString number_text(int value) { return QString::fromStdString(IntToStr(value)); }

}  // namespace

Tdialog_uprav::Tdialog_uprav(QWidget* parent) : QDialog(parent) {
  setObjectName("dialog_uprav");
  setWindowTitle(QString::fromUtf8("Vlastnosti funkce"));
  setFont(ui_font(11));
  // CustomizeWindowHint drops the default window decorations, so just the title bar and the close
  // button named here are asked for.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(288, 225);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  place(Bevel1, 8, 8, 272, 177);

  Label1 = make_label(this, "Label1", "Vzorec funkce", 16, 19);
  e_vzorec = new QLineEdit(this);
  e_vzorec->setObjectName("e_vzorec");
  take_any_length(e_vzorec);
  e_vzorec->setFont(with_pixel_size(font(), 13));
  place(e_vzorec, 104, 15, 169, 21);

  Label2 = make_label(this, "Label2", "Jméno funkce", 16, 47);
  e_jmeno = new QLineEdit(this);
  e_jmeno->setObjectName("e_jmeno");
  place(e_jmeno, 104, 43, 169, 21);

  Label3 = make_label(this, "Label3", "Šířka pera:", 16, 77);
  t_sirkapera = make_track_bar(this, "t_sirkapera", 0, 5, 100, 71, 144, 25);
  e_sirkapera = make_echo(this, "e_sirkapera", 71);

  Label4 = make_label(this, "Label4", "Barva pera", 16, 105);
  i_barva = new TColorSwatch(this);
  i_barva->setObjectName("i_barva");
  place(i_barva, 104, 104, 121, 17);

  Label5 = make_label(this, "Label5", "Volba detailů", 16, 135);
  t_detaily = make_track_bar(this, "t_detaily", 0, 15, 100, 129, 144, 25);
  e_detaily = make_echo(this, "e_detaily", 129);

  ch_kreslit = new QCheckBox(QString::fromUtf8("Kreslit vzorec"), this);
  ch_kreslit->setObjectName("ch_kreslit");
  place(ch_kreslit, 16, 160, 150, 17);

  OKBtn = make_push_button(this, "OKBtn", "OK", 62, 192);
  OKBtn->setDefault(true);
  CancelBtn = make_push_button(this, "CancelBtn", "Cancel", 150, 192);

  QWidget* tab_order[] = {e_vzorec, e_jmeno, t_sirkapera, t_detaily, ch_kreslit, OKBtn,
                          CancelBtn};
  // Links neighbours pairwise, so seven widgets take six calls; the test on i + 1 keeps the last
  // pair inside the array. The echo fields and the swatch are not part of this chain.
  for (std::size_t i = 0; i + 1 < std::size(tab_order); ++i) {
    setTabOrder(tab_order[i], tab_order[i + 1]);
  }

  bind_modal_button(OKBtn, this, mrOk, [this] { OKBtnClick(OKBtn); });
  // Cancel has no handler of its own: the edits stay in the controls and the selected function
  // keeps its values.
  bind_modal_button(CancelBtn, this, mrCancel, {});
  on_change(t_sirkapera, [this] { t_sirkaperaChange(t_sirkapera); });
  on_change(t_detaily, [this] { t_detailyChange(t_detaily); });
  i_barva->OnClick = [this] { i_barvaClick(i_barva); };
}

// The base class's reject is not called, so closing this way depends on what is bound to
// CancelBtn, and the button has to stay enabled because click() does nothing on a disabled one.
void Tdialog_uprav::reject() { CancelBtn->click(); }

void Tdialog_uprav::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  center_on_screen(this);
}

void Tdialog_uprav::t_sirkaperaChange(QObject*) {
  e_sirkapera->setText(number_text(t_sirkapera->value()));
}

void Tdialog_uprav::t_detailyChange(QObject*) {
  e_detaily->setText(number_text(t_detaily->value()));
}

// Changes the dialog's own colour only; the function gets it at OK.
void Tdialog_uprav::i_barvaClick(QObject*) {
  ColorDialog1.Execute(this);
  i_barva->fill(ColorDialog1.Color);
}

// The swatch always shows the colour dialog's colour: the opening sets both, and a click on
// the swatch fills it with the colour the dialog holds afterwards.
void Tdialog_uprav::OKBtnClick(QObject* Sender) {
  // The selection is read again here, not remembered from the opening. With none, nothing is
  // written or redrawn.
  Tvyraz* entry = selected_function;
  if (entry == nullptr) return;
  entry->name = utf8_to_cp1250(e_jmeno->text().toStdString());
  // The cast keeps the low eight bits, so the slider's range has to stay within 0 to 255: 256
  // would be stored as 0.
  entry->pen_width = static_cast<uint8_t>(t_sirkapera->value());
  entry->detail = static_cast<uint8_t>(t_detaily->value());
  entry->draw_formula = ch_kreslit->isChecked();
  entry->color = ColorDialog1.Color;
  // Comes last, so that the redraw finds all the new values in place.
  forms::Form1->Kresligraf1Click(Sender);
}

// Fills the one shared dialog from the selected function and then shows it. Every control has to
// be set at each opening, or it would still show what an earlier, perhaps cancelled, edit left
// there.
void TForm1::bm_UpravClick(QObject*) {
  const Tvyraz* entry = selected_function;
  if (entry == nullptr) return;
  Tdialog_uprav& dialog = *forms::dialog_uprav;
  std::string formula;
  // The formula shown is rebuilt from the function's tree. Like the name, it is in code page 1250
  // and is converted to UTF-8 for Qt.
  formula_text(entry->tree, 0, formula);
  dialog.e_vzorec->setText(QString::fromStdString(cp1250_to_utf8(formula)));
  dialog.e_jmeno->setText(QString::fromStdString(cp1250_to_utf8(entry->name)));
  dialog.t_sirkapera->setValue(entry->pen_width);
  // Written directly because setValue signals no change when the slider already stands at that
  // value.
  dialog.e_sirkapera->setText(number_text(entry->pen_width));
  dialog.t_detaily->setValue(entry->detail);
  dialog.e_detaily->setText(number_text(entry->detail));
  dialog.ch_kreslit->setChecked(entry->draw_formula);
  // OK stores this colour even if the swatch was never clicked, so without this line the function
  // could receive the colour of the one edited before it.
  dialog.ColorDialog1.Color = entry->color;
  dialog.i_barva->fill(entry->color);
  ShowModal(dialog);
}
