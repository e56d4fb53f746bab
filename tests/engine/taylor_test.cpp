#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "literal_taylor.h"
#include "symbolic_dag.h"
#include "symbolic_support.h"

namespace {

using symbolic_test::identical_trees;
using symbolic_test::parsed;
using symbolic_test::Tree;

class TaylorPolynomial : public symbolic_test::SymbolicTest {
 protected:
  struct Outcome {
    std::string shape;  // "nil" when there is no polynomial
    bool ok;
    int32_t error;
  };

  Outcome taylor_of(const char* formula, double x0, int degree) {
    Tree function(parsed(formula));
    set_x(x0);
    parse_error = 0;
    bool ok = true;
    Tree polynomial(taylor_polynomial(function.get(), static_cast<uint8_t>(degree), ok));
    EXPECT_EQ(x_node->node->value, x0);
    return {polynomial.shape(), ok, parse_error};
  }
};

TEST_F(TaylorPolynomial, TermsByDegree) {
  struct Case {
    const char* formula;
    double x0;
    int degree;
    const char* polynomial;
  };
  const Case cases[] = {
      {"sin(x)", 0.7, 0, "0.644217687237691"},
      {"x^2", 1, 1, "+(1, *(2, -(x, 1)))"},
      {"x^3", 0, 3, "+(0, *(1, ^(-(x, 0), 3)))"},
      {"sin(x)", 0, 3, "+(+(0, *(1, -(x, 0))), *(-0.16666666666666666, ^(-(x, 0), 3)))"},
      {"5", 2, 1, "5"},
      {"a", 2, 4, "1"},
      {"x^2", 0, 1, "0"},
      {"x^2", 0, 5, "+(0, *(1, ^(-(x, 0), 2)))"},
      {"abs(x)", 1, 1, "+(1, *(1, -(x, 1)))"},
      {"abs(x)", -2, 1, "+(2, *(-1, -(x, -2)))"},
      {"e^x", 0, 2, "+(+(1, *(1, -(x, 0))), *(0.5, ^(-(x, 0), 2)))"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = taylor_of(c.formula, c.x0, c.degree);
    EXPECT_EQ(outcome.shape, c.polynomial) << c.formula << " at " << c.x0;
    EXPECT_TRUE(outcome.ok) << c.formula;
    EXPECT_EQ(outcome.error, 0) << c.formula;
  }
}

TEST_F(TaylorPolynomial, UndefinedPointsAndDerivativesWithoutARule) {
  struct Case {
    const char* formula;
    double x0;
    int degree;
    bool ok;
    int32_t error;
  };
  const Case cases[] = {
      {"ln(x)", 0, 3, false, 0},         // the function itself
      {"abs(x)", 0, 1, false, 0},        // the sign of 0
      {"abs(x)", 0, 2, false, 5},        // ... and then the sign has no derivative
      {"abs(x)", 0, 3, false, 5},
      {"abs(x)", 1, 2, true, 5},
      {"x*abs(x)", 1, 3, true, 5},
      {"arcsin(x)", 1, 1, false, 0},     // 0 ^ 0.5 in the first derivative
      {"1/(x-1)", 1.0001, 0, false, 0},  // within the zero tolerance
      {"tg(x)", 0.5, 6, false, 0},       // a power of the cosine below the tolerance
      {"(x^2+1)/(x-3)", 0, 10, false, 0},  // 3 ^ 1024 lies beyond a double
  };
  for (const Case& c : cases) {
    const int64_t nodes_before = live_node_count();
    const Outcome outcome = taylor_of(c.formula, c.x0, c.degree);
    EXPECT_EQ(outcome.shape, "nil") << c.formula << " degree " << c.degree;
    EXPECT_EQ(outcome.ok, c.ok) << c.formula << " degree " << c.degree;
    EXPECT_EQ(outcome.error, c.error) << c.formula << " degree " << c.degree;
    EXPECT_LE(live_node_count(), nodes_before + 1) << c.formula;  // a new parameter at most
  }
  // tg(x) at 0.5 is still defined up to degree 5.
  EXPECT_NE(taylor_of("tg(x)", 0.5, 5).shape, "nil");
  EXPECT_NE(taylor_of("(x^2+1)/(x-3)", 0, 9).shape, "nil");
}

TEST_F(TaylorPolynomial, CalledWithTheFlagClearedBuildsNothing) {
  Tree function(parsed("sin(x)*x"));
  const int64_t nodes = live_node_count();
  bool ok = false;
  EXPECT_EQ(taylor_polynomial(function.get(), 4, ok), nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(live_node_count(), nodes);
}

TEST_F(TaylorPolynomial, ParametersEnterWithTheirValueAtTheCall) {
  Tree function(parsed("a*x^2 + x"));
  set_parameter('a', 3);
  set_x(1);
  bool ok = true;
  Tree polynomial(taylor_polynomial(function.get(), 2, ok));
  ASSERT_TRUE(ok);
  EXPECT_EQ(polynomial.shape(), "+(+(4, *(7, -(x, 1))), *(3, ^(-(x, 1), 2)))");
  set_parameter('a', 5);
  set_x(2);
  ok = true;
  EXPECT_EQ(evaluate(polynomial.get()->node, ok), 4 + 7 + 3);
}

TEST_F(TaylorPolynomial, EveryTermHasANumberNodeOfItsOwnForThePoint) {
  Tree function(parsed("e^x"));
  set_x(0.25);
  bool ok = true;
  Tree polynomial(taylor_polynomial(function.get(), 4, ok));
  std::set<const Tprvek*> points;
  int terms = 0;
  for (TNodeRef sum = polynomial.get(); sum->node->kind == kPlus; sum = sum->node->left) {
    TNodeRef power = sum->node->right->node->right;
    TNodeRef distance = power->node->kind == kPower ? power->node->left : power;
    EXPECT_EQ(distance->node->left, x_node);
    EXPECT_EQ(distance->node->right->node->value, 0.25);
    points.insert(distance->node->right->node);
    ++terms;
  }
  EXPECT_EQ(terms, 4);
  EXPECT_EQ(points.size(), 4u);
}

TEST_F(TaylorPolynomial, DegreesBeyondTwelveUseTheTrueFactorial) {
  Tree function(parsed("e^x"));
  set_x(0);
  bool ok = true;
  Tree polynomial(taylor_polynomial(function.get(), 14, ok));
  ASSERT_TRUE(ok);
  const TNodeRef last = polynomial.get()->node->right;
  EXPECT_EQ(last->node->left->node->value, static_cast<double>(1.0L / 87178291200.0L));
  EXPECT_EQ(last->node->right->node->right->node->value, 14);
}

// The coefficients of a polynomial about x0, by degree.
std::map<int, double> coefficients(TNodeRef polynomial) {
  std::map<int, double> by_degree;
  TNodeRef sum = polynomial;
  for (; sum->node->kind == kPlus; sum = sum->node->left) {
    const Tprvek* term = sum->node->right->node;
    const Tprvek* power = term->right->node;
    const int degree = power->kind == kPower ? static_cast<int>(power->right->node->value) : 1;
    by_degree[degree] = term->left->node->value;
  }
  by_degree[0] = sum->node->value;
  return by_degree;
}

double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

TEST_F(TaylorPolynomial, KnownSeriesAtZero) {
  struct Series {
    const char* formula;
    double (*coefficient)(int);
  };
  const Series series[] = {
      {"sin(x)", [](int n) { return n % 2 == 0 ? 0.0 : (n % 4 == 1 ? 1 : -1) / factorial(n); }},
      {"cos(x)", [](int n) { return n % 2 == 1 ? 0.0 : (n % 4 == 0 ? 1 : -1) / factorial(n); }},
      {"e^x", [](int n) { return 1 / factorial(n); }},
      {"ln(1+x)", [](int n) { return n == 0 ? 0.0 : (n % 2 == 1 ? 1.0 : -1.0) / n; }},
      {"1/(1-x)", [](int) { return 1.0; }},
      {"arctg(x)", [](int n) { return n % 2 == 0 ? 0.0 : (n % 4 == 1 ? 1.0 : -1.0) / n; }},
  };
  for (const Series& s : series) {
    Tree function(parsed(s.formula));
    set_x(0);
    bool ok = true;
    Tree polynomial(taylor_polynomial(function.get(), 10, ok));
    ASSERT_TRUE(ok) << s.formula;
    const std::map<int, double> found = coefficients(polynomial.get());
    for (int n = 0; n <= 10; ++n) {
      const double expected = s.coefficient(n);
      const auto term = found.find(n);
      if (expected == 0) {
        EXPECT_TRUE(term == found.end() || term->second == 0) << s.formula << " degree " << n;
      } else {
        ASSERT_NE(term, found.end()) << s.formula << " degree " << n;
        EXPECT_NEAR(term->second, expected, 1e-9 * std::fabs(expected))
            << s.formula << " degree " << n;
      }
    }
  }
}

// A formula as deep as the parser allows: its derivatives grow deeper pass by pass.
TEST_F(TaylorPolynomial, DeepestFormulaAtDegreeTen) {
  constexpr int kFactors = 999;
  std::string product = "x";
  for (int i = 1; i < kFactors; ++i) product += "*x";
  Tree function(parsed(product));
  set_x(1);
  bool ok = true;
  symbolic::TaylorStats stats;
  Tree polynomial(symbolic::taylor_polynomial_shared(function.get(), 10, ok, &stats));
  ASSERT_TRUE(ok);
  // x^999 about 1: the binomial coefficients.
  const std::map<int, double> found = coefficients(polynomial.get());
  double binomial = 1;
  for (int k = 0; k <= 10; ++k) {
    ASSERT_EQ(found.count(k), 1u) << k;
    EXPECT_NEAR(found.at(k), binomial, 1e-9 * binomial) << k;
    binomial = binomial * (kFactors - k) / (k + 1);
  }
  EXPECT_GT(stats.deepest_subtree, 4 * kFactors);  // far deeper than any parsed formula
}

// The memoized evaluation of shared subtrees gives what evaluate gives on the plain tree: the
// flag, the value, and the value on undefined paths too.
TEST_F(TaylorPolynomial, SharedEvaluationIsTheEvaluators) {
  const char* formulas[] = {
      "5+ln(0-1)",       "ln(0-1)+5",          "3*(2-1/x)",      "(1/x)*7-2",
      "ln(x)*x^x",       "x^0.5+1",            "2^(1/x)",        "(x-1)^(ln(x)+2)",
      "arcsin(x)-tg(x)", "abs(x)/(x-x) + x",   "cotg(x)*cotg(x)+(5-ln(x))",
  };
  const double points[] = {-1, 0, 0.001, 0.5, 1, 1.5707963267948966, 2};
  for (const char* formula : formulas) {
    int32_t error = 0;
    Tree function(parse_formula(formula, error));
    if (error != 0) continue;
    for (double x : points) {
      set_x(x);
      // The function and its first two derivatives, shared between the three.
      symbolic::SharedSubtrees store;
      symbolic::SharedRef shared = store.import(function.get());
      Tree derivative(derive(function.get()));
      for (int order = 0; order <= 2; ++order) {
        const Tree& plain = order == 0 ? function : derivative;
        if (order > 0) shared = store.derivative(order == 1 ? shared : store.simplified(shared));
        if (order == 2) {
          simplify(derivative.get());
          TNodeRef second = ::derive(derivative.get());
          free_tree(derivative.get());
          derivative.get() = second;
        }
        bool ok_plain = true;
        bool ok_shared = true;
        const double plain_value = ::evaluate(plain.get()->node, ok_plain);
        const double shared_value = store.evaluate(shared, ok_shared);
        EXPECT_EQ(ok_shared, ok_plain) << formula << " order " << order << " at " << x;
        EXPECT_EQ(std::bit_cast<uint64_t>(shared_value), std::bit_cast<uint64_t>(plain_value))
            << formula << " order " << order << " at " << x << ": " << shared_value << " "
            << plain_value;
      }
      bool cleared = false;
      EXPECT_EQ(store.evaluate(shared, cleared), 0.0);
      EXPECT_FALSE(cleared);
    }
  }
}

// The store folds and applies the identities in one walk; it makes what simplify makes, also
// where the identities stop at a folded operand or meet a constant part left undefined.
TEST_F(TaylorPolynomial, SharedSimplificationIsTheSimplifiers) {
  const char* formulas[] = {
      "2*3+1",           "x+0",               "0*x+x",            "x*0+x",
      "x-(0-2)",         "x-(0-a)",           "x-(0-(x*1))",      "(x+0)-(0-(x^1))",
      "(0+x)-(3-5)",     "x-(0-ln(0-1))",     "x+ln(0-1)",        "x*(ln(0-1)+2*3)",
      "(ln(0-1)*0)^x",   "(1/0+0)*x",         "0^x",              "x^0",
      "(x-x)^(2-1)",     "sin(2*a)*x",        "x+2*pi",           "x+pi",
      "(x^(2-1))*1",     "cos(x)*(1+0)",      "1*(x-(0-1*x))",    "(x-(0-x))-(0-(0-x))",
      "x-(2-(0-x))",     "abs(0-3)*x-(0-(1-1))",
  };
  for (const char* formula : formulas) {
    Tree plain(parsed(formula));
    symbolic::SharedSubtrees store;
    const symbolic::SharedRef shared = store.simplified(store.import(plain.get()));
    simplify(plain.get());
    Tree expanded(store.expand(shared));
    EXPECT_TRUE(identical_trees(expanded.get(), plain.get()))
        << formula << "\n  shared " << expanded.shape() << "\n  plain  " << plain.shape();
  }
}

// The shared-subtree algorithm and the literal one on plain trees give the same tree, flag and
// parse_error, and leave the same nodes alive.
void expect_same_as_literal(const char* formula, double x0, int degree) {
  symbolic_test::Tree function(symbolic_test::parsed(formula));
  x_node->node->value = x0;
  parse_error = 0;
  bool ok_literal = true;
  const int64_t nodes_before = live_node_count();
  symbolic_test::Tree literal(
      literal_taylor_polynomial(function.get(), static_cast<uint8_t>(degree), ok_literal));
  const int64_t nodes_literal = live_node_count() - nodes_before;
  const int32_t error_literal = parse_error;
  parse_error = 0;
  bool ok_shared = true;
  symbolic_test::Tree shared(
      symbolic::taylor_polynomial_shared(function.get(), static_cast<uint8_t>(degree), ok_shared));
  const int64_t nodes_shared = live_node_count() - nodes_before - nodes_literal;
  EXPECT_EQ(ok_shared, ok_literal) << formula << " degree " << degree;
  EXPECT_EQ(parse_error, error_literal) << formula << " degree " << degree;
  EXPECT_EQ(nodes_shared, nodes_literal) << formula << " degree " << degree;
  EXPECT_EQ(x_node->node->value, x0) << formula;
  EXPECT_TRUE(identical_trees(shared.get(), literal.get()))
      << formula << " degree " << degree << "\n  shared  " << shared.shape()
      << "\n  literal " << literal.shape();
}

TEST_F(TaylorPolynomial, SameAsTheLiteralTreeAlgorithm) {
  struct Case {
    const char* formula;
    double x0;
  };
  const Case cases[] = {
      {"tg(x)", 0.5},          {"sin(x)/x", 1},       {"x^x", 1},
      {"ln(1+x^2)", 0.5},      {"arctg(x)", 0.5},     {"1/(1+x^2)", 0.5},
      {"(x^2+1)/(x-3)", 0},    {"e^(sin(x))", 0},     {"sin(cos(x))", 0.5},
      {"x*ln(x)", 1},          {"abs(x)*x", 0.5},     {"abs(x)", 0},
      {"a*sin(x)-x^a", 0.7},   {"cotg(x)^2", 1},      {"arcsin(x)", 1},
      {"arccos(x/2)+x", 0.3},  {"arccotg(x)", -1.5},  {"2 log (x+3)", 0.2},
      {"(x-1)^(x+1)", 2},      {"1/x", 0.001},
  };
  constexpr int kLiteralDegrees = 7;
  for (const Case& c : cases) {
    for (int degree = 0; degree <= kLiteralDegrees; ++degree) {
      expect_same_as_literal(c.formula, c.x0, degree);
    }
  }
}

// The store keeps no value for a node with operands: no rule reads one. A tree whose operators
// and functions carry values of their own gives what the literal algorithm gives for it.
TEST_F(TaylorPolynomial, ValuesOfOperatorsAndFunctionsEnterNoResult) {
  struct Case {
    const char* formula;
    double x0;
  };
  const Case cases[] = {{"sin(x)/x", 1}, {"x^x-2*x", 1.5}, {"abs(x)*ln(x+3)", 0.5}, {"1/(x-1)", 1}};
  const double own_values[] = {7.5, -1, std::numeric_limits<double>::quiet_NaN()};
  for (const Case& c : cases) {
    for (const double own : own_values) {
      Tree function(parsed(c.formula));
      std::vector<TNodeRef> pending{function.get()};
      while (!pending.empty()) {
        TNodeRef cell = pending.back();
        pending.pop_back();
        Tprvek* node = cell->node;
        if (is_leaf_kind(node->kind)) continue;
        node->value = own;
        pending.push_back(node->left);
        if (is_binary_kind(node->kind)) pending.push_back(node->right);
      }
      for (int degree = 0; degree <= 5; ++degree) {
        set_x(c.x0);
        parse_error = 0;
        bool ok_literal = true;
        Tree literal(literal_taylor_polynomial(function.get(), static_cast<uint8_t>(degree),
                                               ok_literal));
        const int32_t error_literal = parse_error;
        parse_error = 0;
        bool ok = true;
        Tree shared(symbolic::taylor_polynomial_shared(function.get(),
                                                       static_cast<uint8_t>(degree), ok));
        EXPECT_EQ(ok, ok_literal) << c.formula << " degree " << degree;
        EXPECT_EQ(parse_error, error_literal) << c.formula << " degree " << degree;
        EXPECT_TRUE(identical_trees(shared.get(), literal.get()))
            << c.formula << " degree " << degree << "\n  shared  " << shared.shape()
            << "\n  literal " << literal.shape();
      }
    }
  }
  parse_error = 0;
}

// Formulas that go undefined at some degree, or meet a derivative without a rule, and whose
// literal derivatives stay small enough to build to degree 10: once a degree is undefined, the
// remaining passes are left out where they cannot change the outcome, and still built where a
// kind without a rule may lie ahead.
TEST_F(TaylorPolynomial, SameAsTheLiteralTreeAlgorithmUpToDegreeTen) {
  struct Case {
    const char* formula;
    double x0;
  };
  const Case cases[] = {
      {"x^(0-1)", 1e-50},         // undefined from degree 6: x^-7 beyond a double
      {"x^(0-1)", 1e-200},        // undefined from degree 1
      {"ln(x)", 0},               // the function itself
      {"abs(x)", 0},              // undefined at 1, then sgn has no derivative
      {"abs(x)", 1},              // defined at 1, then sgn has no derivative
      {"x^2*abs(x)", 0},          // the sign of 0 at 1, sgn derived at 2
      {"abs(x-1)+x^(0-1)", 1e-200},  // undefined by one operand, no rule in the other later
      {"x^(0-1)*abs(x+2)", 1e-200},  // ... in the other factor
      {"x^(0-1)+abs(2)", 1e-50},  // an abs without x: never derived into sgn
      {"e^x", 0.3},               // defined to the end
      {"x^3", 0},                 // derivatives that end in 0
      {"5", 1},
  };
  for (const Case& c : cases) {
    for (int degree = 0; degree <= 10; ++degree) expect_same_as_literal(c.formula, c.x0, degree);
  }
}

// Once a degree is undefined and no kind without a rule lies ahead, no further derivative is
// built. The last degree's derivative is only evaluated, so the undefined degree's is made as
// subtrees only when a degree follows it.
TEST_F(TaylorPolynomial, StopsDerivingOnceTheOutcomeIsFixed) {
  struct Case {
    const char* formula;
    double x0;
    int undefined_degree;
  };
  const Case cases[] = {
      {"1/x", 0.05, 2},
      {"tg(x)", 0.5, 6},
      {"x^(0-1)", 1e-50, 6},
  };
  for (const Case& c : cases) {
    Tree function(parsed(c.formula));
    set_x(c.x0);
    const auto subtrees_made = [&](int degree) {
      bool ok = true;
      symbolic::TaylorStats stats;
      EXPECT_EQ(symbolic::taylor_polynomial_shared(function.get(), static_cast<uint8_t>(degree),
                                                   ok, &stats),
                nullptr);
      EXPECT_FALSE(ok) << c.formula;
      return stats.distinct_subtrees;
    };
    EXPECT_EQ(subtrees_made(10), subtrees_made(c.undefined_degree + 1)) << c.formula;
  }
}

}  // namespace
