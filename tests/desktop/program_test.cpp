// The program itself, run as a user runs it: closing the main window ends it at any moment,
// during start-up too, with exit code 0 and nothing left behind.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include "dorvanka.h"
#include "forms.h"
#include "startup.h"
#include "x_desktop.h"

namespace {

struct Ending {
  bool ended = false;
  int exit_code = -1;
  QString errors;
  int closes_sent = 0;
};

// Starts the program and asks the window manager to close its main window from the first
// moment the window manager knows the window, as a user clicking the close button at once
// would (again and again, until the program has ended or 30 seconds have passed).
Ending start_and_close_at_once() {
  QProcess program;
  program.start(QStringLiteral(RALVEX_PROGRAM), {});
  Ending ending;
  if (!program.waitForStarted(10000)) return ending;
  const QString pid = QString::number(program.processId());
  QElapsedTimer clock;
  clock.start();
  while (program.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
    const QString ids = x_desktop::run_tool(
        QStringLiteral("xdotool"), {"search", "--all", "--pid", pid, "--name", "^Ralvex I$"});
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
      x_desktop::run_tool(QStringLiteral("wmctrl"), {"-i", "-c", id.trimmed()});
      ++ending.closes_sent;
    }
    program.waitForFinished(10);
  }
  if (program.state() != QProcess::NotRunning) {
    program.kill();
    program.waitForFinished(5000);
    ending.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return ending;
  }
  ending.ended = program.exitStatus() == QProcess::NormalExit;
  ending.exit_code = program.exitCode();
  ending.errors = QString::fromLocal8Bit(program.readAllStandardError());
  return ending;
}

TEST(Program, ClosedAtOnceAfterItsStartEndsWithExitCodeZeroAndNoLeak) {
  ASSERT_TRUE(x_desktop::window_manager_running());
  for (int run = 1; run <= 5; ++run) {
    const Ending ending = start_and_close_at_once();
    EXPECT_TRUE(ending.ended) << "run " << run << ": still running after " << ending.closes_sent
                              << " closes\n"
                              << ending.errors.toStdString();
    EXPECT_EQ(ending.exit_code, 0) << "run " << run << "\n" << ending.errors.toStdString();
    EXPECT_FALSE(ending.errors.contains("Sanitizer")) << ending.errors.toStdString();
  }
}

// The same moment, made certain: a close that start-up's own event handling delivers.
TEST(Program, AClosingDeliveredDuringStartUpTellsTheProgramToEndAndReleasesTheStateOnce) {
  int told_to_end = 0;
  QTimer::singleShot(0, [] { forms::Form1->close(); });
  start_program([&told_to_end] { ++told_to_end; });
  EXPECT_EQ(told_to_end, 1);
  EXPECT_FALSE(forms::Form1->shared_state_alive());
  end_program();  // closes once more: the state is not released twice
  EXPECT_EQ(forms::Form1, nullptr);
}

}  // namespace
