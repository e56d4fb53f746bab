/*
 * Turns an exception thrown by an action into an error message. run_guarded catches it and hands
 * the text to show_error_dialog. That calls the shared hook when one is set, and otherwise opens a
 * modal box.
 */
#include "guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <exception>

#include "windows.h"

namespace {

ErrorDialogHook& error_dialog_hook() {
  static ErrorDialogHook hook;
  return hook;
}

void show_modal_error_box(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
  open_in_front(&box);
  box.exec();
}

}  // namespace

void set_error_dialog_hook(ErrorDialogHook hook) { error_dialog_hook() = std::move(hook); }

void show_error_dialog(const std::string& text) {
  if (error_dialog_hook()) {
    error_dialog_hook()(text);
    return;
  }
  show_modal_error_box(text);
}

void run_guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {  // EPlatformError and the standard library's
    show_error_dialog(error.what());
  } catch (...) {
    // A thrown value not derived from std::exception has no what(), so a fixed text stands in.
    show_error_dialog("Unknown error");
  }
}
