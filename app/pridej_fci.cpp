#include "pridej_fci.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "controls.h"
#include "windows.h"

Tpridani_fce::Tpridani_fce(QWidget* parent) : QDialog(parent) {
  setObjectName("pridani_fce");
  setWindowTitle(QString::fromUtf8("Přidej funkci"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(313, 187), ToolWindowSize::fixed, false);

  e_vzorec = new QLineEdit(this);
  e_vzorec->setObjectName("e_vzorec");
  e_jmeno = new QLineEdit(this);
  e_jmeno->setObjectName("e_jmeno");
  t_sirkapera = new QSlider(Qt::Horizontal, this);
  t_sirkapera->setObjectName("t_sirkapera");
  t_sirkapera->setRange(0, 5);
  e_sirkapera = make_echo_field(this, "e_sirkapera", QStringLiteral("2"));
  i_barva = new TColorSwatch(this);
  i_barva->setObjectName("i_barva");
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label3 = new QLabel(this);
  Label3->setObjectName("Label3");
  bind_modal_button(OKBtn, this, mrOk, [this] { OKBtnClick(OKBtn); });
  bind_modal_button(CancelBtn, this, mrCancel, {});
}

void Tpridani_fce::FormCreate() {}

void Tpridani_fce::i_barvaClick(QObject*) {}

void Tpridani_fce::t_sirkaperaChange(QObject*) {}

void Tpridani_fce::OKBtnClick(QObject*) {}
