// The evaluator and the compiled program against the same formulas written in C++ and in
// muparser, sample by sample as the plot calls them, and the parser on the same texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "eval_program.h"
#include "math_stuff.h"
#include "objekty.h"

#ifdef RALVEX_WITH_MUPARSER
#include <muParser.h>
#endif

// Counts every allocation, so the evaluator's runs can show that they make none.
namespace {
std::atomic<int64_t> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kPi = 3.141592653589793;

// The x of successive plot samples: 1024 points over [-3, 3).
const std::array<double, 1024>& samples() {
  static const std::array<double, 1024> xs = [] {
    std::array<double, 1024> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = -3.0 + 6.0 * i / values.size();
    return values;
  }();
  return xs;
}

const char* const kFormulas[] = {
    "x",
    "sin(x) + a*x^2",
    "(a^2/sin(2*pi/b))-a/2",
    "(x^3 - 2*x)/(x^2 + 1)",
    "e^sin(x) * ln(x^2 + 1)",
};

#ifdef RALVEX_WITH_MUPARSER
// The same formulas in muparser's syntax.
const char* const kMuparserFormulas[] = {
    "x",
    "sin(x) + a*x^2",
    "(a^2/sin(2*_pi/b))-a/2",
    "(x^3 - 2*x)/(x^2 + 1)",
    "_e^sin(x) * ln(x^2 + 1)",
};
#endif

template <int N>
inline double by_hand(double x, double a, double b) {
  if constexpr (N == 0) return x;
  if constexpr (N == 1) return std::sin(x) + a * (x * x);
  if constexpr (N == 2) return (a * a / std::sin(2 * kPi / b)) - a / 2;
  if constexpr (N == 3) return (x * x * x - 2 * x) / (x * x + 1);
  if constexpr (N == 4) return std::exp(std::sin(x)) * std::log(x * x + 1);
}

// The calculation state, made once, with a = 1.1 and b = 2.2.
void ensure_state() {
  static bool made = false;
  if (made) return;
  made = true;
  create_calculation_state(96);
  int32_t error = 0;
  TNodeRef parameters_used = parse_formula("a+b", error);
  free_tree(parameters_used);
  parameter_slot('a' - 50)->node->value = 1.1;
  parameter_slot('b' - 50)->node->value = 2.2;
}

// Evaluates the formula's tree at the samples' x, one per iteration, through what `make_run`
// makes of the tree: a callable taking the flag and giving the value.
template <class MakeRun>
void sample_formula(benchmark::State& state, MakeRun make_run) {
  ensure_state();
  const char* formula = kFormulas[state.range(0)];
  int32_t error = 0;
  TNodeRef tree = parse_formula(formula, error);
  if (error != 0) {
    state.SkipWithError("parse error");
    return;
  }
  {
    auto run = make_run(tree);
    const auto& xs = samples();
    std::size_t i = 0;
    bool all_ok = true;
    const int64_t allocations_before = allocations;
    for (auto _ : state) {
      x_node->node->value = xs[i++ & 1023];
      bool ok = true;
      benchmark::DoNotOptimize(run(ok));
      all_ok = all_ok && ok;
    }
    state.counters["allocations"] = static_cast<double>(allocations - allocations_before);
    if (!all_ok) state.SkipWithError("undefined value");
  }
  state.SetLabel(formula);
  free_tree(tree);
}

void BM_evaluate(benchmark::State& state) {
  sample_formula(state, [](TNodeRef tree) {
    return [root = tree->node](bool& ok) { return evaluate(root, ok); };
  });
}

// The tree compiled once, as a curve does before its samples.
void BM_compiled(benchmark::State& state) {
  sample_formula(state, [](TNodeRef tree) {
    return [program = TEvalProgram(tree->node)](bool& ok) mutable { return program.evaluate(ok); };
  });
}

#ifdef RALVEX_WITH_MUPARSER
// muparser reads x and the parameters from the same doubles as the trees do.
void BM_muparser(benchmark::State& state) {
  ensure_state();
  const char* formula = kMuparserFormulas[state.range(0)];
  mu::Parser parser;
  try {
    parser.DefineVar("x", &x_node->node->value);
    parser.DefineVar("a", &parameter_slot('a' - 50)->node->value);
    parser.DefineVar("b", &parameter_slot('b' - 50)->node->value);
    parser.SetExpr(formula);
    parser.Eval();
  } catch (const mu::Parser::exception_type& failure) {
    state.SkipWithError(failure.GetMsg().c_str());
    return;
  }
  const auto& xs = samples();
  std::size_t i = 0;
  for (auto _ : state) {
    x_node->node->value = xs[i++ & 1023];
    benchmark::DoNotOptimize(parser.Eval());
  }
  state.SetLabel(formula);
}
#endif

// The derivative command pressed seven times on x^x*sin(x)/ln(x): 1.5 million nodes, copies of
// few distinct subtrees. Made once, kept for the benchmarks below.
TNodeRef seventh_derivative() {
  static TNodeRef tree = [] {
    ensure_state();
    int32_t error = 0;
    TNodeRef t = parse_formula("x^x*sin(x)/ln(x)", error);
    for (int press = 0; press < 7; ++press) {
      TNodeRef derivative = derive(t);
      simplify(derivative);
      free_tree(t);
      t = derivative;
    }
    return t;
  }();
  return tree;
}

// Compiling the tree, as a redraw does once per curve.
void BM_compile_seventh_derivative(benchmark::State& state) {
  const Tprvek* root = seventh_derivative()->node;
  std::size_t instructions = 0;
  for (auto _ : state) {
    TEvalProgram program(root);
    instructions = program.instruction_count();
    benchmark::DoNotOptimize(program);
  }
  state.counters["nodes"] = static_cast<double>(live_node_count());
  state.counters["instructions"] = static_cast<double>(instructions);
}

// One sample of its curve: through the compiled program, and walking the whole tree.
void BM_sample_seventh_derivative(benchmark::State& state) {
  const Tprvek* root = seventh_derivative()->node;
  TEvalProgram program(root);
  const bool compiled = state.range(0) == 1;
  const auto& xs = samples();
  std::size_t i = 0;
  for (auto _ : state) {
    x_node->node->value = 1.5 + xs[i++ & 1023] / 4;
    bool ok = true;
    benchmark::DoNotOptimize(compiled ? program.evaluate(ok) : evaluate(root, ok));
  }
  state.SetLabel(compiled ? "compiled" : "evaluate");
}

template <int N>
void BM_by_hand(benchmark::State& state) {
  ensure_state();
  const auto& xs = samples();
  std::size_t i = 0;
  for (auto _ : state) {
    // Read like the parameter nodes: from memory, at every sample.
    double x = xs[i++ & 1023];
    double a = parameter_slot('a' - 50)->node->value;
    double b = parameter_slot('b' - 50)->node->value;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(by_hand<N>(x, a, b));
  }
  state.SetLabel(kFormulas[N]);
}

void BM_parse(benchmark::State& state) {
  ensure_state();
  const std::string text = kFormulas[state.range(0)];
  for (auto _ : state) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(text, error);
    benchmark::DoNotOptimize(tree);
    free_tree(tree);
  }
  state.SetLabel(text);
}

// On a busy machine the fastest of several repetitions is the fairest figure, and repetitions
// taken in turns see the same changes of clock speed:
// --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
// --benchmark_enable_random_interleaving=true
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_evaluate)->DenseRange(0, 4)->ComputeStatistics("min", fastest);
BENCHMARK(BM_compiled)->DenseRange(0, 4)->ComputeStatistics("min", fastest);
#ifdef RALVEX_WITH_MUPARSER
BENCHMARK(BM_muparser)->DenseRange(0, 4)->ComputeStatistics("min", fastest);
#endif
BENCHMARK(BM_by_hand<0>)->ComputeStatistics("min", fastest);
BENCHMARK(BM_by_hand<1>)->ComputeStatistics("min", fastest);
BENCHMARK(BM_by_hand<2>)->ComputeStatistics("min", fastest);
BENCHMARK(BM_by_hand<3>)->ComputeStatistics("min", fastest);
BENCHMARK(BM_by_hand<4>)->ComputeStatistics("min", fastest);
BENCHMARK(BM_parse)->DenseRange(0, 4)->ComputeStatistics("min", fastest);
BENCHMARK(BM_compile_seventh_derivative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sample_seventh_derivative)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
