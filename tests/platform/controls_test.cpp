// The control layer: the guard and the error dialog, modal dialogs and their buttons, the colour
// dialog, combo boxes, the binding of events, the message box and the value-list editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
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
#include <QWheelEvent>
#include <initializer_list>
#include <memory>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls.h"
#include "dialogs.h"
#include "errors.h"
#include "guard.h"
#include "line_layout.h"
#include "windows.h"

namespace {

// Checks the layer between Qt's widgets and the windows: guarded handlers, modal dialogs, combo
// boxes, the message box with its own line layout, and the value-list editor. Error dialogs are
// caught by a hook and collected in `dialogs`; modal dialogs are answered by a hook that a test
// installs before it opens one. The message box is tested against a plain QTextEdit given the same
// lines and actions, by comparing pixels, scroll bars, cursors and hit positions. Those
// comparisons need both boxes at the same size, font and scroll position, with pending events
// processed.
class ControlLayer : public testing::Test {
 protected:
  void SetUp() override {
    // The hook captures this fixture, so TearDown() has to remove it before `dialogs` is
    // destroyed.
    set_error_dialog_hook([this](const std::string& text) { dialogs.push_back(text); });
  }
  void TearDown() override {
    set_error_dialog_hook(nullptr);
    // Test bodies install hooks that capture their local variables by reference; none may outlast
    // its test.
    set_modal_hook(nullptr);
  }
  std::vector<std::string> dialogs;
};

TEST_F(ControlLayer, GuardShowsEachErrorsTextAndStopsTheHandlerThere) {
  int steps = 0;
  QPushButton button;
  on_click(&button, [&] {
    ++steps;
    // The throw ends the handler, so the second ++steps does not run and the count stays 1. The
    // error must not travel on into Qt, which does not support exceptions passing through its
    // signal handling.
    throw EConvertError("'x' is not a valid floating point value");
    ++steps;
  });
  button.click();
  run_guarded([] { throw EZeroDivide(); });
  run_guarded([] { throw std::out_of_range("out of range"); });
  // A thrown value that is no std::exception has no text of its own and is reported as "Unknown
  // error".
  run_guarded([] { throw 42; });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(dialogs, std::vector<std::string>({"'x' is not a valid floating point value",
                                               "Floating point division by zero", "out of range",
                                               "Unknown error"}));
}

TEST_F(ControlLayer, EventsRunAsTheWindowsRelyOn) {
  // Made without a parent, so nothing else owns the box and the test deletes it at the end.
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
  // Qt sends activated() for a user's choice and not for setCurrentIndex(), so the test emits it
  // by hand.
  emit combo->activated(0);  // a user's pick
  EXPECT_EQ(selects, 1);

  slider.setValue(3);  // from code: a change event
  slider.setValue(3);  // the same position: none
  slider.setValue(9);  // clamped to 5: a change
  // From 0 to 3 is one change, 3 again is none, and 9 clamped to 5 is the second.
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
  // A plain QComboBox makes the first item added to an empty list the current one; here the prompt
  // text has to stay with nothing picked.
  EXPECT_EQ(combo->currentIndex(), -1);
  combo->setCurrentIndex(1);
  EXPECT_EQ(combo->currentText(), "f2(x)");
  // Deletes the current item. Its text stays in the edit field although no item of that name is
  // left.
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
  // Types the exact text of an existing item. By default an editable QComboBox would act on Enter
  // by picking or inserting an item, so both the index and the count are checked.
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
    // The guard shows this error and the dialog still closes with mrOk: a failed handler does not
    // keep it open.
    throw EConvertError("'' is not a valid floating point value");
  });
  // With an empty handler the button has nothing to run and just closes the dialog with its
  // result.
  bind_modal_button(cancel, &dialog, mrCancel, {});

  // The hook runs while ShowModal() has the dialog open and plays the user; ShowModal() returns
  // once the hook has pressed a button.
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
    // The answer also decides the path: red is confirmed, any other colour is chosen and then
    // cancelled.
    if (answer == QColor(Qt::red)) {
      picker.accept();
    } else {
      picker.reject();
    }
  });
  answer = Qt::red;
  EXPECT_TRUE(colours.Execute());
  // TColor keeps red in its lowest byte, so red is 0x0000FF and blue 0xFF0000.
  EXPECT_EQ(colours.Color, 0x0000FFu);
  answer = Qt::blue;  // chosen, then cancelled
  EXPECT_FALSE(colours.Execute());
  EXPECT_EQ(colours.Color, 0x0000FFu);
  // The second opening starts with the confirmed red. The blue cancelled in that dialog is not
  // kept.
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
  // An empty text still makes a line of its own.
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
    // A cursor of its own appends the text, so a selection the user has made is neither replaced
    // nor used as the place to insert.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    // An empty document already has one block. Inserting another for the first line would leave a
    // blank line above it.
    if (lines_ > 0) cursor.insertBlock();
    cursor.setBlockCharFormat(format);
    cursor.insertText(line, format);
    ++lines_;
    // Ends a selection and puts the visible cursor behind the new line, from where the view
    // scrolls to it.
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
  }
  void clear_lines() {
    clear();
    // clear() leaves a single empty block, so the count has to restart for the next line to use
    // it.
    lines_ = 0;
  }

 private:
  int lines_ = 0;
};

