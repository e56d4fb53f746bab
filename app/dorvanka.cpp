#include "dorvanka.h"

#include <QAction>
#include <QActionEvent>
#include <QLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "busy_cursor.h"
#include "controls.h"
#include "cp1250.h"
#include "credits_u.h"
#include "dialogs.h"
#include "errors.h"
#include "forms.h"
#include "grafika_ovl.h"
#include "ikony.h"
#include "kresba.h"
#include "main_ovl.h"
#include "numbers.h"
#include "objekty.h"
#include "pomoc_u.h"
#include "qt_canvas.h"
#include "seznam_fci.h"
#include "timage.h"
#include "windows.h"
#include "zasfce.h"

const char* const kEmptyListText = "seznam je prázdný";

int32_t popup_x = 0;
int32_t popup_y = 0;

namespace {

constexpr int kToolBarHeight = 29;
constexpr int kToolButtonWidth = 23;  // the toolbar's button size as designed
constexpr int kToolButtonHeight = 22;

QAction* make_action(QMenu* menu, const char* name, const char* caption,
                     const QKeySequence& shortcut = {}, std::optional<TIcon> icon = {}) {
  auto* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(name);
  action->setShortcut(shortcut);
  if (icon) action->setIcon(ImageList1(*icon));
  // The main menu's shortcuts act from every window of the program, but not past a modal
  // dialog (Qt blocks the menu bar's shortcuts while one shadows it).
  action->setShortcutContext(Qt::ApplicationShortcut);
  return action;
}

QAction* make_popup_item(QMenu* menu, const char* name, const char* caption,
                         std::optional<TIcon> icon = {}) {
  auto* item = menu->addAction(QString::fromUtf8(caption));
  item->setObjectName(name);
  if (icon) item->setIcon(ImageList1(*icon));
  return item;
}

QAction* make_separator(QMenu* menu, const char* name) {
  QAction* separator = menu->addSeparator();
  separator->setObjectName(name);
  return separator;
}

QMenu* make_menu(QMenuBar* bar, const char* name, const char* caption) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(QString(name) + "_item");
  return menu;
}

// A toolbar button runs its menu item at the press of the left button, not at the release, and
// shows the item's picture unchanged while disabled.
class TPressToolButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

  void show_item(QAction* item) {
    setDefaultAction(item);
    setIcon(same_when_disabled(item->icon()));
  }

 protected:
  // A change of the item (its enabled state) gives the button the item's icon again.
  void actionEvent(QActionEvent* event) override {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction()) {
      setIcon(same_when_disabled(defaultAction()->icon()));
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    QAction* item = defaultAction();
    if (event->button() != Qt::LeftButton || item == nullptr) {
      QToolButton::mousePressEvent(event);
      return;
    }
    event->accept();
    if (item->isEnabled()) item->trigger();
  }
};

QToolButton* make_tool_button(QToolBar* bar, const char* name, QAction* action) {
  auto* button = new TPressToolButton(bar);
  button->setObjectName(name);
  button->show_item(action);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(kIconSize, kIconSize));
  button->setFixedSize(kToolButtonWidth, kToolButtonHeight);
  bar->addWidget(button);
  return button;
}

void add_gap(QToolBar* bar, const char* name, int width) {
  auto* gap = new QWidget(bar);
  gap->setObjectName(name);
  gap->setFixedWidth(width);
  bar->addWidget(gap);
}

// A key combination of the main menu goes to the menu before the focused control sees it, also
// in an edit field that would take it for copy, paste or select-all; the combination of a
// disabled item is taken as well and does nothing. A modal dialog keeps every key for its own
// fields.
class MenuShortcutsFirst : public QObject {
 public:
  explicit MenuShortcutsFirst(TForm1* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool key_event =
        event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (!key_event || QApplication::activeModalWidget() != nullptr) {
      return QObject::eventFilter(watched, event);
    }
    const QAction* item = menu_item_of(*static_cast<QKeyEvent*>(event));
    if (item == nullptr) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
      event->ignore();  // not overridden: the shortcut map gets the key
      return true;
    }
    // The key reached a control: the shortcut map had no enabled item for it.
    return !item->isEnabled() || QObject::eventFilter(watched, event);
  }

 private:
  const QAction* menu_item_of(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* action : form_->menuBar()->findChildren<QAction*>()) {
      if (!action->shortcut().isEmpty() && action->shortcut() == pressed) return action;
    }
    return nullptr;
  }

  TForm1* form_;
};

