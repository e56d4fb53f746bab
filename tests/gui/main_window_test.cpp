// The main window: layout, the drawing area's frame, "Nový dokument", "Konec", the window
// toggles, the about box, the menu shortcuts and the engine's way into the windows.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "app_fixture.h"
#include "credits_u.h"
#include "engine_host.h"
#include "grafika_ovl.h"
#include "main_ovl.h"
#include "math_stuff.h"
#include "objekty.h"
#include "seznam_fci.h"
#include "timage.h"
#include "windows.h"
#include "zasfce.h"

namespace {

using MainWindow = AppFixture;

// Whether the drawing area shows only its frame: black corners, white within the 5-pixel
// margin (the margin itself is filled with the brush the surface last had).
bool only_framed() {
  TImage& platno = *forms::Form1->platno;
  const QImage& image = platno.Picture();
  const int w = platno.Width();
  const int h = platno.Height();
  for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
    if (image.pixel(corner) != qRgb(0, 0, 0)) return false;
  }
  // Rows 5 to h - 6 are scanned, so 5 to 94 in a picture 100 high, and a single pixel of an axis
  // or curve in there is enough to fail. Of the margin only the four corners are looked at.
  for (int y = 5; y < h - 5; ++y) {
    for (int x = 5; x < w - 5; ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    }
  }
  return true;
}

// A formula through the parser, as the commands use it: its new parameters get their rows.
TNodeRef parse(const char* text) {
  int32_t error = 0;
  TNodeRef tree = parse_formula(text, error);
  // ASSERT_EQ can't be used in a function that returns a value, so a parse error is reported here
  // and the caller goes on. The caller has to hand the tree to the function list or free it.
  EXPECT_EQ(error, 0) << text;
  return tree;
}

// An entry as the add dialog makes it: listed in both combo boxes, selected, commands on.
void add_function(const char* formula, const QString& name) {
  // This index ties the combo box item to the entry in the function list. It is reused for the
  // toolbar's box below, which works as long as both boxes hold the same items in the same order.
  const int index = combo_add_item(forms::funkce_upravy->c_seznam, name);
  function_list->append_function(parse(formula), index, clBlack, 2, name.toStdString());
  combo_add_item(forms::Form1->c_seznam_fci, name);
  // QComboBox emits activated only for a user's choice, so the selected function and the commands
  // are set by hand afterwards. The newest entry is the one before the list's head.
  forms::Form1->c_seznam_fci->setCurrentIndex(index);
  selected_function = function_list->head->prev;
  enable_function_commands(true);
}

void resize_outer(QWidget* window, int width, int height) {
  // A maximised window would not take on the size given next.
  window->setWindowState(Qt::WindowNoState);
  set_outer_bounds(window, 0, 0, width, height);
  // Delivers the pending resize events, so the new layout is in place when the caller checks it.
  QApplication::processEvents();
}

TEST_F(MainWindow, StartsWithTheDrawingAreaOnlyFramedAndLaidOutOnTheOuterSize) {
  EXPECT_TRUE(only_framed());
  // The expected rectangles come from the actual outer size, so the test does not depend on the
  // size the window starts with.
  const int W = outer_width(forms::Form1);
  const int H = outer_height(forms::Form1);
  EXPECT_EQ(forms::Form1->platno->geometry(), QRect(0, 29, W, H - 109));
  EXPECT_EQ(forms::Form1->error_box->geometry(), QRect(0, H - 104, W, 70));
}

TEST_F(MainWindow, LayoutRuleFollowsTheOuterSizeAndKeepsTheDrawingArea100High) {
  struct Case {
    int width, height;
    QRect platno;
    int bar_top;
    QRect box;
  };
  // With height 508 the drawing area gets 508 - 109 = 399, the bar starts at 508 - 108 = 400 and
  // the box at 508 - 104 = 404. With 150 the area would get only 41 and is raised to 100, while
  // bar and box still follow the outer height, to 42 and 46.
  const Case cases[] = {
      {783, 508, {0, 29, 783, 399}, 400, {0, 404, 783, 70}},
      {500, 150, {0, 29, 500, 100}, 42, {0, 46, 500, 70}},
  };
  for (const Case& c : cases) {
    resize_outer(forms::Form1, c.width, c.height);
    // If the window did not take the width, comparing the rectangles below would mean nothing.
    ASSERT_EQ(outer_width(forms::Form1), c.width);
    EXPECT_EQ(forms::Form1->platno->geometry(), c.platno);
    EXPECT_EQ(forms::Form1->Splitter1->geometry(), QRect(0, c.bar_top, c.width, 5));
    EXPECT_EQ(forms::Form1->error_box->geometry(), c.box);
    EXPECT_TRUE(only_framed()) << c.width << " x " << c.height;
  }
}

