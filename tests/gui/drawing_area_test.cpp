// Mouse presses in the drawing area: the chosen point, the popup menu at the press and its
// commands, "Posuň střed" included.
#include <QMenu>
#include <QSignalSpy>

#include "ikony.h"
#include "taylor_u.h"
#include "window_helpers.h"
#include "zasfce.h"

namespace {

// Sends mouse events to the drawing area and reads the outcome from the window fields, popup_x and
// popup_y, the message box and the picture. A press turns its column into an x from the centre
// typed in e_stredx at that moment and from the unit length held in `scale` since the last redraw.
// With the SetUp figures one unit is 96 / 2.54 = 37.795 pixels, so one column is 0.0264583 units,
// and the expected numbers follow from that. Tests of the menu commands press the right button
// first, because the commands act at that press and `pick` needs the menu open.
class DrawingArea : public WindowsFixture {
 protected:
  void SetUp() override {
    WindowsFixture::SetUp();
    // The chosen point's figures below are those of a 96-dpi screen at 1 cm per unit.
    scale.set_dpi(96);
    scale.set_unit_length(1.0);
  }
  void TearDown() override {
    // The menu is reached through Form1, so it is hidden before the base fixture takes its windows
    // down.
    menu().hide();
    WindowsFixture::TearDown();
  }

  static TImage& platno() { return *forms::Form1->platno; }
  static QMenu& menu() { return *forms::Form1->PopupMenu1; }
  static QString chosen_point() { return forms::main->e_bod->text(); }
  static int middle_column() { return platno().Width() / 2; }
  // The half is subtracted from the height, so an odd height rounds the other way than in
  // middle_column: 301 rows give row 151, while 301 columns give column 150.
  static int middle_row() { return platno().Height() - platno().Height() / 2; }

  // Picks an item of the open popup menu with the mouse, as a user does.
  static void pick(QAction* item) {
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(menu().isVisible());
    // actionGeometry is in the menu's own coordinates, which is what mouseClick expects for a
    // click sent to the menu.
    QTest::mouseClick(&menu(), Qt::LeftButton, Qt::NoModifier,
                      menu().actionGeometry(item).center());
    QApplication::processEvents();
  }

  // Presses and releases at one place, given in the coordinates of platno, then lets the pending
  // events run so that the caller sees the finished result.
  static void press(Qt::MouseButton button, QPoint at) {
    QTest::mousePress(&platno(), button, Qt::NoModifier, at);
    QTest::mouseRelease(&platno(), button, Qt::NoModifier, at);
    QApplication::processEvents();
  }
};

TEST_F(DrawingArea, APressWritesTheXUnderItUnroundedWithTheFieldsCentreAndTheLastRedrawsUnit) {
  struct Case {
    const char* centre_x;
    char separator;
    int columns_right;
    const char* chosen;
  };
  const Case cases[] = {
      {"2.5", '.', 0, "2.5"},
      {"0", '.', 1, "0.0264583333333333"},
      {"0", '.', 2, "0.0529166666666667"},
      {"0", ',', 1, "0,0264583333333333"},
      {"1", '.', -2, "0.947083333333333"},
  };
  forms::grafika->e_jednotka->setText("3");  // typed, not drawn: the press does not use it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    SetDecimalSeparator(c.separator);
    forms::grafika->e_stredx->setText(c.centre_x);  // used at once, without a redraw
    press(Qt::LeftButton, {middle_column() + c.columns_right, 40});
    EXPECT_EQ(chosen_point(), c.chosen);
    EXPECT_FALSE(menu().isVisible());
  }
  // The 7 is a marker: five columns right of the middle would give about 0.13, so an unchanged 7
  // shows that the middle button writes nothing.
  forms::main->e_bod->setText("7");
  press(Qt::MiddleButton, {middle_column() + 5, 40});
  EXPECT_EQ(chosen_point(), "7");
  // On the frame, far from any curve, still a value.
  forms::grafika->e_stredx->setText("0");
  // Column 0 is half the width left of the centre 0, so its x must be negative whatever the size
  // of the window.
  press(Qt::LeftButton, {0, 0});
  EXPECT_LT(chosen_point().toDouble(), 0.0);
  EXPECT_TRUE(error_dialogs.empty());
}