// ---- printing ----
constexpr int32_t kPrintDpi = 300;
constexpr int32_t kPrintMargin = 100;

TPrinterSource printer_source;

std::unique_ptr<QPrinter> default_printer() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw EPlatformError("There is no default printer.");
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// The hourglass from construction to destruction, however the command ends.
class HourglassWhileRunning {
 public:
  HourglassWhileRunning() { set_hourglass_cursor(true); }
  ~HourglassWhileRunning() { set_hourglass_cursor(false); }
  HourglassWhileRunning(const HourglassWhileRunning&) = delete;
  HourglassWhileRunning& operator=(const HourglassWhileRunning&) = delete;
};

// The print's scale and doubled text size while alive; the screen's come back however the
// print ends.
class PrintScale {
 public:
  PrintScale() {
    text_size *= 2;
    scale.set_dpi(kPrintDpi);
  }
  ~PrintScale() {
    scale.set_dpi(screen_pixels_per_inch());
    text_size /= 2;
  }
  PrintScale(const PrintScale&) = delete;
  PrintScale& operator=(const PrintScale&) = delete;
};

// A printer's page whose job is begun on request, so that a printer that cannot print is
// reported before anything is drawn.
class TPrintPage : public TPrinterCanvas {
 public:
  using TPrinterCanvas::TPrinterCanvas;
  void BeginDoc() {
    if (Painter() == nullptr) throw EPlatformError("Printing failed: the printer cannot print.");
  }
};

// Covers the top and bottom margins between the left and right ones in white.
void whiten_top_and_bottom_margins(TCanvas& page, int32_t page_width, int32_t page_height) {
  page.SetPenColor(clWhite);
  page.SetBrushColor(clWhite);
  page.Rectangle(kPrintMargin, 0, page_width - kPrintMargin, kPrintMargin);
  page.Rectangle(kPrintMargin, page_height - kPrintMargin, page_width - kPrintMargin,
                 page_height);
}

double number_in(const QLineEdit* field) { return StrToFloat(field->text().toStdString()); }

void write_number(QLineEdit* field, double value) {
  field->setText(QString::fromStdString(FloatToStr(value)));
}

// To the nearest hundredth, an exact tie going to the even one.
double round_to_hundredths(double value) { return std::nearbyint(value / 0.01) * 0.01; }


void show_help_page(const char* page) {
  forms::pomoc->setVisible(true);
  forms::pomoc->Navigate(QDir::currentPath() + QString::fromUtf8(page));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle(QStringLiteral("Ralvex I"));
  setFont(ui_font(11));
  resize(783, 508);
  build_menus();
  build_client_area();
  build_toolbar();
  build_popup_menu();
  build_save_dialog();
  // The window is maximised from its creation: its size is the screen's work area already,
  // before it is first shown, so the layout and the tool windows' places start from it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    resize(screen->availableGeometry().size());
  }
  setWindowState(Qt::WindowMaximized);
  // Restoring, the window manager may give the window its new frame only after Qt has told of
  // the new state: then the design bounds are taken once more with that frame.
  on_frame_change(this, [this] {
    if (isMaximized()) {
      frame_when_maximised_ = frame_margins(this);
    } else if (restore_awaits_its_frame_ && windowState() == Qt::WindowNoState) {
      restore_awaits_its_frame_ = false;
      take_design_bounds();
    }
  });
  qApp->installEventFilter(new MenuShortcutsFirst(this));
}

// Restored from maximised, the window takes its design bounds, frame included, and not the
// size it had before it was first shown (the screen's).
void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  restore_awaits_its_frame_ = false;
  if (before.testFlag(Qt::WindowMaximized) && windowState() == Qt::WindowNoState) {
    restore_awaits_its_frame_ = frame_margins(this) == frame_when_maximised_;
    take_design_bounds();
  }
}

void TForm1::take_design_bounds() { set_outer_bounds(this, 234, 185, 783, 508); }

TForm1::~TForm1() { release_shared_state(); }

