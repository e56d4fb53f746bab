#include "main_ovl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls.h"
#include "dorvanka.h"
#include "forms.h"
#include "windows.h"

Tmain::Tmain(QWidget* parent) : QWidget(parent) {
  setObjectName("main");
  setWindowTitle(QStringLiteral("main"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(119, 81), ToolWindowSize::fixed, true);

  b_pridej = new QPushButton(QString::fromUtf8("přidej funkci"), this);
  b_pridej->setObjectName("b_pridej");
  b_vypis = new QPushButton(QStringLiteral("vypis"), this);
  b_vypis->setObjectName("b_vypis");
  e_bod_label = new QLabel(QString::fromUtf8("Zvolený bod"), this);
  e_bod_label->setObjectName("e_bod_label");
  e_bod = new QLineEdit(QStringLiteral("0"), this);
  e_bod->setObjectName("e_bod");
  Label1 = new QLabel(QString::fromUtf8("Hodnoty parametrů"), this);
  Label1->setObjectName("Label1");
  parametry_hod = new TValueListEditor(this);
  parametry_hod->setObjectName("parametry_hod");
  place(parametry_hod, 0, 100, 129, 105);
  parametry_hod->hide();
}

void Tmain::FormCreate() { forms::Form1->error_box->clear_lines(); }

void Tmain::b_pridejClick(QObject*) {}

void Tmain::b_vypisClick(QObject*) {}

void Tmain::parametry_hodKeyPress(QObject*, QChar&) {}
