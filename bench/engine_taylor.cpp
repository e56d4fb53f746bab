// Taylor polynomials of degree 10: time, peak heap and distinct subtrees per formula, beside
// GiNaC's series to the same degree where the bench build found GiNaC.
//
// Counters: distinct_subtrees (of the whole computation), deepest (levels of the deepest of
// them), peak_heap_MB (the most heap held at once during one
// polynomial, above what was held before it), defined (1 when the polynomial exists, 0 when a
// coefficient is undefined by the rules).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "large_inputs.h"
#include "math_stuff.h"
#include "objekty.h"
#include "symbolic_dag.h"

#ifdef RALVEX_BENCH_GINAC
#include <ginac/ginac.h>
#endif

// Tracks the heap in use and its peak.
namespace {

using namespace large_inputs;
int64_t heap_in_use = 0;
int64_t heap_peak = 0;

void* counted_allocation(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  heap_in_use += static_cast<int64_t>(malloc_usable_size(p));
  if (heap_in_use > heap_peak) heap_peak = heap_in_use;
  return p;
}

void counted_release(void* p) {
  if (p == nullptr) return;
  heap_in_use -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
void operator delete(void* p, std::size_t) noexcept { counted_release(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_release(p); }

namespace {

struct Case {
  std::string formula;
  double x0;
};

const Case kCases[] = {
    {"tg(x)", 0.5},       {"sin(x)/x", 1},      {"x^x", 1},
    {"ln(1+x^2)", 0.5},   {"arctg(x)", 0.5},    {"1/(1+x^2)", 0.5},
    {"(x^2+1)/(x-3)", 0}, {"e^(sin(x))", 0},    {"sin(cos(x))", 0.5},
    {"x*ln(x)", 1},
};

// Deep nests as the parser still accepts them, found by fuzzing the engine.
const Case kNests[] = {
    {nested("sin", "x", 999), 0.5},
    {nested("tg", "x", 100), 0.5},         // undefined from degree 3 on
    {nested("arcsin", "x/100", 998), 0.5},
};
const char* const kNestNames[] = {"sin(sin(...sin(x)...)) 999 deep",
                                  "tg(tg(...tg(x)...)) 100 deep",
                                  "arcsin(arcsin(...arcsin(x/100)...)) 998 deep"};

constexpr uint8_t kDegree = 10;

void taylor_of(benchmark::State& state, const Case& c, const std::string& label) {
  state.SetLabel(label + " at " + std::to_string(c.x0));
  create_calculation_state(96);
  int32_t error = 0;
  TNodeRef function = parse_formula(c.formula, error);
  if (error != 0) {
    state.SkipWithError("the formula does not parse");
    release_calculation_state();
    return;
  }
  x_node->node->value = c.x0;

  bool defined = false;
  symbolic::TaylorStats stats;
  const int64_t heap_before = heap_in_use;
  heap_peak = heap_in_use;
  for (auto _ : state) {
    parse_error = 0;
    bool ok = true;
    TNodeRef polynomial = symbolic::taylor_polynomial_shared(function, kDegree, ok, &stats);
    defined = ok && polynomial != nullptr;
    free_tree(polynomial);
  }
  state.counters["distinct_subtrees"] = static_cast<double>(stats.distinct_subtrees);
  state.counters["deepest"] = static_cast<double>(stats.deepest_subtree);
  state.counters["peak_heap_MB"] = static_cast<double>(heap_peak - heap_before) / (1 << 20);
  state.counters["defined"] = defined ? 1 : 0;
  free_tree(function);
  release_calculation_state();
}

void taylor_of_degree_ten(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  taylor_of(state, c, c.formula);
}
BENCHMARK(taylor_of_degree_ten)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

#ifdef RALVEX_BENCH_GINAC
// The same formula as a GiNaC expression, read from the parsed tree.
GiNaC::ex ginac_form(TNodeRef tree, const GiNaC::symbol& x) {
  const Tprvek* node = tree->node;
  const auto operand = [&](TNodeRef t) { return ginac_form(t, x); };
  switch (node->kind) {
    case kNumber: return GiNaC::numeric(node->value);
    case kConstE: return GiNaC::exp(GiNaC::ex(1));
    case kConstPi: return GiNaC::Pi;
    case kVariableX: return x;
    case kPlus: return operand(node->left) + operand(node->right);
    case kMinus: return operand(node->left) - operand(node->right);
    case kTimes: return operand(node->left) * operand(node->right);
    case kDivide: return operand(node->left) / operand(node->right);
    case kPower: return GiNaC::pow(operand(node->left), operand(node->right));
    case kSin: return GiNaC::sin(operand(node->left));
    case kCos: return GiNaC::cos(operand(node->left));
    case kTg: return GiNaC::tan(operand(node->left));
    case kAbs: return GiNaC::abs(operand(node->left));
    case kLn: return GiNaC::log(operand(node->left));
    case kCotg: return 1 / GiNaC::tan(operand(node->left));
    case kArcsin: return GiNaC::asin(operand(node->left));
    case kArccos: return GiNaC::acos(operand(node->left));
    case kArctg: return GiNaC::atan(operand(node->left));
    case kArccotg: return GiNaC::Pi / 2 - GiNaC::atan(operand(node->left));
    default: throw std::invalid_argument("no GiNaC form");
  }
}

// GiNaC's power series to the same degree (order 11: terms up to (x - x0)^10).
void ginac_series_of_degree_ten(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.formula + " at " + std::to_string(c.x0));
  create_calculation_state(96);
  int32_t error = 0;
  TNodeRef function = parse_formula(c.formula, error);
  const GiNaC::symbol x("x");
  const GiNaC::ex f = ginac_form(function, x);
  const GiNaC::ex point = x == GiNaC::numeric(c.x0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.series(point, kDegree + 1));
  }
  free_tree(function);
  release_calculation_state();
}
BENCHMARK(ginac_series_of_degree_ten)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);
#endif

void taylor_of_nest(benchmark::State& state) {
  taylor_of(state, kNests[state.range(0)], kNestNames[state.range(0)]);
}
BENCHMARK(taylor_of_nest)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