TEST_F(MainWindow, AResizeEmptiesTheDrawingAreaToItsFrame) {
  QTest::mouseClick(forms::grafika->b_kresli_graf, Qt::LeftButton);
  // Without this check the test would also pass if the command had drawn nothing.
  ASSERT_FALSE(only_framed());
  resize_outer(forms::Form1, 700, 500);
  EXPECT_TRUE(only_framed());
}

TEST_F(MainWindow, NewDocumentAfterParametersAAndBEmptiesDocumentRowsAndLists) {
  add_function("a*x + b", "f1(x)");
  add_function("sin(x)", "f2(x)");
  TValueListEditor* editor = forms::main->parametry_hod;
  ASSERT_EQ(editor->RowCount(), 2);
  // Measured with the parameter rows already shown, so it is the enlarged height that must survive
  // the new document.
  const int main_height = outer_height(forms::main);
  QTest::mouseClick(forms::grafika->b_kresli_graf, Qt::LeftButton);
  // The two fields get recognisable values, so that a reset of the view or of the chosen point
  // would be noticed.
  forms::grafika->e_jednotka->setText("3");
  forms::main->e_bod->setText("2.5");

  forms::Form1->Novdokument1->trigger();

  EXPECT_EQ(function_list->count, 0);
  EXPECT_EQ(selected_function, nullptr);
  EXPECT_EQ(parameter_slot(kFirstParameter), nullptr);
  EXPECT_EQ(parameter_slot(kFirstParameter + 1), nullptr);
  EXPECT_EQ(editor->RowCount(), 0);
  // Once shown, the editor stays visible even without rows, so the window keeps its height now and
  // does not grow again when a comes back below.
  EXPECT_FALSE(editor->isHidden());
  EXPECT_EQ(outer_height(forms::main), main_height);
  for (QComboBox* combo : {forms::Form1->c_seznam_fci, forms::funkce_upravy->c_seznam}) {
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("seznam je prázdný"));
  }
  EXPECT_FALSE(forms::Form1->bm_Smaz->isEnabled());
  EXPECT_FALSE(forms::Form1->ToolButton12->isEnabled());
  EXPECT_TRUE(forms::funkce_upravy->e_jmeno->text().isEmpty());
  EXPECT_TRUE(only_framed());
  EXPECT_EQ(message_lines(), QStringList({QString::fromUtf8("> nový dokument")}));
  EXPECT_EQ(message_color(0), clBlack);
  EXPECT_EQ(forms::grafika->e_jednotka->text(), "3");  // the view stays
  EXPECT_EQ(forms::main->e_bod->text(), "2.5");

  // The next use of a starts it anew: a new node at 1 and a new row.
  TNodeRef tree = parse("a");
  ASSERT_NE(parameter_slot(kFirstParameter), nullptr);
  EXPECT_EQ(parameter_slot(kFirstParameter)->node->value, 1.0);
  EXPECT_EQ(editor->RowCount(), 1);
  // Rows are counted from 1 here, although RowCount is 1 for a single parameter.
  EXPECT_EQ(editor->Keys(1), "a");
  EXPECT_EQ(editor->Values("a"), "1");
  EXPECT_EQ(outer_height(forms::main), main_height);
  // This tree was not handed to the function list, so the test frees it itself.
  free_tree(tree);
}

TEST_F(MainWindow, NewDocumentOnAnEmptyDocumentWritesItsOneLine) {
  forms::Form1->error_box->add_line("earlier");
  forms::Form1->Novdokument1->trigger();
  EXPECT_EQ(message_lines(), QStringList({QString::fromUtf8("> nový dokument")}));
  EXPECT_EQ(forms::Form1->c_seznam_fci->currentText(), QString::fromUtf8("seznam je prázdný"));
  // No parameter has been used yet, so the editor is still hidden; a new document does not bring
  // it up.
  EXPECT_TRUE(forms::main->parametry_hod->isHidden());
}

