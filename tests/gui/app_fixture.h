// A fixture that starts the program as its entry does (the windows created in their order, the
// tool windows placed, main, grafika and the main window shown) without running the message
// loop, and ends it by closing the main window.
//
// While a test runs:
// - the default error dialog records its texts in `error_dialogs` instead of opening;
// - a modal dialog (ShowModal) is handed to `answer_modal`, which the test sets before the
//   command that opens the dialog; unset, the dialog is shown and closed again at once;
// - the decimal separator is '.', or what the test pins with SetDecimalSeparator (the fixture
//   puts it back).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "controls.h"
#include "dialogs.h"
#include "dorvanka.h"
#include "forms.h"
#include "guard.h"
#include "numbers.h"
#include "startup.h"

class AppFixture : public testing::Test {
 protected:
  void SetUp() override {
    saved_separator_ = DecimalSeparator();
    SetDecimalSeparator('.');
    set_error_dialog_hook([this](const std::string& text) { error_dialogs.push_back(text); });
    set_modal_hook([this](QDialog& dialog) {
      ++modal_dialogs_shown;
      if (answer_modal) answer_modal(dialog);
    });
    start_program();
    QApplication::processEvents();
  }

  void TearDown() override {
    end_program();
    QApplication::processEvents();
    set_modal_hook(nullptr);
    set_error_dialog_hook(nullptr);
    SetDecimalSeparator(saved_separator_);
  }

  // The lines of the message box, and the colour of one of them.
  static QStringList message_lines() { return forms::Form1->error_box->lines(); }
  static TColor message_color(int line) { return forms::Form1->error_box->line_color(line); }

  // Types text into a control one character at a time, Czech letters included.
  static void type_text(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  std::vector<std::string> error_dialogs;
  std::function<void(QDialog&)> answer_modal;
  int modal_dialogs_shown = 0;

 private:
  char saved_separator_ = '.';
};
