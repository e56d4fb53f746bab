// The GUI tests run on Qt's offscreen platform, with one QApplication for the whole program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

namespace {

// Fills in the platform and the runtime directory only where they are unset, so a caller's own
// choice wins.
void prepare_environment() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::string dir = QDir::tempPath().toStdString() + "/ralvex-gui-tests-runtime";
    QDir().mkpath(QString::fromStdString(dir));
    QFile::setPermissions(QString::fromStdString(dir),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads these variables while QApplication is constructed, so they have to be set before it.
  prepare_environment();
  // GoogleTest takes its own flags out of argv before Qt sees it.
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ralvex"));
  // Tests close windows, which must not end the application.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
