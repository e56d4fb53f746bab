// The function list window: picking a function, the fields that show it, the edits written
// into it, renaming, deleting, and the function commands switched on and off.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "controls.h"
#include "window_helpers.h"
#include "windows.h"

namespace {

// Each test drives the list window through its own widgets and then checks the effect in the
// window's fields, the toolbar's combo box, the picture or the message lines. A function has to be
// added first, and the newest one is then the selected one. The edits go to the selected function,
// so tests that need another one pick it before they change anything. Pen width and the legend
// flag show in the picture only after a redraw command, while a colour choice or a deletion
// redraws at once.
class FunctionListWindowTest : public WindowsFixture {
 protected:
  // The menu command toggles the window, so it shows it only because the window is hidden at this
  // point; a second trigger would hide it again.
  void SetUp() override {
    WindowsFixture::SetUp();
    forms::Form1->Seznamfunkc1->trigger();  // Plocha > Seznam funkcí shows the window
  }

  // Functions are named by their order, f1(x), f2(x) and so on, and the last one stays selected.
  // Clearing the lines afterwards lets a test compare the message box with exactly what its own
  // steps write.
  void add_functions(const QStringList& formulas) {
    for (const QString& formula : formulas) add_function(formula);
    forms::Form1->error_box->clear_lines();
  }

  static QString shown_name() { return list_window().e_jmeno->text(); }

  // The top left of the first legend box's colour swatch (left 10, top 10 of the picture).
  static QPoint legend_swatch() { return {15, 20}; }
};

TEST_F(FunctionListWindowTest, StartsEmptyWithItsDesignState) {
  Tfunkce_upravy& w = list_window();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "Seznam funkcí");
  EXPECT_EQ(w.c_seznam->count(), 0);
  // The placeholder is not an item: the count is 0 while the text is not empty.
  EXPECT_EQ(w.c_seznam->currentText(), "seznam je prázdný");
  // A width of 1 belongs to the window without functions; a function from the add dialog brings 2
  // unless its slider is moved.
  EXPECT_EQ(w.e_sirkapera->text(), "1");
  EXPECT_EQ(w.e_detaily->text(), "0");
  EXPECT_EQ(w.l_detaily->text(), "Automatická detekce");
  EXPECT_EQ(w.e_taylor->text(), "2");
  EXPECT_FALSE(w.c_kr_vzorec->isChecked());
  EXPECT_EQ(w.i_barva->image().pixel(50, 10), qRgb(0, 0, 0));
  for (QLineEdit* echo : {w.e_sirkapera, w.e_detaily, w.e_taylor}) {
    EXPECT_FALSE(echo->isEnabled()) << echo->objectName().toStdString();
  }
  // The commands at the chosen point and the derivative stay usable at all times.
  for (QPushButton* button : {w.b_derivace, w.b_smaz, w.b_hodnota, w.b_tecna, w.b_taylor}) {
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  }
  // The result is not the number of functions: it is 0 here, and 1 with three functions left in
  // the deletion test.
  EXPECT_EQ(function_commands_enabled(), 0);
}

TEST_F(FunctionListWindowTest, PickingAFunctionShowsItAndSelectsItInTheToolbarToo) {
  add_function("x^2");
  open_add_dialog([](Tpridani_fce& dialog) {
    dialog.t_sirkapera->setValue(5);
    retype(dialog.e_vzorec, "sin(x)/x");
    click(dialog.OKBtn);
  });
  // The new function is shown without a pick, so the test has to go to the first one before
  // returning to this one.
  ASSERT_EQ(shown_name(), "f2(x)");
  forms::Form1->error_box->clear_lines();

  pick_item(list_window().c_seznam, 0);
  EXPECT_EQ(shown_name(), "f1(x)");
  // The field shows text built from the parsed formula, not what was typed: "x^2" gains spaces,
  // and "sin(x)/x" below gains brackets too.
  EXPECT_EQ(list_window().e_vzorec->text(), "x ^ 2");
  EXPECT_EQ(list_window().e_sirkapera->text(), "2");
  EXPECT_EQ(toolbar_combo().currentIndex(), 0);
  EXPECT_EQ(toolbar_combo().currentText(), "f1(x)");

  pick_item(list_window().c_seznam, 1);
  EXPECT_EQ(shown_name(), "f2(x)");
  EXPECT_EQ(list_window().e_vzorec->text(), "(sin(x)) / x");
  EXPECT_EQ(list_window().t_sirkapera->value(), 5);
  EXPECT_EQ(list_window().e_sirkapera->text(), "5");
  EXPECT_EQ(toolbar_combo().currentIndex(), 1);
  EXPECT_TRUE(message_lines().isEmpty());
}

