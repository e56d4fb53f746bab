// The control layer: the guard and the error dialog, modal dialogs and their buttons, the colour
// dialog, combo boxes, the binding of events, the message box and the value-list editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <initializer_list>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls.h"
#include "dialogs.h"
#include "errors.h"
#include "guard.h"

namespace {

class ControlLayer : public testing::Test {
 protected:
  void SetUp() override {
    set_error_dialog_hook([this](const std::string& text) { dialogs.push_back(text); });
  }
  void TearDown() override {
    set_error_dialog_hook(nullptr);
    set_modal_hook(nullptr);
  }
  std::vector<std::string> dialogs;
};

TEST_F(ControlLayer, GuardShowsEachErrorsTextAndStopsTheHandlerThere) {
  int steps = 0;
  QPushButton button;
  on_click(&button, [&] {
    ++steps;
    throw EConvertError("'x' is not a valid floating point value");
    ++steps;
  });
  button.click();
  run_guarded([] { throw EZeroDivide(); });
  run_guarded([] { throw std::out_of_range("out of range"); });
  run_guarded([] { throw 42; });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(dialogs, std::vector<std::string>({"'x' is not a valid floating point value",
                                               "Floating point division by zero", "out of range",
                                               "Unknown error"}));
}

TEST_F(ControlLayer, EventsRunAsTheWindowsRelyOn) {
  QComboBox* combo = make_combo_box(nullptr, "combo", "text");
  QSlider slider(Qt::Horizontal);
  slider.setRange(0, 5);
  QCheckBox check_box;
  int selects = 0, changes = 0, clicks = 0;
  on_select(combo, [&] { ++selects; });
  on_change(&slider, [&] { ++changes; });
  on_click(&check_box, [&] { ++clicks; });

  combo_add_item(combo, "a");
  combo_add_item(combo, "b");
  combo->setCurrentIndex(1);  // from code: no select event
  EXPECT_EQ(selects, 0);
  emit combo->activated(0);  // a user's pick
  EXPECT_EQ(selects, 1);

  slider.setValue(3);  // from code: a change event
  slider.setValue(3);  // the same position: none
  slider.setValue(9);  // clamped to 5: a change
  EXPECT_EQ(changes, 2);

  check_box.setChecked(true);  // every change of the tick, from code too
  check_box.setChecked(false);
  check_box.show();
  QTest::mouseClick(&check_box, Qt::LeftButton);
  EXPECT_EQ(clicks, 3);
  delete combo;
}

TEST_F(ControlLayer, ComboItemsAddAtTheEndAndKeepTheTextWhenChangedOrEmptied) {
  QComboBox* combo = make_combo_box(nullptr, "combo", QString::fromUtf8("seznam je prázdný"));
  EXPECT_EQ(combo_add_item(combo, "f1(x)"), 0);
  EXPECT_EQ(combo_add_item(combo, "f2(x)"), 1);
  EXPECT_EQ(combo->currentText(), QString::fromUtf8("seznam je prázdný"));
  EXPECT_EQ(combo->currentIndex(), -1);
  combo->setCurrentIndex(1);
  EXPECT_EQ(combo->currentText(), "f2(x)");
  combo_delete_item(combo, 1);
  EXPECT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->currentText(), "f2(x)");
  combo_clear_items(combo);
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(combo->currentText(), "f2(x)");

  // Typing and Enter never pick or add an item.
  int selects = 0;
  on_select(combo, [&] { ++selects; });
  combo_add_item(combo, "f1(x)");
  combo->lineEdit()->clear();
  QTest::keyClicks(combo->lineEdit(), "f1(x)");
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(selects, 0);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->count(), 1);
  delete combo;
}

TEST_F(ControlLayer, ModalButtonClosesItsDialogAfterTheHandlerAlsoWhenItFailed) {
  QDialog dialog;
  auto* ok = new QPushButton("OK", &dialog);
  auto* cancel = new QPushButton("Cancel", &dialog);
  bool handled = false;
  bind_modal_button(ok, &dialog, mrOk, [&] {
    handled = true;
    EXPECT_TRUE(dialog.isVisible());  // the work is done while the dialog is still open
    throw EConvertError("'' is not a valid floating point value");
  });
  bind_modal_button(cancel, &dialog, mrCancel, {});

  set_modal_hook([&](QDialog& shown) {
    EXPECT_EQ(&shown, &dialog);
    ok->click();
  });
  EXPECT_EQ(ShowModal(dialog), mrOk);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialogs.size(), 1u);

  set_modal_hook([&](QDialog&) { cancel->click(); });
  EXPECT_EQ(ShowModal(dialog), mrCancel);
  set_modal_hook([](QDialog&) {});  // left open: closed again, no result
  EXPECT_EQ(ShowModal(dialog), mrNone);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ControlLayer, ColourDialogOpensWithItsLastColourAndKeepsItOnCancel) {
  TColorDialog colours;
  std::vector<TColor> opened_with;
  QColor answer;
  set_modal_hook([&](QDialog& dialog) {
    auto& picker = dynamic_cast<QColorDialog&>(dialog);
    opened_with.push_back(from_qcolor(picker.currentColor()));
    picker.setCurrentColor(answer);
    if (answer == QColor(Qt::red)) {
      picker.accept();
    } else {
      picker.reject();
    }
  });
  answer = Qt::red;
  EXPECT_TRUE(colours.Execute());
  EXPECT_EQ(colours.Color, 0x0000FFu);
  answer = Qt::blue;  // chosen, then cancelled
  EXPECT_FALSE(colours.Execute());
  EXPECT_EQ(colours.Color, 0x0000FFu);
  EXPECT_EQ(opened_with, std::vector<TColor>({clBlack, 0x0000FF}));
}

