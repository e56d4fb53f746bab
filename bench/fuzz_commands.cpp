// The large inputs that fuzzing of the engine turned up, each run as a user runs it, through the
// real windows (offscreen, 1920 x 1000 drawing area): the formula is added through the add
// dialog's OK, then the newest entry's command is given. Every row is one command end to end:
// parse or derive or expand, simplify, text form, message line, redraw with the legend, and the
// events it leaves. Each input starts from "Nový dokument".
//
//   bench_fuzz_commands [--serial]
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cstdio>
#include <cstring>
#include <string>

#include "curve_samples.h"
#include "dorvanka.h"
#include "forms.h"
#include "large_inputs.h"
#include "main_ovl.h"
#include "objekty.h"
#include "seznam_fci.h"
#include "startup.h"
#include "taylor_u.h"
#include "timage.h"
#include "window_bench.h"

namespace {

using namespace large_inputs;
using namespace window_bench;

void report(const char* input, const char* command, double seconds) {
  std::printf("%-34s %-26s %9.4fs %9.1f MB %10lld nodes\n", input, command, seconds,
              peak_megabytes(), static_cast<long long>(live_node_count()));
  std::fflush(stdout);
}

void add(const char* input, const std::string& formula) {
  forms::Form1->Novdokument1Click(nullptr);
  QApplication::processEvents();
  report(input, "add", seconds_of([&] { add_function(formula.c_str()); }));
}

void derive_newest(const char* input) {
  select_newest_entry();
  report(input, "Derivuj", seconds_of([] {
           forms::funkce_upravy->b_derivace->click();
           QApplication::processEvents();
         }));
}

void taylor_of_newest(const char* input, int degree, const char* point) {
  select_newest_entry();
  forms::main->e_bod->setText(QString::fromUtf8(point));
  forms::Taylor_f->t_taylor->setValue(degree);
  report(input, "Taylor 10 at 0.5", seconds_of([] {
           forms::Taylor_f->b_OKClick(forms::Taylor_f->b_OK);
           QApplication::processEvents();
         }));
}

}  // namespace

// --serial: curves sampled on the drawing thread alone, without the workers.
int main(int argc, char** argv) {
  TSamplingSettings sampling = sampling_settings();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--serial") == 0) sampling.workers = 0;
  }
  set_sampling_settings(sampling);
  std::printf("sampling workers %d\n", sampling.workers);
  prepare_environment();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  start_program();
  QApplication::processEvents();
  std::printf("drawing area %d x %d\n", forms::Form1->platno->Width(),
              forms::Form1->platno->Height());

  add("x*x*...*x, 1000 factors", product_of_x(1000));
  derive_newest("x*x*...*x, 1000 factors");

  add("sin(sin(...)), 999 deep", nested("sin", "x", 999));
  derive_newest("sin(sin(...)), 999 deep");
  forms::Form1->Novdokument1Click(nullptr);
  add("sin(sin(...)), 999 deep", nested("sin", "x", 999));
  taylor_of_newest("sin(sin(...)), 999 deep", 10, "0.5");

  add("tg(tg(...)), 100 deep", nested("tg", "x", 100));
  taylor_of_newest("tg(tg(...)), 100 deep", 10, "0.5");

  add("arcsin(...(x/100)), 998 deep", nested("arcsin", "x/100", 998));
  taylor_of_newest("arcsin(...(x/100)), 998 deep", 10, "0.5");

  add("538-byte formula", soak_formula());
  derive_newest("538-byte formula");
  derive_newest("538-byte formula");

  end_program();
  return 0;
}