TEST_F(FunctionListWindowTest, TheDetailSliderNamesTheLevelAndTheFunctionKeepsIt) {
  struct Case {
    int position;
    QString word;
  };
  // The positions are the two ends of each band: 0 alone, 1 to 3, 4 to 10, 11 to 14, and 15 alone.
  // A limit shifted by one makes a case fail.
  const Case cases[] = {{0, "Automatická detekce"}, {1, "Minimální"}, {3, "Minimální"},
                        {4, "Střední"},             {10, "Střední"},  {11, "Velká"},
                        {14, "Velká"},              {15, "Maximální"}};
  for (const Case& c : cases) {
    list_window().t_detaily->setValue(c.position);
    EXPECT_EQ(list_window().e_detaily->text(), QString::number(c.position));
    EXPECT_EQ(list_window().l_detaily->text(), c.word) << c.position;
  }

  add_functions({"x", "-x"});
  pick_item(list_window().c_seznam, 0);
  list_window().t_detaily->setValue(12);
  // The loop left the slider at 15 and the first function now has 12, yet the second shows 0, so
  // the level belongs to the function and not to the slider.
  pick_item(list_window().c_seznam, 1);
  EXPECT_EQ(list_window().e_detaily->text(), "0");
  pick_item(list_window().c_seznam, 0);
  EXPECT_EQ(list_window().e_detaily->text(), "12");
  EXPECT_EQ(list_window().l_detaily->text(), "Velká");
}

TEST_F(FunctionListWindowTest, PenWidthTakesEffectAtTheNextRedraw) {
  add_functions({"x"});
  // On y = x this point lies away from both axes, whose lines could otherwise be taken for the
  // curve.
  const QPoint on_curve = point_on_platno(2.5, 2.5);
  ASSERT_TRUE(colour_near(picture(), on_curve, qRgb(0, 0, 0), 1));

  list_window().t_sirkapera->setValue(0);
  EXPECT_EQ(list_window().e_sirkapera->text(), "0");
  EXPECT_TRUE(colour_near(picture(), on_curve, qRgb(0, 0, 0), 1));  // no redraw yet

  click(forms::grafika->b_kresli_graf);
  // Width 0 has to hide the curve. A Qt pen of width 0 would still draw a line one pixel wide, so
  // the value can't simply be passed on to the pen.
  EXPECT_FALSE(colour_near(picture(), on_curve, qRgb(0, 0, 0), 2));
  // The legend box is still drawn for a hidden curve.
  EXPECT_EQ(picture().pixel(legend_swatch()), qRgb(0, 0, 0));
}

TEST_F(FunctionListWindowTest, TheLegendFlagTakesEffectAtTheNextRedraw) {
  add_functions({"x"});
  ASSERT_EQ(picture().pixel(legend_swatch()), qRgb(0, 0, 0));

  // Adding the function ticked the box, which starts unticked in the empty window, so one click
  // switches the legend off.
  click(list_window().c_kr_vzorec);
  EXPECT_FALSE(list_window().c_kr_vzorec->isChecked());
  EXPECT_EQ(picture().pixel(legend_swatch()), qRgb(0, 0, 0));
  click(forms::grafika->b_kresli_graf);
  EXPECT_EQ(picture().pixel(legend_swatch()), qRgb(255, 255, 255));

  // Picking the function again shows its flag as stored.
  pick_item(list_window().c_seznam, 0);
  EXPECT_FALSE(list_window().c_kr_vzorec->isChecked());
}

