/*
 * Checks the formula evaluator on parsed formulas and hand-built nodes, comparing both the value
 * and the ok flag, which is cleared where a result is undefined. The fixtures create the global
 * calculation state before a test and release it afterwards, so trees are freed in between. A
 * formula is parsed first, then x and the parameters are set through nodes the trees share, then
 * the tree is evaluated. Many expected results depend on the zero tolerance, derived from the
 * globals samples_per_pixel and scale. Later tests evaluate a function at a point given as text,
 * and a very deep tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "math_stuff.h"
#include "objekty.h"
#include "recording_host.h"

namespace {

constexpr double kPi = 3.141592653589793;
// 2^63, exact as a double. At this magnitude the sine and cosine are expected to give 0 with the
// flag set, the tangent and cotangent to be undefined.
constexpr double kTwoTo63 = 9223372036854775808.0;

class Evaluator : public ::testing::Test {
 protected:
  void SetUp() override { create_calculation_state(96); }
  void TearDown() override { release_calculation_state(); }

  // Recomputed on each call, so a test that changes the density or the scale has to call it again.
  // With 15 samples per pixel and 37.795 pixels per unit it is 1 / 566.9, about 0.00176.
  static double tolerance() {
    return 1.0 / (static_cast<double>(samples_per_pixel) * scale.px_per_unit);
  }

  struct Result {
    double value;
    bool ok;
  };

  // Parses the formula, evaluates it at this x (and parameter r), frees it.
  static Result at(const std::string& formula, double x, double r = 0) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    if (tree == nullptr) return {0, false};
    x_node->node->value = x;
    // The slot is looked up after parsing because parsing a formula is what makes its parameters.
    // It can be null when the formula has no r, and r is then ignored.
    if (TNodeRef slot = parameter_slot('r' - 50)) slot->node->value = r;
    bool ok = true;
    const double value = evaluate(tree->node, ok);
    free_tree(tree);
    return {value, ok};
  }

  // A function node over a number node, for the kinds that cannot be typed.
  static Result function_of(int32_t kind, double u) {
    TNodeRef tree = new_node(kind, 0);
    // A function takes its operand from the left child; the right one stays unused. Freeing the
    // root releases the operand too.
    tree->node->left = new_node(kNumber, u);
    bool ok = true;
    const double value = evaluate(tree->node, ok);
    free_tree(tree);
    return {value, ok};
  }

  // As a member, the host is constructed before SetUp and destroyed after TearDown, so it outlives
  // the calculation state.
  RecordingHost host;
};

struct Case {
  const char* formula;
  double x;
  double expected;  // compared exactly unless near is set
  bool ok;
  bool near = false;
};

// Evaluates each row on a newly parsed tree with the flag set beforehand, so no row depends on the
// one before. The same r applies to the whole list; rows that need another r go into a separate
// call.
void expect_cases(const std::vector<Case>& cases, double r = 0) {
  for (const Case& c : cases) {
    const auto [value, ok] = [&] {
      int32_t error = 0;
      TNodeRef tree = parse_formula(c.formula, error);
      EXPECT_EQ(error, 0) << c.formula;
      x_node->node->value = c.x;
      if (TNodeRef slot = parameter_slot('r' - 50)) slot->node->value = r;
      bool flag = true;
      const double v = tree != nullptr ? evaluate(tree->node, flag) : 0;
      free_tree(tree);
      return std::pair{v, flag};
    }();
    EXPECT_EQ(ok, c.ok) << c.formula << " at " << c.x;
    // The margin is relative above 1 and absolute below: an expected 1e150 may be off by 1e138,
    // while an expected 1e-10 may still be off by 1e-12.
    if (c.near)
      EXPECT_NEAR(value, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)))
          << c.formula << " at " << c.x;
    else
      EXPECT_EQ(value, c.expected) << c.formula << " at " << c.x;
  }
}

TEST_F(Evaluator, DomainRulesOfTheOperatorsAndFunctions) {
  // The rows for 1/x pin the edge of the zero test: a divisor of half the tolerance, of either
  // sign, counts as zero, but one of exactly the tolerance does not.
  const double tol = tolerance();
  expect_cases({
      {"x", 3, 3, true},
      {"x+2*x-1", 3, 8, true},
      {"e", 0, 2.718281828459045, true},
      {"pi", 0, kPi, true},
      {"1/x", 0, 0, false},
      {"1/x", tol / 2, 0, false},
      {"1/x", -tol / 2, 0, false},
      {"1/x", tol, 1 / tol, true},
      {"tg(pi/2)", 0, 0, false},
      {"cotg(0)", 0, 0, false},
      {"tg(0)", 0, 0, true},
      {"tg x", 1, std::tan(1.0), true, true},
      {"cotg x", 1, 1 / std::tan(1.0), true, true},
      {"sin x + cos x", 1, std::sin(1.0) + std::cos(1.0), true, true},
      {"abs(x)", -2.5, 2.5, true},
      {"ln(0)", 0, 0, false},
      {"ln(-1)", 0, 0, false},
      {"ln x", 1e-300, std::log(1e-300), true, true},
      {"arcsin(1)", 0, kPi / 2, true, true},
      {"arccos(-1)", 0, kPi, true, true},
      {"arcsin x", 1.0000001, 0, false},
      {"arccos x", -1.0000001, 0, false},
      {"arcsin x", 0.5, std::asin(0.5), true, true},
      {"arccos x", 0.5, std::acos(0.5), true, true},
      {"arctg x", 1, kPi / 4, true, true},
      {"arccotg(0)", 0, kPi / 2, true, true},
      {"arccotg x", -1e10, kPi - 1e-10, true, true},
      {"arccotg x", 1e10, 1e-10, true, true},
      {"sin x", kTwoTo63, 0, true},
      {"cos x", -kTwoTo63, 0, true},
      {"tg x", kTwoTo63, 0, false},
      {"cotg x", kTwoTo63, 0, false},
      {"2 log 8", 0, 3, true, true},
      {"1 log 8", 0, 0, false},
  });
}

// An integral exponent allows a negative base, while a fractional one needs a positive base:
// (-2)^3 is -8, but (-8)^(1/3) is undefined. In the row x^0, the base 1e-4 is below the tolerance
// of about 0.00176, so it is treated like 0^0.
TEST_F(Evaluator, PowerRule) {
  expect_cases({
      {"2^3", 0, 8, true},
      {"(-2)^3", 0, -8, true},
      {"(-2)^2", 0, 4, true},
      {"5^0", 0, 1, true},
      {"0^2", 0, 0, true},
      {"0^0", 0, 0, false},
      {"x^0", 1e-4, 0, false},  // the base counts as zero
      {"(-8)^(1/3)", 0, 0, false},
      {"0^0.5", 0, 0, false},
      {"2^0.5", 0, std::sqrt(2.0), true, true},
      {"2^(-2)", 0, 0.25, true},
      {"(-2)^(-3)", 0, -0.125, true},
      {"x^1.5", 4, 8, true, true},
      // A base 0 under a negative integral power is a division by zero: undefined.
      {"0^(-1)", 0, 0, false},
      {"x^(-1)", 0, 0, false},
  });
}

TEST_F(Evaluator, PowerTakesExponentsWithinTheToleranceAsIntegral) {
  const double tol = tolerance();
  // The expected results fit an exponent cut toward zero and then compared with its integral part.
  // 3 + tol/2 is cut to 3 and differs by tol/2, so it counts as 3; 3 - tol/2 is cut to 2 and
  // differs by almost 1, so it stays fractional. A negative base is then undefined, and 2^r is
  // about 7.995 instead of 8.
  expect_cases({{"(-2)^r", 0, -8, true}, {"2^r", 0, 8, true}}, 3 + tol / 2);
  expect_cases({{"(-2)^r", 0, 0, false}, {"2^r", 0, std::exp((3 - tol / 2) * std::log(2.0)), true, true}},
               3 - tol / 2);
  // Below zero the cut goes the other way: -3 - tol/2 becomes -3, which gives (-2)^(-3) = -1/8.
  expect_cases({{"(-2)^r", 0, -1.0 / 8, true}}, -3 - tol / 2);
  expect_cases({{"0^r", 0, 1, true}, {"(-5)^r", 0, 1, true}}, tol / 2);
}

// Parity has to survive exponents that no 32-bit integer holds. 1e300 counts as even, as does
// every finite double of 2^53 or more in magnitude, so (-1)^x is 1 there. Growth past the range of
// a double is undefined, while shrinking to 0 is a valid result.
TEST_F(Evaluator, IntegralExponentsBeyondThirtyTwoBits) {
  const double big = 1099511627776.0;  // 2^40
  expect_cases({
      {"1^x", big, 1, true},
      {"(-1)^x", 2147483649.0, -1, true},  // 2^31 + 1 is odd
      {"(-1)^x", 1e300, 1, true},
      {"0.5^x", big, 0, true},
      {"2^x", -big, 0, true},
      {"2^x", big, 0, false},
      {"(-2)^x", 1e300, 0, false},
      {"0.5^x", 1e300, 0, true},
      {"0^x", 1e300, 0, true},
      {"0^x", -1e300, 0, false},
      {"(-2)^x", 2147483649.0, 0, false},
  });
}

TEST_F(Evaluator, ResultsBeyondTheRangeOfADoubleAreUndefined) {
  expect_cases({
      {"10^400", 0, 0, false},
      {"e^1000", 0, 0, false},
      {"10^(-400)", 0, 0, true},  // underflow is no fault
      {"x*x", 1e200, 0, false},
      {"x+x", 1e308, 0, false},
      {"-x-x", 1e308, 0, false},
      {"x/0.001", 1e306, 0, false},
      {"2^(x/2)", 3000.5, 0, false},
      {"x^0.5", 1e300, 1e150, true, true},
  });
}

// These values follow from evaluating the left operand first and from a cleared flag turning later
// evaluations into 0. In 5 + ln(-1) the 5 is already known and the logarithm adds 0, giving 5; in
// ln(-1) + 5 the flag is cleared before the 5 is reached, giving 0 + 0.
TEST_F(Evaluator, ValuesOnUndefinedPaths) {
  expect_cases({
      {"5 + ln(-1)", 0, 5, false},
      {"ln(-1) + 5", 0, 0, false},
      {"3 - ln(0)", 0, 3, false},
      {"2 * ln(0)", 0, 0, false},
      {"7 / ln(0)", 0, 0, false},
      {"ln(0) ^ 2", 0, 0, false},
      {"4 + sin(ln(0))", 0, 4, false},
  });
}

TEST_F(Evaluator, FlagAlreadyClearedGivesZeroAndStaysCleared) {
  int32_t error = 0;
  TNodeRef tree = parse_formula("x+1", error);
  x_node->node->value = 4;
  bool ok = false;
  EXPECT_EQ(evaluate(tree->node, ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(evaluate(nullptr, ok), 0.0);
  // A pointer that reading would trip over: the tree is not looked at.
  EXPECT_EQ(evaluate(reinterpret_cast<const Tprvek*>(alignof(Tprvek)), ok), 0.0);
  EXPECT_FALSE(ok);
  free_tree(tree);
}

TEST_F(Evaluator, NodeKindsWithoutValuesOfTheirOwnAndWithoutRules) {
  // The odd stored values 123 and -1 show that e and pi ignore the value in their node, whereas
  // the y node returns its own.
  TNodeRef e = new_node(kConstE, 123);
  TNodeRef pi = new_node(kConstPi, -1);
  TNodeRef y = new_node(kVariableY, 6.5);

  bool ok = true;
  EXPECT_EQ(evaluate(e->node, ok), 2.718281828459045);
  EXPECT_EQ(evaluate(pi->node, ok), kPi);
  EXPECT_EQ(evaluate(y->node, ok), 6.5);
  TNodeRef hundred = new_node(100, 4.5);  // the last of the variable kinds
  EXPECT_EQ(evaluate(hundred->node, ok), 4.5);
  hundred->node->kind = kNumber;
  free_tree(hundred);
  EXPECT_TRUE(ok);
  for (int32_t kind : {-1, 3, 46, kLog, 2000, kOpenBracket}) {
    TNodeRef odd = new_node(kind, 5);
    bool flag = true;
    EXPECT_EQ(evaluate(odd->node, flag), 0.0) << kind;
    EXPECT_FALSE(flag) << kind;
    odd->node->kind = kNumber;  // so that free_tree releases it whatever the kind was
    free_tree(odd);
  }
  free_tree(e);
  free_tree(pi);
  y->node->kind = kNumber;
  free_tree(y);
}

// The tolerance matters only on the negative side: tol/2 already has the sign 1, while -tol/2
// counts as zero and is undefined. At exactly -tol the sign is -1.
TEST_F(Evaluator, SignFunction) {
  const double tol = tolerance();
  const std::pair<double, Result> cases[] = {
      {2, {1, true}},         {-2, {-1, true}},      {0, {0, false}},
      {-tol / 2, {0, false}}, {tol / 2, {1, true}},  {-tol, {-1, true}},
  };
  for (const auto& [u, expected] : cases) {
    const Result result = function_of(kSgn, u);
    EXPECT_EQ(result.value, expected.value) << u;
    EXPECT_EQ(result.ok, expected.ok) << u;
  }
}

TEST_F(Evaluator, ToleranceFollowsTheDensityAndTheScale) {
  EXPECT_NEAR(tolerance(), 0.0017639, 1e-7);
  EXPECT_TRUE(at("1/x", 0.005).ok);
  // A fifth of the samples makes the tolerance five times as large, so the same x of 0.005 moves
  // from above it to below it.
  samples_per_pixel = 3;
  EXPECT_NEAR(tolerance(), 0.0088194, 1e-7);
  EXPECT_FALSE(at("1/x", 0.005).ok);
  scale.set_unit_length(2);
  EXPECT_TRUE(at("1/x", 0.005).ok);
}

TEST_F(Evaluator, ScaleOfZeroMakesEveryZeroTestUndefined) {
  scale.set_unit_length(0);
  for (const char* formula : {"1/x", "x^2", "tg x", "cotg x", "x^0.5"})
    EXPECT_FALSE(at(formula, 5).ok) << formula;
  EXPECT_FALSE(function_of(kSgn, -1).ok);
  // Rules without a zero test still work.
  EXPECT_TRUE(at("sin x + ln x * x", 5).ok);
  // A positive argument needs no zero test, so its sign is defined even at this scale, unlike that
  // of -1 above.
  EXPECT_TRUE(function_of(kSgn, 1).ok);
  // The scale is put back first so that the next failure comes from the density alone: zero
  // samples make the tolerance infinite, and the divisor 5 then counts as zero.
  scale.set_unit_length(1);
  samples_per_pixel = 0;
  EXPECT_FALSE(at("1/x", 5).ok);
}

TEST_F(Evaluator, ParameterValueIsSeenByEveryTreeAtOnce) {
  int32_t error = 0;
  TNodeRef first = parse_formula("a*x", error);
  TNodeRef second = parse_formula("a+1", error);
  x_node->node->value = 2;
  // Both trees refer to the one node in this slot, so a single write changes both results without
  // parsing again: 10 * 2 = 20 and 10 + 1 = 11, then -2 and 0.
  parameter_slot('a' - 50)->node->value = 10;
  bool ok = true;
  EXPECT_EQ(evaluate(first->node, ok), 20);
  EXPECT_EQ(evaluate(second->node, ok), 11);
  parameter_slot('a' - 50)->node->value = -1;
  EXPECT_EQ(evaluate(first->node, ok), -2);
  EXPECT_EQ(evaluate(second->node, ok), 0);
  EXPECT_TRUE(ok);
  free_tree(first);
  free_tree(second);
}

// ---- value at a point ----------------------------------------------------------------------

class ValueAtPoint : public Evaluator {
 protected:
  // Keeps the tree for TearDown, so the tests must not free what they get from here.
  TNodeRef function(const std::string& formula) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0);
    trees_.push_back(tree);
    return tree;
  }
  void TearDown() override {
    // The trees go before the base class releases the calculation state whose shared nodes they
    // refer to.
    for (TNodeRef& tree : trees_) free_tree(tree);
    Evaluator::TearDown();
  }

 private:
  std::vector<TNodeRef> trees_;
};

TEST_F(ValueAtPoint, EvaluatesTheFunctionAtThePointAndLeavesXThere) {
  TNodeRef f = function("x*10");
  // Starts cleared to show that the call sets the flag itself, unlike evaluate, which gives 0 for
  // a flag already cleared.
  bool ok = false;
  EXPECT_EQ(value_at_point(f, "2", ok), 20);
  EXPECT_TRUE(ok);
  EXPECT_EQ(x_node->node->value, 2);
  EXPECT_EQ(value_at_point(f, "x+1", ok), 30);  // an x in the point is the x before
  EXPECT_EQ(x_node->node->value, 3);
  EXPECT_TRUE(host.lines.empty());
}

TEST_F(ValueAtPoint, UndefinedPointOrFunction) {
  TNodeRef f = function("x+5");
  bool ok = true;
  EXPECT_EQ(value_at_point(f, "1/0", ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(x_node->node->value, 0);
  // The point 2 is valid, so x moves there even though the function, ln(-1), is undefined.
  EXPECT_EQ(value_at_point(function("ln(x-3)"), "2", ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(x_node->node->value, 2);
  EXPECT_TRUE(host.lines.empty());
}

TEST_F(ValueAtPoint, PointThatDoesNotParseIsReportedOnce) {
  TNodeRef f = function("x");
  x_node->node->value = 7;
  bool ok = true;
  EXPECT_EQ(value_at_point(f, "foo", ok), 0);
  EXPECT_FALSE(ok);
  // Text that does not parse leaves x as it was, whereas the undefined point 1/0 leaves it at 0.
  EXPECT_EQ(x_node->node->value, 7);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0].text, "> chyba v zad\xE1n\xED vzorce");
  EXPECT_EQ(host.lines[0].color, clRed);
  // Only the message is red; the host's colour is black again afterwards.
  EXPECT_EQ(host.color, clBlack);
}

TEST_F(ValueAtPoint, ParameterFirstUsedInThePointIsMadeWithTheValueOne) {
  TNodeRef f = function("x*3");
  bool ok = true;
  // Parsing the point makes k with the value 1, so x becomes 1 and the result is 1 * 3. The new
  // parameter also shows up as a row in the host.
  EXPECT_EQ(value_at_point(f, "k", ok), 3);
  EXPECT_TRUE(ok);
  ASSERT_EQ(host.rows.size(), 1u);
  EXPECT_EQ(host.rows[0].first, "k");
}

}  // namespace

namespace {

// x + 1 + 1 + ... with this many additions: deeper than any parsed tree, as a derivative of a
// derivative can be. Built and torn down without recursion.
class DeepTree : public ::testing::Test {
 protected:
  // Each pass puts a new sum on top with the old tree as its left operand, so the depth grows by
  // one per addition and x ends up at the bottom.
  void SetUp() override {
    create_calculation_state(96);
    tree = x_node;
    for (int i = 0; i < kAdditions; ++i) {
      TNodeRef sum = new_node(kPlus, 0);
      sum->node->left = tree;
      sum->node->right = new_node(kNumber, 1);
      tree = sum;
    }
  }
  void TearDown() override {
    while (tree != x_node) {
      TNodeRef below = tree->node->left;
      // Cutting the left link first leaves free_tree just one sum and its number. The loop stops
      // at x_node, which belongs to the calculation state and is not freed here.
      tree->node->left = nullptr;
      free_tree(tree);
      tree = below;
    }
    release_calculation_state();
  }

  static constexpr int kAdditions = 100000;
  TNodeRef tree = nullptr;
};

TEST_F(DeepTree, IsEvaluatedOnAStackLargeEnough) {
  x_node->node->value = 0.5;
  bool ok = true;
  // An exact comparison works because every partial sum, from 0.5 to 100000.5, is representable as
  // a double.
  EXPECT_EQ(evaluate(tree->node, ok), kAdditions + 0.5);
  EXPECT_TRUE(ok);
}

}  // namespace
