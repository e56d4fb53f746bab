#include "dorvanka.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <string>

#include "controls.h"
#include "cp1250.h"
#include "credits_u.h"
#include "dialogs.h"
#include "forms.h"
#include "grafika_ovl.h"
#include "kresba.h"
#include "main_ovl.h"
#include "objekty.h"
#include "seznam_fci.h"
#include "timage.h"
#include "windows.h"
#include "zasfce.h"

const char* const kEmptyListText = "seznam je prázdný";

namespace {

constexpr int kToolBarHeight = 29;

QAction* make_action(QMenu* menu, const char* name, const char* caption,
                     const QKeySequence& shortcut = {}) {
  auto* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(name);
  action->setShortcut(shortcut);
  // The main menu's shortcuts act from every window of the program, but not past a modal
  // dialog (Qt blocks the menu bar's shortcuts while one shadows it).
  action->setShortcutContext(Qt::ApplicationShortcut);
  return action;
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

QToolButton* make_tool_button(QToolBar* bar, const char* name, QAction* action) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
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
// in an edit field that would take it for copy, paste or select-all; a modal dialog keeps every
// key for its own fields.
class MenuShortcutsFirst : public QObject {
 public:
  explicit MenuShortcutsFirst(TForm1* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || QApplication::activeModalWidget() != nullptr) {
      return QObject::eventFilter(watched, event);
    }
    const auto* key_event = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key_event->keyCombination());
    for (const QAction* action : form_->findChildren<QAction*>()) {
      if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
        event->ignore();  // not overridden: the shortcut map gets the key
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TForm1* form_;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle(QStringLiteral("Ralvex I"));
  setFont(ui_font(11));
  resize(783, 508);
  build_menus();
  build_client_area();
  build_toolbar();
  // The window is maximised from its creation: its size is the screen's work area already,
  // before it is first shown, so the layout and the tool windows' places start from it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    resize(screen->availableGeometry().size());
  }
  setWindowState(Qt::WindowMaximized);
  qApp->installEventFilter(new MenuShortcutsFirst(this));
}

TForm1::~TForm1() { release_shared_state(); }

void TForm1::build_menus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");

  N1 = make_menu(bar, "N1", "Soubor");
  Novdokument1 = make_action(N1, "Novdokument1", "Nový dokument", Qt::CTRL | Qt::Key_N);
  N2 = make_separator(N1, "N2");
  Konec1 = make_action(N1, "Konec1", "Konec", Qt::Key_F10);

  Edit1 = make_menu(bar, "Edit1", "Funkce");
  Pidat1 = make_action(Edit1, "Pidat1", "Přidat", Qt::CTRL | Qt::Key_V);
  N5 = make_separator(Edit1, "N5");
  bm_Uprav = make_action(Edit1, "bm_Uprav", "Uprav");
  bm_Derivuj = make_action(Edit1, "bm_Derivuj", "Derivuj");
  bm_taylor = make_action(Edit1, "bm_taylor", "Taylorův polynom");
  bm_tecna = make_action(Edit1, "bm_tecna", "Tečna");
  bm_Smaz = make_action(Edit1, "bm_Smaz", "Smaž");
  N6 = make_separator(Edit1, "N6");
  vypsat1 = make_action(Edit1, "vypsat1", "Vypsat");
  for (QAction* command : {bm_Uprav, bm_Derivuj, bm_taylor, bm_tecna, bm_Smaz}) {
    command->setEnabled(false);
  }

  Kresba1 = make_menu(bar, "Kresba1", "Kresba");
  Kresligraf1 = make_action(Kresba1, "Kresligraf1", "Kresli graf", Qt::CTRL | Qt::Key_A);

  Plocha1 = make_menu(bar, "Plocha1", "Plocha");
  Hlavnmenu1 = make_action(Plocha1, "Hlavnmenu1", "Hlavní menu", Qt::CTRL | Qt::Key_H);
  manipulacesgrafem1 =
      make_action(Plocha1, "manipulacesgrafem1", "Manipulace s grafem", Qt::CTRL | Qt::Key_G);
  Seznamfunkc1 = make_action(Plocha1, "Seznamfunkc1", "Seznam funkcí", Qt::CTRL | Qt::Key_F);

  Pomoc1 = make_menu(bar, "Pomoc1", "Pomoc");
  N3 = make_separator(Pomoc1, "N3");
  Oprogramu1 = make_action(Pomoc1, "Oprogramu1", "O programu");

  on_click(Novdokument1, [this] { Novdokument1Click(this); });
  on_click(Konec1, [this] { Konec1Click(this); });
  on_click(Pidat1, [this] { Pidat1Click(this); });
  on_click(vypsat1, [this] { vypsat1Click(this); });
  on_click(Kresligraf1, [this] { Kresligraf1Click(this); });
  on_click(Hlavnmenu1, [this] { Hlavnmenu1Click(this); });
  on_click(manipulacesgrafem1, [this] { manipulacesgrafem1Click(this); });
  on_click(Seznamfunkc1, [this] { Seznamfunkc1Click(this); });
  on_click(Oprogramu1, [this] { Oprogramu1Click(this); });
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
  place(ToolBar1, 0, 0, width(), kToolBarHeight);

  add_gap(ToolBar1, "ToolButton1", 8);
  ToolButton2 = make_tool_button(ToolBar1, "ToolButton2", Novdokument1);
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
  const int H = outer_height(this);
  const int t = ToolBar1->height();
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

void TForm1::Konec1Click(QObject*) { close(); }

void TForm1::Pidat1Click(QObject*) { forms::main->b_pridejClick(this); }

void TForm1::vypsat1Click(QObject*) { forms::main->b_vypisClick(this); }

void TForm1::Kresligraf1Click(QObject*) { forms::grafika->b_kresli_grafClick(this); }

namespace {
void toggle_visible(QWidget* window) { window->setVisible(!window->isVisible()); }
}  // namespace

void TForm1::Hlavnmenu1Click(QObject*) { toggle_visible(forms::main); }

void TForm1::manipulacesgrafem1Click(QObject*) { toggle_visible(forms::grafika); }

void TForm1::Seznamfunkc1Click(QObject*) { toggle_visible(forms::funkce_upravy); }

void TForm1::Oprogramu1Click(QObject*) { ShowModal(*forms::credits); }

void TForm1::c_seznam_fciSelect(QObject*) {
  Tfunkce_upravy* list_window = forms::funkce_upravy;
  list_window->c_seznam->setCurrentIndex(c_seznam_fci->currentIndex());
  list_window->c_seznamSelect(list_window->c_seznam);
}
