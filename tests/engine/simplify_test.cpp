#include <gtest/gtest.h>

#include <string>

#include "symbolic_support.h"

namespace {

using symbolic_test::operator_of;
using symbolic_test::parsed;
using symbolic_test::Tree;

class Simplifier : public symbolic_test::SymbolicTest {};

struct Case {
  const char* formula;
  const char* simplified;
};

TEST_F(Simplifier, FoldsConstantPartsAndRemovesNeutralElements) {
  const Case cases[] = {
      // folding
      {"2*3+1", "7"},
      {"x+2*pi", "+(x, 6.283185307179586)"},
      {"x+pi", "+(x, pi)"},
      {"sin(2*a)*x", "*(sin(*(2, a)), x)"},
      {"x*(2 log 8)", "*(x, 3)"},
      {"0-1", "-1"},
      // an undefined constant part stays as it was, inside too
      {"x+ln(0-1)", "+(x, ln(-(0, 1)))"},
      {"ln(0-1)", "ln(-(0, 1))"},
      {"x*(1/0)", "*(x, /(1, 0))"},
      // sums
      {"x+0", "x"},
      {"0+x", "x"},
      {"0+(0+x)", "x"},
      {"x+1", "+(x, 1)"},
      // differences
      {"x-0", "-(x, 0)"},
      {"0-x", "-(0, x)"},
      {"x-(0-2)", "+(x, 2)"},
      {"x-(0-a)", "+(x, a)"},
      {"x-(0-x*1)", "+(x, *(x, 1))"},  // w is not visited
      {"(0+x)-(0-x)", "+(+(0, x), x)"},  // nor u
      {"(0+x)-(0-2)", "+(+(0, x), 2)"},
      {"x-(1-x)", "-(x, -(1, x))"},
      // products: an integral right factor decides, then an integral left one
      {"x*1", "x"},
      {"1*x", "x"},
      {"x*0", "0"},
      {"0*x", "0"},
      {"x*2", "*(x, 2)"},
      {"2*x", "*(2, x)"},
      {"0.5*x", "*(0.5, x)"},
      {"(1*x)*2.5", "*(x, 2.5)"},
      {"(0+x)*1", "x"},
      {"1*(x*1)", "x"},
      {"(x+0)*(x*0)", "*(x, 0)"},  // the factor becomes 0 after the product was looked at
      // powers
      {"x^1", "x"},
      {"x^0", "1"},
      {"0^x", "0"},
      {"x^2", "^(x, 2)"},
      {"x+0^0", "+(x, 1)"},  // undefined, so not folded; then the exponent 0 gives 1
      {"(x+0)^1", "x"},
      {"0^(x+0)", "0"},
      {"x^(x*0)", "^(x, 0)"},  // the exponent becomes 0 after the power was looked at
      // other operators and functions are only visited
      {"x/1", "/(x, 1)"},
      {"(x*1)/(0+x)", "/(x, x)"},
      {"sin(x+0)", "sin(x)"},
      {"cos(x)*1", "cos(x)"},
      // raw derivatives
      {"(2*(x^(2-1)))*1", "*(2, x)"},
      {"(1*x)+(x*1)", "+(x, x)"},
      // a rewrite deep inside is not seen by the nodes above it
      {"(x*0)+x", "+(0, x)"},
      {"(x^0)*x", "*(1, x)"},
      {"x-(x*0)", "-(x, 0)"},
  };
  for (const Case& c : cases) {
    Tree tree(parsed(c.formula));
    simplify(tree.get());
    EXPECT_EQ(tree.shape(), c.simplified) << c.formula;
  }
}

TEST_F(Simplifier, FoldingKeepsTheNodeObjectOfTheFoldedRoot) {
  Tree constant(parsed("2*3+1"));
  const TNodeRef cell = constant.get();
  const Tprvek* node = cell->node;
  simplify(constant.get());
  EXPECT_EQ(constant.get(), cell);
  EXPECT_EQ(constant.get()->node, node);
  EXPECT_EQ(constant.shape(), "7");

  Tree inner(parsed("x+2*3"));
  const TNodeRef product = inner.get()->node->right;
  const Tprvek* product_node = product->node;
  simplify(inner.get());
  EXPECT_EQ(inner.get()->node->right, product);
  EXPECT_EQ(product->node, product_node);
  EXPECT_EQ(inner.shape(), "+(x, 6)");
}

TEST_F(Simplifier, LeavesAreLeftAloneAndASumWithZeroBecomesTheSharedX) {
  for (const char* formula : {"5", "x", "a", "pi", "e"}) {
    Tree tree(parsed(formula));
    const TNodeRef cell = tree.get();
    const std::string before = tree.shape();
    simplify(tree.get());
    EXPECT_EQ(tree.get(), cell) << formula;
    EXPECT_EQ(tree.shape(), before) << formula;
  }
  Tree sum(parsed("0+x"));
  simplify(sum.get());
  EXPECT_EQ(sum.get(), x_node);
  free_tree(sum.get());  // only unlinks it
  EXPECT_EQ(x_node->node->kind, kVariableX);
}

TEST_F(Simplifier, StepsOnTheirOwn) {
  // fold_node evaluates a part without a variable into a number, where it is defined.
  Tree part(parsed("2^10-24"));
  fold_node(part.get());
  EXPECT_EQ(part.shape(), "1000");
  Tree undefined(parsed("ln(2-3)"));
  fold_node(undefined.get());
  EXPECT_EQ(undefined.shape(), "ln(-(2, 3))");

  // fold_constants folds every maximal part without a variable and keeps the rest.
  Tree mixed(parsed("(2*3)*x + sin(pi/2)*(a+1*2)"));
  fold_constants(mixed.get());
  EXPECT_EQ(mixed.shape(), "+(*(6, x), *(1, +(a, 2)))");

  // apply_identities alone: no folding, so numbers meet numbers.
  const Case identities[] = {
      {"3*1", "3"},
      {"1*3", "*(1, 3)"},  // the right factor 3 is integral: the left one is not tested
      {"2.5*1", "2.5"},
      {"1*2.5", "2.5"},
      {"0*2.5", "0"},
      {"x-(0-2)", "+(x, 2)"},
      {"x+(0-0)", "+(x, -(0, 0))"},
      {"0^0", "1"},
  };
  for (const Case& c : identities) {
    Tree tree(parsed(c.formula));
    apply_identities(tree.get());
    EXPECT_EQ(tree.shape(), c.simplified) << c.formula;
  }
}

TEST_F(Simplifier, ANegativeNumberUnderAMinusTurnsIntoASum) {
  // u - (-c): only a number node holding a negative value, made by folding.
  TNodeRef difference = operator_of(kMinus, x_node, new_node(kNumber, -2.5));
  Tree tree(difference);
  apply_identities(tree.get());
  EXPECT_EQ(tree.shape(), "+(x, 2.5)");
  EXPECT_EQ(tree.get(), difference);
  Tree negative_zero(operator_of(kMinus, x_node, new_node(kNumber, -0.0)));
  apply_identities(negative_zero.get());
  EXPECT_EQ(negative_zero.shape(), "-(x, -0)");
}

}  // namespace
