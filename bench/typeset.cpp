// The legend's typesetting of large formulas: measure_formula and then render_formula, and the
// formula measured once and drawn after as one legend box does, on a 1920 x 1000 picture at
// text size 20, and on a surface that only answers the measurements (what the typesetting
// costs without the painting).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <string>

#include "canvas.h"
#include "literal_typeset.h"
#include "large_inputs.h"
#include "math_stuff.h"
#include "objekty.h"
#include "qt_canvas.h"
#include "vystup.h"

namespace {

using namespace large_inputs;

void ensure_application() {
  static std::unique_ptr<QApplication> app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_typeset";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
}

// ---- the formulas ------------------------------------------------------------------------------
// A balanced formula over `leaves` leaves: every operator splits its leaves in halves; the
// operators and the leaves go round every kind the legend sets.
std::string balanced(int leaves, int level = 0) {
  static const char* const kLeaves[] = {"x",      "2.5",     "x^2",        "sin(x)",
                                        "e^x",    "ln(x+1)", "(x+1)^(x/2)", "cos(x)/3"};
  static const char* const kOperators[] = {" + ", " - ", "*", "/", " - "};
  static int next_leaf = 0;
  if (leaves == 1) return kLeaves[next_leaf++ % 8];
  const std::string left = balanced(leaves / 2, level + 1);
  const std::string right = balanced(leaves - leaves / 2, level + 1);
  const std::string joined = "(" + left + kOperators[level % 5] + right + ")";
  return level % 4 == 3 ? "sin" + joined : joined;
}

std::string balanced_formula_of_length(size_t length) {
  int leaves = 1;
  while (balanced(leaves).size() < length) leaves += 16;
  return balanced(leaves);
}

TNodeRef parsed(const std::string& text) {
  int32_t error = 0;
  TNodeRef tree = parse_formula(text, error);
  if (error != 0) std::abort();
  return tree;
}

// The derivative command: derive, then simplify.
TNodeRef derived(TNodeRef tree, int times) {
  for (int i = 0; i < times; ++i) {
    TNodeRef derivative = derive(tree);
    simplify(derivative);
    free_tree(tree);
    tree = derivative;
  }
  return tree;
}

int64_t node_count(TNodeRef tree) {
  const int64_t before = live_node_count();
  TNodeRef copy = copy_tree(tree);
  const int64_t count = live_node_count() - before;
  free_tree(copy);
  return count;
}

// ---- the surfaces ------------------------------------------------------------------------------
// Draws nothing and measures like the recording canvas of the tests.
class MeasuringCanvas : public TCanvas {
 public:
  void MoveTo(int32_t x, int32_t y) override { SetPenPos(x, y); }
  void LineTo(int32_t x, int32_t y) override { SetPenPos(x, y); }
  void Rectangle(int32_t, int32_t, int32_t, int32_t) override {}
  void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
  void TextOut(int32_t, int32_t, const std::string& text) override { drawn_ += text.size(); }
  int32_t TextWidth(const std::string& text) override {
    return static_cast<int32_t>(text.size()) * (std::abs(font_height_) / 2);
  }
  int32_t TextHeight(const std::string&) override { return std::abs(font_height_) + 2; }