void TForm1::build_menus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");

  N1 = make_menu(bar, "N1", "Soubor");
  Novdokument1 = make_action(N1, "Novdokument1", "Nový dokument", Qt::CTRL | Qt::Key_N,
                             TIcon::new_document);
  UlojakoBMP1 = make_action(N1, "UlojakoBMP1", "Ulož jako BMP", Qt::CTRL | Qt::Key_S,
                            TIcon::save_bitmap);
  isk1 = make_action(N1, "isk1", "Tisk", Qt::CTRL | Qt::Key_T, TIcon::print);
  N2 = make_separator(N1, "N2");
  Konec1 = make_action(N1, "Konec1", "Konec", Qt::Key_F10);

  Edit1 = make_menu(bar, "Edit1", "Funkce");
  Pidat1 = make_action(Edit1, "Pidat1", "Přidat", Qt::CTRL | Qt::Key_V, TIcon::add);
  N5 = make_separator(Edit1, "N5");
  bm_Uprav = make_action(Edit1, "bm_Uprav", "Uprav", Qt::CTRL | Qt::Key_C, TIcon::edit);
  bm_Derivuj = make_action(Edit1, "bm_Derivuj", "Derivuj", {}, TIcon::derivative);
  bm_taylor = make_action(Edit1, "bm_taylor", "Taylorův polynom", {}, TIcon::taylor);
  bm_tecna = make_action(Edit1, "bm_tecna", "Tečna", {}, TIcon::tangent);
  bm_Smaz = make_action(Edit1, "bm_Smaz", "Smaž", Qt::CTRL | Qt::Key_X, TIcon::remove);
  N6 = make_separator(Edit1, "N6");
  vypsat1 = make_action(Edit1, "vypsat1", "Vypsat");
  for (QAction* command : {bm_Uprav, bm_Derivuj, bm_taylor, bm_tecna, bm_Smaz}) {
    command->setEnabled(false);
  }

  Kresba1 = make_menu(bar, "Kresba1", "Kresba");
  Kresligraf1 = make_action(Kresba1, "Kresligraf1", "Kresli graf", Qt::CTRL | Qt::Key_A,
                            TIcon::draw);

  Plocha1 = make_menu(bar, "Plocha1", "Plocha");
  Hlavnmenu1 = make_action(Plocha1, "Hlavnmenu1", "Hlavní menu", Qt::CTRL | Qt::Key_H);
  manipulacesgrafem1 =
      make_action(Plocha1, "manipulacesgrafem1", "Manipulace s grafem", Qt::CTRL | Qt::Key_G);
  Seznamfunkc1 = make_action(Plocha1, "Seznamfunkc1", "Seznam funkcí", Qt::CTRL | Qt::Key_F);

  Pomoc1 = make_menu(bar, "Pomoc1", "Pomoc");
  Pomoc1->setSeparatorsCollapsible(false);  // Qt would hide the separator that opens the menu
  N3 = make_separator(Pomoc1, "N3");
  Oprogramu1 = make_action(Pomoc1, "Oprogramu1", "O programu");
  Manul1 = make_action(Pomoc1, "Manul1", "Manuál", Qt::Key_F1);
  Seznamfunkc2 = make_action(Pomoc1, "Seznamfunkc2", "Seznam funkcí");

  on_click(Novdokument1, [this] { Novdokument1Click(this); });
  on_click(UlojakoBMP1, [this] { UlojakoBMP1Click(this); });
  on_click(isk1, [this] { isk1Click(this); });
  on_click(Konec1, [this] { Konec1Click(this); });
  on_click(Pidat1, [this] { Pidat1Click(this); });
  on_click(bm_Uprav, [this] { bm_UpravClick(this); });
  on_click(bm_Derivuj, [this] { bm_DerivujClick(this); });
  on_click(bm_taylor, [this] { bm_taylorClick(this); });
  on_click(bm_tecna, [this] { bm_tecnaClick(this); });
  on_click(bm_Smaz, [this] { bm_SmazClick(this); });
  on_click(vypsat1, [this] { vypsat1Click(this); });
  on_click(Kresligraf1, [this] { Kresligraf1Click(this); });
  on_click(Hlavnmenu1, [this] { Hlavnmenu1Click(this); });
  on_click(manipulacesgrafem1, [this] { manipulacesgrafem1Click(this); });
  on_click(Seznamfunkc1, [this] { Seznamfunkc1Click(this); });
  on_click(Oprogramu1, [this] { Oprogramu1Click(this); });
  on_click(Manul1, [this] { Manul1Click(this); });
  on_click(Seznamfunkc2, [this] { Seznamfunkc2Click(this); });
}

