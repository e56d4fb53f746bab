// The value at x of the shared-subtree store against the evaluator: the same value bits and the
// same flag, on undefined paths too, at every x, under every zero tolerance.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "engine_test_formulas.h"
#include "evaluation_probes.h"
#include "math_stuff.h"
#include "objekty.h"
#include "symbolic_dag.h"
#include "symbolic_support.h"

namespace {

using evaluation_test::kInf;
using evaluation_test::kNaN;
using evaluation_test::kToleranceStates;
using evaluation_test::probe_points;
using evaluation_test::RandomTrees;
using evaluation_test::set_parameters_for;
using evaluation_test::tolerance_now;
using evaluation_test::ToleranceState;
using symbolic::SharedRef;
using symbolic::SharedSubtrees;
using symbolic_test::parsed;
using symbolic_test::Tree;

// Compares the store's evaluate with the plain evaluator under changing tolerances. These are set
// through the globals samples_per_pixel and scale.px_per_unit, which the tests overwrite, so SetUp
// saves both and TearDown puts them back before the calculation state is released.
class SharedSubtreesEvalTest : public symbolic_test::SymbolicTest {
 protected:
  void SetUp() override {
    SymbolicTest::SetUp();
    saved_ = {samples_per_pixel, scale.px_per_unit};
    // Parsing fills the slots of a and b, and these outlive the tree, which is freed at the end of
    // SetUp. The tests below take the slots without testing them for null.
    Tree made(parsed("a+b"));  // the parameters exist
  }
  void TearDown() override {
    samples_per_pixel = saved_.samples_per_pixel;
    scale.px_per_unit = saved_.px_per_unit;
    SymbolicTest::TearDown();
  }

  // x and the parameters live in shared cells, so trees already parsed see the new values. A store
  // takes the values at import, so this has to run before the store is filled.
  static void set_state(const ToleranceState& state, double x) {
    samples_per_pixel = state.samples_per_pixel;
    scale.px_per_unit = state.px_per_unit;
    x_node->node->value = x;
    set_parameters_for(x);
  }

  // A store made at this x (it takes the leaves' values as they are now) against the evaluator.
  static void expect_same_at(TNodeRef tree, const std::string& what) {
    // Both flags start as true: entered with a cleared one, the store gives 0 and leaves it
    // cleared, and the comparison would say nothing.
    bool expected_ok = true;
    const double expected = evaluate(tree->node, expected_ok);
    SharedSubtrees store;
    const SharedRef shared = store.import(tree);
    bool ok = true;
    const double value = store.evaluate(shared, ok);
    expect_equal(value, ok, expected, expected_ok, what);
  }

  static void expect_equal(double value, bool ok, double expected, bool expected_ok,
                           const std::string& what) {
    EXPECT_EQ(ok, expected_ok) << what << " at x = " << x_node->node->value << ", tolerance "
                               << tolerance_now();
    // Comparing the bits tells 0.0 from -0.0, which == takes as equal, and lets a NaN match a NaN
    // of the same bits, which == never does.
    EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected))
        << what << " at x = " << x_node->node->value << ", tolerance " << tolerance_now() << ": "
        << value << " instead of " << expected;
  }

  static void expect_same_everywhere(TNodeRef tree, const std::string& what) {
    for (const ToleranceState& state : kToleranceStates) {
      // The tolerance is set here as well as in set_state because probe_points() is called before
      // the loop body first runs, and so already works under the tolerance being tested.
      samples_per_pixel = state.samples_per_pixel;
      scale.px_per_unit = state.px_per_unit;
      for (double x : probe_points()) {
        set_state(state, x);
        expect_same_at(tree, what);
      }
    }
  }

 private:
  ToleranceState saved_{};
};

