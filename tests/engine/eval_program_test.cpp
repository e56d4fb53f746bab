// The compiled program against the evaluator: the same value bits and the same flag on every
// formula, at every x, under every zero tolerance.
#include "eval_program.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine_test_formulas.h"
#include "evaluation_probes.h"
#include "math_stuff.h"
#include "objekty.h"
#include "symbolic_support.h"

namespace {

using symbolic_test::function_of;
using symbolic_test::operator_of;
using symbolic_test::parsed;
using symbolic_test::Tree;

using evaluation_test::kInf;
using evaluation_test::kNaN;
using evaluation_test::kPi;
using evaluation_test::kToleranceStates;
using evaluation_test::kTwoTo63;
using evaluation_test::probe_points;
using evaluation_test::RandomTrees;
using evaluation_test::set_parameters_for;
using evaluation_test::tolerance_now;
using evaluation_test::ToleranceState;

class EvalProgramTest : public symbolic_test::SymbolicTest {
 protected:
  // The program and the evaluator at every probe point under every tolerance state, the
  // program compiled once before all of them. Returns the number of comparisons.
  static int64_t expect_same_everywhere(const Tprvek* root, const std::string& what) {
    TEvalProgram program(root);
    int64_t compared = 0;
    const ToleranceState saved{samples_per_pixel, scale.px_per_unit};
    for (const ToleranceState& state : kToleranceStates) {
      samples_per_pixel = state.samples_per_pixel;
      scale.px_per_unit = state.px_per_unit;
      for (double x : probe_points()) {
        x_node->node->value = x;
        set_parameters_for(x);
        compared += expect_same_at(program, root, what, x);
      }
    }
    samples_per_pixel = saved.samples_per_pixel;
    scale.px_per_unit = saved.px_per_unit;
    return compared;
  }

  static int64_t expect_same_at(TEvalProgram& program, const Tprvek* root,
                                const std::string& what, double x) {
    bool expected_ok = true;
    const double expected = evaluate(root, expected_ok);
    bool ok = true;
    const double value = program.evaluate(ok);
    EXPECT_EQ(ok, expected_ok) << what << " at x = " << x << ", tolerance " << tolerance_now();
    EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected))
        << what << " at x = " << x << ", tolerance " << tolerance_now() << ": " << value
        << " instead of " << expected;
    return 1;
  }

  static void make_parameters() { Tree made(parsed("a+b")); }
};

// A tree built by hand, freed without recursion: the deep ones are deeper than free_tree may go.
class OwnedTree {
 public:
  explicit OwnedTree(TNodeRef root) : root_(root) {}
  ~OwnedTree() {
    std::vector<TNodeRef> cells;
    auto keep = [&cells](TNodeRef cell) {
      if (cell != nullptr && cell->node != nullptr && !is_shared_leaf_kind(cell->node->kind))
        cells.push_back(cell);
    };
    keep(root_);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      keep(cells[i]->node->left);
      keep(cells[i]->node->right);
    }
    for (TNodeRef cell : cells) cell->node->left = cell->node->right = nullptr;
    for (TNodeRef cell : cells) free_tree(cell);
  }
  OwnedTree(const OwnedTree&) = delete;
  OwnedTree& operator=(const OwnedTree&) = delete;
  const Tprvek* root() const { return root_ != nullptr ? root_->node : nullptr; }

 private:
  TNodeRef root_;
};

// ---- the formulas of the engine's own tests -------------------------------------------------
TEST_F(EvalProgramTest, TableFormulasGiveWhatTheEvaluatorGives) {
  make_parameters();
  int parsed_formulas = 0;
  for (const char* text : engine_test::kTableFormulas) {
    int32_t error = 0;
    Tree tree(parse_formula(text, error));
    if (error != 0) continue;
    ++parsed_formulas;
    expect_same_everywhere(tree.get()->node, text);
  }
  EXPECT_GT(parsed_formulas, 200);
}

// ---- the Taylor bench formulas and their derivatives --------------------------------------------
TEST_F(EvalProgramTest, RepeatedDerivativesGiveWhatTheEvaluatorGives) {
  const char* const formulas[] = {"tg(x)",         "sin(x)/x",    "x^x",         "ln(1+x^2)",
                                  "arctg(x)",      "1/(1+x^2)",   "(x^2+1)/(x-3)",
                                  "e^(sin(x))",    "sin(cos(x))", "x*ln(x)"};
  for (const char* text : formulas) {
    Tree tree(parsed(text));
    for (int order = 0; order <= 6; ++order) {
      const std::string what = std::string(text) + " derived " + std::to_string(order) + "x";
      expect_same_everywhere(tree.get()->node, what);
      TNodeRef derivative = derive(tree.get());
      simplify(derivative);
      free_tree(tree.get());
      tree.get() = derivative;
    }
  }
}

