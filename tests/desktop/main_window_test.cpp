// The main window as the window manager frames it: maximised at start, its design bounds when
// restored.
#include <QGuiApplication>
#include <QScreen>

#include "desktop_fixture.h"

namespace {

using x_desktop::Geometry;

const QRect kDesignBounds(234, 185, 783, 508);  // outer, frame included

// Asks the window manager, as its title bar's button does, to maximise or restore the window.
void set_maximised(const QWidget* window, bool maximised) {
  // The `-i` flag makes wmctrl read the `-r` argument as a numeric window id, not a title. Both
  // directions go in one request, and the call does not wait for the window manager to act, so
  // callers must wait for the new geometry themselves.
  x_desktop::run_tool(QStringLiteral("wmctrl"),
                      {"-i", "-r", x_desktop::window_id_text(window->winId()), "-b",
                       QStringLiteral("%1,maximized_vert,maximized_horz")
                           .arg(maximised ? "add" : "remove")});
}

QRect work_area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

using MainWindow = DesktopFixture;

TEST_F(MainWindow, StartsMaximisedOverTheWorkArea) {
  // Read once, without waiting, so the window must already be framed and maximised when the test
  // body starts.
  const Geometry form = x_desktop::geometry(forms::Form1);
  EXPECT_TRUE(form.frame_known) << form;
  EXPECT_GT(form.frame.top(), 0) << form;
  EXPECT_EQ(form.outer(), work_area()) << form;
  EXPECT_EQ(forms::Form1->frameGeometry(), form.outer());
}

TEST_F(MainWindow, RestoredFromMaximisedTakesItsDesignBoundsAndLeavesTheToolWindows) {
  const QRect main_before = x_desktop::geometry(forms::main).outer();
  const QRect grafika_before = x_desktop::geometry(forms::grafika).outer();
  // Each round ends maximised, so the next one starts from the same state and would expose bounds
  // that drift between restores.
  for (int round = 1; round <= 3; ++round) {
    set_maximised(forms::Form1, false);
    // The result is dropped on purpose: after a timeout the checks below read the geometry again
    // and report the actual numbers. Qt's state and the X geometry can change at different
    // moments, so both are awaited.
    x_desktop::wait_until([] {
      return !forms::Form1->isMaximized() &&
             x_desktop::geometry(forms::Form1).outer() == kDesignBounds;
    });
    const Geometry restored = x_desktop::geometry(forms::Form1);
    EXPECT_EQ(restored.outer(), kDesignBounds) << "round " << round << ": " << restored;
    EXPECT_TRUE(restored.frame_known) << restored;
    EXPECT_FALSE(forms::Form1->isMaximized());

    set_maximised(forms::Form1, true);
    x_desktop::wait_until([] {
      return forms::Form1->isMaximized() &&
             x_desktop::geometry(forms::Form1).outer() == work_area();
    });
    EXPECT_EQ(x_desktop::geometry(forms::Form1).outer(), work_area()) << "round " << round;
  }
  EXPECT_EQ(x_desktop::geometry(forms::main).outer(), main_before);
  EXPECT_EQ(x_desktop::geometry(forms::grafika).outer(), grafika_before);
}

}  // namespace