void TForm1::build_popup_menu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Vypotihodnotu1 = make_popup_item(PopupMenu1, "Vypotihodnotu1", "Vypočti hodnotu");
  Vytvotenu1 = make_popup_item(PopupMenu1, "Vytvotenu1", "Vytvoř tečnu", TIcon::tangent);
  VytvoTaylorvpolynom1 = make_popup_item(PopupMenu1, "VytvoTaylorvpolynom1",
                                         "Vytvoř Taylorův polynom", TIcon::taylor);
  N4 = make_separator(PopupMenu1, "N4");
  Posusted1 = make_popup_item(PopupMenu1, "Posusted1", "Posuň střed", TIcon::draw);

  on_click(Vypotihodnotu1, [this] { Vypotihodnotu1Click(this); });
  on_click(Vytvotenu1, [this] { Vytvotenu1Click(this); });
  on_click(VytvoTaylorvpolynom1, [this] { VytvoTaylorvpolynom1Click(this); });
  on_click(Posusted1, [this] { Posusted1Click(this); });

  // The popup menu is the drawing area's only context menu.
  platno->setContextMenuPolicy(Qt::PreventContextMenu);
  platno->SetOnMouseDown(guarded([this](TMouseButton button, int32_t x, int32_t y) {
    platnoMouseDown(platno, button, x, y);
  }));
}

void TForm1::build_save_dialog() {
  SaveDialog1 = new QFileDialog(this);
  SaveDialog1->setObjectName("SaveDialog1");
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  // An existing file is replaced without a question.
  SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
  SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
}

void TForm1::build_client_area() {
  client_ = new QWidget(this);
  client_->setObjectName("client");
  setCentralWidget(client_);

  // Created bottom to top where they overlap: the drawing area, the bar, the message box.
  platno = new TImage(client_);
  platno->setObjectName("platno");
  platno->setMinimumHeight(100);
  place(platno, 0, 29, 775, 360);

  Splitter1 = new QFrame(client_);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setFrameShape(QFrame::Panel);
  Splitter1->setFrameShadow(QFrame::Raised);
  Splitter1->setAutoFillBackground(true);
  QPalette teal = Splitter1->palette();
  teal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
  Splitter1->setPalette(teal);
  Splitter1->setCursor(Qt::ArrowCursor);
  place(Splitter1, 0, 29, 775, 5);

  error_box = new TMessageBox(client_);
  error_box->setObjectName("error_box");
  place(error_box, 0, 389, 775, 51);
  error_box->add_line(QStringLiteral("error_box"));
}

void TForm1::build_toolbar() {
  ToolBar1 = new QToolBar(client_);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(kIconSize, kIconSize));
  // Items side by side with no spacing or margin, so the combo box stands at left 128 as
  // designed: a gap of 8, three buttons, a gap of 20, one button and a gap of 8.
  ToolBar1->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
  ToolBar1->layout()->setSpacing(0);
  place(ToolBar1, 0, 0, width(), kToolBarHeight);

  add_gap(ToolBar1, "ToolButton1", 8);
  ToolButton2 = make_tool_button(ToolBar1, "ToolButton2", Novdokument1);
  ToolButton3 = make_tool_button(ToolBar1, "ToolButton3", UlojakoBMP1);
  ToolButton4 = make_tool_button(ToolBar1, "ToolButton4", isk1);
  add_gap(ToolBar1, "ToolButton5", 20);
  ToolButton6 = make_tool_button(ToolBar1, "ToolButton6", Pidat1);
  add_gap(ToolBar1, "ToolButton10", 8);
  c_seznam_fci = make_combo_box(ToolBar1, "c_seznam_fci", QString::fromUtf8(kEmptyListText));
  c_seznam_fci->setFixedWidth(145);
  ToolBar1->addWidget(c_seznam_fci);
  add_gap(ToolBar1, "ToolButton7", 9);
  ToolButton14 = make_tool_button(ToolBar1, "ToolButton14", bm_Uprav);
  add_gap(ToolBar1, "ToolButton15", 8);
  ToolButton8 = make_tool_button(ToolBar1, "ToolButton8", bm_Derivuj);
  ToolButton9 = make_tool_button(ToolBar1, "ToolButton9", bm_tecna);
  ToolButton11 = make_tool_button(ToolBar1, "ToolButton11", bm_taylor);
  add_gap(ToolBar1, "ToolButton13", 8);
  ToolButton12 = make_tool_button(ToolBar1, "ToolButton12", bm_Smaz);
  add_gap(ToolBar1, "ToolButton16", 20);
  ToolButton17 = make_tool_button(ToolBar1, "ToolButton17", Kresligraf1);

  on_select(c_seznam_fci, [this] { c_seznam_fciSelect(c_seznam_fci); });
}

