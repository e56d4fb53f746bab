/*
 * Checks symbolic differentiation in two ways: by the exact printed shape of the derived tree, and
 * by its value against a numeric slope. Formula text or hand-built nodes become a tree, derive
 * makes a second tree from it, simplify reworks that one in place, and shape or evaluate reads the
 * outcome. The error code, the node of x and the parameter slots are shared by the trees, so tests
 * set them before relying on them. The closing tests go for depth: sums nested thousands of levels
 * deep and a recursion too large for an ordinary thread stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "deep_stack.h"
#include "symbolic_dag.h"
#include "symbolic_support.h"

namespace {

using symbolic_test::function_of;
using symbolic_test::identical_trees;
using symbolic_test::operator_of;
using symbolic_test::parsed;
using symbolic_test::Tree;

class Derivative : public symbolic_test::SymbolicTest {};

struct Case {
  const char* formula;
  // Written as shape() prints a tree, the operator or function first and its operands in
  // parentheses. The text fixes the tree itself, not just its value: 2*3 must give *(2, 0), while
  // 2+3 must give a bare 0.
  const char* derivative;  // unsimplified
};

// Every leaf, every operator by which operands hold x, every function with and without x.
const Case kRules[] = {
    {"x", "1"},
    {"5", "0"},
    {"pi", "0"},
    {"e", "0"},
    {"a", "0"},
    {"x+5", "1"},
    {"5+x", "1"},
    {"2+3", "0"},
    {"x+x", "+(1, 1)"},
    {"x-5", "1"},
    {"5-x", "-(0, 1)"},
    {"a-x", "-(0, 1)"},
    {"sin(2)-x", "-(0, 1)"},
    {"x-x", "-(1, 1)"},
    {"2-3", "0"},
    {"x*x", "+(*(1, x), *(x, 1))"},
    {"3*x", "*(3, 1)"},
    {"x*3", "*(1, 3)"},
    {"2*3", "*(2, 0)"},
    {"a*x", "*(a, 1)"},
    {"x/2", "/(*(1, 2), ^(2, 2))"},
    {"1/x", "/(-(0, *(1, 1)), ^(x, 2))"},
    {"x/x", "/(-(*(1, x), *(x, 1)), ^(x, 2))"},
    {"2/3", "0"},
    {"x^2", "*(*(2, ^(x, -(2, 1))), 1)"},
    {"x^a", "*(*(a, ^(x, -(a, 1))), 1)"},
    {"e^x", "*(^(e, x), 1)"},
    {"2^x", "*(^(2, x), *(1, ln(2)))"},
    {"2.718281828459045^x", "*(^(2.718281828459045, x), *(1, ln(2.718281828459045)))"},
    {"x^x", "*(^(x, x), +(*(1, ln(x)), *(x, /(1, x))))"},
    {"2^3", "0"},
    {"sin(x)", "*(cos(x), 1)"},
    {"cos(x)", "*(-(0, sin(x)), 1)"},
    {"tg(x)", "/(1, ^(cos(x), 2))"},
    {"abs(x)", "*(sgn(x), 1)"},
    {"ln(x)", "/(1, x)"},
    {"cotg(x)", "-(0, /(1, ^(sin(x), 2)))"},
    {"arcsin(x)", "/(1, ^(-(1, ^(x, 2)), 0.5))"},
    {"arccos(x)", "-(0, /(1, ^(-(1, ^(x, 2)), 0.5)))"},
    {"arctg(x)", "/(1, +(1, ^(x, 2)))"},
    {"arccotg(x)", "-(0, /(1, +(1, ^(x, 2))))"},
    {"sin(2)", "0"},
    {"abs(3)", "0"},
    {"ln(a)", "0"},
    {"sin(x^2)", "*(cos(^(x, 2)), *(*(2, ^(x, -(2, 1))), 1))"},
    {"(2*x)^x", "*(^(*(2, x), x), +(*(1, ln(*(2, x))), *(x, /(*(2, 1), *(2, x)))))"},
    {"2 log x", "/(*(/(1, x), ln(2)), ^(ln(2), 2))"},
    {"x log 2", "/(-(0, *(ln(2), /(1, x))), ^(ln(x), 2))"},
};

TEST_F(Derivative, RulesByKindAndByWhichOperandsHoldX) {
  for (const Case& c : kRules) {
    Tree function(parsed(c.formula));
    // Printed before derive runs, so that the last check of the loop can show that the input tree
    // was left unchanged.
    const std::string before = function.shape();
    Tree derivative(derive(function.get()));
    EXPECT_EQ(derivative.shape(), c.derivative) << c.formula;
    EXPECT_EQ(parse_error, 0) << c.formula;
    EXPECT_EQ(function.shape(), before) << c.formula;
  }
}

TEST_F(Derivative, SharedSubtreesGiveTheSameDerivativeAndSimplification) {
  for (const Case& c : kRules) {
    Tree function(parsed(c.formula));
    Tree plain(derive(function.get()));
    symbolic::SharedSubtrees store;
    const symbolic::SharedRef shared = store.derivative(store.import(function.get()));
    Tree expanded(store.expand(shared));
    EXPECT_TRUE(identical_trees(plain.get(), expanded.get())) << c.formula;
    // This rewrites the plain tree in place, so the unsimplified comparison has to come first.
    simplify(plain.get());
    Tree simplified(store.expand(store.simplified(shared)));
    EXPECT_TRUE(identical_trees(plain.get(), simplified.get())) << c.formula;
  }
}

// Collects the cells of the nodes that a tree owns (all but the shared leaves).
void owned_cells(TNodeRef tree, std::vector<TNodeRef>& cells) {
  // Leaves such as x are linked from many places at once; collecting them would make the
  // uniqueness check below fail on correct trees.
  if (is_shared_leaf_kind(tree->node->kind)) return;
  cells.push_back(tree);
  if (tree->node->left != nullptr) owned_cells(tree->node->left, cells);
  if (tree->node->right != nullptr) owned_cells(tree->node->right, cells);
}

TEST_F(Derivative, ResultOwnsFreshNodesAndLinksTheSharedLeaves) {
  Tree function(parsed("x^x * sin(a*x) / (x-a)"));
  const std::string before = function.shape();
  Tree derivative(derive(function.get()));
  std::vector<TNodeRef> input;
  std::vector<TNodeRef> result;
  owned_cells(function.get(), input);
  owned_cells(derivative.get(), result);
  std::set<const void*> seen;
  for (TNodeRef cell : input) seen.insert(cell->node);
  for (TNodeRef cell : result) {
    // The input's nodes are already in the set, so a failed insert means either that the
    // derivative reuses a node of the function or that two of its own links lead to one node.
    EXPECT_TRUE(seen.insert(cell->node).second) << "a node taken over or referenced twice";
  }
  // The derivative follows later changes of the parameter's value, as the function does.
  set_x(0.7);
  // Both evaluations share this flag and neither resets it, so one check after them covers both.
  bool ok = true;
  const double at_one = evaluate(derivative.get()->node, ok);
  set_parameter('a', 2);
  const double at_two = evaluate(derivative.get()->node, ok);
  EXPECT_TRUE(ok);
  EXPECT_NE(at_one, at_two);
  // Freeing the derivative leaves the function intact.
  free_tree(derivative.get());
  EXPECT_EQ(function.shape(), before);
}

TEST_F(Derivative, KindsWithoutARuleSetErrorFiveAndBecomeZero) {
  struct ErrorCase {
    TNodeRef function;
    const char* derivative;
  };
  // The kLog node built here has no rule, whereas the text "2 log x" in kRules is expected to
  // derive as ln(x)/ln(2) does. In the sum and the product, the operand without a rule contributes
  // 0 and the rest is still derived.
  const ErrorCase cases[] = {
      {function_of(kSgn, x_node), "0"},
      {operator_of(kPlus, x_node, function_of(kSgn, x_node)), "+(1, 0)"},
      {operator_of(kTimes, function_of(kSgn, x_node), x_node),
       "+(*(0, x), *(sgn(x), 1))"},
      // sgn has no rule at all, also around a constant.
      {function_of(kSgn, new_node(kNumber, 2)), "0"},
      {operator_of(kLog, new_node(kNumber, 2), x_node), "0"},
      {new_node(2000, 0), "0"},
      {new_node(-1, 0), "0"},
  };
  for (const ErrorCase& c : cases) {
    Tree function(c.function);
    // The code stays at 5 once set, so without this reset a later case would pass on the error of
    // an earlier one.
    parse_error = 0;
    Tree derivative(derive(function.get()));
    EXPECT_EQ(parse_error, 5) << function.shape();
    EXPECT_EQ(derivative.shape(), c.derivative) << function.shape();
  }
  // The second derivative of abs meets the sign.
  Tree function(parsed("abs(x)"));
  parse_error = 0;
  Tree first(derive(function.get()));
  simplify(first.get());
  Tree second(derive(first.get()));
  EXPECT_EQ(parse_error, 5);
  // Error 5 is only ever set, never cleared.
  Tree plain(parsed("x^2"));
  Tree plain_derivative(derive(plain.get()));
  EXPECT_EQ(parse_error, 5);
}

// Writes x into the shared node, which the function and its derivative both read, and leaves it
// there. The flag is raised afresh so that an undefined point does not spoil the next one.
double value_at(TNodeRef tree, double x, bool& ok) {
  x_node->node->value = x;
  ok = true;
  return evaluate(tree->node, ok);
}

// The simplified derivative against a central difference of the function, at points where
// both are defined.
TEST_F(Derivative, AgreesWithCentralDifferences) {
  const char* formulas[] = {
      "x^3 - 2*x + 7",   "5 - x",          "x*x*x - x",        "(x^2+1)/(x-3)",
      "1/x",             "x^x",            "2^x",              "e^(2*x)",
      "x^a",             "a^x",            "x^2.5",            "sin(x)*cos(x)",
      "tg(x)",           "abs(x-1)",       "ln(x^2+1)",        "cotg(x)",
      "arcsin(x/3)",     "arccos(x/3)",    "arctg(x)",         "arccotg(2*x)",
      "2 log (x^2 + 1)", "sin(cos(x))",    "e^(sin(x))/x",     "x*ln(abs(x))",
  };
  // x^2.5 is real only at the four positive points, which still meets the minimum of three
  // comparisons.
  const double points[] = {-2.3, -1.3, -0.4, 0.35, 0.9, 1.7, 2.6};
  // The error of a central difference shrinks with h squared, about 1e-10 here, and rounding adds
  // about 1e-16 / 1e-5 = 1e-11 for values near 1. Both stay far below the tolerance of 1e-5.
  constexpr double h = 1e-5;
  for (const char* formula : formulas) {
    Tree function(parsed(formula));
    // The slot of a can be null, so it is tested before a value is stored through it.
    if (parameter_slot('a' - kParameterCharOffset) != nullptr) set_parameter('a', 1.7);
    Tree derivative(derive(function.get()));
    simplify(derivative.get());
    ASSERT_EQ(parse_error, 0) << formula;
    int compared = 0;
    for (double x : points) {
      bool ok_d = true;
      bool ok_above = true;
      bool ok_below = true;
      const double d = value_at(derivative.get(), x, ok_d);
      const double above = value_at(function.get(), x + h, ok_above);
      const double below = value_at(function.get(), x - h, ok_below);
      if (!ok_d || !ok_above || !ok_below) continue;
      const double difference = (above - below) / (2 * h);
      // The tolerance is relative for steep slopes and absolute for flat ones: a slope of 200
      // allows 2e-3, a slope of 0.1 allows 1e-5.
      EXPECT_NEAR(d, difference, 1e-5 * std::max(1.0, std::fabs(difference)))
          << formula << " at " << x;
      ++compared;
    }
    // Undefined points are skipped, so without this a formula undefined at all of them would pass
    // unnoticed.
    EXPECT_GE(compared, 3) << formula;
  }
}

// Derivatives are deeper than their input: a derived function derived again must not exhaust
// the stack, whatever its depth.
TEST_F(Derivative, DeepTreesAreDerivedAndSimplified) {
  constexpr int kTerms = 6000;
  TNodeRef sum = x_node;
  // Each pass puts the previous sum on the left, giving 5999 additions in one chain; with the leaf
  // at the bottom that makes 6000 levels. The derivative has a 1 in place of each x, which
  // simplify must fold to 6000.
  for (int i = 1; i < kTerms; ++i) sum = operator_of(kPlus, sum, x_node);
  Tree function(sum);
  Tree derivative(derive(function.get()));
  EXPECT_EQ(tree_depth(derivative.get()), kTerms);
  simplify(derivative.get());
  EXPECT_EQ(derivative.shape(), std::to_string(kTerms));
}

TEST(DeepStack, RecursionFarBeyondAThreadStackRunsOnAHelper) {
  constexpr int64_t kDepth = 200'000;
  std::function<int64_t(int64_t)> count_down = [&](int64_t n) -> int64_t {
    // Being volatile, the array has to be really written at each level. At 64 bytes each, 200,000
    // levels need at least 12.8 million bytes of stack. Its zero also ends the count, so the
    // result equals the depth.
    volatile char frame[64] = {};
    return n == 0 ? frame[0] : 1 + count_down(n - 1);
  };
  int64_t reached = 0;
  // The lambda writes to a local of this function by reference, so the call must not return before
  // the work is finished.
  run_with_stack_for_depth(kDepth, [&] { reached = count_down(kDepth); });
  EXPECT_EQ(reached, kDepth);
  // Running out of memory on the helper reaches the caller as it would without the helper.
  EXPECT_THROW(run_with_stack_for_depth(kDepth, [] { throw std::bad_alloc(); }), std::bad_alloc);
}

}  // namespace
