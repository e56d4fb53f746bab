// The function commands of the function list window: derivative, value at the chosen point,
// tangent and the Taylor dialog; what they add, how they name it, what they report.
#include <QCursor>
#include <QSlider>

#include <string>

#include "controls.h"
#include "cp1250.h"
#include "math_stuff.h"
#include "taylor_u.h"
#include "vystup.h"
#include "window_helpers.h"
#include "zasfce.h"

namespace {

// Presses the command buttons of the function list window and compares everything a command can
// touch: message lines and their colours, both combo boxes, the function list and the picture. A
// test adds a function, types a point into e_bod and clicks; commands work on the selected
// function, which stays selected when a result is added. New entries go to the end of the ring
// that starts at function_list->head, so head->next is the first function and head->prev the
// newest. Points and formulas share the variable x through x_node, and both the value command and
// value_of leave their x there.
class FunctionCommandsTest : public WindowsFixture {
 protected:
  void SetUp() override {
    WindowsFixture::SetUp();
    forms::Form1->Seznamfunkc1->trigger();  // Plocha > Seznam funkcí shows the window
  }

  void add_one_function(const QString& formula) {
    add_function(formula);
    forms::Form1->error_box->clear_lines();
  }

  // The point is a formula, not just a number: "pi", "1/0" and "x*e" are all accepted as input.
  static void choose_point(const QString& text) { retype(main_window().e_bod, text); }

  // Presses "Taylorův polynom"; while the dialog is open, `in_dialog` works in it.
  void open_taylor_dialog(const std::function<void(TTaylor_f&)>& in_dialog) {
    // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
    // passing unnoticed. If no dialog opens, `in_dialog` never runs; callers that must know this
    // set a variable in it and check it afterwards.
    answer_modal = [in_dialog](QDialog& dialog) { in_dialog(dynamic_cast<TTaylor_f&>(dialog)); };
    click(list_window().b_taylor);
    // `in_dialog` usually refers to variables of the calling test, so it must not stay behind to
    // answer a later dialog.
    answer_modal = nullptr;
  }

  void make_taylor_polynomial(int degree) {
    open_taylor_dialog([degree](TTaylor_f& dialog) {
      dialog.t_taylor->setValue(degree);
      click(dialog.b_OK);
    });
  }

  // Valid only while the list holds a function: it takes the entry just before the head of the
  // ring.
  static const Tvyraz& newest() { return *function_list->head->prev; }
  static QString name_of(const Tvyraz& entry) {
    return QString::fromStdString(cp1250_to_utf8(entry.name));
  }
  // Writes the entry's tree back as a formula, which shows its simplified form; the text comes in
  // the code page and is converted for comparing.
  static QString text_of(const Tvyraz& entry) {
    std::string text;
    formula_text(entry.tree, 0, text);
    return QString::fromStdString(cp1250_to_utf8(text));
  }
  // Evaluates the entry's tree after writing x into the shared x node. The old x is not put back,
  // so a point typed with x in it would afterwards start from this value.
  static double value_of(const Tvyraz& entry, double x) {
    x_node->node->value = x;
    bool ok = true;
    const double value = evaluate(entry.tree->node, ok);
    EXPECT_TRUE(ok) << "at " << x;
    return value;
  }

