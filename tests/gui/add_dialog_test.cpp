// The add-function dialog, opened from the small tool window: what it adds, lists, selects,
// reports and draws, and what a formula that does not parse leaves behind.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "controls.h"
#include "window_helpers.h"
#include "windows.h"

namespace {

using AddDialogTest = WindowsFixture;

// The callback acts while the dialog is open, and the checks on messages, lists and the picture
// follow once it has closed. What the dialog proposed is therefore copied out to a local variable.
TEST_F(AddDialogTest, AddingSinXPlusOneListsSelectsReportsAndPlots) {
  QString proposed;
  open_add_dialog([&](Tpridani_fce& dialog) {
    proposed = dialog.e_jmeno->text();
    retype(dialog.e_vzorec, "sin(X)+1");
    press_enter(dialog.e_vzorec);  // Enter presses OK
  });

  EXPECT_EQ(proposed, "f1(x)");
  EXPECT_FALSE(add_dialog().isVisible());
  // The message quotes the text written from the parsed formula, not the typed input: the capital
  // X has become small and blanks surround the plus.
  EXPECT_EQ(message_lines(), QStringList{"> vyraz \"sin(x) + 1\" byl uspesne zpracovan"});
  EXPECT_EQ(message_color(0), clBlack);

  // The list window and the toolbar each have a combo box for the same functions, and both must
  // show the new entry as selected.
  for (QComboBox* combo : {list_window().c_seznam, &toolbar_combo()}) {
    EXPECT_EQ(items(*combo), QStringList{"f1(x)"}) << combo->objectName().toStdString();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), "f1(x)");
  }
  EXPECT_EQ(list_window().e_jmeno->text(), "f1(x)");
  EXPECT_EQ(list_window().e_vzorec->text(), "sin(x) + 1");
  EXPECT_EQ(list_window().e_sirkapera->text(), "2");
  EXPECT_EQ(list_window().e_detaily->text(), "0");
  EXPECT_TRUE(list_window().c_kr_vzorec->isChecked());
  EXPECT_EQ(function_commands_enabled(), 1);

  // The curve, black: at x = 1.5 and x = -2, off the axes and grid lines.
  const QImage image = picture();
  // The expected heights come from the formula itself: about 1.997 at x = 1.5 and about 0.091 at x
  // = -2.
  for (double x : {1.5, -2.0}) {
    EXPECT_TRUE(colour_near(image, point_on_platno(x, std::sin(x) + 1), qRgb(0, 0, 0), 2))
        << "x = " << x;
  }
}

TEST_F(AddDialogTest, FormulasThatDoNotParseWriteARedLineAndAddNothing) {
  struct Case {
    QString formula;
    QString line;
  };
  const Case cases[] = {
      {"", "> chyba při zpracování vzorce - vzorec je prazdny"},
      {"a+", "> chyba v zadání vzorce - chybí operand"},
      {"sin(x", "> chyba v zadání vzorce - nesouhlasný počet závorek"},
      {"2x", "> chyba v zadání vzorce - chybí operand"},
      {"foo", "> chyba v zadání vzorce"},
  };
  // Taken once before the loop and compared after it, so a stray drawing left by any of the failed
  // formulas would show up.
  const QImage before = picture();
  for (const Case& c : cases) {
    // Each case expects exactly one message, so the line of the previous case has to go first.
    forms::Form1->error_box->clear_lines();
    bool closed_by_ok = false;
    open_add_dialog([&](Tpridani_fce& dialog) {
      retype(dialog.e_vzorec, c.formula);
      click(dialog.OKBtn);
      // OK closes the dialog with mrOk even for a bad formula; the failure is reported in the
      // message box of the main window, not by keeping the dialog open.
      closed_by_ok = !dialog.isVisible() && dialog.result() == mrOk;
    });
    SCOPED_TRACE(c.formula.toStdString());
    EXPECT_TRUE(closed_by_ok);
    EXPECT_EQ(message_lines(), QStringList{c.line});
    EXPECT_EQ(message_color(0), clRed);
    // Only the line itself is red. The colour for further lines is black again.
    EXPECT_EQ(forms::Form1->error_box->color(), clBlack);
    EXPECT_EQ(list_window().c_seznam->count(), 0);
    EXPECT_EQ(toolbar_combo().count(), 0);
    // The hint is shown as the current text while the combo box holds no items, so the count and
    // the text are checked separately.
    EXPECT_EQ(list_window().c_seznam->currentText(), "seznam je prázdný");
    EXPECT_EQ(toolbar_combo().currentText(), "seznam je prázdný");
    EXPECT_EQ(function_commands_enabled(), 0);
    // The formula stays in the dialog for the user to correct it.
    EXPECT_EQ(add_dialog().e_vzorec->text(), c.formula);
  }
  EXPECT_EQ(picture(), before);
}

