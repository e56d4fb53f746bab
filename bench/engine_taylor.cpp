// Taylor polynomials of degree 10: time, peak heap and distinct subtrees per formula.
//
// Counters: distinct_subtrees (of the whole computation), deepest (levels of the deepest of
// them), peak_heap_MB (the most heap held at once during one polynomial, above what was held
// before it), defined (1 when the polynomial exists, 0 when a coefficient is undefined by the
// rules).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "math_stuff.h"
#include "objekty.h"
#include "symbolic_dag.h"

// Tracks the heap in use and its peak.
namespace {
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
  const char* formula;
  double x0;
};

const Case kCases[] = {
    {"tg(x)", 0.5},       {"sin(x)/x", 1},      {"x^x", 1},
    {"ln(1+x^2)", 0.5},   {"arctg(x)", 0.5},    {"1/(1+x^2)", 0.5},
    {"(x^2+1)/(x-3)", 0}, {"e^(sin(x))", 0},    {"sin(cos(x))", 0.5},
    {"x*ln(x)", 1},
};

constexpr uint8_t kDegree = 10;

void taylor_of_degree_ten(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(std::string(c.formula) + " at " + std::to_string(c.x0));
  create_calculation_state(96);
  int32_t error = 0;
  TNodeRef function = parse_formula(c.formula, error);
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

BENCHMARK(taylor_of_degree_ten)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace
