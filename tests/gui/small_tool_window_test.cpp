// The small tool window: parameter values set by Enter in the parameter editor, and the
// listing "vypis".
#include <QLabel>
#include <QTableWidgetItem>

#include "controls.h"
#include "window_helpers.h"
#include "windows.h"

namespace {

// Works the parameter editor and the listing button through the real widgets and reads the outcome
// back from the message box, the editor's rows, the picture and the shared parameter nodes. Adding
// a function gives its parameters their rows; enter_value() then types into a row's cell and Enter
// hands the text over. parameter_value() reads the stored number behind the widgets, which tells a
// text merely shown in a row from a value that was accepted. Several tests empty the message box
// first, so that the lines they read belong to the step under test.
class SmallToolWindowTest : public WindowsFixture {
 protected:
  static TValueListEditor& editor() { return *main_window().parametry_hod; }

  // The value of a parameter's shared node.
  static double parameter_value(char letter) {
    const TNodeRef slot = parameter_slot(letter - kParameterCharOffset);
    // A missing slot gives NaN, which equals no number, so a comparison fails instead of reading
    // through a null pointer.
    return slot != nullptr ? slot->node->value : std::nan("");
  }

  // Edits the value of a row as a user does: opens the cell, types over it, presses Enter.
  static void enter_value(const QString& key, const QString& text) {
    int row = 0;
    // A failed ASSERT_ leaves just this helper, not the test that called it, which goes on with
    // its next line.
    ASSERT_TRUE(editor().FindRow(key, row)) << key.toStdString();
    // FindRow() counts rows from 1 and the table counts items from 0, so the first parameter is
    // row 1 but item(0, 1); column 1 holds the value.
    QTableWidgetItem* cell = editor().item(row - 1, 1);
    editor().setCurrentItem(cell);
    editor().editItem(cell);
    auto* field = qobject_cast<QLineEdit*>(editor().indexWidget(editor().currentIndex()));
    if (field == nullptr) field = editor().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    // The old text is removed by its own key press, so an empty `text` really enters an empty
    // value.
    QTest::keyClick(field, Qt::Key_Delete);
    type_text(field, text);
    press_enter(field);
    QApplication::processEvents();
  }
};

TEST_F(SmallToolWindowTest, StartsWithTheButtonsAndThePointOnlyAndEmptiesTheMessageBox) {
  Tmain& tool = main_window();
  EXPECT_EQ(tool.windowTitle(), "main");
  EXPECT_EQ(tool.size(), QSize(119, 81));
  EXPECT_EQ(tool.b_pridej->text(), "přidej funkci");
  EXPECT_EQ(tool.b_vypis->text(), "vypis");
  EXPECT_EQ(tool.e_bod_label->text(), "Zvolený bod");
  EXPECT_EQ(tool.e_bod->text(), "0");
  EXPECT_TRUE(tool.parametry_hod->isHidden());
  EXPECT_EQ(tool.parametry_hod->horizontalHeaderItem(0)->text(), "Key");
  EXPECT_EQ(tool.parametry_hod->horizontalHeaderItem(1)->text(), "Value");
  // The label of the editor lies below the client area until the window grows.
  EXPECT_GE(tool.Label1->y(), tool.height());
  EXPECT_EQ(forms::Form1->error_box->line_count(), 0);
}

TEST_F(SmallToolWindowTest, AConstantValueSetsTheParameterForTheNextRedrawOnly) {
  add_function("a*x");
  forms::Form1->error_box->clear_lines();
  const QImage drawn = picture();

  enter_value("a", "2*pi");

  EXPECT_DOUBLE_EQ(parameter_value('a'), 6.283185307179586);
  EXPECT_TRUE(message_lines().isEmpty());
  EXPECT_EQ(editor().Values("a"), "2*pi");
  EXPECT_EQ(picture(), drawn);
  click(forms::grafika->b_kresli_graf);
  // With the starting value 1 the line went through (1, 1). With 2*pi it passes x = 0.25 at a
  // height of about 1.57, which the next check looks for.
  EXPECT_FALSE(colour_near(picture(), point_on_platno(1, 1), qRgb(0, 0, 0), 1));
  EXPECT_TRUE(colour_near(picture(), point_on_platno(0.25, 0.25 * 2 * M_PI), qRgb(0, 0, 0), 1));
}

TEST_F(SmallToolWindowTest, RefusedValuesLeaveTheParameterAsItWas) {
  struct Case {
    QString text;
    QString line;
    TColor colour;
  };
  const Case cases[] = {
      {"x + 1", "v konstantě nelze použít parametry", clBlack},
      {"a", "v konstantě nelze použít parametry", clBlack},
      {"", "> chyba při zpracování vzorce - vzorec je prazdny", clRed},
      {"2*", "> chyba v zadání vzorce - chybí operand", clRed},
      // Undefined constants are refused rather than stored as the evaluator's fallback 0.
      {"1/0", "> hodnota parametru není definována", clBlack},
      {"ln(-1)", "> hodnota parametru není definována", clBlack},
      {"arcsin(2)", "> hodnota parametru není definována", clBlack},
      {"10^400", "> hodnota parametru není definována", clBlack},
  };
  add_function("a*x");
  enter_value("a", "3");
  // 3 differs from both the starting value 1 and the fallback 0, so neither can pass for an
  // unchanged parameter below.
  ASSERT_DOUBLE_EQ(parameter_value('a'), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    forms::Form1->error_box->clear_lines();
    enter_value("a", c.text);
    EXPECT_EQ(message_lines(), QStringList{c.line});
    EXPECT_EQ(message_color(0), c.colour);
    EXPECT_DOUBLE_EQ(parameter_value('a'), 3);
    EXPECT_EQ(editor().Values("a"), c.text);  // the row keeps the text as typed
  }
  // The refused texts that name x or a have added no row either.
  EXPECT_EQ(editor().RowCount(), 1);
}

TEST_F(SmallToolWindowTest, ANewParameterInAValueGetsItsRowAndTheValueIsRefused) {
  add_function("a*x");
  enter_value("a", "5");
  forms::Form1->error_box->clear_lines();

  enter_value("a", "b");

  EXPECT_EQ(message_lines(), QStringList{"v konstantě nelze použít parametry"});
  EXPECT_DOUBLE_EQ(parameter_value('a'), 5);
  // Reading the refused text still registers b: it gets row 2 and the value 1, while a keeps 5.
  ASSERT_EQ(editor().RowCount(), 2);
  EXPECT_EQ(editor().Keys(2), "b");
  EXPECT_EQ(editor().Values("b"), "1");
  EXPECT_DOUBLE_EQ(parameter_value('b'), 1);
}

TEST_F(SmallToolWindowTest, AfterANewDocumentEnterInTheEmptyEditorDoesNothing) {
  add_function("a*b*x");
  const int tall = outer_height(&main_window());
  forms::Form1->Novdokument1->trigger();
  EXPECT_FALSE(editor().isHidden());
  EXPECT_EQ(editor().RowCount(), 0);
  EXPECT_EQ(outer_height(&main_window()), tall);

  editor().setFocus();
  // Enter goes to the editor itself, as there is no parameter row whose cell could be opened.
  press_enter(&editor());
  EXPECT_EQ(message_lines(), QStringList{"> nový dokument"});

  // A parameter used again starts anew with a row of its own and the value 1.
  add_function("a+");
  // The formula lacks its second operand, yet its parameter is expected to have a row.
  EXPECT_EQ(editor().RowCount(), 1);
  EXPECT_EQ(editor().Values("a"), "1");
  EXPECT_DOUBLE_EQ(parameter_value('a'), 1);
}

TEST_F(SmallToolWindowTest, ListingWritesEveryFunctionNewestFirst) {
  // With no functions the listing writes nothing, not even a heading.
  click(main_window().b_vypis);
  EXPECT_TRUE(message_lines().isEmpty());

  add_function("x^2");
  add_function("sin(x)");
  add_function("0.33333*a");
  forms::Form1->error_box->clear_lines();
  const QImage drawn = picture();

  click(main_window().b_vypis);

  // The numbering follows the listing and not the functions' names: f3 comes first as 1. The
  // constant 0.33333 is written with three decimals.
  EXPECT_EQ(message_lines(), (QStringList{"> 1. \"f3(x) = 0.333 * a\"", "> 2. \"f2(x) = sin(x)\"",
                                          "> 3. \"f1(x) = x ^ 2\""}));
  for (int line = 0; line < 3; ++line) EXPECT_EQ(message_color(line), clBlack);
  EXPECT_EQ(picture(), drawn);

  // Funkce > Vypsat lists the same.
  forms::Form1->error_box->clear_lines();
  forms::Form1->vypsat1->trigger();
  EXPECT_EQ(message_lines().size(), 3);
}

TEST_F(SmallToolWindowTest, ListingFollowsTheLocalesDecimalSeparator) {
  SetDecimalSeparator(',');
  // The formula is typed with a point although the separator is a comma; the comma appears where
  // the listing writes the number.
  add_function("2.5*x");
  forms::Form1->error_box->clear_lines();
  click(main_window().b_vypis);
  EXPECT_EQ(message_lines(), QStringList{"> 1. \"f1(x) = 2,5 * x\""});
}

}  // namespace
