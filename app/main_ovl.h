// The small tool window: add a function, list the functions, the chosen point and the
// parameter editor.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TValueListEditor;

class Tmain : public QWidget {
 public:
  explicit Tmain(QWidget* parent = nullptr);

  QPushButton* b_pridej = nullptr;  // "přidej funkci"
  QPushButton* b_vypis = nullptr;   // "vypis"
  QLineEdit* e_bod = nullptr;       // the chosen point
  QLabel* e_bod_label = nullptr;    // "Zvolený bod", above e_bod
  QLabel* Label1 = nullptr;         // "Hodnoty parametrů"
  TValueListEditor* parametry_hod = nullptr;

  void FormCreate();
  void b_pridejClick(QObject* Sender = nullptr);
  void b_vypisClick(QObject* Sender = nullptr);
  void parametry_hodKeyPress(QObject* Sender, QChar& Key);
};
