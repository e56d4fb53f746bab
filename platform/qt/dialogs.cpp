/*
 * Runs dialogs modally, binds buttons that close them, centres windows and converts colours. One
 * shared hook decides how ShowModal waits: in exec()'s event loop when empty, otherwise by calling
 * the hook. Bound buttons call done(), whose value ShowModal returns.
 */
#include "dialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <utility>

#include "guard.h"
#include "windows.h"

namespace {

ModalHook& modal_hook() {
  static ModalHook hook;
  return hook;
}

}  // namespace

void set_modal_hook(ModalHook hook) { modal_hook() = std::move(hook); }
bool modal_hook_set() { return static_cast<bool>(modal_hook()); }

int ShowModal(QDialog& dialog) {
  // Unlike exec(), show() keeps an old result, which a reused dialog left open by the hook would
  // return.
  dialog.setResult(mrNone);
  open_in_front(&dialog);
  if (!modal_hook()) return dialog.exec();
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  // A copy: the hook may replace itself while it runs.
  ModalHook hook = modal_hook();
  hook(dialog);
  if (dialog.isVisible()) dialog.hide();
  return dialog.result();
}

void bind_modal_button(QPushButton* button, QDialog* dialog, int modal_result,
                       std::function<void()> handler) {
  // The dialog is the context object, so Qt drops the connection before the captured pointer can
  // dangle.
  QObject::connect(button, &QPushButton::clicked, dialog,
                   [dialog, modal_result, handler = std::move(handler)] {
                     if (handler) run_guarded(handler);
                     dialog->done(modal_result);
                   });
}

void center_on_screen(QWidget* window) {
  QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = window->frameGeometry().size();
  // The area's origin counts: left 1920, width 1920 and an outer width of 800 give x = 2480.
  window->move(area.left() + (area.width() - outer.width()) / 2,
               area.top() + (area.height() - outer.height()) / 2);
}

QColor to_qcolor(TColor color) {
  // Red is the lowest byte: 0x00FF8000 becomes red 0, green 128, blue 255.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

TColor from_qcolor(const QColor& color) {
  return static_cast<TColor>(color.red()) | (static_cast<TColor>(color.green()) << 8) |
         (static_cast<TColor>(color.blue()) << 16);
}

bool TColorDialog::Execute(QWidget* parent) {
  QColorDialog dialog(to_qcolor(Color), parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // accept() gives QDialog::Accepted, which is 1 like mrOk.
  const bool confirmed = ShowModal(dialog) == QDialog::Accepted;
  if (confirmed) Color = from_qcolor(dialog.currentColor());
  return confirmed;
}
