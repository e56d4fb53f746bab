// The engine's steps of the derivative command (derive, simplify, text form) on large and deep
// trees, and the tree walkers (copy, free) on them:
// - the derivative of x*x*...*x (1000 factors) and of sin(sin(...sin(x)...)) 999 deep;
// - x^x*sin(x)/ln(x) derived and simplified 5 and 6 times (the trees the 6th and 7th press of
//   "Derivuj" derive);
// - a chain of +, -, * and / 100,000 deep, a tree no formula gives but a chain of commands can.
#include <benchmark/benchmark.h>

#include <string>

#include "large_inputs.h"
#include "math_stuff.h"
#include "objekty.h"
#include "vystup.h"

namespace {

using namespace large_inputs;

class State {
 public:
  State() {
    create_calculation_state(96);
    parse_error = 0;
  }
  ~State() { release_calculation_state(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

class Tree {
 public:
  explicit Tree(TNodeRef root) : root_(root) {}
  ~Tree() { free_tree(root_); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  TNodeRef& get() { return root_; }

 private:
  TNodeRef root_;
};

TNodeRef parsed(const std::string& text) {
  int32_t error = 0;
  return parse_formula(text, error);
}

TNodeRef op(int32_t kind, TNodeRef left, TNodeRef right) {
  TNodeRef cell = new_node(kind, 0);
  cell->node->left = left;
  cell->node->right = right;
  return cell;
}

// ((((x * 2 + x) - sin(x)) / 3) * 2 + x) ... levels deep: a chain whose derivative grows in
// proportion to it, with the rules of +, -, * and / at every level.
TNodeRef deep_chain(int levels) {
  TNodeRef tree = x_node;
  for (int i = 0; i < levels; ++i) {
    switch (i % 4) {
      case 0:
        tree = op(kTimes, tree, new_node(kNumber, 2));
        break;
      case 1:
        tree = op(kPlus, tree, x_node);
        break;
      case 2: {
        TNodeRef sine = new_node(kSin, 0);
        sine->node->left = x_node;
        tree = op(kMinus, tree, sine);
        break;
      }
      default:
        tree = op(kDivide, tree, new_node(kNumber, 3));
        break;
    }
  }
  return tree;
}

TNodeRef simplified_derivative(TNodeRef tree) {
  TNodeRef derivative = derive(tree);
  simplify(derivative);
  return derivative;
}

// The tree that the n-th press of "Derivuj" derives.
TNodeRef pressed_times(const char* formula, int presses) {
  TNodeRef tree = parsed(formula);
  for (int i = 1; i < presses; ++i) {
    TNodeRef next = simplified_derivative(tree);
    free_tree(tree);
    tree = next;
  }
  return tree;
}

TNodeRef input_of(int which) {
  switch (which) {
    case 0:
      return parsed(product_of_x(1000));
    case 1:
      return parsed(nested("sin", "x", 999));
    case 2:
      return pressed_times("x^x*sin(x)/ln(x)", 6);
    case 3:
      return pressed_times("x^x*sin(x)/ln(x)", 7);
    default:
      return deep_chain(100'000);
  }
}

const char* const kInputNames[] = {"product of 1000 x", "sin nest 999", "press 6", "press 7",
                                   "chain 100000 deep"};

void name_input(benchmark::State& state) { state.SetLabel(kInputNames[state.range(0)]); }

void BM_Derive(benchmark::State& state) {
  State calculation;
  Tree input(input_of(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    TNodeRef derivative = derive(input.get());
    state.PauseTiming();
    free_tree(derivative);
    state.ResumeTiming();
  }
  name_input(state);
}

void BM_Simplify(benchmark::State& state) {
  State calculation;
  Tree input(input_of(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    Tree derivative(derive(input.get()));
    state.ResumeTiming();
    simplify(derivative.get());
    state.PauseTiming();
    free_tree(derivative.get());
    state.ResumeTiming();
  }
  name_input(state);
}

void BM_Text(benchmark::State& state) {
  State calculation;
  Tree input(input_of(static_cast<int>(state.range(0))));
  Tree derivative(simplified_derivative(input.get()));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    formula_text(derivative.get(), 0, text);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["text_kB"] = static_cast<double>(bytes) / 1000.0;
  name_input(state);
}

void BM_CopyAndFree(benchmark::State& state) {
  State calculation;
  Tree input(input_of(static_cast<int>(state.range(0))));
  Tree derivative(simplified_derivative(input.get()));
  for (auto _ : state) {
    TNodeRef copy = copy_tree(derivative.get());
    benchmark::DoNotOptimize(has_variable(copy));
    free_tree(copy);
  }
  name_input(state);
}

BENCHMARK(BM_Derive)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simplify)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndFree)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
