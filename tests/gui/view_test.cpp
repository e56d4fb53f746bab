// The graph control window: zoom, pan, centre, the switches and fields that hold no number.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app_fixture.h"
#include "grafika_ovl.h"
#include "objekty.h"
#include "timage.h"

namespace {

// Presses the buttons of the graph control window and compares the texts of its fields, the shared
// `scale`, the picture and the error dialogs collected by the fixture. The fields are the input of
// a redraw, while `scale` holds what the last redraw took from them, and several tests set the two
// apart on purpose. A pan writes its new centre before the redraw reads the fields, so a failing
// redraw leaves that text in place.
class View : public AppFixture {
 protected:
  static Tgrafika& g() { return *forms::grafika; }
  static QString unit() { return g().e_jednotka->text(); }
  static QImage picture() { return forms::Form1->platno->Picture().copy(); }

  // Pixels of the grid's light grey, away from the edges (where the axis values' marks stand).
  static int grid_grey_pixels(const QImage& image) {
    int count = 0;
    // The 20 pixel margin is left out on all four sides; a count of 0 then means that no grid is
    // drawn.
    for (int y = 20; y < forms::Form1->platno->Height() - 20; ++y) {
      for (int x = 20; x < forms::Form1->platno->Width() - 20; ++x) {
        if (image.pixel(x, y) == qRgb(0xBB, 0xBB, 0xBB)) ++count;
      }
    }
    return count;
  }
};

TEST_F(View, ZoomDoublesAndHalvesTheFieldsNumberWithTheLocalesSeparator) {
  struct Case {
    char separator;
    const char* start;
    bool zoom_in;
    std::vector<const char*> written;
  };
  const Case cases[] = {
      {'.', "1", true, {"2", "4", "8"}},
      {'.', "1", false, {"0.5", "0.25"}},
      {',', "1", false, {"0,5", "0,25"}},
      {',', "0,5", true, {"1", "2"}},
      {'.', "3", true, {"6"}},  // the field is doubled, not the unit of the last redraw
  };
  for (const Case& c : cases) {
    SetDecimalSeparator(c.separator);
    g().e_jednotka->setText(c.start);
    for (const char* expected : c.written) {
      // One click for each entry of `written`, which continues from the text left by the click
      // before: 1 becomes 2, then 4, then 8.
      QTest::mouseClick(c.zoom_in ? g().bi_plus : g().bi_min, Qt::LeftButton);
      EXPECT_EQ(unit(), expected) << "from " << c.start << " with '" << c.separator << "'";
    }
    // The button redraws too, so the scale already holds the number now in the field.
    EXPECT_DOUBLE_EQ(scale.unit_cm, StrToFloat(unit().toStdString()));
  }
  EXPECT_TRUE(error_dialogs.empty());
}

TEST_F(View, PanMovesTheCentreByOneCentimetreOfTheLastRedraw) {
  struct Case {
    // Pointers to members let one table name the button to press and the field it should change.
    QToolButton* Tgrafika::*button;
    QLineEdit* Tgrafika::*field;
    const char* written;
  };
  const Case cases[] = {
      {&Tgrafika::bi_nahoru, &Tgrafika::e_stredy, "1"},
      {&Tgrafika::bi_dolu, &Tgrafika::e_stredy, "-1"},
      {&Tgrafika::bi_doleva, &Tgrafika::e_stredx, "-1"},
      {&Tgrafika::bi_doprava, &Tgrafika::e_stredx, "1"},
  };
  for (const Case& c : cases) {
    // Without the reset the second case would start from the 1 written by the first and end at 0
    // instead of -1.
    g().e_stredx->setText("0");
    g().e_stredy->setText("0");
    QTest::mouseClick(g().*c.button, Qt::LeftButton);  // before any other redraw: step 1
    EXPECT_EQ((g().*c.field)->text(), c.written);
  }
}

TEST_F(View, PanStepAtUnitThreeIsAThirdWrittenWithFifteenDigitsAndAddsToTheText) {
  g().e_jednotka->setText("3");
  QTest::mouseClick(g().b_kresli_graf, Qt::LeftButton);
  QTest::mouseClick(g().bi_nahoru, Qt::LeftButton);
  // The step is 1 divided by the unit, here 1/3. The second pan adds it to the 15 digits in the
  // field, which ends in 6 where 2/3 would be rounded to a final 7.
  EXPECT_EQ(g().e_stredy->text(), "0.333333333333333");
  QTest::mouseClick(g().bi_nahoru, Qt::LeftButton);
  EXPECT_EQ(g().e_stredy->text(), "0.666666666666666");  // not 2/3: the written text counts
  SetDecimalSeparator(',');
  // The x field still holds "0", which reads the same with either separator.
  QTest::mouseClick(g().bi_doprava, Qt::LeftButton);
  EXPECT_EQ(g().e_stredx->text(), "0,333333333333333");
}

TEST_F(View, PanUsesTheUnitOfTheLastRedrawThenRedrawsWithTheTypedUnit) {
  g().e_jednotka->setText("2");
  QTest::mouseClick(g().bi_nahoru, Qt::LeftButton);
  EXPECT_EQ(g().e_stredy->text(), "1");
  EXPECT_EQ(scale.unit_cm, 2.0);
  QTest::mouseClick(g().bi_nahoru, Qt::LeftButton);
  // The first pan moved by 1/1 and its redraw took the unit 2, so this one adds 1/2 to 1.
  EXPECT_EQ(g().e_stredy->text(), "1.5");
}

TEST_F(View, CentreButtonWritesZerosAndKeepsTheUnit) {
  g().e_stredx->setText("12.5");
  g().e_stredy->setText("-3");
  g().e_jednotka->setText("4");
  QTest::mouseClick(g().bi_stred, Qt::LeftButton);
  EXPECT_EQ(g().e_stredx->text(), "0");
  EXPECT_EQ(g().e_stredy->text(), "0");
  EXPECT_EQ(unit(), "4");
  // Only a redraw passes the typed unit on to the scale, so this shows that the button redraws as
  // well.
  EXPECT_EQ(scale.unit_cm, 4.0);
}

TEST_F(View, TheRedrawDrawsAxesAndGridAndTheSwitchesRedrawAtOnce) {
  const QImage framed = picture();
  EXPECT_EQ(grid_grey_pixels(framed), 0);
  QTest::mouseClick(g().b_kresli_graf, Qt::LeftButton);
  const QImage drawn = picture();
  EXPECT_NE(drawn, framed);
  EXPECT_GT(grid_grey_pixels(drawn), 0);

  QTest::mouseClick(g().c_osy, Qt::LeftButton);  // untick: the grid goes at once
  EXPECT_FALSE(g().c_osy->isChecked());
  EXPECT_EQ(grid_grey_pixels(picture()), 0);
  g().c_osy->setChecked(true);  // a tick set from code redraws as well
  EXPECT_GT(grid_grey_pixels(picture()), 0);

  const QImage with_values = picture();
  g().c_cisla->setChecked(false);
  EXPECT_NE(picture(), with_values);
  g().c_cisla->setChecked(true);
  // Ticking the switch again brings back the same picture to the pixel.
  EXPECT_EQ(picture(), with_values);
  EXPECT_TRUE(error_dialogs.empty());
}

TEST_F(View, AFieldHoldingNoNumberShowsTheErrorAndKeepsWhatWasAlreadyWritten) {
  QTest::mouseClick(g().b_kresli_graf, Qt::LeftButton);
  const QImage before = picture();
  g().e_jednotka->setText("2");
  g().e_stredy->setText("");
  // The step still comes from unit 1, hence "-1" below. The redraw then takes the unit 2 and stops
  // at the empty e_stredy.
  QTest::mouseClick(g().bi_doleva, Qt::LeftButton);
  EXPECT_EQ(g().e_stredx->text(), "-1");  // the pan had already been written
  EXPECT_EQ(scale.unit_cm, 2.0);          // and the scale had taken the unit length
  EXPECT_EQ(error_dialogs, std::vector<std::string>({"'' is not a valid floating point value"}));
  EXPECT_EQ(picture(), before);  // nothing was drawn

  error_dialogs.clear();
  SetDecimalSeparator(',');
  g().e_jednotka->setText("0.5");  // the wrong separator for this locale
  QTest::mouseClick(g().bi_plus, Qt::LeftButton);
  EXPECT_EQ(unit(), "0.5");
  // One message and not two: the handler stops at the unreadable number and does not go on to
  // redraw.
  EXPECT_EQ(error_dialogs,
            std::vector<std::string>({"'0.5' is not a valid floating point value"}));
}

TEST_F(View, PanAfterARedrawAtUnitZeroReportsTheDivisionAndLeavesTheCentre) {
  g().e_jednotka->setText("0");
  QTest::mouseClick(g().b_kresli_graf, Qt::LeftButton);
  // Drops whatever the redraw at unit 0 reported, so that just the four pans are counted.
  error_dialogs.clear();
  for (QToolButton* button : {g().bi_nahoru, g().bi_dolu, g().bi_doleva, g().bi_doprava}) {
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(g().e_stredx->text(), "0");
  EXPECT_EQ(g().e_stredy->text(), "0");
  EXPECT_EQ(error_dialogs, std::vector<std::string>(4, "Floating point division by zero"));
}

}  // namespace
