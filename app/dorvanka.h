// The main window: menu bar, toolbar, the drawing area and the message box; its create
// handler builds the shared state and its close handler releases it.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFileDialog;
class QFrame;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class TImage;
class TMessageBox;
enum class TMouseButton;

// The text both function combo boxes show while the document is empty.
extern const char* const kEmptyListText;  // "seznam je prázdný"

// Where the last right-button press in the drawing area was made, in drawing-area pixels (y
// grows downwards); "Posuň střed" moves the view centre there.
extern int32_t popup_x;
extern int32_t popup_y;

// The printer that "Tisk" prints on. Unset, the system's default printer at its own
// resolution, and an EPlatformError when there is none; tests supply a printer that writes a
// PDF file. Nil puts the default printer back.
using TPrinterSource = std::function<std::unique_ptr<QPrinter>()>;
void set_printer_source(TPrinterSource source);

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
  QAction* UlojakoBMP1 = nullptr;
  QAction* isk1 = nullptr;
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
  QAction* Manul1 = nullptr;
  QAction* Seznamfunkc2 = nullptr;

  // ---- the drawing area's popup menu ----
  QMenu* PopupMenu1 = nullptr;
  QAction* Vypotihodnotu1 = nullptr;
  QAction* Vytvotenu1 = nullptr;
  QAction* VytvoTaylorvpolynom1 = nullptr;
  QAction* N4 = nullptr;
  QAction* Posusted1 = nullptr;

  // The save dialog of "Ulož jako BMP", the same at every use.
  QFileDialog* SaveDialog1 = nullptr;

  // ---- toolbar ----
  QToolBar* ToolBar1 = nullptr;
  QToolButton* ToolButton2 = nullptr;   // "Nový dokument"
  QToolButton* ToolButton3 = nullptr;   // "Ulož jako BMP"
  QToolButton* ToolButton4 = nullptr;   // "Tisk"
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
  void UlojakoBMP1Click(QObject* Sender = nullptr);
  void isk1Click(QObject* Sender = nullptr);
  void Konec1Click(QObject* Sender = nullptr);
  void Pidat1Click(QObject* Sender = nullptr);
  void bm_DerivujClick(QObject* Sender = nullptr);
  void bm_taylorClick(QObject* Sender = nullptr);
  void bm_tecnaClick(QObject* Sender = nullptr);
  void bm_SmazClick(QObject* Sender = nullptr);
  void vypsat1Click(QObject* Sender = nullptr);
  void Kresligraf1Click(QObject* Sender = nullptr);
  void Hlavnmenu1Click(QObject* Sender = nullptr);
  void manipulacesgrafem1Click(QObject* Sender = nullptr);
  void Seznamfunkc1Click(QObject* Sender = nullptr);
  void Oprogramu1Click(QObject* Sender = nullptr);
  void Manul1Click(QObject* Sender = nullptr);
  void Seznamfunkc2Click(QObject* Sender = nullptr);
  void c_seznam_fciSelect(QObject* Sender = nullptr);
  void bm_UpravClick(QObject* Sender = nullptr);  // defined with the properties dialog
  // A press of a mouse button at (X, Y) in the drawing area: the chosen point, and for the
  // right button the popup menu.
  void platnoMouseDown(QObject* Sender, TMouseButton Button, int32_t X, int32_t Y);
  void Vypotihodnotu1Click(QObject* Sender = nullptr);
  void Vytvotenu1Click(QObject* Sender = nullptr);
  void VytvoTaylorvpolynom1Click(QObject* Sender = nullptr);
  void Posusted1Click(QObject* Sender = nullptr);

  // Runs after the close handler; the program file ends the message loop here.
  std::function<void()> OnClosed;

  // Whether the shared state is alive (from the create handler to the close handler).
  bool shared_state_alive() const { return shared_state_alive_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void build_menus();
  void build_toolbar();
  void build_client_area();
  void build_popup_menu();
  void build_save_dialog();
  double x_under_column(int32_t X) const;
  void release_shared_state();
  void take_design_bounds();

  QWidget* client_ = nullptr;
  bool shared_state_alive_ = false;
  QMargins frame_when_maximised_;
  bool restore_awaits_its_frame_ = false;
};
