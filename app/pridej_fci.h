// The add-function dialog: the only road by which a typed formula enters the document.
#pragma once

#include <QDialog>

#include "dialogs.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TColorSwatch;

class Tpridani_fce : public QDialog {
 public:
  explicit Tpridani_fce(QWidget* parent = nullptr);

  QLineEdit* e_vzorec = nullptr;
  QLineEdit* e_jmeno = nullptr;
  QSlider* t_sirkapera = nullptr;
  QLineEdit* e_sirkapera = nullptr;
  TColorSwatch* i_barva = nullptr;
  TColorDialog ColorDialog1;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;  // "Jméno funkce"
  QLabel* Label2 = nullptr;  // "Šířka pera:"
  QLabel* Label3 = nullptr;  // "Barva pera"

  void FormCreate();
  void i_barvaClick(QObject* Sender = nullptr);
  void t_sirkaperaChange(QObject* Sender = nullptr);
  // Parses the formula; on success appends, lists, selects, reports and redraws.
  void OKBtnClick(QObject* Sender = nullptr);

  // Esc and the close button press Cancel.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
};