// The box and the literal box show the same: scroll bars (ranges and positions), the cursor
// and every pixel, painted afresh.
void expect_same_picture(QTextEdit& box, QTextEdit& literal, const std::string& what) {
  // Pointers to the two getters, so that the horizontal and the vertical bar go through the same
  // checks.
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
  // A strip at the left edge, a small patch inside and a strip at the right edge. In a view 600
  // pixels wide they start at x = 0, 200 and 597.
  for (const QRect part : {QRect(0, 0, 7, size.height()), QRect(size.width() / 3, 5, 40, 9),
                           QRect(size.width() - 3, 0, 3, size.height())}) {
    QImage pictures[2];
    QTextEdit* edits[2] = {&box, &literal};
    for (int i = 0; i < 2; ++i) {
      pictures[i] = QImage(size, QImage::Format_ARGB32);
      // Both images start out transparent, so pixels outside the painted part are equal and a
      // difference comes from the painting.
      pictures[i].fill(Qt::transparent);
      edits[i]->viewport()->render(&pictures[i], QPoint(), QRegion(part));
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << what << ", part at " << part.x() << "," << part.y();
  }
}

TEST_F(ControlLayer, MessageBoxShowsLongLinesAsBeforeWithTheNewestInView) {
  QString long_line = QStringLiteral("> (f1(x))dx= \"");
  while (long_line.size() < 200'000) long_line += QStringLiteral("cos(x) * (x ^ 2 - 1) + ");
  // Short and very long lines alternate, in several colours, with Czech letters and a run of
  // Hebrew inside a line that starts left to right.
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
  // Lets both boxes finish showing and resizing before the first line is added.
  QApplication::processEvents();
  for (const auto& [line, colour] : lines) {
    // The box takes its colour beforehand, while the literal box gets it with the line.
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
  // The cursor stands behind the last character, so a line wider than the view forces a scroll to
  // the right.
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
      // Setting a position without KeepAnchor drops a selection, which is all the second round
      // needs. In the first round the next line selects characters 20 to 900 of the newest line,
      // which has 2000.
      cursor.setPosition(cursor.block().position() + 20);
      if (selected) cursor.setPosition(cursor.block().position() + 900, QTextCursor::KeepAnchor);
      edit->setTextCursor(cursor);
    }
    QApplication::processEvents();
    expect_same_picture(box, literal, selected ? "selected" : "selection let go");
  }
}

// A long line of formula text as the derivative command writes it, ending in `ending`.
QString formula_line(qsizetype length, const QString& ending) {
  // Whole fragments are added until `length` is reached, so the result is a little longer. The
  // start has 14 characters and a fragment 30: for 20'000 it takes 667 fragments, giving 20'024
  // characters plus the ending.
  QString line = QStringLiteral("> (f1(x))dx= \"");
  while (line.size() < length) line += QStringLiteral("(cos(x)*(x^2-1)+ln(x)/sin(x))*");
  return line + ending;
}

// The two boxes side by side, given the same lines.
struct BoxAndLiteral {
  TMessageBox box;
  LiteralMessageBox literal;
  BoxAndLiteral(int width, int height) {
    // Both boxes get their size and are shown before any line is added, so their layouts start
    // from the same width.
    for (QTextEdit* edit : edits()) {
      edit->resize(width, height);
      edit->show();
    }
    QApplication::processEvents();
  }
  // The box under test comes first and the literal one second; callers that collect results by
  // index rely on this order.
  std::vector<QTextEdit*> edits() { return {&box, &literal}; }
  void add(const QString& line, TColor colour = clBlack) {
    box.set_color(colour);
    box.add_line(line);
    literal.add_line(line, to_qcolor(colour));
    // Work that Qt has put off, such as repaints, is done in both boxes before anything is
    // compared.
    QApplication::processEvents();
  }
  // The action sees a plain QTextEdit. Calls that only the two box classes have, such as
  // clear_lines(), must be made on `box` and `literal` directly.
  template <class Action>
  void on_both(Action action) {
    for (QTextEdit* edit : edits()) action(*edit);
    QApplication::processEvents();
  }
};

// Where each block lies and which position every point of the document (and around it) hits,
// both as the mouse hits (between characters) and as a link is looked for (on a character).
void expect_same_places_and_hits(QTextEdit& box, QTextEdit& literal, const std::string& what) {
  QAbstractTextDocumentLayout& ours = *box.document()->documentLayout();
  QAbstractTextDocumentLayout& theirs = *literal.document()->documentLayout();
  EXPECT_EQ(ours.documentSize(), theirs.documentSize()) << what;
  // Includes points above the first line and below the last, which must hit the same positions
  // too.
  std::vector<qreal> ys = {-3, 0, 2.5, theirs.documentSize().height() - 1,
                           theirs.documentSize().height() + 4};
  // 4 is Qt's default document margin, where text starts; the values around it test the margin's
  // edge.
  std::vector<qreal> xs = {-2, 0, 3.5, 4, 4.25, theirs.documentSize().width() + 3};
  for (QTextBlock block = literal.document()->begin(); block.isValid(); block = block.next()) {
    const QRectF bounds = theirs.blockBoundingRect(block);
    EXPECT_EQ(ours.blockBoundingRect(box.document()->findBlockByNumber(block.blockNumber())),
              bounds)
        << what << ", line " << block.blockNumber();
    for (const qreal dy : {0.0, 0.5, bounds.height() / 2}) ys.push_back(bounds.top() + dy);
    ys.push_back(bounds.bottom());
    const QTextLine line = block.layout()->lineAt(0);
    // Near the ends of the line and of the pieces of 4096 characters Qt shapes it in.
    const int length = block.length() - 1;
    std::vector<int> positions = {0, 1, length - 1, length};
    // For a length of 10'000 the borders are 4096 and 8192, which adds the positions 4095 to 4097
    // and 8191 to 8193.
    for (int border = 4096; border < length; border += 4096) {
      positions.insert(positions.end(), {border - 1, border, border + 1});
    }
    for (const int at : positions) {
      // Short lines produce places outside themselves: an empty one has length 0 and gives 1 and
      // -1, which are skipped.
      if (at < 0 || at > length) continue;
      const qreal x = bounds.left() + line.cursorToX(at);
      // Points on both sides of a character's edge, where the fuzzy hit may turn to the next
      // position and the exact hit to another character.
      for (const qreal dx : {-2.0, -0.5, 0.0, 0.25, 1.5}) xs.push_back(x + dx);
    }
    xs.push_back(bounds.right() + 0.5);
  }
  int differing = 0;
  for (const qreal y : ys) {
    for (const qreal x : xs) {
      for (const auto accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
        // The counter rises just when the hits differ, and goes on rising after the fifth; the
        // limit of 5 keeps the log short while the total is checked at the end.
        if (ours.hitTest(QPointF(x, y), accuracy) != theirs.hitTest(QPointF(x, y), accuracy) &&
            ++differing <= 5) {
          ADD_FAILURE() << what << ": hit at " << x << "," << y << " accuracy " << accuracy
                        << ": " << ours.hitTest(QPointF(x, y), accuracy) << " instead of "
                        << theirs.hitTest(QPointF(x, y), accuracy);
        }
      }
    }
  }
  EXPECT_EQ(differing, 0) << what;
}

TEST_F(ControlLayer, MessageBoxPlacesSizesAndHitsLongLinesAsBefore) {
  // Endings with and without a glyph reaching beyond its place, trailing spaces, letters that
  // kern across the borders of Qt's pieces, Czech letters, a line of one script only.
  QString kerning;
  while (kerning.size() < 30'000) kerning += QStringLiteral("AVTo.WA");
  const std::vector<QString> lines = {
      "error_box",
      formula_line(40'000, "\""),
      "",
      formula_line(20'000, "V"),
      formula_line(17'000, "f  "),
      kerning,
      QString(20'000, QChar('(')) + QString::fromUtf8("žluťoučký kůň j"),
      "> f1(x)(-1) neni definovan ",
      formula_line(50'000, "x"),
  };
  BoxAndLiteral boxes(640, 70);
  // The cast to a reference throws if the box uses another layout, which fails the test at once.
  const auto& layout = dynamic_cast<const LineLayout&>(*boxes.box.document()->documentLayout());
  for (const QString& line : lines) {
    boxes.add(line);
    const std::string what = std::to_string(boxes.box.line_count()) + " lines";
    // The long lines are the ones measured in pieces, without Qt's layout of the whole line.
    EXPECT_EQ(layout.is_in_pieces(boxes.box.document()->lastBlock()),
              line.size() >= LineLayout::kLongLine)
        << what;
    expect_same_picture(boxes.box, boxes.literal, what);
    expect_same_places_and_hits(boxes.box, boxes.literal, what);
  }
  // Laid out again at another width and font, the places stay Qt's.
  boxes.on_both([](QTextEdit& edit) { edit.resize(333, 120); });
  expect_same_places_and_hits(boxes.box, boxes.literal, "resized");
  boxes.on_both([](QTextEdit& edit) {
    // A larger font changes the width of the characters, so places measured in the old one must
    // not be used again.
    QFont font = edit.font();
    font.setPointSize(font.pointSize() + 3);
    edit.setFont(font);
  });
  expect_same_places_and_hits(boxes.box, boxes.literal, "in a larger font");
  expect_same_picture(boxes.box, boxes.literal, "in a larger font");
  boxes.on_both([](QTextEdit& edit) { edit.setFont(ui_font(11, true)); });
  expect_same_places_and_hits(boxes.box, boxes.literal, "in the windows' bold font");
  expect_same_picture(boxes.box, boxes.literal, "in the windows' bold font");
}

// In the font the main window gives the box, and in Qt's default one.
class MessageBoxFonts : public ControlLayer, public testing::WithParamInterface<bool> {};

TEST_P(MessageBoxFonts, DrawsEachPieceOfALongLineAsBefore) {
  BoxAndLiteral boxes(700, 60);
  // With false the boxes keep Qt's default font.
  if (GetParam()) boxes.on_both([](QTextEdit& edit) { edit.setFont(ui_font(11)); });
  boxes.add("error_box");
  boxes.add(formula_line(60'000, "\""), 0x0000FFu);
  boxes.add(QString::fromUtf8("> f2(x) má nulový bod"), 0x008000u);
  boxes.add(formula_line(30'000, " j"), clRed);
  const auto& layout = dynamic_cast<const LineLayout&>(*boxes.box.document()->documentLayout());
  ASSERT_TRUE(layout.is_in_pieces(boxes.box.document()->lastBlock()));
  // The border's place is taken from the literal box, where Qt has laid out the line as a whole.
  const QTextLine line = boxes.literal.document()->lastBlock().layout()->lineAt(0);
  // Scrolled so that a border of Qt's pieces is at the view's left edge, within it and at its
  // right edge, with and without part of the line selected across that border.
  for (const bool selected : {false, true}) {
    // The last border is at 7 * 4096 = 28'672, still inside the newest line of more than 30'000
    // characters.
    for (const int piece : {1, 3, 7}) {
      // cursorToX() counts from the start of the text, and the 4 adds the document margin to get
      // the place a scroll bar counts in.
      const qreal border = 4 + line.cursorToX(piece * 4096);
      for (const int shift : {0, -1, -350, -697, -699}) {
        boxes.on_both([&](QTextEdit& edit) {
          QTextCursor cursor(edit.document()->lastBlock());
          if (selected) {
            // Selects 80 characters, 40 on each side of the border: for piece 1 these are 4056 to
            // 4136, counted from the start of the line.
            cursor.setPosition(cursor.position() + piece * 4096 - 40);
            cursor.setPosition(cursor.position() + 80, QTextCursor::KeepAnchor);
          }
          edit.setTextCursor(cursor);
          // The bars are set after the cursor, because setTextCursor() may itself scroll to bring
          // the cursor into view.
          edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
          edit.horizontalScrollBar()->setValue(static_cast<int>(border) + shift);
        });
        expect_same_picture(boxes.box, boxes.literal,
                            "piece " + std::to_string(piece) + ", shifted " +
                                std::to_string(shift) + (selected ? ", selected" : ""));
      }
    }
  }
}

// Bool() gives false and true, so the test runs once in each font.
INSTANTIATE_TEST_SUITE_P(WindowsFontOrNot, MessageBoxFonts, testing::Bool());

// A line right to left from its start is aligned to the right: Qt's layout then widens the
// lines to the box once it is resized, and the box shows them so as well; emptied, it measures
// long lines in pieces again.
TEST_F(ControlLayer, MessageBoxWithALineRightToLeftFromItsStartShowsItAsBefore) {
  BoxAndLiteral boxes(500, 90);
  boxes.add("error_box");
  boxes.add(formula_line(20'000, "\""));
  // The first letter with a direction is Hebrew, which makes the whole line run from right to left
  // although it ends in Latin text.
  boxes.add(QString(40, QChar(0x05D0)) + " = x + 1");
  boxes.add(formula_line(18'000, "\""));
  expect_same_picture(boxes.box, boxes.literal, "right to left");
  boxes.on_both([](QTextEdit& edit) { edit.resize(333, 120); });
  expect_same_places_and_hits(boxes.box, boxes.literal, "right to left, resized");
  expect_same_picture(boxes.box, boxes.literal, "right to left, resized");
  // Emptied through their own methods, since the literal box also has to reset its line count.
  boxes.box.clear_lines();
  boxes.literal.clear_lines();
  boxes.add(formula_line(20'000, "\""));
  // Looked up again after the emptying, and by pointer, so that a layout of another type is
  // reported by the check below instead of throwing.
  const auto* layout = dynamic_cast<const LineLayout*>(boxes.box.document()->documentLayout());
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(layout->is_in_pieces(boxes.box.document()->lastBlock()));
  expect_same_picture(boxes.box, boxes.literal, "emptied and appended");
  expect_same_places_and_hits(boxes.box, boxes.literal, "emptied and appended");
}

// The mouse and the keys, as a user selects in a box with long lines.
TEST_F(ControlLayer, MessageBoxSelectsCopiesAndScrollsAsBefore) {
  BoxAndLiteral boxes(600, 80);
  boxes.add("error_box");
  boxes.add(formula_line(45'000, "\""));
  boxes.add(QString::fromUtf8("> chyba v zadání vzorce"), clRed);
  boxes.add(formula_line(25'000, "\""));
  // The cursor's position is compared by expect_same_picture(); the anchor and the selected text
  // are added here, since a selection may reach beyond the visible part.
  const auto expect_same = [&](const std::string& what) {
    EXPECT_EQ(boxes.box.textCursor().anchor(), boxes.literal.textCursor().anchor()) << what;
    EXPECT_EQ(boxes.box.textCursor().selectedText(), boxes.literal.textCursor().selectedText())
        << what;
    expect_same_picture(boxes.box, boxes.literal, what);
  };
  const int line_height = boxes.literal.fontMetrics().lineSpacing();
  // Half a line and the margin of 4 above the bottom of the view, which is scrolled to its end.
  // With a view 60 high and lines of 16 that is y = 48.
  const QPoint on_newest(300, boxes.literal.viewport()->height() - line_height / 2 - 4);
  // Two lines higher, past the short red line, lies the long line added second.
  const QPoint on_long_above(120, on_newest.y() - 2 * line_height);
  boxes.on_both([&](QTextEdit& edit) { QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, on_newest); });
  expect_same("clicked");
  boxes.on_both([&](QTextEdit& edit) {
    QTest::mousePress(edit.viewport(), Qt::LeftButton, {}, on_newest);
    QTest::mouseMove(edit.viewport(), on_newest + QPoint(40, 0));
    QTest::mouseMove(edit.viewport(), on_long_above);
    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, {}, on_long_above);
  });
  expect_same("dragged up across lines");
  boxes.on_both([&](QTextEdit& edit) {
    QTest::keyClick(edit.viewport(), Qt::Key_C, Qt::ControlModifier);
  });
  // on_both() serves the literal box last, so the clipboard now holds its text; the box then
  // copies again to be compared with it.
  const QString copied = QApplication::clipboard()->text();
  boxes.box.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), copied);
  boxes.on_both([&](QTextEdit& edit) { QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, on_newest); });
  expect_same("word selected by a double click");
  boxes.on_both([&](QTextEdit& edit) {
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, on_long_above);
    // A click at the same place right after a double click counts as a triple click, which selects
    // the whole line.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, on_long_above);
  });
  expect_same("line selected by a triple click");
  boxes.on_both([&](QTextEdit& edit) { edit.selectAll(); });
  expect_same("all selected");
  boxes.on_both([&](QTextEdit& edit) { QTest::keyClick(edit.viewport(), Qt::Key_Right); });
  boxes.on_both([&](QTextEdit& edit) { QTest::keyClick(edit.viewport(), Qt::Key_PageUp); });
  expect_same("scrolled by keys");
  // One notch of a wheel is 120; negative values scroll down or to the right. The four turns are
  // one notch down, two up, three right and one left.
  for (const QPoint turn : {QPoint(0, -120), QPoint(0, 240), QPoint(-360, 0), QPoint(120, 0)}) {
    boxes.on_both([&](QTextEdit& edit) {
      QWheelEvent wheel(on_newest, edit.viewport()->mapToGlobal(on_newest), QPoint(), turn,
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(edit.viewport(), &wheel);
    });
    expect_same("scrolled by the wheel");
  }
  for (const QPoint at : {on_newest, on_long_above}) {
    std::vector<std::vector<bool>> enabled;
    boxes.on_both([&](QTextEdit& edit) {
      // The caller owns the menu that createStandardContextMenu() returns.
      std::unique_ptr<QMenu> menu(edit.createStandardContextMenu(at));
      enabled.emplace_back();
      for (const QAction* action : menu->actions()) enabled.back().push_back(action->isEnabled());
    });
    // Entry 0 is the box and entry 1 the literal one, in the order of edits().
    EXPECT_EQ(enabled[0], enabled[1]);
  }
  boxes.on_both([&](QTextEdit& edit) { edit.resize(450, 100); });
  expect_same("resized");
  // Everything is still selected at this point; the new line must be added behind it and not
  // replace it.
  boxes.add(formula_line(30'000, "\""));
  expect_same("appended with all selected");
  // Moves the cursor to the start of the document, so the next line is appended while the cursor
  // stands far from the end.
  boxes.on_both([&](QTextEdit& edit) { edit.setTextCursor(QTextCursor(edit.document())); });
  boxes.add(formula_line(20'000, "\""));
  boxes.add("> ok");
  expect_same("appended after appending");
  boxes.box.clear_lines();
  boxes.literal.clear_lines();
  boxes.literal.add_line(formula_line(20'000, "\""), Qt::black);
  // No colour is set here: the box still has the clBlack of the last add(), which matches the
  // literal box's Qt::black.
  boxes.box.add_line(formula_line(20'000, "\""));
  QApplication::processEvents();
  expect_same("cleared and appended");
  EXPECT_EQ(boxes.box.lines(), QStringList({formula_line(20'000, "\"")}));
}

TEST_F(ControlLayer, ValueListEditorFindsDeletesAndShowsOneEmptyRowWhenItHasNone) {
  TValueListEditor editor;
  EXPECT_EQ(editor.horizontalHeaderItem(0)->text(), "Key");
  EXPECT_EQ(editor.horizontalHeaderItem(1)->text(), "Value");
  EXPECT_EQ(editor.RowCount(), 0);
  // RowCount() counts the entries, while Qt's rowCount() also counts the empty row shown when
  // there are none.
  EXPECT_EQ(editor.rowCount(), 1);  // the empty row
  EXPECT_EQ(editor.Keys(editor.Row()), "");

  // InsertRow() returns the new row's number, counted from 1. The first entry takes the place of
  // the empty row, so two entries make two table rows and not three.
  EXPECT_EQ(editor.InsertRow("a", "1", true), 1);
  EXPECT_EQ(editor.InsertRow("b", "1", true), 2);
  EXPECT_EQ(editor.rowCount(), 2);
  // A key cannot be edited by the user, just the value beside it.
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
  // The rows below a deleted one move up, so b is now row 1 and the next DeleteRow(1) removes it.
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
    // Enter is recorded as # to keep the expected texts readable.
    seen.push_back(QString(key == QChar(13) ? QChar('#') : key) + editor.Values("a"));
    if (key == QChar(13)) throw EConvertError("stopped");  // an error stays in the editor
  };
  editor.setCurrentCell(0, 1);
  // Qt creates the line edit for the cell when editing starts, so it can be looked for only after
  // this call.
  editor.editItem(editor.item(0, 1));
  auto* cell = editor.findChild<QLineEdit*>();
  ASSERT_NE(cell, nullptr);
  cell->selectAll();
  QTest::keyClicks(cell, "2");
  QTest::keyClick(cell, Qt::Key_Return);
  // "21" is the key 2 arriving while the row still holds 1. "#2" shows that the typed text is
  // already in the row when the handler receives Enter.
  EXPECT_EQ(seen, std::vector<QString>({"21", "#2"}));
  // The value was stored before the handler threw, so the error does not undo it.
  EXPECT_EQ(editor.Values("a"), "2");
  EXPECT_EQ(dialogs, std::vector<std::string>({"stopped"}));
}

}  // namespace