TEST_F(FunctionListWindowTest, TheColourDialogsColourIsTakenWhetherConfirmedOrCancelled) {
  // The function comes in blue from the add dialog.
  answer_colour_dialog(QColor(0, 0, 255), true);
  open_add_dialog([](Tpridani_fce& dialog) {
    click(dialog.i_barva);
    retype(dialog.e_vzorec, "x");
    click(dialog.OKBtn);
  });
  const QPoint on_curve = point_on_platno(2.5, 2.5);
  ASSERT_TRUE(colour_near(picture(), on_curve, qRgb(0, 0, 255), 1));
  ASSERT_EQ(list_window().i_barva->image().pixel(50, 10), qRgb(0, 0, 255));

  struct Step {
    QColor picked;
    bool confirm;
    QRgb result;  // the swatch, the curve drawn at once
  };
  // The order matters, because each step starts from the colour the dialog kept. Cancelling first
  // turns the blue function black, confirming makes it red, and cancelling with green picked
  // leaves it red.
  const Step steps[] = {
      {QColor(255, 0, 0), false, qRgb(0, 0, 0)},    // this window's dialog still holds black
      {QColor(255, 0, 0), true, qRgb(255, 0, 0)},
      {QColor(0, 255, 0), false, qRgb(255, 0, 0)},  // cancelled: the colour it held
  };
  for (const Step& step : steps) {
    // The answer is set up before the click, since the click returns only when the modal dialog
    // has closed.
    answer_lone_colour_dialog(step.picked, step.confirm);
    const int shown_before = modal_dialogs_shown;
    click(list_window().i_barva);
    EXPECT_EQ(modal_dialogs_shown, shown_before + 1);
    EXPECT_EQ(list_window().i_barva->image().pixel(50, 10), step.result);
    EXPECT_TRUE(colour_near(picture(), on_curve, step.result, 1));
  }
}

TEST_F(FunctionListWindowTest, WithNoFunctionTheColourClickPaintsTheSwatchAndRedraws) {
  answer_lone_colour_dialog(QColor(0, 128, 0), true);
  // Nothing has been drawn yet, so any redraw has to change this picture.
  const QImage framed = picture();
  click(list_window().i_barva);
  EXPECT_EQ(list_window().i_barva->image().pixel(50, 10), qRgb(0, 128, 0));
  EXPECT_NE(picture(), framed);  // the axes are drawn now
}

TEST_F(FunctionListWindowTest, EnterInEitherFieldRenamesToTheNameFieldsText) {
  add_functions({"x", "x^2"});
  pick_item(list_window().c_seznam, 0);

  for (QLineEdit* field : {list_window().e_jmeno, list_window().e_vzorec}) {
    SCOPED_TRACE(field->objectName().toStdString());
    // The two passes use different names, so the second can't succeed on what the first left
    // behind.
    const QString name = field == list_window().e_jmeno ? "přímka" : "úsečka(x)";
    retype(list_window().e_jmeno, name);
    if (field == list_window().e_vzorec) retype(field, "this text is not read");
    press_enter(field);

    EXPECT_EQ(items(*list_window().c_seznam), (QStringList{name, "f2(x)"}));
    EXPECT_EQ(list_window().c_seznam->currentIndex(), 0);
    EXPECT_EQ(list_window().c_seznam->currentText(), name);
    // A rename reaches only the list window's box; the toolbar keeps the name given when the
    // function was added.
    EXPECT_EQ(items(toolbar_combo()), (QStringList{"f1(x)", "f2(x)"}));
    click(main_window().b_vypis);
    // The listing runs from the newest function to the oldest, so the first of two functions is
    // number 2 and comes last.
    EXPECT_EQ(message_lines().last(), "> 2. \"" + name + " = x\"");
  }
  // The formula field shows the formula again at the next pick; the toolbar's old name still
  // picks the renamed function.
  pick_item(&toolbar_combo(), 1);
  // The other function was picked just before, so the fields checked below were loaded by this
  // pick.
  pick_item(&toolbar_combo(), 0);
  EXPECT_EQ(shown_name(), "úsečka(x)");
  EXPECT_EQ(list_window().e_vzorec->text(), "x");
}

TEST_F(FunctionListWindowTest, OtherKeysAndEnterWithoutASelectionRenameNothing) {
  retype(list_window().e_jmeno, "g");
  press_enter(list_window().e_jmeno);
  EXPECT_EQ(list_window().c_seznam->count(), 0);
  EXPECT_EQ(list_window().c_seznam->currentText(), "seznam je prázdný");

  add_functions({"x"});
  // Typing changes only the field; the item keeps its name until Enter is pressed.
  type_text(list_window().e_jmeno, "abc");
  EXPECT_EQ(list_window().c_seznam->itemText(0), "f1(x)");
}

