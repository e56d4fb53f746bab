// The properties dialog opened by "Uprav": filled from the selected function, written back at
// OK, forgotten at Cancel.
#include <QCheckBox>
#include <QColorDialog>
#include <QSlider>

#include <string>

#include "controls.h"
#include "cp1250.h"
#include "dialog_upravy_u.h"
#include "window_helpers.h"
#include "zasfce.h"

namespace {

class PropertiesDialogTest : public WindowsFixture {
 protected:
  // Runs "Uprav"; while the dialog is open, `in_dialog` works in it, and its colour dialog is
  // answered by `colour_answer` after the colour it opened with has been noted.
  void open_properties(const std::function<void(Tdialog_uprav&)>& in_dialog) {
    answer_modal = [this, in_dialog](QDialog& dialog) {
      if (auto* colours = qobject_cast<QColorDialog*>(&dialog)) {
        colour_dialog_opened_with = colours->currentColor();
        if (colour_answer) colour_answer(*colours);
        return;
      }
      in_dialog(dynamic_cast<Tdialog_uprav&>(dialog));
    };
    forms::Form1->bm_UpravClick(forms::Form1->bm_Uprav);
    answer_modal = nullptr;
  }

  static Tvyraz& first() { return *function_list->head->next; }
  static QRgb swatch(const Tdialog_uprav& dialog) { return dialog.i_barva->image().pixel(60, 8); }
  // The listing of the small tool window: the names and formulas as the document holds them.
  static QString listing() {
    forms::Form1->error_box->clear_lines();
    click(main_window().b_vypis);
    return message_lines().join('\n');
  }

