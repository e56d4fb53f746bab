// A whole picture on a 1920 x 1000 drawing area: frame, axes, grid, axis values, ten everyday
// curves and their legend, at the automatic density and at detail 15; and one curve at a unit
// length so small that the density is at its bound.
//
// The detail-15 picture and the bounded curve also report "x_hand": their fastest run against
// the fastest run of the same formulas written in C++ at the same sample points, timed in the
// same benchmark, so that the ratio holds on a busy machine. Both run with the samples
// evaluated on the drawing thread alone ("serial") and on the worker threads beside it
// ("parallel", the default, with "workers" threads).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curve_samples.h"
#include "kresba.h"
#include "math_stuff.h"
#include "objekty.h"
#include "timage.h"
#include "zasfce.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1000;

void ensure_application() {
  static std::unique_ptr<QApplication> app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_draw_graph";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
}

// The calculation state, the document and the drawing area for one benchmark.
class Picture {
 public:
  Picture() {
    create_calculation_state(96);
    function_list = new Tzasfce;
    image_.resize(kWidth, kHeight);
    set_drawing_area(&image_);
  }
  ~Picture() {
    set_drawing_area(nullptr);
    delete function_list;
    function_list = nullptr;
    release_calculation_state();
  }

  void add(const char* formula, TColor color, uint8_t pen_width, uint8_t detail) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    function_list->append_function(tree, function_list->count, color, pen_width, "f(x)");
    function_list->head->prev->detail = detail;
  }

  void add_everyday_functions(uint8_t detail) {
    const std::vector<std::pair<const char*, uint8_t>> formulas = {
        {"sin(x)", 2},        {"cos(2*x)", 1},   {"x^2 - 3", 1},       {"x^3 - 2*x", 2},
        {"1/x", 1},           {"ln(x)", 2},      {"e^x", 1},           {"abs(x) - 1", 1},
        {"tg(x)", 1},         {"(x^2 + 1)/(x - 3)", 2}};
    TColor color = 0x2040C0;
    for (auto [formula, pen_width] : formulas) {
      add(formula, color, pen_width, detail);
      color = (color * 7 + 0x102030) & 0xFFFFFF;
    }
  }

  void draw() {
    draw_graph(0, 0, image_.Width(), 0, 0, image_.Height(), image_.Canvas());
    benchmark::DoNotOptimize(image_.Picture().constBits());  // everything drawn, flushed
  }

 private:
  struct Application {
    Application() { ensure_application(); }
  } application_;  // before the widget
  TImage image_;
};