void TForm1::FormCreate() {
  uprav_form();
  create_calculation_state(screen_pixels_per_inch());
  function_list = new Tzasfce();
  platno->Canvas().SetFontName("Arial");
  selected_function = nullptr;
  set_drawing_area(platno);
  shared_state_alive_ = true;
}

void TForm1::uprav_form() {
  const int W = outer_width(this);
  const int t = ToolBar1->height();
  // The rule works from the outer height. A window manager's title bar and borders take more
  // of it than the design's did, and counted in whole they would put the message box's bottom
  // edge, and the newest line with it, below the client area: the height never goes beyond
  // the one that ends the box at the client area's bottom edge. (The menu bar's height is the
  // one the window lays it out at, known also before the first layout.)
  const int client_height = height() - menuBar()->sizeHint().height();
  const int H = std::min(outer_height(this), client_height + t + 5);
  platno->setGeometry(0, t, W, H - (t + 80));  // the minimum height keeps it at 100 or more
  clear_canvas(*platno);
  Splitter1->setGeometry(0, H - (t + 79), W, Splitter1->height());
  error_box->move(error_box->x(), H - (t + 75));
  error_box->move(0, error_box->y());
  error_box->resize(W, error_box->height());
  error_box->resize(error_box->width(), 70);
}

void TForm1::FormResize() { uprav_form(); }

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (ToolBar1 != nullptr) ToolBar1->resize(client_->width(), kToolBarHeight);
  if (error_box != nullptr) run_guarded([this] { FormResize(); });
}

void TForm1::release_shared_state() {
  if (!shared_state_alive_) return;
  shared_state_alive_ = false;
  // The functions' trees go before the shared leaves they link to.
  delete function_list;
  function_list = nullptr;
  selected_function = nullptr;
  release_calculation_state();
  set_drawing_area(nullptr);
}

void TForm1::FormClose() { release_shared_state(); }

void TForm1::closeEvent(QCloseEvent* event) {
  run_guarded([this] { FormClose(); });
  event->accept();
  if (OnClosed) OnClosed();
}

void TForm1::Novdokument1Click(QObject*) {
  empty_work_lists();
  if (function_list->count != 0) function_list->clear_functions();
  for (int32_t kind = kFirstParameter; kind <= kLastParameter; ++kind) {
    if (parameter_slot(kind) == nullptr) continue;
    const QString key = QString::fromStdString(
        cp1250_to_utf8(std::string(1, static_cast<char>(kind + kParameterCharOffset))));
    int row = 0;
    if (forms::main->parametry_hod->FindRow(key, row)) forms::main->parametry_hod->DeleteRow(row);
    release_parameter(kind);
  }
  enable_function_commands(false);
  Tfunkce_upravy* list_window = forms::funkce_upravy;
  list_window->e_jmeno->clear();
  list_window->e_vzorec->clear();
  combo_set_text(list_window->c_seznam, QString::fromUtf8(kEmptyListText));
  combo_clear_items(list_window->c_seznam);
  combo_clear_items(c_seznam_fci);
  combo_set_text(c_seznam_fci, QString::fromUtf8(kEmptyListText));
  selected_function = nullptr;
  clear_canvas(*platno);
  error_box->clear_lines();
  error_box->add_line(QStringLiteral("> nový dokument"));
}

void TForm1::UlojakoBMP1Click(QObject*) {
  SaveDialog1->setNameFilter(QString::fromUtf8("Soubory bitmap (*.bmp)"));
  if (ShowModal(*SaveDialog1) != QDialog::Accepted) return;
  const QStringList chosen = SaveDialog1->selectedFiles();
  if (chosen.isEmpty()) return;
  QString target = chosen.first();
  if (!target.endsWith(QStringLiteral(".bmp"), Qt::CaseSensitive)) target += QStringLiteral(".bmp");
  error_box->add_line(QString::fromUtf8("> obrazek uložen do ") + QDir::toNativeSeparators(target));
  if (!platno->Picture().save(target, "BMP")) {
    throw EFileError("Cannot create file \"" + QDir::toNativeSeparators(target).toStdString() +
                     "\".");
  }
}