TEST_F(DrawingArea, ARightPressRemembersItselfAndOpensThePopupMenuAtTheMouse) {
  // The window is put near the top left corner of the screen to leave the menu room below and to
  // the right of the press. Qt shifts a popup that would run off the screen, and its position
  // would then differ from that of the mouse.
  forms::Form1->setWindowState(Qt::WindowNoState);
  forms::Form1->move(60, 40);
  QApplication::processEvents();
  const QPoint at(middle_column() + 3, 50);
  press(Qt::RightButton, at);

  // Three columns at 37.795 pixels per unit: 3 / 37.795 = 0.079375.
  EXPECT_EQ(chosen_point(), "0.079375");
  EXPECT_EQ(popup_x, at.x());
  EXPECT_EQ(popup_y, at.y());
  ASSERT_TRUE(menu().isVisible());
  EXPECT_EQ(menu().pos(), platno().mapToGlobal(at));

  const QList<QAction*> items = menu().actions();
  ASSERT_EQ(items.size(), 5);
  const char* const captions[] = {"Vypočti hodnotu", "Vytvoř tečnu", "Vytvoř Taylorův polynom", "",
                                  "Posuň střed"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items[i]->text(), QString::fromUtf8(captions[i])) << i;
  EXPECT_TRUE(items[3]->isSeparator());
  EXPECT_TRUE(items[0]->icon().isNull());
  // The numbers are positions in the menu; position 3 is the separator and position 0 has no icon.
  const std::pair<int, TIcon> icons[] = {{1, TIcon::tangent}, {2, TIcon::taylor}, {4, TIcon::draw}};
  for (const auto& [item, icon] : icons) {
    // QIcon has no equality operator, so both icons are rendered at the same size and compared as
    // images.
    EXPECT_EQ(items[item]->icon().pixmap(kIconSize).toImage(),
              ImageList1(icon).pixmap(kIconSize).toImage())
        << item;
  }
}

TEST_F(DrawingArea, APressWithACentreThatIsNoNumberChangesNothing) {
  forms::main->e_bod->setText("3");
  press(Qt::RightButton, {10, 20});
  // Hidden here so that the visibility check further down speaks of the second press alone.
  menu().hide();
  forms::grafika->e_stredx->setText("abc");
  press(Qt::RightButton, {30, 40});
  EXPECT_EQ(error_dialogs, std::vector<std::string>{"'abc' is not a valid floating point value"});
  EXPECT_NE(chosen_point(), "3");  // the first press wrote it
  const QString first_press_point = chosen_point();
  // The place is still that of the first press: a press whose centre cannot be read fails before
  // it stores anything or opens the menu.
  EXPECT_EQ(popup_x, 10);
  EXPECT_EQ(popup_y, 20);
  EXPECT_FALSE(menu().isVisible());
  press(Qt::LeftButton, {30, 40});
  EXPECT_EQ(chosen_point(), first_press_point);
}

TEST_F(DrawingArea, AfterARedrawWithAUnitLengthOf0APressFailsAsTheDrawingDid) {
  forms::grafika->e_jednotka->setText("0");
  // The redraw fails but leaves the unit length 0 in force, so the press below divides by it and
  // raises the same error a second time.
  click(forms::grafika->b_kresli_graf);
  ASSERT_EQ(error_dialogs, std::vector<std::string>{"Floating point division by zero"});
  forms::main->e_bod->setText("3");
  press(Qt::RightButton, {middle_column() + 5, 40});
  EXPECT_EQ(error_dialogs.size(), 2u);
  EXPECT_EQ(error_dialogs.back(), "Floating point division by zero");
  EXPECT_EQ(chosen_point(), "3");  // no "INF" written
  EXPECT_FALSE(menu().isVisible());
}

