// Curves sampled on worker threads against the samples taken one by one on the drawing thread:
// the same calls on the surface in the same order, the same pixels, the same x left behind,
// also when the surface fails on the way. And the program an entry keeps between drawings:
// reused while its tree stays, never once the tree is another one or the entry is gone.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "curve_samples.h"
#include "kresba.h"
#include "math_stuff.h"
#include "numbers.h"
#include "objekty.h"
#include "qt_canvas.h"
#include "recording_canvas.h"
#include "zasfce.h"

namespace {

struct Road {
  const char* name;
  TSamplingSettings settings;
};

// The serial road first; then workers of every kind, with blocks of one sample, of a few (so
// that segments and rings fall across block edges) and as large as they come.
std::vector<Road> roads() {
  TSamplingSettings serial = default_sampling_settings();
  serial.workers = 0;
  return {{"serial", serial},
          {"one worker, blocks of 1", {1, 0, 1}},
          {"three workers, blocks of 7", {3, 0, 7}},
          {"eight workers, blocks of 64", {8, 0, 64}},
          {"eight workers, large blocks", {8, 0, 16384}},
          {"default", default_sampling_settings()}};
}

// Where two lists of calls part, for a readable failure.
std::string first_difference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual) {
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  if (i == expected.size() && i == actual.size()) return "";
  auto at = [i](const std::vector<std::string>& calls) {
    return i < calls.size() ? calls[i] : std::string("(end)");
  };
  return "call " + std::to_string(i) + ": expected \"" + at(expected) + "\", got \"" + at(actual) +
         "\" (" + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
         " calls)";
}

// A surface that keeps a digest of the calls of the curves instead of the calls: pictures of
// millions of samples.
class TDigestCanvas : public TCanvas {
 public:
  uint64_t digest = 14695981039346656037ull;
  int64_t calls = 0;

  void MoveTo(int32_t x, int32_t y) override { add(1, x, y, 0, 0); }
  void LineTo(int32_t x, int32_t y) override { add(2, x, y, 0, 0); }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { add(3, x1, y1, x2, y2); }
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    add(4, x1, y1, x2, y2);
  }
  void SetPenColor(TColor color) override { add(5, static_cast<int32_t>(color), 0, 0, 0); }
  void SetPenWidth(int32_t width) override { add(6, width, 0, 0, 0); }
  void TextOut(int32_t, int32_t, const std::string&) override {}
  int32_t TextWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  int32_t TextHeight(const std::string&) override { return 10; }

 private:
  void add(int32_t op, int32_t a, int32_t b, int32_t c, int32_t d) {
    ++calls;
    for (int32_t v : {op, a, b, c, d}) {
      digest = (digest ^ static_cast<uint32_t>(v)) * 1099511628211ull;
    }
  }
};

// The recording surface failing at its n-th LineTo or Ellipse, as a surface may fail.
struct SurfaceFault {};
class TFailingCanvas : public TRecordingCanvas {
 public:
  explicit TFailingCanvas(int64_t fail_at) : fail_at_(fail_at) {}
  void LineTo(int32_t x, int32_t y) override {
    count();
    TRecordingCanvas::LineTo(x, y);
  }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    count();
    TRecordingCanvas::Ellipse(x1, y1, x2, y2);
  }

 private:
  void count() {
    if (++seen_ == fail_at_) throw SurfaceFault{};
  }
  int64_t fail_at_;
  int64_t seen_ = 0;
};

class CurveSampling : public ::testing::Test {
 protected:
  void SetUp() override {
    create_calculation_state(96);
    function_list = new Tzasfce;
    SetDecimalSeparator('.');
    switches.grid = false;
    switches.axis_values = false;
    install_graph_switches(&switches);
  }
  void TearDown() override {
    delete function_list;
    function_list = nullptr;
    release_calculation_state();
    install_graph_switches(nullptr);
    set_sampling_settings(default_sampling_settings());
  }

  static TNodeRef parse(const char* formula) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    return tree;
  }
  static Tvyraz& add(const char* formula, uint8_t pen_width = 1) {
    function_list->append_function(parse(formula), function_list->count, 0x2040C0, pen_width,
                                   "f(x)");
    return *function_list->head->prev;
  }

  // What the drawing leaves besides the surface's calls.
  struct Outcome {
    std::vector<std::string> calls;
    double x = 0;
    int32_t density = 0;
  };
  static Outcome draw(int32_t width, int32_t height, double centre_x, double centre_y) {
    TRecordingCanvas canvas;
    draw_graph(0, 0, width, centre_x, centre_y, height, canvas);
    return {canvas.calls, x_node->node->value, samples_per_pixel};
  }

  // The recorded calls of a new list of these formulas, every program compiled afresh.
  static std::vector<std::string> fresh_drawing(const std::vector<const char*>& formulas) {
    Tzasfce* kept = function_list;
    function_list = new Tzasfce;
    for (const char* formula : formulas) add(formula);
    std::vector<std::string> calls = draw(400, 360, 0, 0).calls;
    delete function_list;
    function_list = kept;
    return calls;
  }

  TFixedGraphSwitches switches;
};

