// The derivative command's road on large and deep trees: the derivative, the simplifier, the
// text form and the tree walkers give exactly what the literal recursive algorithms give, and
// none of them recurses deeper than the stack allows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "deep_stack.h"
#include "leaf_memo.h"
#include "literal_symbolic.h"
#include "numbers.h"
#include "symbolic_support.h"
#include "vystup.h"

namespace {

using symbolic_test::function_of;
using symbolic_test::operator_of;
using symbolic_test::parsed;
using symbolic_test::Tree;

class LargeTrees : public symbolic_test::SymbolicTest {};

// Same kinds, numbers equal to the bit and the very same shared leaf cells; walked without
// recursion, so it compares trees of any depth.
bool same_trees(TNodeRef a, TNodeRef b) {
  std::vector<std::pair<TNodeRef, TNodeRef>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [p, q] = pending.back();
    pending.pop_back();
    if (p == nullptr || q == nullptr) {
      if (p != q) return false;
      continue;
    }
    const Tprvek* m = p->node;
    const Tprvek* n = q->node;
    if (m->kind != n->kind) return false;
    if (is_shared_leaf_kind(m->kind)) {
      if (p != q) return false;
      continue;
    }
    if (std::bit_cast<uint64_t>(m->value) != std::bit_cast<uint64_t>(n->value)) return false;
    pending.emplace_back(m->left, n->left);
    pending.emplace_back(m->right, n->right);
  }
  return true;
}

std::string text_of(TNodeRef tree) {
  std::string text;
  formula_text(tree, 0, text);
  return text;
}

// Derives and simplifies by both roads, compares every step and hands on the engine's result.
// False once a derivative cannot be made.
bool derive_both_ways(TNodeRef& tree, const std::string& what) {
  parse_error = 0;
  TNodeRef literal_derivative = nullptr;
  run_with_stack_for_depth(tree_depth(tree), [&] { literal_derivative = literal::derive(tree); });
  const int32_t literal_error = parse_error;
  parse_error = 0;
  TNodeRef derivative = derive(tree);
  EXPECT_EQ(parse_error, literal_error) << what;
  EXPECT_TRUE(same_trees(derivative, literal_derivative)) << what << ": derivative";
  run_with_stack_for_depth(tree_depth(literal_derivative),
                           [&] { literal::simplify(literal_derivative); });
  simplify(derivative);
  EXPECT_TRUE(same_trees(derivative, literal_derivative)) << what << ": simplified";
  free_tree(literal_derivative);
  free_tree(tree);
  tree = derivative;
  return parse_error == 0;
}

TEST_F(LargeTrees, RepeatedDerivativesAreTheLiteralOnes) {
  const char* const formulas[] = {
      "x^x*sin(x)/ln(x)",
      "x*x*x*x*x*x",
      "sin(sin(sin(sin(x))))",
      "a*x^2+b*x+c",
      "e^(x^2)/cotg(x)-tg(x)^(1/x)",
      "arcsin(x/2)+arccos(x)-arctg(a*x)+arccotg(x^x)",
      "x log 2 + 2 log x",
      "abs(x)*x",                // the second derivative needs sgn: error 5
      "ln(0-1)*x+2^10-sin(pi)",  // an undefined constant part stays unfolded
      "(x+0)*(1*x)-(0-x)+x^0+0^x",
      "x/(2-2)+1/0*x",
      "(x-(0-a))*(x-(0-2))",
      "cos(x)^2+sin(x)^2",
      "e^x*pi^x*a^x*x^a",
  };
  for (const char* formula : formulas) {
    TNodeRef tree = parsed(formula);
    for (int press = 1; press <= 5 && live_node_count() < 200'000; ++press) {
      if (!derive_both_ways(tree, std::string(formula) + " press " + std::to_string(press))) break;
    }
    free_tree(tree);
  }
}

// Random trees over every node kind the walkers know: numbers (zero, one, integral, negative,
// fractional, huge, infinite), e, pi, parameters, x, every operator with the log token, every
// function with sgn.
class RandomTrees {
 public:
  explicit RandomTrees(uint32_t seed) : random_(seed) {}

