// Working in a dialog that really runs its own modal loop, and pressing keys as a user does:
// through the X server to whichever window holds the keyboard focus.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "forms.h"
#include "main_ovl.h"
#include "pridej_fci.h"
#include "x_desktop.h"

namespace modal_loop {

// Once a modal window is open (within the timeout), runs `in_window` with it, inside that
// window's own loop. Arm it before the command that opens the window; the command then returns
// when the window has closed. A window still open after `in_window` is closed with `done(0)` so
// that a failing test does not hang.
inline void when_modal_opens(std::function<void(QWidget& window)> in_window,
                             int timeout_ms = 10000) {
  auto* poll = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  constexpr int kStep = 20;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, in_window = std::move(in_window),
                                                  timeout_ms] {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || !window->isVisible()) {
      *waited += kStep;
      if (*waited > timeout_ms) poll->deleteLater();
      return;
    }
    poll->stop();
    poll->deleteLater();
    in_window(*window);
    if (window->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(0);
    }
  });
  poll->start(kStep);
}

// Presses a key (an xdotool key name: "Return", "Escape", "Tab") on the real keyboard.
inline bool press_key(const char* key) {
  return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString(key)}) == 0;
}

// Whether the window manager holds this window active and Qt agrees, waiting up to the timeout.
inline bool becomes_active(const QWidget* window, int timeout_ms = 5000) {
  return x_desktop::wait_until(
      [window] {
        return x_desktop::active_window() == window->winId() &&
               QApplication::activeWindow() == window;
      },
      timeout_ms);
}

// Adds a function as a user does: "přidej funkci", the formula typed, OK.
inline void add_function(const QString& formula) {
  when_modal_opens([formula](QWidget& window) {
    auto& dialog = static_cast<Tpridani_fce&>(window);
    dialog.e_vzorec->setText(formula);
    dialog.OKBtn->click();
  });
  forms::main->b_pridej->click();
}

}  // namespace modal_loop