  // Every combo box holds these items; the first function stays selected and shown.
  static void expect_items_with_first_selected(const QStringList& expected) {
    for (QComboBox* combo : {list_window().c_seznam, &toolbar_combo()}) {
      EXPECT_EQ(items(*combo), expected) << combo->objectName().toStdString();
      EXPECT_EQ(combo->currentIndex(), 0) << combo->objectName().toStdString();
    }
    EXPECT_EQ(selected_function, function_list->head->next);
    EXPECT_EQ(list_window().e_jmeno->text(), expected.first());
  }
};

TEST_F(FunctionCommandsTest, TheTangentAtPiIsNamedByItsValueAndListedByThePointAsTyped) {
  add_one_function("sin(x)");
  choose_point("pi");
  click(list_window().b_tecna);

  EXPECT_EQ(message_lines(), QStringList{"> Tečna v bodě pi vytvořena"});
  EXPECT_EQ(message_color(0), clBlack);
  expect_items_with_first_selected({"f1(x)", "tecna(f1(x)) v bode pi"});
  // The slope of the sine at pi is cos(pi) = -1 and its value there is 0, which gives the line pi
  // - x: pi at 0 and pi - 2 at 2.
  const Tvyraz& tangent = newest();
  // The combo boxes keep the point as typed, while the entry's own name carries its value to 15
  // significant digits.
  EXPECT_EQ(name_of(tangent), "tecna(f1(x)) v bode 3.14159265358979");
  EXPECT_EQ(tangent.index, 1);
  EXPECT_EQ(tangent.color, clBlack);
  EXPECT_EQ(tangent.pen_width, 1);
  EXPECT_EQ(tangent.detail, 0);
  EXPECT_TRUE(tangent.draw_formula);
  // The line pi - x, drawn: at x = 1 it stands well apart from the sine.
  EXPECT_TRUE(colour_near(picture(), point_on_platno(1, M_PI - 1), qRgb(0, 0, 0), 1));
  EXPECT_NEAR(value_of(tangent, 0), M_PI, 1e-12);
  EXPECT_NEAR(value_of(tangent, 2), M_PI - 2, 1e-12);

  // The entry's name writes the point's value with the user's decimal separator.
  SetDecimalSeparator(',');
  click(list_window().b_tecna);
  EXPECT_EQ(name_of(newest()), "tecna(f1(x)) v bode 3,14159265358979");
  // Item 2 is the second tangent; its text repeats the typed "pi" and so does not depend on the
  // separator.
  EXPECT_EQ(toolbar_combo().itemText(2), "tecna(f1(x)) v bode pi");
}

TEST_F(FunctionCommandsTest, TheTaylorDialogMakesThePolynomialAndKeepsItsDegree) {
  add_one_function("sin(x)");
  choose_point("0");
  QString caption;
  QString echo_at_first;
  // The caption and the first echo are carried out of the dialog and compared below, where their
  // empty starting values would fail if the dialog had not opened.
  open_taylor_dialog([&](TTaylor_f& dialog) {
    caption = dialog.windowTitle();
    EXPECT_EQ(dialog.size(), QSize(243, 87));
    EXPECT_EQ(dialog.pos(), QPoint(417, 239));
    echo_at_first = dialog.e_taylor->text();
    dialog.t_taylor->setValue(3);
    EXPECT_EQ(dialog.e_taylor->text(), "3");
    click(dialog.b_OK);
    EXPECT_FALSE(dialog.isVisible());
  });

  EXPECT_EQ(caption, "Tailorův polynom");
  EXPECT_EQ(echo_at_first, "2");
  EXPECT_EQ(message_lines(), QStringList{"> Polynom stupně 3 v bodě 0 vytvořen"});
  expect_items_with_first_selected({"f1(x)", "taylor(f1(x))st 3 v bode 0"});
  const Tvyraz& polynomial = newest();
  EXPECT_EQ(name_of(polynomial), "taylor(f1(x))st 3 v bode 0");
  EXPECT_EQ(polynomial.pen_width, 1);
  // Degree 3 at 0 gives x - x^3 / 6: 0.5 - 0.125 / 6 at 0.5, and -2 + 8 / 6 at -2.
  EXPECT_NEAR(value_of(polynomial, 0.5), 0.5 - 0.125 / 6, 1e-15);
  EXPECT_NEAR(value_of(polynomial, -2), -2 + 8.0 / 6, 1e-15);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The next opening shows degree 3 again; Storno and Esc close it without anything.
  for (bool by_escape : {false, true}) {
    int degree_shown = 0;
    QString echo_shown;
    open_taylor_dialog([&](TTaylor_f& dialog) {
      degree_shown = dialog.t_taylor->value();
      echo_shown = dialog.e_taylor->text();
      if (by_escape) {
        QTest::keyClick(dialog.t_taylor, Qt::Key_Escape);
      } else {
        click(dialog.b_storno);
      }
      EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(degree_shown, 3);
    EXPECT_EQ(echo_shown, "3");
  }
  // Still the sine and one polynomial, with one message: closing the dialog by either way adds and
  // reports nothing.
  EXPECT_EQ(function_list->count, 2);
  EXPECT_EQ(message_lines().size(), 1);
}

// Every case starts from f1(x) = ln(x) alone; none adds a function.
TEST_F(FunctionCommandsTest, PointsWithoutAValueReportItAndAddNothing) {
  struct Case {
    const char* command;  // "value", "tangent" or "taylor" (degree 2)
    QString point;
    QStringList lines;
    QList<TColor> colours;
  };
  const QString bad_word = "> chyba v zadání vzorce";
  // A point that parses but has no value, such as 1/0, gets a black report naming the point. A
  // point that does not parse, such as foo, gets the red parse error, and the value command then
  // adds its own black line as well. The blank at the end of "neni definovan " is part of the
  // compared text.
  const Case cases[] = {
      {"tangent", "0", {"> Tečna v bodě 0 neexistuje"}, {clBlack}},
      {"tangent", "1/0", {"> Tečna v bodě 1/0 neexistuje"}, {clBlack}},
      {"tangent", "foo", {bad_word}, {clRed}},
      {"taylor", "-1", {"> Polynom stupně 2 v bodě -1 neexistuje"}, {clBlack}},
      {"taylor", "foo", {bad_word}, {clRed}},
      {"value", "-1", {"> f1(x)(-1) neni definovan "}, {clBlack}},
      {"value", "1/0", {"> f1(x)(1/0) neni definovan "}, {clBlack}},
      {"value", "foo", {bad_word, "> f1(x)(foo) neni definovan "}, {clRed, clBlack}},
  };
  add_one_function("ln(x)");
  const QImage before = picture();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " at " + c.point.toStdString());
    // Each case compares the whole box, so the lines of the case before have to go first.
    forms::Form1->error_box->clear_lines();
    choose_point(c.point);
    const std::string command = c.command;
    if (command == "value") click(list_window().b_hodnota);
    if (command == "tangent") click(list_window().b_tecna);
    if (command == "taylor") make_taylor_polynomial(2);

    EXPECT_EQ(message_lines(), c.lines);
    for (int i = 0; i < c.colours.size(); ++i) EXPECT_EQ(message_color(i), c.colours[i]);
    EXPECT_EQ(function_list->count, 1);
    expect_items_with_first_selected({"f1(x)"});
    EXPECT_EQ(picture(), before);
  }
}

TEST_F(FunctionCommandsTest, TheValueIsReportedAndXKeepsThePoint) {
  add_one_function("ln(x)");
  choose_point("e");
  click(list_window().b_hodnota);
  // The order matters: the first command leaves x = e, so x*e is e^2 and its logarithm 2. A call
  // of value_of in between would overwrite that x.
  choose_point("x*e");  // x stands for the last point
  click(list_window().b_hodnota);
  EXPECT_EQ(message_lines(), (QStringList{"> f1(x)(e)= 1", "> f1(x)(x*e)= 2"}));
  EXPECT_NEAR(x_node->node->value, M_E * M_E, 1e-14);
  EXPECT_EQ(function_list->count, 1);
}

TEST_F(FunctionCommandsTest, AbsHasATangentAtOneButNoSecondDerivative) {
  add_one_function("abs(x)");
  choose_point("1");
  click(list_window().b_tecna);
  // Degree 2 needs the second derivative, and the first one, sgn(x), cannot be derived. The
  // tangent needs only the first and succeeds.
  make_taylor_polynomial(2);

  EXPECT_EQ(message_lines(),
            (QStringList{"> Tečna v bodě 1 vytvořena", "> funkci neumim zderivovat"}));
  EXPECT_EQ(message_color(1), clRed);
  expect_items_with_first_selected({"f1(x)", "tecna(f1(x)) v bode 1"});
  // The tangent at 1 is y = x. The check at -3 tells it from abs(x), which would give 3 there.
  EXPECT_NEAR(value_of(newest(), 3), 3, 1e-15);
  EXPECT_NEAR(value_of(newest(), -3), -3, 1e-15);
}

TEST_F(FunctionCommandsTest, DerivingTwiceAddsTwinsAndTheSecondDerivativeNeedsTheFirstSelected) {
  add_one_function("x^3");
  click(list_window().b_derivace);
  // The first function is still selected, so the second click derives x^3 again rather than its
  // derivative; hence two equal entries and two equal messages.
  click(list_window().b_derivace);
  expect_items_with_first_selected({"f1(x)", "(f1(x))dx", "(f1(x))dx"});
  // The line quotes the simplified tree, the one that is drawn.
  const QString first_text = text_of(newest());
  EXPECT_EQ(message_lines(), QStringList(2, "> (f1(x))dx= \"" + first_text + "\""));
  EXPECT_EQ(first_text, "3 * x ^ 2");
  EXPECT_EQ(name_of(newest()), "(f1(x))dx");
  // At x = 1 the derivative is 3 while x^3 is 1, so the black point at height 3 is on the new
  // curve.
  EXPECT_TRUE(colour_near(picture(), point_on_platno(1, 3), qRgb(0, 0, 0), 1));

  // Item 2 is the second of the twins. Deriving 3 * x ^ 2 gives 6x, which is 12 at 2.
  pick_item(list_window().c_seznam, 2);
  forms::Form1->error_box->clear_lines();
  click(list_window().b_derivace);
  EXPECT_EQ(name_of(newest()), "((f1(x))dx)dx");
  EXPECT_EQ(items(toolbar_combo()).last(), "((f1(x))dx)dx");
  EXPECT_EQ(message_lines(), QStringList{"> ((f1(x))dx)dx= \"" + text_of(newest()) + "\""});
  EXPECT_NEAR(value_of(newest(), 2), 12, 1e-15);
  // The item was picked in the list window, so index 2 here also shows that the toolbar follows
  // that choice.
  EXPECT_EQ(toolbar_combo().currentIndex(), 2);  // the selection stays
}

TEST_F(FunctionCommandsTest, TheDerivativeOfSgnIsErrorFiveAndAddsNothing) {
  add_one_function("abs(x)");
  click(list_window().b_derivace);
  // Item 1 is the derivative just added, sgn(x); it must be selected, or the next click would
  // derive abs(x) once more.
  pick_item(list_window().c_seznam, 1);
  forms::Form1->error_box->clear_lines();
  const QImage before = picture();
  click(list_window().b_derivace);
  EXPECT_EQ(message_lines(), QStringList{"> funkci neumim zderivovat"});
  EXPECT_EQ(message_color(0), clRed);
  // The two entries are abs(x) and its derivative; the failed command adds neither an entry nor a
  // combo box item.
  EXPECT_EQ(function_list->count, 2);
  EXPECT_EQ(toolbar_combo().count(), 2);
  EXPECT_EQ(picture(), before);
}

TEST_F(FunctionCommandsTest, OnAnEmptyDocumentOnlyTheTaylorDialogOpens) {
  const QImage before = picture();
  for (QPushButton* button :
       {list_window().b_derivace, list_window().b_hodnota, list_window().b_tecna}) {
    click(button);
  }
  // Checked before the Taylor command, which raises the count to 1, so the three buttons above
  // account for no dialog.
  EXPECT_EQ(modal_dialogs_shown, 0);
  bool closed = false;
  open_taylor_dialog([&](TTaylor_f& dialog) {
    click(dialog.b_OK);
    closed = !dialog.isVisible();
  });
  EXPECT_EQ(modal_dialogs_shown, 1);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(message_lines().isEmpty());
  EXPECT_EQ(list_window().c_seznam->count(), 0);
  EXPECT_EQ(picture(), before);
  EXPECT_TRUE(error_dialogs.empty());
}

// The hourglass is up while the polynomial is made and gone afterwards, also when the redraw
// that ends the command fails (the point's tree is freed then too: the leak check sees it).
TEST_F(FunctionCommandsTest, TheTaylorCommandPutsTheDefaultCursorBackWhicheverWayItEnds) {
  add_one_function("ln(x)");
  bool hourglass_at_report = false;
  // Connected after the function was added, so only the reports of the commands below are seen.
  // The flag is set anew at each change of the text and holds the state at the last one.
  QObject::connect(forms::Form1->error_box, &QTextEdit::textChanged, [&] {
    const QCursor* cursor = QApplication::overrideCursor();
    hourglass_at_report = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
  });

  // ln has no value at 0, so this run ends with a report and no polynomial, the first of the two
  // ways out.
  choose_point("0");
  make_taylor_polynomial(2);
  EXPECT_EQ(message_lines().last(), "> Polynom stupně 2 v bodě 0 neexistuje");
  EXPECT_TRUE(hourglass_at_report);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The unit length is read only by the redraw, so the polynomial is made, added and reported
  // before the error arises; hence the success message and the count of 2 below.
  retype(forms::grafika->e_jednotka, "abc");
  choose_point("1");
  make_taylor_polynomial(2);
  EXPECT_EQ(error_dialogs, std::vector<std::string>{"'abc' is not a valid floating point value"});
  EXPECT_EQ(message_lines().last(), "> Polynom stupně 2 v bodě 1 vytvořen");
  EXPECT_EQ(function_list->count, 2);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(forms::Taylor_f->isVisible());
}

}  // namespace