TEST_F(SharedSubtreesEvalTest, TableFormulasGiveWhatTheEvaluatorGives) {
  int parsed_formulas = 0;
  for (const char* text : engine_test::kTableFormulas) {
    int32_t error = 0;
    Tree tree(parse_formula(text, error));
    if (error != 0) continue;
    ++parsed_formulas;
    expect_same_everywhere(tree.get(), text);
    if (HasFailure()) return;
  }
  // Formulas that do not parse are skipped above, so without this count the test would pass even
  // if nearly all of them were.
  EXPECT_GT(parsed_formulas, 200);
}

TEST_F(SharedSubtreesEvalTest, RandomTreesOverEveryKindGiveWhatTheEvaluatorGives) {
  // Shared leaves of kinds the parser does not make; free_tree leaves them alone.
  TNodeRef other_variable = new TNodeCell{new Tprvek{kVariableY, 0.25}};
  TNodeRef infinite_leaf = new TNodeCell{new Tprvek{kVariableY, kInf}};
  TNodeRef missing_value = new TNodeCell{new Tprvek{90, kNaN}};
  // The store takes only complete trees.
  RandomTrees random(20261227,
                     {x_node, x_node, x_node, parameter_slot('a' - kParameterCharOffset),
                      parameter_slot('b' - kParameterCharOffset), other_variable, infinite_leaf,
                      missing_value},
                     false);
  for (int i = 0; i < 1500 && !HasFailure(); ++i) {
    random.forget();
    TNodeRef made = random.tree(1 + i % 6);
    Tree tree(made);
    expect_same_everywhere(made, tree_shape(made));
  }
  // These leaves belong to the test, since free_tree does not release them. They go after the
  // loop, when the trees that pointed to them are gone, and the node goes before the cell through
  // which it is reached.
  for (TNodeRef leaf : {other_variable, infinite_leaf, missing_value}) {
    delete leaf->node;
    delete leaf;
  }
}

// The Taylor road: each derivative evaluated in the store where the simplifier's folding has
// already evaluated many of its subtrees, against the evaluator on its plain form.
TEST_F(SharedSubtreesEvalTest, RepeatedDerivativesGiveWhatTheEvaluatorGives) {
  const char* const formulas[] = {"tg(x)",     "sin(x)/x",      "x^x",        "ln(1+x^2)",
                                  "arctg(x)",  "1/(1+x^2)",     "(x^2+1)/(x-3)", "e^(sin(x))",
                                  "sin(cos(x))", "x*ln(x)",     "a*x^b", "abs(x-1)*a"};
  const double points[] = {0.0, 0.5, 1.0, -1.0, 3.0, 1e-300, kInf};
  for (const char* text : formulas) {
    Tree tree(parsed(text));
    for (const ToleranceState& state : {kToleranceStates[0], kToleranceStates[2]}) {
      for (double x : points) {
        set_state(state, x);
        // One store serves all the orders at a point, so each derivative builds on the subtrees of
        // the orders before it. The next point needs a new store, because the leaf values were
        // taken at import.
        SharedSubtrees store;
        SharedRef derivative = store.import(tree.get());
        for (int order = 1; order <= 6 && parse_error == 0; ++order) {
          derivative = store.derivative(store.simplified(derivative));
          bool ok = true;
          const double value = store.evaluate(derivative, ok);
          Tree plain(store.expand(derivative));
          bool expected_ok = true;
          const double expected = evaluate(plain.get()->node, expected_ok);
          expect_equal(value, ok, expected, expected_ok,
                       std::string(text) + " derived " + std::to_string(order) + " times");
        }
        // Deriving may set parse_error, which ends the loop over the orders once that order has
        // been compared. Left set, it would keep the loop from running at all for the next point.
        parse_error = 0;
        if (HasFailure()) return;
      }
    }
  }
}