// ---- the same drawing on every road ---------------------------------------------------------------
TEST_F(CurveSampling, EveryRoadGivesTheSerialCallsAndLeavesTheSameX) {
  // Undefined regions, segments breaking off and starting again, values leaving the range,
  // parameters, a constant, x alone, a constant undefined value and a deep nest.
  const std::vector<const char*> formulas = {
      "ln(x)",      "1/x",          "arcsin(x)",          "e^(1000*x)", "tg(x)",
      "x^0.5",      "a*sin(x) + b", "(x^2 + 1)/(x - 3)",  "abs(x) - 1", "sin(1/x)",
      "x",          "2",            "ln(0 - 1)*x",        "cotg(x)^3",  "(x - 1)^(1/3)",
      "sin(sin(sin(sin(sin(sin(sin(sin(x))))))))*10"};
  for (const char* formula : formulas) add(formula, 1);
  parameter_slot('a' - kParameterCharOffset)->node->value = 2.5;
  parameter_slot('b' - kParameterCharOffset)->node->value = -0.75;
  struct View {
    double unit, centre_x, centre_y;
    uint8_t detail;
  };
  const std::vector<View> views = {
      {1, 0, 0, 0}, {1, 0, 0, 15}, {0.3, 3, 2, 7}, {2.5, -1, 4, 1}, {0.01, 0.5, 0, 0}};
  const std::vector<Road> all = roads();
  for (const View& view : views) {
    scale.set_unit_length(view.unit);
    for (Tvyraz* e = function_list->head->next; e != function_list->head; e = e->next) {
      e->detail = view.detail;
    }
    set_sampling_settings(all[0].settings);
    const Outcome serial = draw(400, 360, view.centre_x, view.centre_y);
    for (const Road& road : all) {
      set_sampling_settings(road.settings);
      const Outcome outcome = draw(400, 360, view.centre_x, view.centre_y);
      const std::string difference = first_difference(serial.calls, outcome.calls);
      EXPECT_EQ(difference, "") << road.name << ", unit " << view.unit;
      EXPECT_EQ(outcome.x, serial.x) << road.name << ", unit " << view.unit;
      EXPECT_EQ(outcome.density, serial.density) << road.name << ", unit " << view.unit;
    }
  }
}

// At the bound of samples per curve, where nearly every sample stays in its pixel.
TEST_F(CurveSampling, MillionsOfSamplesGiveTheSerialCallsAndPixels) {
  add("sin(x)", 1);
  add("x", 2);
  add("1/x", 1);
  add("ln(x)*10^8", 1);
  scale.set_unit_length(1e-9);
  struct Drawn {
    uint64_t digest;
    int64_t calls;
    QImage pixels;
    double x;
  };
  auto drawn = [] {
    TDigestCanvas digest;
    draw_graph(0, 0, 300, 0, 0, 200, digest);
    QImage pixels(300, 200, QImage::Format_RGB32);
    pixels.fill(Qt::white);
    TImageCanvas canvas(&pixels);
    draw_graph(0, 0, 300, 0, 0, 200, canvas);
    return Drawn{digest.digest, digest.calls, canvas.Image(), x_node->node->value};
  };
  set_sampling_settings(roads()[0].settings);
  const Drawn serial = drawn();
  EXPECT_EQ(samples_per_pixel, kMaxSamplesPerCurve / 300);
  EXPECT_GT(serial.calls, 3'000'000);
  for (const Road& road : {Road{"two workers, blocks of 4096", {2, 0, 4096}}, roads().back()}) {
    set_sampling_settings(road.settings);
    const Drawn parallel = drawn();
    EXPECT_EQ(parallel.digest, serial.digest) << road.name;
    EXPECT_EQ(parallel.calls, serial.calls) << road.name;
    EXPECT_TRUE(parallel.pixels == serial.pixels) << road.name;
    EXPECT_EQ(parallel.x, serial.x) << road.name;
  }
}

