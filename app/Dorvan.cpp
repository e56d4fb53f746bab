// The program file: the application object, the windows and the message loop.
#include <QApplication>

#include "dorvanka.h"
#include "forms.h"
#include "startup.h"

int run_program(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ralvex"));
  // No display name: Qt would append it to every window's caption.
  // Only closing the main window ends the program; a tool window's close button hides it.
  QApplication::setQuitOnLastWindowClosed(false);
  // The main window may close while start-up still handles events (a window manager's close,
  // a held F10): then there is no message loop to end, and none is started.
  bool closed = false;
  start_program([&closed] {
    closed = true;
    QCoreApplication::quit();
  });
  const int result = closed ? 0 : QApplication::exec();
  end_program();
  return result;
}

int main(int argc, char** argv) { return run_program(argc, argv); }
