#include "seznam_fci.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "controls.h"
#include "dorvanka.h"
#include "forms.h"
#include "windows.h"

void enable_function_commands(bool on) {
  TForm1* form = forms::Form1;
  if (form->bm_Uprav->isEnabled() == on) return;
  for (QAction* item : {form->bm_Uprav, form->bm_Derivuj, form->bm_tecna, form->bm_Smaz,
                        form->bm_taylor}) {
    item->setEnabled(on);
  }
  for (QToolButton* button : {form->ToolButton8, form->ToolButton9, form->ToolButton11,
                              form->ToolButton12, form->ToolButton14}) {
    button->setEnabled(on);
  }
}

namespace {

template <class Control>
Control* make(QWidget* parent, const char* name) {
  auto* control = new Control(parent);
  control->setObjectName(name);
  return control;
}

}  // namespace

Tfunkce_upravy::Tfunkce_upravy(QWidget* parent) : QWidget(parent) {
  setObjectName("funkce_upravy");
  setWindowTitle(QString::fromUtf8("Seznam funkcí"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(283, 335), ToolWindowSize::sizeable, true);

  c_seznam = make_combo_box(this, "c_seznam", QString::fromUtf8(kEmptyListText));
  e_vzorec = make<QLineEdit>(this, "e_vzorec");
  e_jmeno = make<QLineEdit>(this, "e_jmeno");
  t_sirkapera = make<QSlider>(this, "t_sirkapera");
  e_sirkapera = make_echo_field(this, "e_sirkapera", QStringLiteral("1"));
  i_barva = make<TColorSwatch>(this, "i_barva");
  t_detaily = make<QSlider>(this, "t_detaily");
  e_detaily = make_echo_field(this, "e_detaily", QStringLiteral("0"));
  l_detaily = make<QLabel>(this, "l_detaily");
  c_kr_vzorec = make<QCheckBox>(this, "c_kr_vzorec");
  b_derivace = make<QPushButton>(this, "b_derivace");
  b_smaz = make<QPushButton>(this, "b_smaz");
  b_hodnota = make<QPushButton>(this, "b_hodnota");
  b_taylor = make<QPushButton>(this, "b_taylor");
  e_taylor = make_echo_field(this, "e_taylor", QStringLiteral("2"));
  b_tecna = make<QPushButton>(this, "b_tecna");
  t_taylor = make<QSlider>(this, "t_taylor");
}

void Tfunkce_upravy::FormCreate() {}
void Tfunkce_upravy::c_seznamSelect(QObject*) {}
void Tfunkce_upravy::b_smazClick(QObject*) {}
void Tfunkce_upravy::i_barvaClick(QObject*) {}
void Tfunkce_upravy::t_sirkaperaChange(QObject*) {}
void Tfunkce_upravy::t_detailyChange(QObject*) {}
void Tfunkce_upravy::c_kr_vzorecClick(QObject*) {}
void Tfunkce_upravy::e_jmenoKeyPress(QObject*, QChar&) {}
void Tfunkce_upravy::t_taylorChange(QObject*) {}
