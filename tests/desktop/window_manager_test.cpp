// The program's windows as the window manager gives them.
#include <QGuiApplication>
#include <QScreen>

#include "desktop_fixture.h"

namespace {

using WindowManager = DesktopFixture;

// `outer()` adds the frame margins to the client area, so a title bar makes the client shorter
// than the available area while the sum must match it exactly.
TEST_F(WindowManager, FramesTheMainWindowMaximisedOverTheWholeScreen) {
  const x_desktop::Geometry form = x_desktop::geometry(forms::Form1);
  EXPECT_TRUE(form.frame_known) << form;
  EXPECT_GT(form.frame.top(), 0) << form;
  EXPECT_EQ(form.outer(), QGuiApplication::primaryScreen()->availableGeometry()) << form;
  EXPECT_EQ(forms::Form1->frameGeometry(), form.outer());
}

}  // namespace