// A derivative of a derivative copies whole subtrees: the program holds each of them once.
TEST_F(EvalProgramTest, CopiedSubtreesAreComputedOnce) {
  Tree tree(parsed("x^x*sin(x)/ln(x)"));
  for (int press = 0; press < 5; ++press) {
    TNodeRef derivative = derive(tree.get());
    simplify(derivative);
    free_tree(tree.get());
    tree.get() = derivative;
  }
  TEvalProgram program(tree.get()->node);
  const int64_t nodes = live_node_count();
  EXPECT_GT(nodes, 20000);
  EXPECT_LT(static_cast<int64_t>(program.instruction_count()) * 20, nodes);
  samples_per_pixel = 3;
  for (double x : {-1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 7.5}) {
    x_node->node->value = x;
    expect_same_at(program, tree.get()->node, "the fifth derivative", x);
  }
}

TEST_F(EvalProgramTest, EqualSubtreesShareOneInstruction) {
  struct Case {
    const char* formula;
    std::size_t instructions;
  };
  const Case cases[] = {
      {"x", 0},
      {"sin(x)*sin(x) + sin(x)*sin(x)", 3},
      {"(x+1)/(x+1)", 2},
      {"(x+1)/(1+x)", 3},          // the operands' order matters
      {"2*x + 2*x + 2", 3},
      {"e^x - e^x", 2},
      {"a*x + a*x", 2},
  };
  make_parameters();
  for (const Case& c : cases) {
    Tree tree(parsed(c.formula));
    EXPECT_EQ(TEvalProgram(tree.get()->node).instruction_count(), c.instructions) << c.formula;
  }
}

// ---- memoised subtrees under the flag ----------------------------------------------------------
// A subtree that the evaluator enters after the flag was cleared gives 0, even when the same
// subtree gave its value before; the program must not use that value there.
TEST_F(EvalProgramTest, SharedSubtreeReachedAfterTheFlagWasClearedGivesZero) {
  struct Case {
    const char* formula;
    double x;
    double expected;
    bool ok;
  };
  const Case cases[] = {
      // the second x+1 is entered with the flag false: 3 + (0 + 0), not 3 + (0 + 3)
      {"(x+1) + (ln(-1) + (x+1))", 2, 3, false},
      {"(x+1) * (ln(-1) + (x+1))", 2, 0, false},
      {"5 + ln(-1)", 2, 5, false},
      {"ln(-1) + 5", 2, 0, false},
      // right operand first: ln(x) fails, so x+1 on the left is never reached
      {"(x+1)/ln(x) + (x+1)", -2, 0, false},
      {"(x+1) - (x+1)/ln(x)", -2, -1, false},
      // the shared subtree is first met in the right operand, then in the left one
      {"(x-3)/(x-3) + (x-3)", 3, 0, false},
      {"(x-3) + (x-3)/(x-3)", 3, 0, false},
      {"(x-3)*2 - (x-3)/(x-3)", 4, 1, true},
      {"sin(x)^2 + sin(x)^2 - ln(sin(x))", -1, 2 * std::sin(-1.0) * std::sin(-1.0), false},
  };
  for (const Case& c : cases) {
    Tree tree(parsed(c.formula));
    x_node->node->value = c.x;
    bool ok = true;
    TEvalProgram program(tree.get()->node);
    const double value = program.evaluate(ok);
    EXPECT_EQ(ok, c.ok) << c.formula;
    EXPECT_EQ(value, c.expected) << c.formula;
    expect_same_at(program, tree.get()->node, c.formula, c.x);
  }
}

// A sum, difference or product beyond the doubles is undefined, also where what follows would
// make a finite number of it again: as a divisor, under sine or arctangent, as an exponent.
TEST_F(EvalProgramTest, SumsAndProductsBeyondTheDoublesAreUndefinedWhereverTheyGo) {
  struct Case {
    const char* formula;
    double x;
  };
  const Case cases[] = {
      {"1/(x*x)", 1e200},
      {"1/(x*x*2) + x", 1.5e154},
      {"2/(x + x + x)", 1e308},
      {"x/(x*x*x)", 1e103},
      {"(x*x - x*x)/2", 1e200},
      {"(x*x)/(x*x)", 1e200},
      {"sin(x*x*x) + 1", 1e103},
      {"arctg(x*x + 1) - x", 1e200},
      {"2^(0 - x*x)", 1e200},
      {"ln(x*x*x)", 1e103},
  };
  for (const Case& c : cases) {
    Tree tree(parsed(c.formula));
    TEvalProgram program(tree.get()->node);
    x_node->node->value = c.x;
    bool ok = true;
    program.evaluate(ok);
    EXPECT_FALSE(ok) << c.formula;
    expect_same_at(program, tree.get()->node, c.formula, c.x);
  }
}