  QColor colour_dialog_opened_with;
};

TEST_F(PropertiesDialogTest, OpensFilledFromTheSelectedFunctionAndChangesItOnlyAtOk) {
  add_function("sin(x)");
  Tvyraz& entry = first();
  entry.detail = 12;
  entry.draw_formula = false;
  entry.color = 0x0000FF;  // red

  open_properties([&](Tdialog_uprav& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Vlastnosti funkce");
    EXPECT_EQ(dialog.size(), QSize(288, 225));
    EXPECT_EQ(dialog.e_vzorec->text(), "sin(x)");
    EXPECT_EQ(dialog.e_jmeno->text(), "f1(x)");
    EXPECT_EQ(dialog.t_sirkapera->value(), 2);
    EXPECT_EQ(dialog.e_sirkapera->text(), "2");
    EXPECT_EQ(dialog.t_detaily->value(), 12);
    EXPECT_EQ(dialog.e_detaily->text(), "12");
    EXPECT_FALSE(dialog.ch_kreslit->isChecked());
    EXPECT_EQ(swatch(dialog), qRgb(255, 0, 0));
    EXPECT_EQ(dialog.t_sirkapera->maximum(), 5);
    EXPECT_EQ(dialog.t_detaily->maximum(), 15);
    for (QLineEdit* echo : {dialog.e_sirkapera, dialog.e_detaily}) {
      EXPECT_FALSE(echo->isEnabled()) << echo->objectName().toStdString();
    }
    // The sliders echo their positions; the function waits for OK.
    dialog.t_sirkapera->setValue(4);
    dialog.t_detaily->setValue(0);
    EXPECT_EQ(dialog.e_sirkapera->text(), "4");
    EXPECT_EQ(dialog.e_detaily->text(), "0");
    EXPECT_EQ(entry.pen_width, 2);
    EXPECT_EQ(entry.detail, 12);
    click(dialog.OKBtn);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(entry.pen_width, 4);
  EXPECT_EQ(entry.detail, 0);
  EXPECT_EQ(entry.color, 0x0000FFu);
  EXPECT_FALSE(entry.draw_formula);
}

TEST_F(PropertiesDialogTest, OkRenamesAndRedrawsButKeepsTheFormulaAndTheListedItems) {
  add_function("sin(x)");
  const QPoint on_curve = point_on_platno(1.5, std::sin(1.5));
  ASSERT_TRUE(colour_near(picture(), on_curve, qRgb(0, 0, 0), 1));

  open_properties([](Tdialog_uprav& dialog) {
    retype(dialog.e_vzorec, "x^2");
    dialog.t_sirkapera->setValue(0);
    dialog.t_detaily->setValue(5);
    retype(dialog.e_jmeno, "g(x)");
    press_enter(dialog.e_jmeno);  // Enter presses OK
    EXPECT_FALSE(dialog.isVisible());
  });

  Tvyraz& entry = first();
  EXPECT_EQ(cp1250_to_utf8(entry.name), "g(x)");
  EXPECT_EQ(entry.pen_width, 0);
  EXPECT_EQ(entry.detail, 5);
  EXPECT_EQ(listing(), "> 1. \"g(x) = sin(x)\"");
  EXPECT_EQ(items(*list_window().c_seznam), QStringList{"f1(x)"});
  EXPECT_EQ(items(toolbar_combo()), QStringList{"f1(x)"});
  EXPECT_EQ(list_window().e_jmeno->text(), "f1(x)");
  // Redrawn: the curve is gone, its legend box stays while the legend flag is on.
  const QPoint legend_swatch(15, 20);
  EXPECT_FALSE(colour_near(picture(), on_curve, qRgb(0, 0, 0), 2));
  EXPECT_EQ(picture().pixel(legend_swatch), qRgb(0, 0, 0));

  open_properties([](Tdialog_uprav& dialog) {
    EXPECT_EQ(dialog.e_vzorec->text(), "sin(x)");
    EXPECT_EQ(dialog.e_jmeno->text(), "g(x)");
    dialog.ch_kreslit->setChecked(false);
    click(dialog.OKBtn);
  });
  EXPECT_FALSE(first().draw_formula);
  EXPECT_EQ(picture().pixel(legend_swatch), qRgb(255, 255, 255));
}

TEST_F(PropertiesDialogTest, CancelAndEscapeLeaveTheFunctionAsItWas) {
  add_function("x");
  const QImage before = picture();
  answer_colour_dialog(QColor(0, 0, 255), true);
  for (bool by_escape : {false, true}) {
    SCOPED_TRACE(by_escape ? "Esc" : "Cancel");
    open_properties([&](Tdialog_uprav& dialog) {
      // Each opening shows the function again, whatever the last one changed.
      EXPECT_EQ(dialog.e_jmeno->text(), "f1(x)");
      EXPECT_EQ(dialog.t_sirkapera->value(), 2);
      EXPECT_EQ(dialog.e_sirkapera->text(), "2");
      EXPECT_TRUE(dialog.ch_kreslit->isChecked());
      EXPECT_EQ(swatch(dialog), qRgb(0, 0, 0));
      retype(dialog.e_jmeno, "h");
      dialog.t_sirkapera->setValue(5);
      dialog.t_detaily->setValue(15);
      dialog.ch_kreslit->setChecked(false);
      click(dialog.i_barva);
      EXPECT_EQ(swatch(dialog), qRgb(0, 0, 255));
      if (by_escape) {
        QTest::keyClick(dialog.e_jmeno, Qt::Key_Escape);
      } else {
        click(dialog.CancelBtn);
      }
      EXPECT_FALSE(dialog.isVisible());
    });
    const Tvyraz& entry = first();
    EXPECT_EQ(entry.name, "f1(x)");
    EXPECT_EQ(entry.pen_width, 2);
    EXPECT_EQ(entry.detail, 0);
    EXPECT_TRUE(entry.draw_formula);
    EXPECT_EQ(entry.color, clBlack);
    EXPECT_EQ(picture(), before);
  }
}

// The colour dialog opens with the function's colour at every opening, and OK writes back what
// the swatch shows: the confirmed colour, or the function's own after a cancelled pick.
TEST_F(PropertiesDialogTest, OkWritesBackTheColourTheSwatchShows) {
  add_function("x");
  struct Step {
    QColor picked;
    bool confirm_colour;
    bool press_ok;
    QColor opened_with;  // the colour dialog's colour when it opens
    QColor result;       // the function's colour afterwards
  };
  const QColor black(0, 0, 0), red(255, 0, 0), green(0, 160, 0), blue(0, 0, 255);
  const Step steps[] = {
      {red, true, false, black, black},
      {green, false, true, black, black},
      {blue, true, true, black, blue},
      {green, false, true, blue, blue},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.picked.name().toStdString() + (step.press_ok ? " OK" : " Cancel"));
    answer_colour_dialog(step.picked, step.confirm_colour);
    open_properties([&](Tdialog_uprav& dialog) {
      click(dialog.i_barva);
      EXPECT_EQ(swatch(dialog), step.confirm_colour ? step.picked.rgb() : step.opened_with.rgb());
      click(step.press_ok ? dialog.OKBtn : dialog.CancelBtn);
    });
    EXPECT_EQ(colour_dialog_opened_with, step.opened_with);
    EXPECT_EQ(first().color, from_qcolor(step.result));
  }
  EXPECT_TRUE(colour_near(picture(), point_on_platno(2.5, 2.5), blue.rgb(), 1));
}

TEST_F(PropertiesDialogTest, WithoutASelectedFunctionNothingOpens) {
  forms::Form1->bm_UpravClick(forms::Form1->bm_Uprav);
  EXPECT_EQ(modal_dialogs_shown, 0);
  EXPECT_TRUE(message_lines().isEmpty());
}

}  // namespace