TEST_F(ControlLayer, MessageBoxAppendsEachLineInTheCurrentColour) {
  TMessageBox box;
  EXPECT_TRUE(box.isReadOnly());
  box.add_line("error_box");
  box.clear_lines();
  EXPECT_EQ(box.line_count(), 0);
  box.set_color(clRed);
  box.add_line(QString::fromUtf8("> chyba při zpracování"));
  box.set_color(clBlack);
  box.add_line("");
  box.add_line("> ok");
  EXPECT_EQ(box.lines(), QStringList({QString::fromUtf8("> chyba při zpracování"), "", "> ok"}));
  EXPECT_EQ(box.line_color(0), clRed);
  EXPECT_EQ(box.line_color(2), clBlack);
}

// A rich-edit box that appends each line as the message box did before long lines were laid
// out only once: what the message box shows must be exactly what this shows.
class LiteralMessageBox : public QTextEdit {
 public:
  LiteralMessageBox() {
    setReadOnly(true);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::NoWrap);
  }
  void add_line(const QString& line, const QColor& colour) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    if (lines_ > 0) cursor.insertBlock();
    cursor.setBlockCharFormat(format);
    cursor.insertText(line, format);
    ++lines_;
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
  }

 private:
  int lines_ = 0;
};

// The box and the literal box show the same: scroll bars (ranges and positions), the cursor
// and every pixel, painted afresh.
void expect_same_picture(QTextEdit& box, QTextEdit& literal, const std::string& what) {
  for (const auto bar : {&QAbstractScrollArea::horizontalScrollBar,
                         &QAbstractScrollArea::verticalScrollBar}) {
    EXPECT_EQ((box.*bar)()->maximum(), (literal.*bar)()->maximum()) << what;
    EXPECT_EQ((box.*bar)()->pageStep(), (literal.*bar)()->pageStep()) << what;
    EXPECT_EQ((box.*bar)()->value(), (literal.*bar)()->value()) << what;
  }
  EXPECT_EQ(box.textCursor().position(), literal.textCursor().position()) << what;
  EXPECT_TRUE(box.grab().toImage() == literal.grab().toImage()) << what;
  // Parts of the box painted on their own, as when a window uncovers them.
  const QSize size = box.viewport()->size();
  for (const QRect part : {QRect(0, 0, 7, size.height()), QRect(size.width() / 3, 5, 40, 9),
                           QRect(size.width() - 3, 0, 3, size.height())}) {
    QImage pictures[2];
    QTextEdit* edits[2] = {&box, &literal};
    for (int i = 0; i < 2; ++i) {
      pictures[i] = QImage(size, QImage::Format_ARGB32);
      pictures[i].fill(Qt::transparent);
      edits[i]->viewport()->render(&pictures[i], QPoint(), QRegion(part));
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << what << ", part at " << part.x() << "," << part.y();
  }
}

TEST_F(ControlLayer, MessageBoxShowsLongLinesAsBeforeWithTheNewestInView) {
  QString long_line = QStringLiteral("> (f1(x))dx= \"");
  while (long_line.size() < 200'000) long_line += QStringLiteral("cos(x) * (x ^ 2 - 1) + ");
  const std::vector<std::pair<QString, TColor>> lines = {
      {"error_box", clBlack},
      {QString::fromUtf8("> chyba v zadání vzorce"), clRed},
      {long_line, clBlack},
      {"> f1(x)(-1) neni definovan ", clBlack},
      {long_line.left(150'000) + "\"", 0xFF0000u},
      {QString::fromUtf8("> f2(x) má nulový bod"), 0x008000u},
      {long_line.left(180'000) + QString::fromUtf8(" ž\""), clRed},
      {QString::fromUtf8("> f3(x)= \"x + ") + QString(300, QChar(0x05D0)) + "\"" +
           long_line.left(3'000),
       clBlack},
      {long_line.left(2'000), clBlack},
  };
  TMessageBox box;
  LiteralMessageBox literal;
  for (QTextEdit* edit : std::initializer_list<QTextEdit*>{&box, &literal}) {
    edit->resize(640, 70);
    edit->show();
  }
  QApplication::processEvents();
  for (const auto& [line, colour] : lines) {
    box.set_color(colour);
    box.add_line(line);
    literal.add_line(line, to_qcolor(colour));
    QApplication::processEvents();
    const std::string what = std::to_string(box.line_count()) + " lines";
    expect_same_picture(box, literal, what);
    // Painted again, from what the boxes kept of the first paint.
    expect_same_picture(box, literal, what + ", painted again");
  }
  EXPECT_EQ(box.line_count(), 9);
  EXPECT_EQ(box.line(4), lines[4].first);
  EXPECT_EQ(box.line_color(1), clRed);
  EXPECT_EQ(box.line_color(4), 0xFF0000u);
  // The newest line is in view, scrolled across to its end.
  EXPECT_TRUE(box.viewport()->rect().contains(box.cursorRect()));
  EXPECT_GT(box.horizontalScrollBar()->value(), 0);
  // Scrolled anywhere, up to the oldest lines and back, across and back, the box shows the same.
  for (const int down : {0, 1, 3, 1000}) {
    for (const double across : {0.0, 0.001, 0.37, 0.5, 1.0}) {
      for (QTextEdit* edit : std::initializer_list<QTextEdit*>{&box, &literal}) {
        QScrollBar* bar = edit->horizontalScrollBar();
        bar->setValue(static_cast<int>(across * bar->maximum()));
        edit->verticalScrollBar()->setValue(down * edit->fontMetrics().lineSpacing());
      }
      QApplication::processEvents();
      expect_same_picture(box, literal,
                          "scrolled down " + std::to_string(down) + ", across " +
                              std::to_string(across));
    }
  }
  // Part of the newest line selected, and the selection let go.
  for (const bool selected : {true, false}) {
    for (QTextEdit* edit : std::initializer_list<QTextEdit*>{&box, &literal}) {
      QTextCursor cursor = edit->textCursor();
      cursor.setPosition(cursor.block().position() + 20);
      if (selected) cursor.setPosition(cursor.block().position() + 900, QTextCursor::KeepAnchor);
      edit->setTextCursor(cursor);
    }
    QApplication::processEvents();
    expect_same_picture(box, literal, selected ? "selected" : "selection let go");
  }
}

TEST_F(ControlLayer, ValueListEditorFindsDeletesAndShowsOneEmptyRowWhenItHasNone) {
  TValueListEditor editor;
  EXPECT_EQ(editor.horizontalHeaderItem(0)->text(), "Key");
  EXPECT_EQ(editor.horizontalHeaderItem(1)->text(), "Value");
  EXPECT_EQ(editor.RowCount(), 0);
  EXPECT_EQ(editor.rowCount(), 1);  // the empty row
  EXPECT_EQ(editor.Keys(editor.Row()), "");

  EXPECT_EQ(editor.InsertRow("a", "1", true), 1);
  EXPECT_EQ(editor.InsertRow("b", "1", true), 2);
  EXPECT_EQ(editor.rowCount(), 2);
  EXPECT_FALSE(editor.item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(editor.item(0, 1)->flags() & Qt::ItemIsEditable);
  int row = 0;
  ASSERT_TRUE(editor.FindRow("b", row));
  EXPECT_EQ(row, 2);
  EXPECT_FALSE(editor.FindRow("c", row));
  editor.SetValues("b", "2*pi");
  EXPECT_EQ(editor.Values("b"), "2*pi");
  EXPECT_EQ(editor.Values("c"), "");
  editor.DeleteRow(1);
  EXPECT_EQ(editor.Keys(1), "b");
  editor.DeleteRow(1);
  EXPECT_EQ(editor.RowCount(), 0);
  EXPECT_EQ(editor.rowCount(), 1);
  EXPECT_EQ(editor.InsertRow("c", "1", true), 1);
  EXPECT_EQ(editor.rowCount(), 1);
}

TEST_F(ControlLayer, ValueListEditorHandsEveryKeyOfTheCellEditorOnWithTheTextTypedSoFar) {
  TValueListEditor editor;
  editor.InsertRow("a", "1", true);
  editor.show();
  std::vector<QString> seen;  // key and the row's value at that moment
  editor.OnKeyPress = [&](QChar key) {
    seen.push_back(QString(key == QChar(13) ? QChar('#') : key) + editor.Values("a"));
    if (key == QChar(13)) throw EConvertError("stopped");  // an error stays in the editor
  };
  editor.setCurrentCell(0, 1);
  editor.editItem(editor.item(0, 1));
  auto* cell = editor.findChild<QLineEdit*>();
  ASSERT_NE(cell, nullptr);
  cell->selectAll();
  QTest::keyClicks(cell, "2");
  QTest::keyClick(cell, Qt::Key_Return);
  EXPECT_EQ(seen, std::vector<QString>({"21", "#2"}));
  EXPECT_EQ(editor.Values("a"), "2");
  EXPECT_EQ(dialogs, std::vector<std::string>({"stopped"}));
}

}  // namespace
