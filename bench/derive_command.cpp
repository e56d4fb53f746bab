// "Derivuj" pressed again and again on the newest entry, through the real windows: the program
// is started as its entry starts it (offscreen, on a 1920 x 1109 screen, so the drawing area is
// 1920 x 1000), x^x*sin(x)/ln(x) is added through the add dialog's OK, and then the newest entry
// is selected in the function list window and its "Derivuj" button clicked, seven times.
//
// Each press is timed whole (the click: derive, simplify, text, message line, redraw) and then
// the events it leaves (the repaint of the windows). Before the press the same engine steps are
// run once on the same tree and thrown away, and the line is appended to a scratch message box of
// the same size and painted, to show where the time goes; the column "redraw" is what the press
// costs beyond them. "nodes" is what the press leaves alive, "peak MB" the process's peak so far.
//
//   bench_derive_command [presses] [--presses-only] [--redraw-again] [--serial]
//     --presses-only  no step replicas: the peak memory is the presses' own
//     --redraw-again  also times one more redraw after each press, on its own
//     --serial        curves sampled on the drawing thread alone, without the workers
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "controls.h"
#include "cp1250.h"
#include "curve_samples.h"
#include "dorvanka.h"
#include "forms.h"
#include "math_stuff.h"
#include "objekty.h"
#include "pridej_fci.h"
#include "seznam_fci.h"
#include "startup.h"
#include "timage.h"
#include "vystup.h"
#include "window_bench.h"
#include "zasfce.h"

namespace {

using namespace window_bench;

constexpr const char* kFormula = "x^x*sin(x)/ln(x)";

struct StepTimes {
  double derive = 0;
  double simplify = 0;
  double text = 0;
  double append = 0;
  size_t text_bytes = 0;
};

// The engine's steps of the command on the selected entry's tree, and the message line on a
// scratch box; nothing of it stays.
StepTimes replicate_steps(TMessageBox& scratch_box) {
  StepTimes times;
  parse_error = 0;
  TNodeRef derivative = nullptr;
  times.derive = seconds_of([&] { derivative = derive(selected_function->tree); });
  times.simplify = seconds_of([&] { simplify(derivative); });
  std::string formula;
  times.text = seconds_of([&] { formula_text(derivative, 0, formula); });
  times.text_bytes = formula.size();
  free_tree(derivative);
  const std::string name = "(" + selected_function->name + ")dx";
  times.append = seconds_of([&] {
    const QString line =
        QString::fromStdString("> " + cp1250_to_utf8(name) + "= \"" + cp1250_to_utf8(formula) + "\"");
    scratch_box.add_line(line);
    QApplication::processEvents();
  });
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int presses = 7;
  bool presses_only = false;
  bool redraw_again = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--presses-only") == 0) {
      presses_only = true;
    } else if (std::strcmp(argv[i], "--redraw-again") == 0) {
      redraw_again = true;
    } else if (std::strcmp(argv[i], "--serial") == 0) {
      TSamplingSettings serial = sampling_settings();
      serial.workers = 0;
      set_sampling_settings(serial);
    } else {
      presses = std::atoi(argv[i]);
    }
  }
  std::printf("sampling workers %d\n", sampling_settings().workers);
  prepare_environment();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  start_program();
  QApplication::processEvents();

  TMessageBox scratch_box;
  scratch_box.resize(forms::Form1->error_box->size());
  if (!presses_only) scratch_box.show();

  add_function(kFormula);
  std::printf("drawing area %d x %d; %s\n", forms::Form1->platno->Width(),
              forms::Form1->platno->Height(), kFormula);
  std::printf("%5s %10s %10s %10s %10s %10s %10s | %10s %10s %8s %10s %12s\n", "press",
              "nodes", "derive", "simplify", "text", "append", "redraw", "press", "events",
              "peak MB", "text kB", "redraw again");
  for (int press = 1; press <= presses; ++press) {
    select_newest_entry();
    StepTimes steps;
    if (!presses_only) steps = replicate_steps(scratch_box);
    const int64_t nodes_before = live_node_count();
    const double whole = seconds_of([] { forms::funkce_upravy->b_derivace->click(); });
    const double events = seconds_of([] { QApplication::processEvents(); });
    const int64_t nodes_made = live_node_count() - nodes_before;
    double again = 0;
    if (redraw_again) again = seconds_of([] { forms::Form1->Kresligraf1Click(nullptr); });
    const double rest = whole - steps.derive - steps.simplify - steps.text - steps.append;
    std::printf("%5d %10lld %9.4fs %9.4fs %9.4fs %9.4fs %9.4fs | %9.4fs %9.4fs %8.1f %10.1f %11.4fs\n",
                press, static_cast<long long>(nodes_made), steps.derive, steps.simplify,
                steps.text, steps.append, presses_only ? 0.0 : rest, whole, events,
                peak_megabytes(), static_cast<double>(steps.text_bytes) / 1000.0, again);
    std::fflush(stdout);
  }
  std::printf("message box: %d lines\n", forms::Form1->error_box->line_count());
  end_program();
  return 0;
}
