// The tool windows' places and the designed outer sizes as the window manager really gives
// them: frames included, on every start and after main grows.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <sstream>
#include <string>

#include "credits_u.h"
#include "desktop_fixture.h"
#include "pridej_fci.h"
#include "controls.h"

namespace {

using x_desktop::Geometry;

// What differs from the stacked places at the main window's right edge, as the X server has
// the windows; empty when main and grafika stand right.
std::string stacking_faults() {
  const Geometry form = x_desktop::geometry(forms::Form1);
  const Geometry main = x_desktop::geometry(forms::main);
  const Geometry grafika = x_desktop::geometry(forms::grafika);
  std::ostringstream faults;
  if (!main.frame_known || !grafika.frame_known) faults << "frames not known yet; ";
  const int W = form.outer().width();
  const QPoint main_at(W - main.outer().width() - 5, 40);
  const QPoint grafika_at(W - grafika.outer().width() - 5, main.outer().bottom() + 1);
  if (main.outer().topLeft() != main_at) {
    faults << "main at (" << main.outer().x() << ", " << main.outer().y() << "), not ("
           << main_at.x() << ", " << main_at.y() << "); ";
  }
  if (grafika.outer().topLeft() != grafika_at) {
    faults << "grafika at (" << grafika.outer().x() << ", " << grafika.outer().y() << "), not ("
           << grafika_at.x() << ", " << grafika_at.y() << "); ";
  }
  if (!faults.str().empty()) {
    faults << "\n  Form1: " << form << "\n  main: " << main << "\n  grafika: " << grafika;
  }
  return faults.str();
}

// The places wait for the window manager's frames: the test waits, bounded, for the program to
// put them right, and reports what stands wrong when it does not.
std::string stacking_faults_once_settled() {
  x_desktop::wait_until([] { return stacking_faults().empty(); });
  return stacking_faults();
}

using ToolWindows = DesktopFixture;

TEST_F(ToolWindows, StandStackedAtTheRightEdgeWithTheirTrueFramesOnTwentyStartsInARow) {
  for (int start = 1; start <= 20; ++start) {
    if (start > 1) {
      end_program();
      start_program();
    }
    EXPECT_EQ(stacking_faults_once_settled(), "") << "start " << start;
    EXPECT_EQ(forms::main->size(), QSize(119, 81)) << "start " << start;
    EXPECT_EQ(forms::grafika->size(), QSize(120, 275)) << "start " << start;
    // The hidden list window waits at its bottom-left place.
    const int H = x_desktop::geometry(forms::Form1).outer().height();
    EXPECT_EQ(forms::funkce_upravy->frameGeometry().topLeft(), QPoint(0, H - 335 - 70))
        << "start " << start;
  }
}

TEST_F(ToolWindows, StayStackedWhenMainGrowsWithTheParameterEditor) {
  const Geometry before = x_desktop::geometry(forms::main);
  answer_next_modal([](QWidget& dialog) {
    auto& add = static_cast<Tpridani_fce&>(dialog);
    add.e_vzorec->setFocus();
    QTest::keyClicks(add.e_vzorec, "a*x");
    add.OKBtn->click();
  });
  forms::main->b_pridej->click();
  ASSERT_TRUE(forms::main->parametry_hod->isVisible());

  EXPECT_EQ(stacking_faults_once_settled(), "");
  const Geometry after = x_desktop::geometry(forms::main);
  EXPECT_EQ(after.outer().height(),
            before.outer().height() + forms::main->parametry_hod->height() + 20);
  EXPECT_EQ(after.outer().top(), 40);
}

TEST_F(ToolWindows, TheListWindowShowsAtItsPlaceWithItsDesignedOuterSize) {
  forms::Form1->Seznamfunkc1Click();
  const int H = x_desktop::geometry(forms::Form1).outer().height();
  const QRect designed(0, H - 335 - 70, 283, 335);
  x_desktop::wait_until(
      [&] { return x_desktop::geometry(forms::funkce_upravy).outer() == designed; });
  const Geometry list = x_desktop::geometry(forms::funkce_upravy);
  EXPECT_TRUE(list.frame_known) << list;
  EXPECT_GT(list.frame.top(), 0) << list;
  EXPECT_EQ(list.outer(), designed) << list;
  // main and grafika were not moved by it.
  EXPECT_EQ(stacking_faults(), "");
}

TEST_F(ToolWindows, TheAboutBoxOpensWithItsDesignedOuterBounds) {
  Geometry shown;
  answer_next_modal([&shown](QWidget& box) {
    x_desktop::wait_until(
        [&box] { return x_desktop::geometry(&box).outer() == QRect(350, 116, 330, 191); });
    shown = x_desktop::geometry(&box);
    box.close();
  });
  forms::Form1->Oprogramu1Click();
  EXPECT_TRUE(shown.frame_known) << shown;
  EXPECT_GT(shown.frame.top(), 0) << shown;
  EXPECT_EQ(shown.outer(), QRect(350, 116, 330, 191)) << shown;
}

}  // namespace