// The last Taylor pass wants only the value of a derivative: worked out without making the
// derivative's subtrees, it is what the derivative made in the store gives, with the same
// parse_error, and the store goes on as if it had not been asked.
class DerivativeValueTest : public SharedSubtreesEvalTest {
 protected:
  // Derives the tree again and again, each time first for the value alone, then made.
  void expect_values_of_derivatives(TNodeRef tree, int orders, const std::string& what) {
    SharedSubtrees store;
    SharedRef derivative = store.import(tree);
    for (int order = 1; order <= orders; ++order) {
      const SharedRef simplified = store.simplified(derivative);
      const std::string label = what + " derived " + std::to_string(order) + " times";
      // parse_error is set to 0 before each of the two ways, so that value_error and the later
      // parse_error each come from one call alone.
      parse_error = 0;
      bool ok = true;
      // The value is asked for before the derivative is made. In the other order the derivative's
      // subtrees would already be in the store, and working without them would go untested.
      const double value = store.evaluate_derivative(simplified, ok);
      const int32_t value_error = parse_error;
      parse_error = 0;
      derivative = store.derivative(simplified);
      EXPECT_EQ(value_error, parse_error) << label;
      bool expected_ok = true;
      const double expected = store.evaluate(derivative, expected_ok);
      expect_equal(value, ok, expected, expected_ok, label);
      // A second yardstick: the derivative expanded to a plain tree and given to the ordinary
      // evaluator, which shows a mistake that both ways through the store have in common.
      Tree plain(store.expand(derivative));
      bool plain_ok = true;
      const double plain_value = evaluate(plain.get()->node, plain_ok);
      expect_equal(value, ok, plain_value, plain_ok, label + " (plain)");
      if (parse_error != 0) break;
    }
    parse_error = 0;
  }
};

TEST_F(DerivativeValueTest, IsWhatTheDerivativeMadeGives) {
  const char* const formulas[] = {
      "tg(x)",       "sin(x)/x",    "x^x",          "ln(1+x^2)",     "arctg(x)",
      "1/(1+x^2)",   "(x^2+1)/(x-3)", "e^(sin(x))", "sin(cos(x))",   "x*ln(x)",
      "a*x^b",       "abs(x-1)*a",  "(x-1)^(x+1)",  "2^x-x^2",       "e^x*x^(0-1)",
      "arcsin(x/2)", "arccos(x)",   "cotg(x)+arccotg(x)", "abs(x)",  "2 log (x+3)",
      "x^(sin(x))/cos(x)",          "a^x",          "x-(0-x)*5",     "7",
  };
  const double points[] = {0.0, 0.5, 1.0, -1.0, 3.0, 1e-300, 1e-50, kInf};
  for (const char* text : formulas) {
    Tree tree(parsed(text));
    for (const ToleranceState& state : {kToleranceStates[0], kToleranceStates[2]}) {
      for (double x : points) {
        set_state(state, x);
        expect_values_of_derivatives(tree.get(), 6, text);
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(DerivativeValueTest, RandomTreesOverEveryKind) {
  TNodeRef infinite_leaf = new TNodeCell{new Tprvek{kVariableY, kInf}};
  RandomTrees random(20261226,
                     {x_node, x_node, parameter_slot('a' - kParameterCharOffset), infinite_leaf},
                     false);
  for (int i = 0; i < 600 && !HasFailure(); ++i) {
    random.forget();
    TNodeRef made = random.tree(1 + i % 5);
    Tree tree(made);
    for (const ToleranceState& state : kToleranceStates) {
      for (double x : {0.0, 0.5, -2.0}) {
        set_state(state, x);
        expect_values_of_derivatives(made, 3, tree_shape(made));
      }
    }
  }
  // free_tree leaves this leaf alone, so the test deletes it itself once the last tree is gone.
  delete infinite_leaf->node;
  delete infinite_leaf;
}

TEST_F(SharedSubtreesEvalTest, EnteredWithTheFlagClearedGivesZeroAndLeavesItCleared) {
  Tree tree(parsed("x+2"));
  SharedSubtrees store;
  const SharedRef shared = store.import(tree.get());
  bool ok = false;
  // Zero bits mean exactly +0.0, not -0.0. A caller that passes one flag through several
  // evaluations keeps an earlier failure, and has to set it to true again before an independent
  // one.
  EXPECT_EQ(std::bit_cast<uint64_t>(store.evaluate(shared, ok)), 0u);
  EXPECT_FALSE(ok);
}

}  // namespace