TEST_F(AddDialogTest, AParameterMetInAFailedFormulaStaysWithItsRowAndTheWindowsMoveDown) {
  Tmain& tool = main_window();
  // The positions are measured before the first parameter appears, because the later checks are
  // made relative to them.
  const int main_height = outer_height(&tool);
  const int grafika_top = outer_top(forms::grafika);
  ASSERT_TRUE(tool.parametry_hod->isHidden());

  // The parser meets the parameter a before it notices the missing operand, so the parameter
  // exists although no function is added.
  add_function("a+");

  EXPECT_EQ(message_lines(), QStringList{"> chyba v zadání vzorce - chybí operand"});
  EXPECT_EQ(message_color(0), clRed);
  EXPECT_EQ(list_window().c_seznam->count(), 0);
  EXPECT_FALSE(tool.parametry_hod->isHidden());
  EXPECT_EQ(tool.parametry_hod->RowCount(), 1);
  // Rows are addressed from 1, so the first parameter is at Keys(1). Its value starts at 1.
  EXPECT_EQ(tool.parametry_hod->Keys(1), "a");
  EXPECT_EQ(tool.parametry_hod->Values("a"), "1");
  EXPECT_EQ(outer_height(&tool), main_height + 125);
  EXPECT_EQ(outer_top(&tool), 40);
  // The drawing window moves down by the same 125 as the tool window grows, which keeps its top
  // edge on the lower edge of the tool window.
  EXPECT_EQ(outer_top(forms::grafika), grafika_top + 125);
  EXPECT_EQ(outer_top(forms::grafika), outer_top(&tool) + outer_height(&tool));
  EXPECT_TRUE(tool.Label1->isVisible());

  // A second parameter adds its row; the window grows only once.
  add_function("a*b+");
  // The parameter a already has a row from the first formula, so only b adds one and the count is
  // 2, not 3.
  EXPECT_EQ(tool.parametry_hod->RowCount(), 2);
  EXPECT_EQ(tool.parametry_hod->Keys(2), "b");
  EXPECT_EQ(outer_height(&tool), main_height + 125);
}

TEST_F(AddDialogTest, EachOpeningProposesANewNameAndKeepsFormulaWidthAndColour) {
  add_function("x");
  add_function("x^2");
  add_function("x^3");
  QString proposed;
  QString formula;
  QString width;
  open_add_dialog([&](Tpridani_fce& dialog) {
    proposed = dialog.e_jmeno->text();
    formula = dialog.e_vzorec->text();
    width = dialog.e_sirkapera->text();
    // Cancelling keeps the proposed name unused, so the list below still holds three functions.
    click(dialog.CancelBtn);
  });
  EXPECT_EQ(proposed, "f4(x)");
  EXPECT_EQ(formula, "x^3");
  EXPECT_EQ(width, "2");
  EXPECT_EQ(items(toolbar_combo()), (QStringList{"f1(x)", "f2(x)", "f3(x)"}));
}

TEST_F(AddDialogTest, CancelAndEscapeChangeNothing) {
  // Both ways out run in the same windows, and the checks after the loop cover them together: a
  // change made by either would show.
  for (bool by_escape : {false, true}) {
    open_add_dialog([&](Tpridani_fce& dialog) {
      retype(dialog.e_vzorec, "x+1");
      if (by_escape) {
        // The key goes to the edit field, as it would for a user still typing, and has to close
        // the dialog from there.
        QTest::keyClick(dialog.e_vzorec, Qt::Key_Escape);
      } else {
        click(dialog.CancelBtn);
      }
      EXPECT_FALSE(dialog.isVisible());
      EXPECT_EQ(dialog.result(), mrCancel);
    });
  }
  EXPECT_TRUE(message_lines().isEmpty());
  EXPECT_EQ(list_window().c_seznam->count(), 0);
  EXPECT_EQ(function_commands_enabled(), 0);
}

TEST_F(AddDialogTest, AConfirmedColourAndAPenWidthGoToEveryLaterFunction) {
  const QColor blue(0, 0, 255);
  // The answer must be set before the swatch is clicked, as the click opens the colour dialog. The
  // second argument says whether the choice is confirmed.
  answer_colour_dialog(blue, true);
  open_add_dialog([&](Tpridani_fce& dialog) {
    click(dialog.i_barva);
    // Moving the slider also updates the width shown in the edit field.
    dialog.t_sirkapera->setValue(4);
    EXPECT_EQ(dialog.e_sirkapera->text(), "4");
    retype(dialog.e_vzorec, "x");
    click(dialog.OKBtn);
  });
  // A pick that is cancelled changes nothing: the swatch and the next function stay blue.
  answer_colour_dialog(QColor(255, 0, 0), false);
  // The slider is left alone this time, so the second function takes its width of 4 from the
  // previous opening.
  open_add_dialog([&](Tpridani_fce& dialog) {
    click(dialog.i_barva);
    EXPECT_EQ(dialog.i_barva->image().pixel(10, 10), blue.rgb());
    retype(dialog.e_vzorec, "-x");
    click(dialog.OKBtn);
  });

  EXPECT_EQ(list_window().e_sirkapera->text(), "4");
  EXPECT_EQ(list_window().i_barva->image().pixel(10, 10), blue.rgb());
  const QImage image = picture();
  // The lines y = x and y = -x are far apart at x = 2.5, so each point can be coloured by only one
  // of the two functions, and both must be blue.
  EXPECT_TRUE(colour_near(image, point_on_platno(2.5, 2.5), blue.rgb(), 1));
  EXPECT_TRUE(colour_near(image, point_on_platno(2.5, -2.5), blue.rgb(), 1));
}

TEST_F(AddDialogTest, PenWidthZeroListsAndSelectsTheFunctionButDrawsNoCurve) {
  open_add_dialog([&](Tpridani_fce& dialog) {
    dialog.t_sirkapera->setValue(0);
    retype(dialog.e_vzorec, "x");
    click(dialog.OKBtn);
  });
  EXPECT_EQ(items(toolbar_combo()), QStringList{"f1(x)"});
  EXPECT_EQ(list_window().e_sirkapera->text(), "0");
  // The point lies on y = x, where a curve of the default black would be found, so its absence
  // shows that width 0 draws nothing there.
  EXPECT_FALSE(colour_near(picture(), point_on_platno(2.5, 2.5), qRgb(0, 0, 0), 2));
}

}  // namespace
