// The Taylor dialog: the degree on a slider and the button that makes the polynomial.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class TTaylor_f : public QDialog {
 public:
  explicit TTaylor_f(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;  // "Stupeň"
  QSlider* t_taylor = nullptr;
  QLineEdit* e_taylor = nullptr;
  QPushButton* b_OK = nullptr;      // "Vytvoř"
  QPushButton* b_storno = nullptr;  // "Storno"

  void t_taylorChange(QObject* Sender = nullptr);
  // The Taylor polynomial of the selected function at the chosen point, of the slider's degree.
  void b_OKClick(QObject* Sender = nullptr);

  // Esc and the close button press Storno.
  void reject() override;
};