// A surface that fails ends the drawing where the serial road ends it: the same calls before
// the failure, x at the sample being drawn; the workers stop, and the next drawing is whole.
TEST_F(CurveSampling, ASurfaceFailingMidCurveEndsEveryRoadAlike) {
  add("1/x", 1);
  add("tg(x)", 2);
  for (Tvyraz* e = function_list->head->next; e != function_list->head; e = e->next) e->detail = 9;
  set_sampling_settings(roads()[0].settings);
  const Outcome whole = draw(400, 360, 0, 0);
  int64_t steps = 0;  // the calls at which the surface can fail
  for (const std::string& call : whole.calls) {
    steps += call.rfind("LineTo ", 0) == 0 || call.rfind("Ellipse ", 0) == 0;
  }
  ASSERT_GT(steps, 3000);
  for (int64_t fail_at : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{50}, steps / 3, steps / 2,
                          steps - 1, steps}) {
    set_sampling_settings(roads()[0].settings);
    x_node->node->value = 42;
    TFailingCanvas serial_canvas(fail_at);
    EXPECT_THROW(draw_graph(0, 0, 400, 0, 0, 360, serial_canvas), SurfaceFault) << fail_at;
    const double serial_x = x_node->node->value;
    for (const Road& road : roads()) {
      set_sampling_settings(road.settings);
      x_node->node->value = 42;
      TFailingCanvas canvas(fail_at);
      EXPECT_THROW(draw_graph(0, 0, 400, 0, 0, 360, canvas), SurfaceFault) << road.name;
      EXPECT_EQ(first_difference(serial_canvas.calls, canvas.calls), "")
          << road.name << ", failing at " << fail_at;
      EXPECT_EQ(x_node->node->value, serial_x) << road.name << ", failing at " << fail_at;
      EXPECT_EQ(first_difference(whole.calls, draw(400, 360, 0, 0).calls), "") << road.name;
    }
  }
}

// ---- the program kept with its entry ----------------------------------------------------------------
TEST_F(CurveSampling, AnEntryKeepsItsProgramWhileItsTreeStays) {
  Tvyraz& sine = add("sin(x)*a");
  Tvyraz& hidden = add("x^2", 0);
  draw(400, 360, 0, 0);
  const TEvalProgram* kept = sine.compiled.kept();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(hidden.compiled.kept(), nullptr);  // no curve, no program

  // Zoom, pan, another density, a new parameter value, another entry: the same program.
  scale.set_unit_length(0.5);
  draw(400, 360, 3, -1);
  sine.detail = 11;
  parameter_slot('a' - kParameterCharOffset)->node->value = 3;
  add("cos(x)");
  const std::vector<std::string> calls = draw(400, 360, 0, 0).calls;
  EXPECT_EQ(sine.compiled.kept(), kept);
  // And what it draws is what a program compiled afresh draws.
  sine.detail = 0;
  std::vector<std::string> again = draw(400, 360, 0, 0).calls;
  const std::vector<const char*> formulas = {"sin(x)*a", "x^2", "cos(x)"};
  Tzasfce* kept_list = function_list;
  function_list = new Tzasfce;
  for (const char* formula : formulas) add(formula, formula == formulas[1] ? 0 : 1);
  EXPECT_EQ(first_difference(draw(400, 360, 0, 0).calls, again), "");
  delete function_list;
  function_list = kept_list;
  EXPECT_NE(calls, again);  // the detail level shows
}

TEST_F(CurveSampling, ATreePutInPlaceOfAnEntrysIsCompiledAfresh) {
  Tvyraz& entry = add("sin(x)");
  draw(400, 360, 0, 0);
  ASSERT_NE(entry.compiled.kept(), nullptr);

  // A new cell: the new tree is made before the old one is freed.
  TNodeRef old_tree = entry.tree;
  entry.tree = parse("x^2 - 1/x");
  free_tree(old_tree);
  EXPECT_EQ(first_difference(fresh_drawing({"x^2 - 1/x"}), draw(400, 360, 0, 0).calls), "");
  old_tree = entry.tree;
  entry.tree = parse("ln(x)*3");
  free_tree(old_tree);
  EXPECT_EQ(first_difference(fresh_drawing({"ln(x)*3"}), draw(400, 360, 0, 0).calls), "");
}

// Entries removed, the list cleared and the parameters released, as "Nový dokument" does; new
// entries over new parameter nodes draw what new entries draw.
TEST_F(CurveSampling, RemovedEntriesAndReleasedParametersLeaveNoProgramBehind) {
  add("a*x");
  Tvyraz& doomed = add("b/x + a");
  add("x^3*b");
  draw(400, 360, 0, 0);
  function_list->remove_function(&doomed);
  EXPECT_EQ(first_difference(fresh_drawing({"a*x", "x^3*b"}), draw(400, 360, 0, 0).calls), "");

  function_list->clear_functions();
  for (char name : {'a', 'b'}) release_parameter(name - kParameterCharOffset);
  draw(400, 360, 0, 0);
  add("b*x - a");
  add("a/x");
  parameter_slot('a' - kParameterCharOffset)->node->value = 0.5;
  const std::vector<std::string> calls = draw(400, 360, 0, 0).calls;
  parameter_slot('a' - kParameterCharOffset)->node->value = 1;
  EXPECT_EQ(first_difference(fresh_drawing({"b*x - a", "a/x"}), draw(400, 360, 0, 0).calls), "");
  EXPECT_NE(calls, draw(400, 360, 0, 0).calls);  // the parameter is read at every drawing
}

}  // namespace