TEST_F(FunctionListWindowTest, DeletingTheSecondOfFourRenumbersAndSelectsTheOldest) {
  add_functions({"x", "x^2", "x^3", "x^4"});
  pick_item(list_window().c_seznam, 1);
  ASSERT_EQ(shown_name(), "f2(x)");

  click(list_window().b_smaz);

  const QStringList left{"f1(x)", "f3(x)", "f4(x)"};
  for (QComboBox* combo : {list_window().c_seznam, &toolbar_combo()}) {
    EXPECT_EQ(items(*combo), left) << combo->objectName().toStdString();
    // The selection goes to position 0, not to a neighbour of the deleted function.
    EXPECT_EQ(combo->currentIndex(), 0);
  }
  EXPECT_EQ(shown_name(), "f1(x)");
  EXPECT_EQ(list_window().e_vzorec->text(), "x");
  EXPECT_EQ(function_commands_enabled(), 1);
  // The positions still name their functions in both boxes.
  pick_item(list_window().c_seznam, 1);
  // Position 1 held x ^ 2 before; the later functions moved down by one but kept their names.
  EXPECT_EQ(list_window().e_vzorec->text(), "x ^ 3");
  pick_item(&toolbar_combo(), 2);
  EXPECT_EQ(list_window().e_vzorec->text(), "x ^ 4");
  click(main_window().b_vypis);
  EXPECT_EQ(message_lines(), (QStringList{"> 1. \"f4(x) = x ^ 4\"", "> 2. \"f3(x) = x ^ 3\"",
                                          "> 3. \"f1(x) = x\""}));
  // The next proposal counts the functions left.
  QString proposed;
  open_add_dialog([&](Tpridani_fce& dialog) {
    proposed = dialog.e_jmeno->text();
    click(dialog.CancelBtn);
  });
  // Three functions are left, so the number is 3 + 1 = 4, whatever numbers the remaining names
  // carry.
  EXPECT_EQ(proposed, "f4(x)");
}

TEST_F(FunctionListWindowTest, DeletingTheFirstSelectsTheFormerSecond) {
  add_functions({"x", "x^2", "x^3"});
  // The pick is needed because f3(x), added last, is the selected function.
  pick_item(list_window().c_seznam, 0);
  click(list_window().b_smaz);
  EXPECT_EQ(shown_name(), "f2(x)");
  EXPECT_EQ(items(toolbar_combo()), (QStringList{"f2(x)", "f3(x)"}));
}

TEST_F(FunctionListWindowTest, DeletingTheLastFunctionEmptiesEverythingAndRedraws) {
  add_functions({"x"});
  // A value other than the initial 0 makes it visible below that the slider was not reset.
  list_window().t_detaily->setValue(7);
  const QPoint on_curve = point_on_platno(2.5, 2.5);

  click(list_window().b_smaz);

  for (QComboBox* combo : {list_window().c_seznam, &toolbar_combo()}) {
    EXPECT_EQ(combo->count(), 0) << combo->objectName().toStdString();
    EXPECT_EQ(combo->currentText(), "seznam je prázdný");
  }
  EXPECT_EQ(shown_name(), "");
  EXPECT_EQ(list_window().e_vzorec->text(), "");
  EXPECT_EQ(function_commands_enabled(), 0);
  // The sliders and the check box keep their last state.
  EXPECT_EQ(list_window().e_detaily->text(), "7");
  EXPECT_EQ(list_window().e_sirkapera->text(), "2");
  EXPECT_TRUE(list_window().c_kr_vzorec->isChecked());
  // No redraw command was given, so the missing curve and legend show that the deletion itself
  // redrew.
  const QImage redrawn = picture();
  EXPECT_FALSE(colour_near(redrawn, on_curve, qRgb(0, 0, 0), 2));
  EXPECT_EQ(redrawn.pixel(legend_swatch()), qRgb(255, 255, 255));

  // With nothing selected a delete does nothing at all, not even a redraw.
  forms::Form1->Novdokument1->trigger();
  // The new document leaves only the frame, so a redraw would add the axes and make the two
  // pictures differ.
  const QImage framed = picture();
  click(list_window().b_smaz);
  EXPECT_EQ(picture(), framed);
  EXPECT_EQ(message_lines(), QStringList{"> nový dokument"});
}

}  // namespace
