// A fixture that starts the program as its entry does, on the real X server, and waits until
// the window manager has framed its windows; it ends the program by closing the main window.
// ctest runs every test in a process of its own, so each test meets a fresh program state.
//
// Unlike the offscreen fixture, dialogs really open: a test answers them under their own
// modal loop (e.g. with a single-shot timer) or through the desktop's tools.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

#include "dorvanka.h"
#include "forms.h"
#include "grafika_ovl.h"
#include "main_ovl.h"
#include "seznam_fci.h"
#include "startup.h"
#include "x_desktop.h"

class DesktopFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_desktop::window_manager_running()) << "no window manager on this display";
    start_program();
    ASSERT_TRUE(wait_until_settled({forms::Form1, forms::main, forms::grafika}))
        << "Form1: " << x_desktop::geometry(forms::Form1)
        << "\nmain: " << x_desktop::geometry(forms::main)
        << "\ngrafika: " << x_desktop::geometry(forms::grafika);
  }

  void TearDown() override {
    end_program();
    QApplication::processEvents();
  }

  // Runs `answer` on the next modal window once it is open, inside its modal loop (the command
  // that opens it runs after this call and returns when the window is closed). Gives up after
  // ten seconds; `answer` should close the window.
  static void answer_next_modal(std::function<void(QWidget&)> answer) {
    auto* poll = new QTimer(qApp);
    auto waited_ms = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited_ms, answer] {
      *waited_ms += poll->interval();
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && modal->isVisible()) {
        poll->deleteLater();
        poll->stop();
        answer(*modal);
      } else if (*waited_ms > 10000) {
        poll->deleteLater();
        poll->stop();
        ADD_FAILURE() << "no modal window opened";
      }
    });
    poll->start(20);
  }

  // Waits until the window manager has framed these windows and Qt agrees with it.
  static bool wait_until_settled(std::initializer_list<const QWidget*> windows,
                                 int timeout_ms = 10000) {
    return x_desktop::wait_until(
        [&windows] {
          for (const QWidget* window : windows) {
            if (!x_desktop::settled(window)) return false;
          }
          return true;
        },
        timeout_ms);
  }
};