// Near the largest double: a constant of 10^300 takes a sum beyond it, 1 does not; a factor 2
// takes a product beyond it, -1 does not, nor 0.5 unless its other factor is beyond already.
TEST_F(EvalProgramTest, SumsAndProductsWithConstantsNearTheLargestDouble) {
  constexpr double kLargest = 1.7976931348623157e308;
  const std::string ten_to_300 = "1" + std::string(300, '0');
  struct Case {
    std::string formula;
    double x;
    bool ok;
  };
  const Case cases[] = {
      {"1/(x + " + ten_to_300 + ")", kLargest, false},
      {"1/(" + ten_to_300 + " + x) - 1", kLargest, false},
      {"1/(x - " + ten_to_300 + ")", -kLargest, false},
      {"1/(x + 1)", kLargest, true},
      {"2/(1 - x)", -kLargest, true},
      {"1/(x*2)", kLargest, false},
      {"1/(x*(0-1))", kLargest, true},
      {"1/(x*x*0.5)", 1e200, false},
      {"1/(0.5*(x*x))", 1e200, false},
      {"ln(x*x + 1)", 1e200, false},
  };
  for (const Case& c : cases) {
    Tree tree(parsed(c.formula.c_str()));
    TEvalProgram program(tree.get()->node);
    x_node->node->value = c.x;
    bool ok = true;
    program.evaluate(ok);
    EXPECT_EQ(ok, c.ok) << c.formula;
    expect_same_at(program, tree.get()->node, c.formula, c.x);
  }
}

TEST_F(EvalProgramTest, EnteredWithTheFlagClearedGivesZeroAndLeavesItCleared) {
  Tree tree(parsed("x+1"));
  TEvalProgram program(tree.get()->node);
  bool ok = false;
  EXPECT_EQ(std::bit_cast<uint64_t>(program.evaluate(ok)), 0u);
  EXPECT_FALSE(ok);
}

// x, the parameters and the tolerance are read at every evaluation, not when compiling.
TEST_F(EvalProgramTest, SeesNewValuesOfXParametersAndTolerance) {
  make_parameters();
  Tree tree(parsed("a/(x-1)"));
  TEvalProgram program(tree.get()->node);
  set_parameter('a', 3);
  set_x(2);
  bool ok = true;
  EXPECT_EQ(program.evaluate(ok), 3.0);
  set_parameter('a', 5);
  set_x(1.01);  // within the tolerance of density 1, outside that of density 15
  samples_per_pixel = 15;
  ok = true;
  EXPECT_NEAR(program.evaluate(ok), 500, 1e-6);
  EXPECT_TRUE(ok);
  samples_per_pixel = 1;
  ok = true;
  program.evaluate(ok);
  EXPECT_FALSE(ok);
}

TEST_F(EvalProgramTest, NilTreeAndMissingOperandsAreUndefined) {
  bool ok = true;
  EXPECT_EQ(TEvalProgram(nullptr).evaluate(ok), 0.0);
  EXPECT_FALSE(ok);
  OwnedTree half(operator_of(kPlus, new_node(kNumber, 4), nullptr));
  expect_same_everywhere(half.root(), "4 + nothing");
  TNodeCell emptied;
  OwnedTree with_emptied_cell(operator_of(kMinus, new_node(kNumber, 4), &emptied));
  expect_same_everywhere(with_emptied_cell.root(), "4 - an emptied cell");
}

// ---- random trees over every node kind -------------------------------------------------------
TEST_F(EvalProgramTest, RandomTreesOverEveryKindGiveWhatTheEvaluatorGives) {
  make_parameters();
  // Shared leaves of kinds the parser does not make; free_tree leaves them alone.
  TNodeRef other_variable = new TNodeCell{new Tprvek{kVariableY, 0.25}};
  TNodeRef infinite_leaf = new TNodeCell{new Tprvek{kVariableY, kInf}};
  TNodeRef missing_value = new TNodeCell{new Tprvek{90, kNaN}};
  RandomTrees random(20261226, {x_node, x_node, x_node, parameter_slot('a' - kParameterCharOffset),
                                parameter_slot('b' - kParameterCharOffset), other_variable,
                                infinite_leaf, missing_value});
  int64_t compared = 0;
  for (int i = 0; i < 3000; ++i) {
    random.forget();  // copies come from subtrees of the same tree
    TNodeRef made = random.tree(1 + i % 6);
    Tree tree(made);
    if (made == nullptr) continue;
    compared += expect_same_everywhere(made->node, tree_shape(made));
    if (HasFailure()) break;
  }
  EXPECT_GT(compared, 300000);
  for (TNodeRef leaf : {other_variable, infinite_leaf, missing_value}) {
    delete leaf->node;
    delete leaf;
  }
}