// The seconds that `work` takes.
double seconds_of(const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the benchmark's loop over `draw`, with a run of `by_hand` after each iteration (outside
// the timing), and reports the fastest of each (milliseconds) and the ratio between the two:
// taken side by side, both see the same load of a shared machine.
void run_against_hand_written(benchmark::State& state, const std::function<void()>& draw,
                              const std::function<void()>& by_hand) {
  double fastest_draw = 1e300;
  double fastest_hand = 1e300;
  for (auto _ : state) {
    fastest_draw = std::min(fastest_draw, seconds_of(draw));
    state.PauseTiming();
    fastest_hand = std::min(fastest_hand, seconds_of(by_hand));
    state.ResumeTiming();
  }
  state.counters["fastest_ms"] = fastest_draw * 1e3;
  state.counters["hand_ms"] = fastest_hand * 1e3;
  state.counters["x_hand"] = fastest_draw / fastest_hand;
}

// For the benchmark's time: the curves sampled on the drawing thread alone, or as by default.
class SamplingRoad {
 public:
  SamplingRoad(benchmark::State& state, bool parallel) : saved_(sampling_settings()) {
    TSamplingSettings settings = default_sampling_settings();
    if (!parallel) settings.workers = 0;
    set_sampling_settings(settings);
    state.counters["workers"] = settings.workers;
  }
  ~SamplingRoad() { set_sampling_settings(saved_); }
  SamplingRoad(const SamplingRoad&) = delete;
  SamplingRoad& operator=(const SamplingRoad&) = delete;

 private:
  TSamplingSettings saved_;
};

// The x of sample i as the curve computes it, with the view centred on 0.
inline double sample_x(int64_t i, int64_t s, double k) {
  return static_cast<double>(i - s * (kWidth / 2)) / (s * k);
}

// The ten everyday formulas written in C++, at the samples of the curves at density s.
double everyday_by_hand(int64_t s) {
  const double k = scale.px_per_unit;
  const int64_t n = s * kWidth;
  double sum = 0;
  auto add = [&](auto f) {
    for (int64_t i = 1; i <= n; ++i) sum += f(sample_x(i, s, k));
  };
  add([](double x) { return std::sin(x); });
  add([](double x) { return std::cos(2 * x); });
  add([](double x) { return x * x - 3; });
  add([](double x) { return x * x * x - 2 * x; });
  add([](double x) { return 1 / x; });
  add([](double x) { return std::log(x); });
  add([](double x) { return std::exp(x); });
  add([](double x) { return std::fabs(x) - 1; });
  add([](double x) { return std::tan(x); });
  add([](double x) { return (x * x + 1) / (x - 3); });
  return sum;
}

void report_samples(benchmark::State& state, int64_t samples_per_picture) {
  state.counters["samples"] = static_cast<double>(samples_per_picture);
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples_per_picture),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// Argument: 0 serial, 1 parallel.
void BM_TenFunctionsAutomaticDensity(benchmark::State& state) {
  const SamplingRoad road(state, state.range(0) == 1);
  Picture picture;
  picture.add_everyday_functions(0);
  for (auto _ : state) picture.draw();
  state.SetLabel(state.range(0) == 1 ? "parallel" : "serial");
  state.counters["density"] = samples_per_pixel;
  report_samples(state, int64_t{10} * samples_per_pixel * kWidth);
}
BENCHMARK(BM_TenFunctionsAutomaticDensity)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: 0 serial, 1 parallel.
void BM_TenFunctionsDetail15(benchmark::State& state) {
  const SamplingRoad road(state, state.range(0) == 1);
  Picture picture;
  picture.add_everyday_functions(15);
  run_against_hand_written(
      state, [&] { picture.draw(); },
      [] { benchmark::DoNotOptimize(everyday_by_hand(15)); });
  state.SetLabel(state.range(0) == 1 ? "parallel" : "serial");
  report_samples(state, int64_t{10} * 15 * kWidth);
}
BENCHMARK(BM_TenFunctionsDetail15)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The evaluations of the detail-15 picture alone, at the same sample points: what the picture
// costs beyond this is the drawing's.
void BM_TenFunctionsDetail15EvaluationsOnly(benchmark::State& state) {
  Picture picture;
  picture.add_everyday_functions(15);
  const double k = scale.px_per_unit;
  const int64_t s = 15;
  for (auto _ : state) {
    double sum = 0;
    for (Tvyraz* e = function_list->head->prev; e != function_list->head; e = e->prev) {
      for (int64_t i = 1; i <= s * kWidth; ++i) {
        x_node->node->value = static_cast<double>(i - s * (kWidth / 2)) / (s * k);
        bool defined = true;
        sum += evaluate(e->tree->node, defined);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  report_samples(state, int64_t{10} * 15 * kWidth);
}
BENCHMARK(BM_TenFunctionsDetail15EvaluationsOnly)->Unit(benchmark::kMillisecond);

// The curves of x^x*sin(x)/ln(x) and of its derivatives to the 7th, as "Derivuj" pressed seven
// times leaves them (the last of 1.4 million nodes), without their legend boxes. "first_ms" is
// the first drawing, which compiles every tree; the iterations redraw with the programs kept.
// Argument: 0 serial, 1 parallel.
void BM_DerivativeChainCurves(benchmark::State& state) {
  const SamplingRoad road(state, state.range(0) == 1);
  Picture picture;
  picture.add("x^x*sin(x)/ln(x)", 0x0000FF, 1, 0);
  for (int press = 1; press <= 7; ++press) {
    TNodeRef derivative = derive(function_list->head->prev->tree);
    simplify(derivative);
    function_list->append_function(derivative, function_list->count, 0x0000FF, 1, "f(x)");
  }
  for (Tvyraz* e = function_list->head->next; e != function_list->head; e = e->next) {
    e->draw_formula = false;
  }
  state.counters["first_ms"] = seconds_of([&] { picture.draw(); }) * 1e3;
  for (auto _ : state) picture.draw();
  state.counters["last_instructions"] =
      static_cast<double>(function_list->head->prev->compiled.kept()->instruction_count());
  state.SetLabel(state.range(0) == 1 ? "parallel" : "serial");
}
BENCHMARK(BM_DerivativeChainCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The axes, grid, values and frame alone: what every picture costs before its curves.
void BM_EmptyPicture(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) picture.draw();
}
BENCHMARK(BM_EmptyPicture)->Unit(benchmark::kMillisecond);

// Unit length 1e-9 cm: the automatic density would be 2.6e9 samples per column; the bound
// holds it to 4 million samples for the curve. Arguments: the pen width and the formula, sin(x)
// (whose arguments of about 1e10 make the C library's sine slow) or x (whose evaluation costs
// next to nothing, so that the drawing's own cost shows), and 0 serial or 1 parallel.
void BM_OneCurveAtTinyUnitLength(benchmark::State& state) {
  const SamplingRoad road(state, state.range(2) == 1);
  const bool sine = state.range(1) == 0;
  Picture picture;
  picture.add(sine ? "sin(x)" : "x", 0x0000FF, static_cast<uint8_t>(state.range(0)), 0);
  scale.set_unit_length(1e-9);
  picture.draw();
  const int64_t s = samples_per_pixel;
  const int64_t n = std::min<int64_t>(s * kWidth, kMaxSamplesPerCurve);
  const double k = scale.px_per_unit;
  run_against_hand_written(
      state, [&] { picture.draw(); },
      [&] {
        double sum = 0;
        if (sine) {
          for (int64_t i = 1; i <= n; ++i) sum += std::sin(sample_x(i, s, k));
        } else {
          for (int64_t i = 1; i <= n; ++i) {
            double x = sample_x(i, s, k);
            benchmark::DoNotOptimize(x);
            sum += x;
          }
        }
        benchmark::DoNotOptimize(sum);
      });
  state.SetLabel(std::string(sine ? "sin(x)" : "x") + (state.range(2) == 1 ? " parallel" : " serial"));
  state.counters["density"] = samples_per_pixel;
  report_samples(state, n);
}
BENCHMARK(BM_OneCurveAtTinyUnitLength)
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