void TForm1::isk1Click(QObject*) {
  const HourglassWhileRunning hourglass;
  if (function_list->count <= 0) return;
  const PrintScale print_scale;
  std::unique_ptr<QPrinter> printer = printer_source ? printer_source() : default_printer();
  printer->setPageOrientation(QPageLayout::Landscape);
  TPrintPage page(printer.get());
  // The fields are read before the job begins: a centre that is no number prints no page.
  const double centre_x = number_in(forms::grafika->e_stredx);
  const double centre_y = number_in(forms::grafika->e_stredy);
  page.BeginDoc();
  const int32_t page_width = page.PageWidth();
  const int32_t page_height = page.PageHeight();
  draw_graph(kPrintMargin, kPrintMargin, page_width - 2 * kPrintMargin, centre_x, centre_y,
             page_height - 2 * kPrintMargin, page);
  whiten_top_and_bottom_margins(page, page_width, page_height);
  page.EndDoc();
}

void TForm1::Konec1Click(QObject*) { close(); }

void TForm1::Pidat1Click(QObject*) { forms::main->b_pridejClick(this); }

void TForm1::bm_DerivujClick(QObject*) { forms::funkce_upravy->b_derivaceClick(this); }

void TForm1::bm_taylorClick(QObject*) { forms::funkce_upravy->b_taylorClick(this); }

void TForm1::bm_tecnaClick(QObject*) { forms::funkce_upravy->b_tecnaClick(this); }

void TForm1::bm_SmazClick(QObject*) { forms::funkce_upravy->b_smazClick(this); }

void TForm1::vypsat1Click(QObject*) { forms::main->b_vypisClick(this); }

void TForm1::Kresligraf1Click(QObject*) { forms::grafika->b_kresli_grafClick(this); }

namespace {
void toggle_visible(QWidget* window) { window->setVisible(!window->isVisible()); }
}  // namespace

void TForm1::Hlavnmenu1Click(QObject*) { toggle_visible(forms::main); }

void TForm1::manipulacesgrafem1Click(QObject*) { toggle_visible(forms::grafika); }

void TForm1::Seznamfunkc1Click(QObject*) { toggle_visible(forms::funkce_upravy); }

void TForm1::Oprogramu1Click(QObject*) { ShowModal(*forms::credits); }

void TForm1::Manul1Click(QObject*) { show_help_page("/manual/manual.htm"); }

void TForm1::Seznamfunkc2Click(QObject*) { show_help_page("/manual/funkce.htm"); }

void TForm1::c_seznam_fciSelect(QObject*) {
  Tfunkce_upravy* list_window = forms::funkce_upravy;
  list_window->c_seznam->setCurrentIndex(c_seznam_fci->currentIndex());
  list_window->c_seznamSelect(list_window->c_seznam);
}

// ---- the drawing area ----

// The x value of the view under this column of the drawing area, with the centre as its field
// holds it now and the scale of the last redraw.
double TForm1::x_under_column(int32_t X) const {
  const double centre_x = number_in(forms::grafika->e_stredx);
  // A unit length of 0 left by the last redraw fails here as the drawing does.
  return centre_x + FloatDivide(X - platno->Width() / 2, scale.px_per_unit);
}

void TForm1::platnoMouseDown(QObject*, TMouseButton Button, int32_t X, int32_t Y) {
  if (Button == TMouseButton::mbMiddle) return;
  write_number(forms::main->e_bod, x_under_column(X));
  if (Button != TMouseButton::mbRight) return;
  popup_x = X;
  popup_y = Y;
  PopupMenu1->popup(platno->mapToGlobal(QPoint(X, Y)));
}

void TForm1::Vypotihodnotu1Click(QObject*) { forms::funkce_upravy->b_hodnotaClick(this); }

void TForm1::Vytvotenu1Click(QObject*) { forms::funkce_upravy->b_tecnaClick(this); }

void TForm1::VytvoTaylorvpolynom1Click(QObject*) { forms::funkce_upravy->b_taylorClick(this); }

void TForm1::Posusted1Click(QObject*) {
  Tgrafika& view = *forms::grafika;
  write_number(view.e_stredx, round_to_hundredths(x_under_column(popup_x)));
  // Rows grow downwards, y upwards.
  const int32_t h = platno->Height();
  const double centre_y = number_in(view.e_stredy);
  const double rows_above_middle = h - popup_y - h / 2;
  write_number(view.e_stredy,
               round_to_hundredths(centre_y + FloatDivide(rows_above_middle, scale.px_per_unit)));
  view.b_kresli_grafClick(this);
}

void set_printer_source(TPrinterSource source) { printer_source = std::move(source); }