TEST_F(DrawingArea, PosunStredMovesTheCentreToThePressRoundedToHundredthsAndRedraws) {
  struct Case {
    const char* centre_x;
    const char* centre_y;
    int columns_right;
    int rows_up;
    const char* new_x;
    const char* new_y;
  };
  // In the last row 76 columns left are 2.0108 units and 38 rows down are 1.0054, so the centre
  // goes from 10 to 7.9892 and from 5 to 3.9946, written as 7.99 and 3.99.
  const Case cases[] = {
      {"0", "0", 38, 19, "1.01", "0.5"},      // 38 / 37.795 = 1.0054, 19 / 37.795 = 0.5027
      {"0.123", "-2.468", 0, 0, "0.12", "-2.47"},  // the middle: the centre rounded
      {"10", "5", -76, -38, "7.99", "3.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_x);
    forms::grafika->e_stredx->setText(c.centre_x);
    forms::grafika->e_stredy->setText(c.centre_y);
    forms::grafika->e_jednotka->setText("1");
    // The redraw puts the unit length 1 into force before the press; the typed text alone would
    // not.
    click(forms::grafika->b_kresli_graf);
    // Rows grow downwards while y grows upwards, hence the subtraction.
    press(Qt::RightButton, {middle_column() + c.columns_right, middle_row() - c.rows_up});
    // If the command used this 2 already, 38 columns would move the centre by about 0.5 instead of
    // 1.01.
    forms::grafika->e_jednotka->setText("2");  // used only by the redraw at the end
    pick(forms::Form1->Posusted1);
    EXPECT_FALSE(menu().isVisible());

    EXPECT_EQ(forms::grafika->e_stredx->text(), c.new_x);
    EXPECT_EQ(forms::grafika->e_stredy->text(), c.new_y);
    // Only a redraw takes over the typed unit length, so the 2 shows that the command ended with
    // one.
    EXPECT_EQ(scale.unit_cm, 2.0);
    const QImage after_move = picture();
    click(forms::grafika->b_kresli_graf);
    EXPECT_EQ(after_move, picture());  // it was the redraw with the new centre
  }
  EXPECT_TRUE(error_dialogs.empty());
}

TEST_F(DrawingArea, PosunStredWithOnlyTheYFieldNoNumberMovesXAndDoesNotRedraw) {
  click(forms::grafika->b_kresli_graf);
  press(Qt::RightButton, {middle_column() + 38, 30});
  menu().hide();
  const QImage before = picture();
  forms::grafika->e_stredy->setText("y");
  // Triggered without the menu: the place of the right press outlives the closing of the menu.
  forms::Form1->Posusted1->trigger();
  // x is read, moved by 38 / 37.795 and written before y is looked at, so the failure on y leaves
  // the new x in its field.
  EXPECT_EQ(forms::grafika->e_stredx->text(), "1.01");
  EXPECT_EQ(forms::grafika->e_stredy->text(), "y");
  EXPECT_EQ(error_dialogs, std::vector<std::string>{"'y' is not a valid floating point value"});
  EXPECT_EQ(picture(), before);
}

TEST_F(DrawingArea, ThePopupsFunctionCommandsActAtTheRightPressThatOpenedTheMenu) {
  add_function("x^2");
  forms::grafika->e_stredx->setText("2");
  click(forms::grafika->b_kresli_graf);
  scale.set_dpi(96);
  scale.set_unit_length(1.0);

  // In the middle column the offset is zero, so the chosen point is the centre 2 itself and the
  // value below is 2^2 = 4.
  press(Qt::RightButton, {middle_column(), 30});
  ASSERT_EQ(chosen_point(), "2");
  pick(forms::Form1->Vypotihodnotu1);
  EXPECT_EQ(message_lines().last(), "> f1(x)(2)= 4");

  // Picking an item closes the menu, so each command needs a right press of its own.
  press(Qt::RightButton, {middle_column(), 30});
  const int count = function_list->count;
  pick(forms::Form1->Vytvotenu1);
  EXPECT_EQ(function_list->count, count + 1);

  press(Qt::RightButton, {middle_column(), 30});
  QDialog* shown = nullptr;
  // The hook only notes which dialog was opened; with nothing pressed in it, no polynomial is
  // asked for.
  answer_modal = [&](QDialog& dialog) { shown = &dialog; };
  pick(forms::Form1->VytvoTaylorvpolynom1);
  EXPECT_EQ(shown, static_cast<QDialog*>(forms::Taylor_f));
}

}  // namespace