// ---- subtrees without x, kept from one evaluation to the next --------------------------------
// A walk through states as a curve and its redraws make them: x moves at every step, and now and
// then a parameter, the density or the scale changes, often back to a value it had before. The
// values pooled include the edges of the rules, so the part without x is undefined in some states
// and defined again in the next, and undefined regions of x come in between.
class StateWalk {
 public:
  explicit StateWalk(uint32_t seed) : random_(seed) {}

  void step() {
    set(x_node->node->value, pick_value());
    switch (pick(8)) {
      case 0: set(parameter_slot('a' - kParameterCharOffset)->node->value, pick_value()); break;
      case 1: set(parameter_slot('b' - kParameterCharOffset)->node->value, pick_value()); break;
      case 2: {
        const ToleranceState& state = kToleranceStates[pick(std::size(kToleranceStates))];
        samples_per_pixel = state.samples_per_pixel;
        scale.px_per_unit = state.px_per_unit;
        break;
      }
      default: break;  // most steps change x alone
    }
  }

 private:
  int pick(std::size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random_);
  }
  double pick_value() {
    const double t = tolerance_now();
    const double values[] = {2.0, 2.0, -1.5, 0.5, 1.0, 0.0, -0.0, 3.0, 1 + t / 2, t / 2, -t / 2,
                             kPi / 2, 1e300, kInf, kNaN, std::nextafter(1.0, 2.0), 7.25, -3.0};
    return values[pick(std::size(values))];
  }
  static void set(double& place, double value) { place = value; }

  std::mt19937 random_;
};

TEST_F(EvalProgramTest, KeptValuesWithoutXFollowParametersAndTolerance) {
  make_parameters();
  const char* const formulas[] = {
      "(a^2/sin(2*pi/b))-a/2",  // no x at all
      "a/(b-1) + x",
      "ln(a)*x + b^2",
      "arcsin(a) + arcsin(x)",
      "tg(a*b) * x^2 / (b - x)",
      "abs(a)/a + x^b",
      "(a+b)^3 - ln(x)/(a-b)",
      "cotg(b)/x + a^(1/2)",
      "x^a / b^x",
      "(a-1)^(-2) * (x-1)^(-2) + a^0",
      "ln(x) + (a + ln(b))",
      "(a + ln(b)) * ln(x) - (a + ln(b))/(x - a)",
      "sin(x) + a*x^2",
  };
  const ToleranceState saved{samples_per_pixel, scale.px_per_unit};
  for (const char* text : formulas) {
    Tree tree(parsed(text));
    TEvalProgram program(tree.get()->node);
    StateWalk walk(7);
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
      walk.step();
      expect_same_at(program, tree.get()->node, text, x_node->node->value);
    }
  }
  samples_per_pixel = saved.samples_per_pixel;
  scale.px_per_unit = saved.px_per_unit;
}

TEST_F(EvalProgramTest, RandomTreesOverAWalkOfStatesGiveWhatTheEvaluatorGives) {
  make_parameters();
  RandomTrees random(20261227, {x_node, x_node, parameter_slot('a' - kParameterCharOffset),
                                parameter_slot('b' - kParameterCharOffset)});
  const ToleranceState saved{samples_per_pixel, scale.px_per_unit};
  StateWalk walk(11);
  for (int i = 0; i < 1500 && !HasFailure(); ++i) {
    random.forget();
    TNodeRef made = random.tree(2 + i % 5);
    Tree tree(made);
    if (made == nullptr) continue;
    TEvalProgram program(made->node);
    for (int step = 0; step < 120; ++step) {
      walk.step();
      expect_same_at(program, made->node, tree_shape(made), x_node->node->value);
    }
  }
  samples_per_pixel = saved.samples_per_pixel;
  scale.px_per_unit = saved.px_per_unit;
}