  TNodeRef make(int size) {
    if (size <= 1) return leaf();
    const int pick = below(16);
    if (pick < 6) {
      static const int32_t kFunctions[] = {kSin, kCos, kTg,     kAbs,    kLn,    kCotg,
                                           kArcsin, kArccos, kArctg, kArccotg, kSgn};
      return function_of(kFunctions[below(11)], make(size - 1));
    }
    const int left_size = 1 + below(size - 1);
    const int32_t kind = pick < 15 ? kPlus + below(5) : kLog;
    TNodeRef left = make(left_size);
    return operator_of(kind, left, make(size - left_size));
  }

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  TNodeRef leaf() {
    static const double kNumbers[] = {0, 1, -1, 2, 3, -2.5, 0.5, 1e300, -0.0, HUGE_VAL};
    switch (below(8)) {
      case 0:
      case 1:
        return new_node(kNumber, kNumbers[below(10)]);
      case 2:
        return new_node(below(2) == 0 ? kConstE : kConstPi, 0);
      case 3:
        return parameter('a' + below(2));
      default:
        return x_node;
    }
  }

  static TNodeRef parameter(char name) {
    TNodeRef& slot = parameter_slot(name - kParameterCharOffset);
    if (slot == nullptr) {
      slot = new_node(name - kParameterCharOffset, 1.5);
    }
    return slot;
  }

  std::mt19937 random_;
};

void collect_subtrees(TNodeRef tree, std::vector<TNodeRef>& subtrees) {
  subtrees.push_back(tree);
  const int32_t kind = tree->node->kind;
  if (is_binary_kind(kind) || is_function_kind(kind)) collect_subtrees(tree->node->left, subtrees);
  if (is_binary_kind(kind)) collect_subtrees(tree->node->right, subtrees);
}

TEST_F(LargeTrees, RandomTreesOverEveryKindAreWalkedAsLiterally) {
  RandomTrees trees(20261226);
  for (int i = 0; i < 400; ++i) {
    TNodeRef tree = trees.make(1 + i % 40);
    const std::string what = "tree " + std::to_string(i) + ": " + text_of(tree);

    std::vector<TNodeRef> subtrees;
    collect_subtrees(tree, subtrees);
    TLeafMemo holds_x(TLeafMemo::Search::x);
    TLeafMemo holds_variable(TLeafMemo::Search::variable);
    for (TNodeRef subtree : subtrees) {
      EXPECT_EQ(has_x(subtree), literal::has_x(subtree)) << what;
      EXPECT_EQ(has_variable(subtree), literal::has_variable(subtree)) << what;
      EXPECT_EQ(holds_x.holds(subtree), literal::has_x(subtree)) << what;
      EXPECT_EQ(holds_variable.holds(subtree), literal::has_variable(subtree)) << what;
    }
    Tree copy(copy_tree(tree));
    Tree literal_copy(literal::copy_tree(tree));
    EXPECT_TRUE(same_trees(copy.get(), literal_copy.get())) << what;
    EXPECT_TRUE(same_trees(copy.get(), tree)) << what;

    literal::simplify(literal_copy.get());
    simplify(copy.get());
    EXPECT_TRUE(same_trees(copy.get(), literal_copy.get())) << what << ": simplified";
    for (int press = 1; press <= 2; ++press) {
      if (!derive_both_ways(tree, what + " press " + std::to_string(press))) break;
    }
    free_tree(tree);
  }
  parse_error = 0;
}

// The simplifier folds and applies the identities in one walk. Where an identity reads an
// operand, that operand must already be folded (or, without a variable and undefined, left as it
// is); where a rule stops the identities, what it keeps must still be folded, and nothing more.
TEST_F(LargeTrees, SimplifyingInOneWalkIsFoldingTheWholeTreeAndThenTheIdentities) {
  for (const char* formula : {
           // operands folded before the rule reads them
           "(2*3 - 6) + x", "x + (2 - 2)", "(x + 0*5)*(3 - 2)", "x^(2 - 1)", "x^(1 - 1)",
           "(1 - 1)^x", "(4 - 3)*x", "x*(2 - 2)", "(x - 0)*(1 + 0)^(5 - 4)",
           "sin(x*(2 - 1)) + cos((3 - 3) + x)",
           // the difference of a difference: its left operand folded first, or left undefined
           "x - (0*2 - x)", "x - (1 - 1 - x*2)", "x - (ln(0 - 1) - x)", "x - (2 - 5)",
           "x - (-(3))", "x - (2*x - 2*x)",
           // a rule that stops: what it keeps is folded, but gets no identities
           "(x*(2 - 2)) - (2 - 5)", "(x + (1 - 1)) - (0 - (x*(3 - 2)))",
           "(x^(1 + 0)) - (-(x*(4 - 3)*1))",
           // a part without a variable that cannot be folded still gets the identities
           "x + ln(0 - 1)*0", "ln(0 - 1)*1 + x", "x*(ln(0 - 1)^1)", "(1/0 + 0)*x - (1/0 - x)",
           "x/(0*ln(0-1)) + (2 - 2)/x", "ln(0 - 1) + 0", "(0 - 1)^0.5*x*1",
           // parameters are variables to the folding
           "a*(2 - 1) + (a - a)", "x - (0 - a*(1 + 1))", "(b + 0)^(3 - 2) - (0*b - x)"}) {
    Tree tree(parsed(formula));
    Tree literal_copy(literal::copy_tree(tree.get()));
    literal::simplify(literal_copy.get());
    simplify(tree.get());
    EXPECT_TRUE(same_trees(tree.get(), literal_copy.get()))
        << formula << ": " << text_of(tree.get()) << " instead of " << text_of(literal_copy.get());
  }
}

