// Error boxes and modal dialogs on a real desktop: while the stay-on-top help window is open they
// open in front of every window of the program with the keyboard focus, and stay in front when
// the user clicks one of the windows they block.
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "credits_u.h"
#include "desktop_fixture.h"
#include "errors.h"
#include "modal_loop.h"
#include "pomoc_u.h"
#include "taylor_u.h"
#include "windows.h"
#include "zasfce.h"

namespace {

using ModalInFront = DesktopFixture;

// What the window manager showed while the modal window was open.
struct Seen {
  QString window_class;
  QString text;  // a message box's text
  bool active = false;
  bool on_top = false;
  bool over_the_help_window = false;
  bool active_after_click = false;
  bool on_top_after_click = false;
  bool closed_by_its_key = false;
};

bool on_top(const QWidget& window) {
  const std::vector<WId> order = x_desktop::stacking_order();
  return !order.empty() && order.back() == window.winId();
}

// A point of the help window's client area that the modal window does not cover.
QPoint free_point_of_help_window(const QWidget& modal) {
  const QRect help = forms::pomoc->geometry();
  const QRect covered = modal.frameGeometry();
  for (const QPoint p : {help.topLeft() + QPoint(20, 20), help.topRight() + QPoint(-30, 20),
                         help.bottomLeft() + QPoint(20, -20), help.bottomRight() + QPoint(-30, -20)}) {
    if (!covered.contains(p)) return p;
  }
  return help.center();
}

void click_at(QPoint p) {
  QProcess::execute(QStringLiteral("xdotool"),
                    {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
}

// Runs the command that opens a modal window and watches it through the window manager; the
// window is closed with `close_key` on the real keyboard.
Seen watch_modal(const std::function<void()>& command, const char* close_key) {
  Seen seen;
  modal_loop::when_modal_opens([&seen, close_key](QWidget& window) {
    seen.window_class = QString::fromLatin1(window.metaObject()->className());
    if (auto* box = qobject_cast<QMessageBox*>(&window)) seen.text = box->text();
    seen.active = modal_loop::becomes_active(&window);
    seen.on_top = on_top(window);
    seen.over_the_help_window = forms::pomoc->isVisible() &&
                                x_desktop::geometry(forms::pomoc).mapped;
    click_at(free_point_of_help_window(window));
    QTest::qWait(300);  // the window manager acts on the click, or does not
    seen.active_after_click = modal_loop::becomes_active(&window, 2000);
    seen.on_top_after_click = on_top(window);
    modal_loop::press_key(close_key);
    seen.closed_by_its_key = x_desktop::wait_until([&window] { return !window.isVisible(); }, 3000);
  });
  command();
  return seen;
}

void open_help_window() {
  forms::Form1->Manul1->trigger();
  ASSERT_TRUE(x_desktop::wait_until([] { return x_desktop::settled(forms::pomoc); }));
  ASSERT_TRUE(forms::pomoc->isVisible());
}

void activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(modal_loop::becomes_active(window)) << window->objectName().toStdString();
}

// A printer source like a machine with no printer set up.
std::unique_ptr<QPrinter> no_default_printer() {
  throw EPlatformError("There is no default printer.");
}

TEST_F(ModalInFront, ModalWindowsOpenInFrontOfTheHelpWindowWithTheFocus) {
  modal_loop::add_function(QStringLiteral("sin(x)"));
  set_printer_source(no_default_printer);
  struct Case {
    const char* name;
    QWidget* active_before;
    std::function<void()> command;
    const char* close_key;
    QString text;  // the error box's text, or empty for a dialog
  };
  const QString not_a_number = QStringLiteral("'abc' is not a valid floating point value");
  const Case cases[] = {
      {"conversion error from the main window's menu", forms::Form1,
       [] { forms::Form1->Kresligraf1->trigger(); }, "Return", not_a_number},
      {"conversion error from the help window", forms::pomoc,
       [] { forms::Form1->Kresligraf1->trigger(); }, "Return", not_a_number},
      {"no default printer", forms::Form1, [] { forms::Form1->isk1->trigger(); }, "Return",
       QStringLiteral("There is no default printer.")},
      {"Taylor dialog", forms::Form1, [] { forms::Form1->bm_taylor->trigger(); }, "Escape", {}},
      {"about box", forms::Form1, [] { forms::Form1->Oprogramu1->trigger(); }, "Escape", {}},
      {"add dialog", forms::Form1, [] { forms::Form1->Pidat1->trigger(); }, "Escape", {}},
  };
  forms::grafika->e_stredx->setText(QStringLiteral("abc"));
  const int functions_before = function_list->count;
  for (const Case& c : cases) {
    open_help_window();
    activate(c.active_before);
    const Seen seen = watch_modal(c.command, c.close_key);
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(seen.window_class.isEmpty()) << "no modal window opened";
    if (!c.text.isEmpty()) {
      EXPECT_EQ(seen.window_class, QStringLiteral("QMessageBox"));
      EXPECT_EQ(seen.text.toStdString(), c.text.toStdString());
    }
    EXPECT_TRUE(seen.over_the_help_window);
    EXPECT_TRUE(seen.active) << "not the active window";
    EXPECT_TRUE(seen.on_top) << "not on top of the stacking order";
    EXPECT_TRUE(seen.active_after_click) << "not active after a click on the help window";
    EXPECT_TRUE(seen.on_top_after_click) << "not on top after a click on the help window";
    EXPECT_TRUE(seen.closed_by_its_key) << c.close_key << " did not reach it";
  }
  EXPECT_EQ(function_list->count, functions_before);
  set_printer_source(nullptr);
}

}  // namespace
