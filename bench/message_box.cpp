// Appending lines of megabytes to the message box and painting it: the append, the events it
// leaves (the first paint among them), a repaint of the box afterwards and a repaint after a
// scroll across, for a line of 0.5 MB and then one of 4.4 MB below it (as the sixth and seventh
// derivative of x^x*sin(x)/ln(x) leave them), on a box of the main window's message box size.
// Last, everything selected and painted (the selected lines are then laid out whole).
//
//   bench_message_box
#include <sys/resource.h>

#include <QApplication>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "controls.h"

namespace {

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double resident_megabytes() {
  long pages = 0, resident = 0;
  if (FILE* file = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(file);
  }
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

QString formula_line(qsizetype length) {
  QString line = QStringLiteral("> (f1(x))dx= \"");
  while (line.size() < length) line += QStringLiteral("(cos(x)*(x^2-1)+ln(x)/sin(x))*");
  return line + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  std::printf("%10s %10s %12s %12s %12s %8s %8s\n", "line kB", "append", "first paint", "repaint",
              "scrolled", "peak MB", "now MB");
  TMessageBox box;
  box.resize(1920, 70);
  box.show();
  box.add_line("error_box");
  QApplication::processEvents();
  for (const qsizetype length : {500'000, 4'400'000}) {
    const QString line = formula_line(length);
    const double append = seconds_of([&] { box.add_line(line); });
    const double first_paint = seconds_of([] { QApplication::processEvents(); });
    const double repaint = seconds_of([&] { box.viewport()->repaint(); });
    const double scrolled = seconds_of([&] {
      box.horizontalScrollBar()->setValue(box.horizontalScrollBar()->value() / 2);
      box.viewport()->repaint();
      QApplication::processEvents();
    });
    std::printf("%10.1f %9.4fs %11.4fs %11.4fs %11.4fs %8.1f %8.1f\n", line.size() / 1000.0,
                append, first_paint, repaint, scrolled, peak_megabytes(), resident_megabytes());
  }
  const double select_all = seconds_of([&] {
    box.selectAll();
    box.viewport()->repaint();
  });
  std::printf("all selected and painted %.4fs, peak %.1f MB, now %.1f MB\n", select_all,
              peak_megabytes(), resident_megabytes());
  return 0;
}