// ((((x * 2 + x) - sin(x)) / 3) * 2 + x) ... `levels` deep, and the value of its derivative at
// x computed level by level.
TNodeRef deep_chain(int levels) {
  TNodeRef tree = x_node;
  for (int i = 0; i < levels; ++i) {
    switch (i % 4) {
      case 0:
        tree = operator_of(kTimes, tree, new_node(kNumber, 2));
        break;
      case 1:
        tree = operator_of(kPlus, tree, x_node);
        break;
      case 2:
        tree = operator_of(kMinus, tree, function_of(kSin, x_node));
        break;
      default:
        tree = operator_of(kDivide, tree, new_node(kNumber, 3));
        break;
    }
  }
  return tree;
}

double chain_slope(int levels, double x) {
  double slope = 1;
  for (int i = 0; i < levels; ++i) {
    switch (i % 4) {
      case 0:
        slope *= 2;
        break;
      case 1:
        slope += 1;
        break;
      case 2:
        slope -= std::cos(x);
        break;
      default:
        slope /= 3;
        break;
    }
  }
  return slope;
}

TEST_F(LargeTrees, DeepChainsAreTheLiteralOnesAtAModerateDepth) {
  TNodeRef tree = deep_chain(3001);
  for (int press = 1; press <= 2; ++press) {
    ASSERT_TRUE(derive_both_ways(tree, "press " + std::to_string(press)));
  }
  free_tree(tree);
}

// 200,000 levels: the walkers on this thread's own stack, the derivative, the simplifier and
// the text form wherever they run.
TEST_F(LargeTrees, TwoHundredThousandLevelsNeverExhaustTheStack) {
  constexpr int kLevels = 200'000;
  Tree chain(deep_chain(kLevels));
  // The searches go down the left operands first, all the way to the x deepest down.
  EXPECT_TRUE(has_x(chain.get()));
  EXPECT_TRUE(has_variable(chain.get()));

  Tree copy(copy_tree(chain.get()));
  EXPECT_TRUE(same_trees(copy.get(), chain.get()));
  const int64_t nodes = live_node_count();
  free_tree(copy.get());
  EXPECT_LT(live_node_count(), nodes);

  Tree derivative(derive(chain.get()));
  EXPECT_EQ(parse_error, 0);
  simplify(derivative.get());
  double slope = 0;
  bool defined = true;
  x_node->node->value = 0.5;
  run_with_stack_for_depth(tree_depth(derivative.get()),
                           [&] { slope = evaluate(derivative.get()->node, defined); });
  ASSERT_TRUE(defined);
  const double expected = chain_slope(kLevels, 0.5);
  EXPECT_NEAR(slope, expected, 1e-9 * std::fabs(expected) + 1e-9);
  const std::string text = text_of(derivative.get());
  EXPECT_GT(text.size(), static_cast<size_t>(kLevels));
}

TEST_F(LargeTrees, NumbersOfALargeFormulaAreWrittenEachAsAlone) {
  const char saved = DecimalSeparator();
  for (const char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    std::string expected;
    TNodeRef sum = nullptr;
    for (int i = 0; i < 600; ++i) {
      const double value = (i % 150) * 0.37 - 20 + (i % 7 == 0 ? -0.0 : 0.0005);
      TNodeRef number = new_node(kNumber, value);
      std::string symbol;
      node_symbol(number->node, symbol);
      expected += (i == 0 ? "" : " + ") + symbol;
      sum = sum == nullptr ? number : operator_of(kPlus, sum, number);
    }
    Tree tree(sum);
    EXPECT_EQ(text_of(tree.get()), expected) << separator;
  }
  SetDecimalSeparator(saved);
}

}  // namespace