TEST_F(MainWindow, KonecReleasesTheSharedStateOnceAndClosesTheMainWindow) {
  add_function("a*sin(x) + b", "f1(x)");
  // The zero counts at the end prove a release only if nodes existed before.
  ASSERT_GT(live_node_count(), 0);
  forms::Form1->Konec1->trigger();
  EXPECT_FALSE(forms::Form1->isVisible());
  EXPECT_FALSE(forms::Form1->shared_state_alive());
  // The pointers are cleared as well as released, and the window object outlives its closing, so
  // it can still be asked and closed again.
  EXPECT_EQ(function_list, nullptr);
  EXPECT_EQ(x_node, nullptr);
  EXPECT_EQ(output_queue, nullptr);
  EXPECT_EQ(operator_stack, nullptr);
  EXPECT_EQ(parameter_slot(kFirstParameter), nullptr);
  EXPECT_EQ(live_node_count(), 0);
  EXPECT_EQ(live_cell_count(), 0);
  forms::Form1->close();  // a second close releases nothing twice
  EXPECT_EQ(live_cell_count(), 0);
}

TEST_F(MainWindow, TogglesShowAndHideTheirToolWindowWhateverHidItAndKeepItsPlace) {
  struct Case {
    QAction* TForm1::*item;
    QWidget* window;
  };
  const Case cases[] = {
      {&TForm1::Seznamfunkc1, forms::funkce_upravy},
      {&TForm1::Hlavnmenu1, forms::main},
      {&TForm1::manipulacesgrafem1, forms::grafika},
  };
  for (const Case& c : cases) {
    // The tool windows need not start in the same state, so the toggles are checked against what
    // each one showed before.
    const bool was_visible = c.window->isVisible();
    (forms::Form1->*c.item)->trigger();
    EXPECT_EQ(c.window->isVisible(), !was_visible) << c.window->objectName().toStdString();
    (forms::Form1->*c.item)->trigger();
    EXPECT_EQ(c.window->isVisible(), was_visible);
    c.window->show();
    c.window->move(c.window->pos() + QPoint(-30, 20));
    // The position is read back after the move, so the comparison uses what the window really took
    // on.
    const QPoint moved = c.window->pos();
    // The window is hidden without the menu command. One trigger has to show it again, so the
    // command must go by the real visibility and not by a count of its own.
    c.window->close();  // the close button only hides
    EXPECT_FALSE(c.window->isVisible());
    (forms::Form1->*c.item)->trigger();
    EXPECT_TRUE(c.window->isVisible());
    EXPECT_EQ(c.window->pos(), moved);
  }
  EXPECT_TRUE(forms::Form1->isVisible());
}

TEST_F(MainWindow, OProgramuShowsTheAboutBoxModally) {
  QString title;
  // The handler is set before the trigger because the command returns only after the dialog
  // closes; the handler has to close it.
  answer_modal = [&](QDialog& dialog) {
    EXPECT_EQ(&dialog, forms::credits);
    EXPECT_TRUE(dialog.isVisible());
    title = forms::credits->Label1->text();
    dialog.close();
  };
  forms::Form1->Oprogramu1->trigger();
  EXPECT_EQ(modal_dialogs_shown, 1);
  EXPECT_EQ(title, "Ralvex v 0.5");
  EXPECT_EQ(forms::credits->windowTitle(), "O programu");
  EXPECT_FALSE(forms::credits->isVisible());
}

TEST_F(MainWindow, MenuShortcutsWinOverEditFieldsOfToolWindows) {
  // Shortcuts and key events depend on the active window and the focus, so both are set by hand.
  QApplication::setActiveWindow(forms::grafika);
  forms::grafika->e_stredx->setFocus();
  QTest::keyClick(forms::grafika->e_stredx, Qt::Key_A, Qt::ControlModifier);  // Kresli graf
  EXPECT_FALSE(only_framed());
  // Ctrl+A in an edit field normally selects its text, so an empty selection shows that the menu
  // took the key.
  EXPECT_FALSE(forms::grafika->e_stredx->hasSelectedText());

  QTest::keyClick(forms::grafika->e_stredx, Qt::Key_F, Qt::ControlModifier);  // Seznam funkcí
  EXPECT_TRUE(forms::funkce_upravy->isVisible());
}

