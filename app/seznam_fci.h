// The function list window: selecting a function of the document and editing it.
#pragma once

#include <QWidget>

#include "dialogs.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TColorSwatch;

// Enables or disables together the main window's five function commands (menu items and
// toolbar buttons); does nothing when bm_Uprav already has that state.
void enable_function_commands(bool on);

class Tfunkce_upravy : public QWidget {
 public:
  explicit Tfunkce_upravy(QWidget* parent = nullptr);

  QComboBox* c_seznam = nullptr;
  QLabel* Label1 = nullptr;  // "Vzorec funkce"
  QLineEdit* e_vzorec = nullptr;
  QLabel* Label2 = nullptr;  // "Jméno funkce"
  QLineEdit* e_jmeno = nullptr;
  QFrame* Bevel1 = nullptr;  // around the upper part
  QFrame* Bevel2 = nullptr;  // the pen group
  QLabel* Label3 = nullptr;
  QSlider* t_sirkapera = nullptr;
  QLineEdit* e_sirkapera = nullptr;
  TColorSwatch* i_barva = nullptr;
  QFrame* Bevel3 = nullptr;  // the detail group
  QLabel* Label4 = nullptr;
  QSlider* t_detaily = nullptr;
  QLineEdit* e_detaily = nullptr;
  QLabel* l_detaily = nullptr;
  QCheckBox* c_kr_vzorec = nullptr;
  QPushButton* b_derivace = nullptr;
  QPushButton* b_smaz = nullptr;
  QFrame* Bevel4 = nullptr;  // the commands at the chosen point
  QLabel* Label5 = nullptr;
  QPushButton* b_hodnota = nullptr;
  QPushButton* b_taylor = nullptr;
  QLineEdit* e_taylor = nullptr;
  QPushButton* b_tecna = nullptr;
  QLabel* Label6 = nullptr;  // "Stupeň"
  QSlider* t_taylor = nullptr;
  TColorDialog ColorDialog1;

  void FormCreate();
  void c_seznamSelect(QObject* Sender = nullptr);
  void b_smazClick(QObject* Sender = nullptr);
  void i_barvaClick(QObject* Sender = nullptr);
  void t_sirkaperaChange(QObject* Sender = nullptr);
  void t_detailyChange(QObject* Sender = nullptr);
  void c_kr_vzorecClick(QObject* Sender = nullptr);
  // Bound to both e_jmeno and e_vzorec: Enter renames the selected function.
  void e_jmenoKeyPress(QObject* Sender, QChar& Key);
  void t_taylorChange(QObject* Sender = nullptr);
  // The function commands at the selected entry: derivative, value, tangent, Taylor dialog.
  void b_derivaceClick(QObject* Sender = nullptr);
  void b_hodnotaClick(QObject* Sender = nullptr);
  void b_tecnaClick(QObject* Sender = nullptr);
  void b_taylorClick(QObject* Sender = nullptr);

 private:
  void build_upper_part();
  void build_point_commands();
  void show_selected_function();
};
