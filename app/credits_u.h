// The about box.
#pragma once

#include <QDialog>

class QLabel;

class Tcredits : public QDialog {
 public:
  explicit Tcredits(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;  // the title
  QLabel* Label2 = nullptr;  // the credit lines
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
};
