// The graph control window: the view (unit length, centre, grid and axis-value switches) and
// the redraw that every command showing a changed picture ends in.
#pragma once

#include <QWidget>

#include "kresba.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The window is also the drawing's grid and axis-value switches: its two check boxes.
class Tgrafika : public QWidget, public TGraphSwitches {
 public:
  explicit Tgrafika(QWidget* parent = nullptr);

  QPushButton* b_kresli_graf = nullptr;
  QToolButton* bi_plus = nullptr;
  QToolButton* bi_nahoru = nullptr;
  QToolButton* bi_min = nullptr;
  QToolButton* bi_doleva = nullptr;
  QToolButton* bi_stred = nullptr;
  QToolButton* bi_doprava = nullptr;
  QToolButton* bi_dolu = nullptr;
  QLabel* Label1 = nullptr;  // "jednotka: "
  QLabel* Label2 = nullptr;  // "střed "
  QLabel* Label3 = nullptr;  // "X"
  QLabel* Label4 = nullptr;  // "Y"
  QLineEdit* e_stredx = nullptr;
  QLineEdit* e_stredy = nullptr;
  QLineEdit* e_jednotka = nullptr;
  QCheckBox* c_osy = nullptr;    // "Kreslit mžížkování": the grid
  QCheckBox* c_cisla = nullptr;  // "Hodnoty na osách": the axis values

  // The redraw: reads the unit length and the centre from their fields, sets the scale and
  // draws the whole picture on Form1's drawing area. Raises EConvertError for a field that
  // holds no number, after what came before it has happened.
  void b_kresli_grafClick(QObject* Sender = nullptr);
  void bi_plusClick(QObject* Sender = nullptr);
  void bi_minClick(QObject* Sender = nullptr);
  void bi_nahoruClick(QObject* Sender = nullptr);
  void bi_doluClick(QObject* Sender = nullptr);
  void bi_dolevaClick(QObject* Sender = nullptr);
  void bi_dopravaClick(QObject* Sender = nullptr);
  void bi_stredClick(QObject* Sender = nullptr);
  void c_osyClick(QObject* Sender = nullptr);
  void c_cislaClick(QObject* Sender = nullptr);

  bool grid_on() override;
  bool axis_values_on() override;

 private:
  void zoom(double factor);
  void pan(QLineEdit* field, int direction);
};
