// The main window: menu bar, toolbar, the drawing area and the message box; its create
// handler builds the shared state and its close handler releases it.
#pragma once

#include <QMainWindow>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class TImage;
class TMessageBox;

// The text both function combo boxes show while the document is empty.
extern const char* const kEmptyListText;  // "seznam je prázdný"

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- menus ----
  QMenu* N1 = nullptr;       // "Soubor"
  QMenu* Edit1 = nullptr;    // "Funkce"
  QMenu* Kresba1 = nullptr;  // "Kresba"
  QMenu* Plocha1 = nullptr;  // "Plocha"
  QMenu* Pomoc1 = nullptr;   // "Pomoc"
  QAction* Novdokument1 = nullptr;
  QAction* N2 = nullptr;
  QAction* Konec1 = nullptr;
  QAction* Pidat1 = nullptr;
  QAction* N5 = nullptr;
  QAction* bm_Uprav = nullptr;
  QAction* bm_Derivuj = nullptr;
  QAction* bm_taylor = nullptr;
  QAction* bm_tecna = nullptr;
  QAction* bm_Smaz = nullptr;
  QAction* N6 = nullptr;
  QAction* vypsat1 = nullptr;
  QAction* Kresligraf1 = nullptr;
  QAction* Hlavnmenu1 = nullptr;
  QAction* manipulacesgrafem1 = nullptr;
  QAction* Seznamfunkc1 = nullptr;
  QAction* N3 = nullptr;
  QAction* Oprogramu1 = nullptr;

  // ---- toolbar ----
  QToolBar* ToolBar1 = nullptr;
  QToolButton* ToolButton2 = nullptr;   // "Nový dokument"
  QToolButton* ToolButton6 = nullptr;   // "Přidat"
  QComboBox* c_seznam_fci = nullptr;
  QToolButton* ToolButton14 = nullptr;  // "Uprav"
  QToolButton* ToolButton8 = nullptr;   // "Derivuj"
  QToolButton* ToolButton9 = nullptr;   // "Tečna"
  QToolButton* ToolButton11 = nullptr;  // "Taylorův polynom"
  QToolButton* ToolButton12 = nullptr;  // "Smaž"
  QToolButton* ToolButton17 = nullptr;  // "Kresli graf"

  // ---- client area ----
  TImage* platno = nullptr;
  QFrame* Splitter1 = nullptr;
  TMessageBox* error_box = nullptr;

  // ---- handlers ----
  void FormCreate();
  void uprav_form();
  void FormResize();
  void FormClose();
  void Novdokument1Click(QObject* Sender = nullptr);
  void Konec1Click(QObject* Sender = nullptr);
  void Pidat1Click(QObject* Sender = nullptr);
  void vypsat1Click(QObject* Sender = nullptr);
  void Kresligraf1Click(QObject* Sender = nullptr);
  void Hlavnmenu1Click(QObject* Sender = nullptr);
  void manipulacesgrafem1Click(QObject* Sender = nullptr);
  void Seznamfunkc1Click(QObject* Sender = nullptr);
  void Oprogramu1Click(QObject* Sender = nullptr);
  void c_seznam_fciSelect(QObject* Sender = nullptr);
  void bm_UpravClick(QObject* Sender = nullptr);  // defined with the properties dialog

  // Runs after the close handler; the program file ends the message loop here.
  std::function<void()> OnClosed;

  // Whether the shared state is alive (from the create handler to the close handler).
  bool shared_state_alive() const { return shared_state_alive_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_menus();
  void build_toolbar();
  void build_client_area();
  void release_shared_state();

  QWidget* client_ = nullptr;
  bool shared_state_alive_ = false;
};