 private:
  size_t drawn_ = 0;
};

void prepare(TCanvas& canvas) {
  canvas.SetFontName("Arial");
  canvas.SetFontHeight(-text_size);
  canvas.SetPenWidth(2);
  canvas.SetPenColor(clBlack);
  canvas.SetBrushColor(clWhite);
}

enum class Formula {
  balanced,
  balanced_derivative,
  product_derivative,
  sine_derivative,
  soak,
  seventh_press,
};

TNodeRef formula(Formula which) {
  switch (which) {
    case Formula::balanced: return parsed(balanced_formula_of_length(32000));
    case Formula::balanced_derivative: return derived(parsed(balanced_formula_of_length(32000)), 1);
    case Formula::product_derivative: return derived(parsed(product_of_x(1000)), 1);
    case Formula::sine_derivative: return derived(parsed(nested("sin", "x", 999)), 1);
    case Formula::soak: return derived(parsed(soak_formula()), 2);
    // The legend's newest formula after "Derivuj" pressed seven times: some 1.4 M nodes.
    case Formula::seventh_press: return derived(parsed("x^x*sin(x)/ln(x)"), 7);
  }
  return nullptr;
}

// Measured and then drawn by the two calls, measured once and drawn by the legend's object,
// or by the literal form.
enum class Way { ours, measured_once, literal };

void typeset(benchmark::State& state, Formula which, bool on_picture, Way way) {
  ensure_application();
  create_calculation_state(96);
  TNodeRef tree = formula(which);
  QImage image(1920, 1000, QImage::Format_RGB32);
  image.fill(Qt::white);
  TImageCanvas picture(&image);
  MeasuringCanvas measuring;
  TCanvas& canvas = on_picture ? static_cast<TCanvas&>(picture) : measuring;
  prepare(canvas);
  TFormulaSize size;
  for (auto _ : state) {
    if (way == Way::ours) {
      measure_formula(tree, 0, canvas, size);
      render_formula(100, 14, tree, 0, canvas);
    } else if (way == Way::measured_once) {
      TTypesetFormula measured(tree, canvas);
      size = measured.Size();
      measured.Render(100, 14);
    } else {
      literal_typeset::measure_formula(tree, canvas, size);
      literal_typeset::render_formula(100, 14, tree, canvas);
    }
    if (on_picture) benchmark::DoNotOptimize(picture.Image().constBits());
  }
  state.counters["nodes"] = static_cast<double>(node_count(tree));
  state.counters["width"] = size.formula_width;
  free_tree(tree);
  release_calculation_state();
}

// Ours on the picture and on the measuring surface, and the literal form beside it.
#define TYPESET_BENCHMARK(name, which)                                                           \
  void BM_##name##_Picture(benchmark::State& state) {                                            \
    typeset(state, which, true, Way::ours);                                                      \
  }                                                                                              \
  BENCHMARK(BM_##name##_Picture)->Unit(benchmark::kMillisecond)->MinTime(1.0);                   \
  void BM_##name##_MeasuresOnly(benchmark::State& state) {                                       \
    typeset(state, which, false, Way::ours);                                                     \
  }                                                                                              \
  BENCHMARK(BM_##name##_MeasuresOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);              \
  void BM_##name##_Picture_MeasuredOnce(benchmark::State& state) {                               \
    typeset(state, which, true, Way::measured_once);                                             \
  }                                                                                              \
  BENCHMARK(BM_##name##_Picture_MeasuredOnce)->Unit(benchmark::kMillisecond)->MinTime(1.0);      \
  void BM_##name##_Picture_Literal(benchmark::State& state) {                                    \
    typeset(state, which, true, Way::literal);                                                   \
  }                                                                                              \
  BENCHMARK(BM_##name##_Picture_Literal)->Unit(benchmark::kMillisecond)->MinTime(1.0);           \
  void BM_##name##_MeasuresOnly_Literal(benchmark::State& state) {                               \
    typeset(state, which, false, Way::literal);                                                  \
  }                                                                                              \
  BENCHMARK(BM_##name##_MeasuresOnly_Literal)->Unit(benchmark::kMillisecond)->MinTime(1.0)

TYPESET_BENCHMARK(Balanced32000Characters, Formula::balanced);
TYPESET_BENCHMARK(DerivativeOfBalanced32000Characters, Formula::balanced_derivative);
TYPESET_BENCHMARK(DerivativeOfProductOf1000X, Formula::product_derivative);
TYPESET_BENCHMARK(DerivativeOfSineNested999Deep, Formula::sine_derivative);
TYPESET_BENCHMARK(SecondDerivativeOf538ByteFormula, Formula::soak);

// Too large for the literal form: only the legend's own way, on the picture and measures only.
void BM_SeventhDerivativeOfPressedFormula_Picture_MeasuredOnce(benchmark::State& state) {
  typeset(state, Formula::seventh_press, true, Way::measured_once);
}
BENCHMARK(BM_SeventhDerivativeOfPressedFormula_Picture_MeasuredOnce)->Unit(benchmark::kMillisecond);
void BM_SeventhDerivativeOfPressedFormula_MeasuresOnly(benchmark::State& state) {
  typeset(state, Formula::seventh_press, false, Way::measured_once);
}
BENCHMARK(BM_SeventhDerivativeOfPressedFormula_MeasuresOnly)->Unit(benchmark::kMillisecond);

}  // namespace