TEST_F(MainWindow, MenuShortcutsGiveWayToTheFieldsOfAModalDialog) {
  int redraws_asked = 0;
  answer_modal = [&](QDialog& dialog) {
    ASSERT_EQ(&dialog, static_cast<QDialog*>(forms::credits));
    QApplication::setActiveWindow(&dialog);
    auto* field = new QLineEdit(&dialog);  // a field of the dialog with the focus
    field->show();
    field->setFocus();
    field->setText("abc");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);  // select-all, not "Kresli graf"
    redraws_asked += only_framed() ? 0 : 1;
    EXPECT_EQ(field->selectedText(), "abc");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);  // no second dialog
    // The dialog object outlives its modal run, so its added child is removed before it closes.
    delete field;
    dialog.close();
  };
  forms::Form1->Oprogramu1->trigger();
  EXPECT_EQ(redraws_asked, 0);
  EXPECT_EQ(modal_dialogs_shown, 1);
}

TEST_F(MainWindow, ToolbarPickSelectsInTheListWindow) {
  add_function("x", "f1(x)");
  add_function("x^2", "f2(x)");
  QComboBox* toolbar = forms::Form1->c_seznam_fci;
  // The list window starts on the other item, so the toolbar's pick has to move it.
  forms::funkce_upravy->c_seznam->setCurrentIndex(1);
  // The list window's box must follow without emitting its own activated signal, which stands for
  // a user's pick there.
  QSignalSpy never_picked(forms::funkce_upravy->c_seznam, &QComboBox::activated);
  toolbar->setCurrentIndex(0);  // a user's pick of the first item: the item, then the signal
  emit toolbar->activated(0);
  EXPECT_EQ(forms::funkce_upravy->c_seznam->currentIndex(), 0);
  EXPECT_EQ(never_picked.count(), 0);
}

TEST_F(MainWindow, EngineLinesAreConvertedAndWrittenInTheCurrentColour) {
  TEngineHost& host = engine_host();
  host.set_message_color(clRed);
  // Byte F8 becomes ř, E1 becomes á and ED becomes í. Each escape ends where it should, because no
  // hexadecimal digit follows it.
  host.append_message_line("> chyba p\xF8i zpracov\xE1n\xED");  // Windows-1250 bytes
  host.set_message_color(clBlack);
  host.append_message_line("> ok");
  EXPECT_EQ(message_lines(),
            QStringList({QString::fromUtf8("> chyba při zpracování"), QString("> ok")}));
  // The colour applies to lines added after it is set, so switching to black leaves the earlier
  // line red.
  EXPECT_EQ(message_color(0), clRed);
  EXPECT_EQ(message_color(1), clBlack);
}

TEST_F(MainWindow, TheFirstParameterShowsTheEditorAndMainGrowsWithGrafikaBelowIt) {
  const QRect main_before = forms::main->frameGeometry();
  ASSERT_TRUE(forms::main->parametry_hod->isHidden());
  TNodeRef tree = parse("a + b");
  EXPECT_FALSE(forms::main->parametry_hod->isHidden());
  const QRect main_after = forms::main->frameGeometry();
  // The growth is 125 for the editor as a whole, not for each row: two parameters arrive here.
  EXPECT_EQ(main_after.height(), main_before.height() + 125);
  EXPECT_EQ(main_after.top(), 40);
  // QRect::bottom() is the last row inside the rectangle, so one more is the first row below, and
  // the windows touch without overlapping.
  EXPECT_EQ(forms::grafika->frameGeometry().top(), main_after.bottom() + 1);
  TValueListEditor* editor = forms::main->parametry_hod;
  ASSERT_EQ(editor->RowCount(), 2);
  EXPECT_EQ(editor->Keys(1), "a");
  EXPECT_EQ(editor->Keys(2), "b");
  EXPECT_EQ(editor->Values("b"), "1");
  free_tree(tree);
}

}  // namespace
