// The desktop tests run on a real X server with a window manager (scripts/test starts both and
// sets DISPLAY for them), with one QApplication on the xcb platform for the whole program.
// Without a display they are skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

namespace {

bool display_given() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

void prepare_environment() {
  setenv("QT_QPA_PLATFORM", display_given() ? "xcb" : "offscreen", 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::string dir = QDir::tempPath().toStdString() + "/ralvex-desktop-tests-runtime";
    QDir().mkpath(QString::fromStdString(dir));
    QFile::setPermissions(QString::fromStdString(dir),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
}

class NeedsDisplay : public testing::Environment {
 public:
  void SetUp() override {
    if (!display_given()) GTEST_SKIP() << "no X display: run the desktop tests through scripts/test";
  }
};

}  // namespace

int main(int argc, char** argv) {
  prepare_environment();
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new NeedsDisplay);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ralvex"));
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
