// The properties dialog: name, pen width, colour, detail level and legend flag of the selected
// function, edited together and written back at OK.
#pragma once

#include <QDialog>

#include "dialogs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TColorSwatch;

class Tdialog_uprav : public QDialog {
 public:
  explicit Tdialog_uprav(QWidget* parent = nullptr);

  QLineEdit* e_vzorec = nullptr;  // shown only: what is typed here is never read
  QLineEdit* e_jmeno = nullptr;
  QSlider* t_sirkapera = nullptr;
  QLineEdit* e_sirkapera = nullptr;
  TColorSwatch* i_barva = nullptr;
  QSlider* t_detaily = nullptr;
  QLineEdit* e_detaily = nullptr;
  QCheckBox* ch_kreslit = nullptr;
  TColorDialog ColorDialog1;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;  // "Vzorec funkce"
  QLabel* Label2 = nullptr;  // "Jméno funkce"
  QLabel* Label3 = nullptr;  // "Šířka pera:"
  QLabel* Label4 = nullptr;  // "Barva pera"
  QLabel* Label5 = nullptr;  // "Volba detailů"

  void t_sirkaperaChange(QObject* Sender = nullptr);
  void t_detailyChange(QObject* Sender = nullptr);
  void i_barvaClick(QObject* Sender = nullptr);
  // Writes the dialog's values into the selected function and redraws.
  void OKBtnClick(QObject* Sender = nullptr);

  // Esc and the close button press Cancel.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
};