// The kept values are those of the parameters' bits: -0 and 0 are told apart, and a value
// written again unchanged keeps them.
TEST_F(EvalProgramTest, KeptValuesTellNegativeZeroFromZero) {
  make_parameters();
  // at x = -0, x + a*2 is -0 for a = -0 and 0 for a = 0; b = -1 divides by ln(1)
  Tree tree(parsed("(x + a*2) / ln(b + 2)"));
  TEvalProgram program(tree.get()->node);
  samples_per_pixel = 15;
  scale.px_per_unit = 37.79527559055118;
  for (double a : {0.0, -0.0, 0.0, 0.0, -0.0}) {
    for (double b : {1.0, -1.0, 1.0}) {
      set_parameter('a', a);
      set_parameter('b', b);
      for (double x : {-0.0, 0.5}) {
        set_x(x);
        expect_same_at(program, tree.get()->node, std::signbit(a) ? "a = -0" : "a = 0", x);
      }
    }
  }
}

// Squares and cubes have steps of their own in the program: the same rounding as the repeated
// squaring of the evaluator, also where rounding twice (to extended, then to double) matters.
TEST_F(EvalProgramTest, WholePowersRoundAsTheEvaluatorDoes) {
  std::mt19937_64 random(99);
  std::vector<double> bases = {0.0, -0.0, 1.0, -1.0, 1e-160, -1e-160, 1e154, -1e154, 1e103,
                               5e-324, 1.7976931348623157e308};
  for (int i = 0; i < 4000; ++i) {
    const double mantissa = std::uniform_real_distribution<double>(1, 2)(random);
    const int exponent = std::uniform_int_distribution<int>(-40, 40)(random);
    bases.push_back((i % 2 ? -1 : 1) * std::ldexp(mantissa, exponent));
  }
  // Squares that rounding twice puts on the other double than rounding once, and squares whose
  // dropped bits lie near half an ulp without that.
  int twice_differs = 0;
  int near_half = 0;
  while (twice_differs < 40 || near_half < 40) {
    const double base = std::ldexp(std::uniform_real_distribution<double>(1, 2)(random), 3);
    const long double extended = static_cast<long double>(base) * base;
    if (static_cast<double>(extended) != base * base) {
      if (twice_differs++ < 40) bases.push_back(base);
    } else if (const double once = base * base;
               std::fabs(static_cast<double>(extended - once)) >=
                   (std::nextafter(once, kInf) - once) / 2 * (1 - 0x1p-10) &&
               near_half++ < 40) {
      bases.push_back(base);
    }
  }
  // where the square leaves the normal doubles, and around the products the square takes apart
  for (int exponent : {-537, -512, -511, -501, -500, -499, 499, 500, 501, 511, 512}) {
    for (double mantissa : {1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 1.4142135623730951,
                            std::nextafter(2.0, 1.0)}) {
      bases.push_back(std::ldexp(mantissa, exponent));
      bases.push_back(-std::ldexp(mantissa, exponent));
    }
  }
  bases.push_back(1.3407807929942596e154);  // the square is near the largest double
  bases.push_back(std::nextafter(1.3407807929942596e154, kInf));
  bases.push_back(2.2250738585072014e-308);
  bases.push_back(std::sqrt(2.2250738585072014e-308));
  for (const char* text : {"x^2", "x^3", "x^5", "x^(-1)", "x^(-2)", "x^(2+0)", "x^3.0000001"}) {
    Tree tree(parsed(text));
    TEvalProgram program(tree.get()->node);
    for (const ToleranceState& state : kToleranceStates) {
      samples_per_pixel = state.samples_per_pixel;
      scale.px_per_unit = state.px_per_unit;
      for (double base : bases) {
        x_node->node->value = base;
        expect_same_at(program, tree.get()->node, text, base);
      }
      if (HasFailure()) return;
    }
  }
}

// ---- deep trees --------------------------------------------------------------------------------
TEST_F(EvalProgramTest, DeepTreesCompileWithoutRecursion) {
  // x - (x - (x - ... sin(x))) and a chain of functions, 200,000 levels each
  constexpr int kDepth = 200000;
  TNodeRef chain = function_of(kSin, x_node);
  for (int level = 0; level < kDepth; ++level) chain = operator_of(kMinus, x_node, chain);
  OwnedTree alternating(chain);
  TNodeRef nested = x_node;
  for (int level = 0; level < kDepth; ++level) {
    nested = function_of(level % 3 == 0 ? kArctg : level % 3 == 1 ? kCos : kAbs, nested);
  }
  OwnedTree functions(nested);
  for (const OwnedTree* tree : {&alternating, &functions}) {
    TEvalProgram program(tree->root());
    EXPECT_EQ(program.instruction_count(), static_cast<std::size_t>(kDepth + (tree == &alternating)));
    for (double x : {0.0, 0.75, -3.0}) {
      x_node->node->value = x;
      expect_same_at(program, tree->root(), "a deep tree", x);
    }
  }
}

}  // namespace
