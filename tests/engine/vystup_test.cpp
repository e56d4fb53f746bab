/*
 * The tests turn formula trees into text and compare the strings, with trees coming either from
 * parse_formula or built by hand where the parser would never produce the shape. Both routes end
 * the same way: formula_text fills a string, then free_tree releases the tree. The fixture creates
 * the calculation state before a test and releases it afterwards, so nodes such as x_node are used
 * only in between; the deep-tree test at the end does this for itself. Error lines are read back
 * from a recording host instead of a window.
 */
#include <gtest/gtest.h>

#include <string>

#include "math_stuff.h"
#include "numbers.h"
#include "objekty.h"
#include "recording_host.h"
#include "vystup.h"

namespace {

class TextForm : public ::testing::Test {
 protected:
  // The decimal separator outlives a single test, so it is set to a point here and again in
  // TearDown; otherwise the test that switches to a comma would change the numbers written by
  // later ones.
  void SetUp() override {
    create_calculation_state(96);
    SetDecimalSeparator('.');
  }
  void TearDown() override {
    SetDecimalSeparator('.');
    release_calculation_state();
  }

  // A parse error is recorded without stopping the test, so one bad row in a table does not hide
  // the rows after it.
  static std::string text_of(const std::string& formula) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    std::string text;
    formula_text(tree, 0, text);
    free_tree(tree);
    return text;
  }

  // Builds an operator or function cell over existing operands. The new cell takes them over, so
  // freeing the root is enough; a function leaves right as null.
  static TNodeRef op(int32_t kind, TNodeRef left, TNodeRef right = nullptr) {
    TNodeRef cell = new_node(kind, 0);
    cell->node->left = left;
    cell->node->right = right;
    return cell;
  }
  static TNodeRef num(double value) { return new_node(kNumber, value); }

  // Consumes the tree: it is freed before the text is returned, so a caller may not use the root
  // again.
  static std::string text_of_tree(TNodeRef tree) {
    std::string text;
    formula_text(tree, 0, text);
    free_tree(tree);
    return text;
  }

  RecordingHost host;
};

TEST_F(TextForm, WritesOperatorsWithBlanksAndBracketsOnlyWhereTheOrderNeedsThem) {
  // The outer brackets of a zero-minus form are its own, and the bracket rule can add a second
  // pair: -(x+1) gives "-((x + 1))" because a sum under a minus needs brackets, while -(x-1) gives
  // "-(x - 1)" because a difference does not.
  const std::pair<const char*, const char*> cases[] = {
      {"x^2+3*x", "x ^ 2 + 3 * x"},
      {"2*(x+1)", "2 * (x + 1)"},
      {"(2*x)/3", "(2 * x) / 3"},
      {"(x+1)/(x-1)", "(x + 1) / (x - 1)"},
      {"(1+x)-2", "(1 + x) - 2"},
      {"-x", "-(x)"},
      {"-(x+1)", "-((x + 1))"},
      {"-(x-1)", "-(x - 1)"},
      {"sin(x)^2", "(sin(x)) ^ 2"},
      {"2^(x+1)", "2 ^ (x + 1)"},
      {"sin(x+1)", "sin(x + 1)"},
      {"3-x", "3 - x"},
      {"1-x-2", "1 - x - 2"},
      {"x-(y+1)", "x - (y + 1)"},
      {"2*(x/3)", "2 * x / 3"},
      {"2*sin(x)", "2 * sin(x)"},
      {"x*(y*z)", "x * y * z"},
      {"x+(y+z)", "x + y + z"},
      {"x^y^z", "x ^ y ^ z"},
      {"(x*y)^2", "(x * y) ^ 2"},
      {"2 log x", "(ln(x)) / (ln(2))"},
      {"(2 log x)^2", "((ln(x)) / (ln(2))) ^ 2"},
      {"x/ln(x)", "x / (ln(x))"},
      {"e-x", "e - x"},
      {"0.5-x", "0.5 - x"},
      {"x-(-x)", "x - -(x)"},
      {"a*b+{", "a * b + {"},
      {"arccotg(x)*abs(x)", "arccotg(x) * abs(x)"},
      // A right operand of its parent's own kind under -, / and ^ keeps its brackets.
      {"1-(x-2)", "1 - (x - 2)"},
      {"x/(y/z)", "x / (y / z)"},
      {"x^(y^z)", "x ^ (y ^ z)"},
      {"(x/y)/z", "x / y / z"},
      {"-(x-(1-x))", "-(x - (1 - x))"},
  };
  for (const auto& [formula, text] : cases) EXPECT_EQ(text_of(formula), text) << formula;
}

TEST_F(TextForm, BracketRuleTable) {
  // Rows: parent; columns: + - * / ^ log function.
  const int32_t children[] = {kPlus, kMinus, kTimes, kDivide, kPower, kLog, kSin};
  // Character i of a row is the answer for children[i]. In the kPower row "1111011" the single 0
  // is at index 4, kPower itself, so the table asks for no brackets around an operand of the
  // parent's own kind; the extra brackets in 1 - (x - 2) do not come from here.
  const std::pair<int32_t, const char*> rows[] = {
      {0, "0000000"},       {kPlus, "0000000"},   {kMinus, "1000000"}, {kTimes, "1100000"},
      {kDivide, "1110111"}, {kPower, "1111011"},  {kLog, "1111101"},   {kSin, "0000000"},
      {kSgn, "0000000"},    {2000, "0000000"},    {-3, "1111111"},     {500, "1111111"},
  };
  for (const auto& [parent, expected] : rows) {
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(needs_brackets(parent, children[i]), expected[i] == '1')
          << "parent " << parent << " child " << children[i];
    }
  }
  // Division brackets nearly everything with operands, which makes it a strict parent for this
  // check. Even the unassigned kinds 100 and -7 count as leaves here.
  for (int32_t leaf : {kNumber, kConstE, kVariableX, 47, 100, -7})
    EXPECT_FALSE(needs_brackets(kDivide, leaf)) << leaf;
}

TEST_F(TextForm, NodeSymbols) {
  // Parameter kinds map to characters by adding 50: 47 gives 97, "a", 72 gives 122, "z", and 82
  // gives 132, the byte 0x84. Kinds 46 and 83 lie just outside that range and get the undefined
  // text.
  const std::pair<int32_t, const char*> cases[] = {
      {kConstE, "e"},     {kConstPi, "pi"},       {47, "a"},           {72, "z"},
      {73, "{"},          {82, "\x84"},           {kVariableX, "x"},   {kVariableY, "y"},
      {kPlus, "+"},       {kMinus, "-"},          {kTimes, "*"},       {kDivide, "/"},
      {kPower, "^"},      {kLog, "log"},          {kSin, "sin"},       {kCos, "cos"},
      {kTg, "tg"},        {kAbs, "abs"},          {kLn, "ln"},         {kCotg, "cotg"},
      {kArcsin, "arcsin"}, {kArccos, "arccos"},   {kArctg, "arctg"},   {kArccotg, "arccotg"},
      {kSgn, "sgn"},      {-1, "nedefinovano"},   {3, "nedefinovano"}, {46, "nedefinovano"},
      {83, "nedefinovano"}, {97, "nedefinovano"}, {100, "nedefinovano"}, {107, "nedefinovano"},
      {1000, "nedefinovano"}, {1012, "nedefinovano"}, {kOpenBracket, "nedefinovano"},
  };
  for (const auto& [kind, symbol] : cases) {
    Tprvek node{kind, 0, nullptr, nullptr};
    // The old content shows that node_symbol replaces the string instead of appending to it.
    std::string text = "old";
    node_symbol(&node, text);
    EXPECT_EQ(text, symbol) << kind;
  }
}

TEST_F(TextForm, NumbersRoundToThousandths) {
  // Rounding works on thousandths up to 2^63, about 9.223E18. 9.2e15 is 9.2E18 thousandths and
  // still fits, 9.3e15 does not. A small negative value that rounds to zero loses its sign, so
  // -0.0004 reads "0".
  const std::pair<double, const char*> cases[] = {
      {1.0 / 3, "0.333"},
      {2.0 / 3, "0.667"},
      {1234.56789, "1234.568"},
      {7, "7"},
      {0.0004, "0"},
      {-0.0004, "0"},
      {-2.5, "-2.5"},
      {0.0026, "0.003"},
      {-0.0034, "-0.003"},
      {123456789012.3456, "123456789012.346"},
      {9.2e15, "9.2E15"},  // below 2^63 thousandths
      // From 2^63 thousandths on, unrounded.
      {9.3e15, "9.3E15"},
      {-1e20, "-1E20"},
      {1.5e300, "1.5E300"},
      {9223372036854776.5, "9.22337203685478E15"},
  };
  for (const auto& [value, text] : cases) {
    Tprvek node{kNumber, value, nullptr, nullptr};
    std::string symbol;
    node_symbol(&node, symbol);
    EXPECT_EQ(symbol, text) << value;
  }
}

TEST_F(TextForm, NumbersFollowTheLocaleSeparator) {
  SetDecimalSeparator(',');
  // The formula mixes both separators on purpose: the parser accepts either, while the output uses
  // only the one that is set.
  EXPECT_EQ(text_of("x*2.5-0,25"), "x * 2,5 - 0,25");
  // A negative number is still a leaf, so it gets no brackets after the operator.
  EXPECT_EQ(text_of_tree(op(kTimes, x_node, num(-2))), "x * -2");
  EXPECT_EQ(text_of_tree(op(kMinus, num(0.5), x_node)), "0,5 - x");
}

// The test is on the stored value, not on the rounded text: 0.0001 is written as "0" but still
// gives "0 - x". Negative zero compares equal to zero and takes the short form, and a constant
// whose value field is 0 does not, because its kind is not kNumber.
TEST_F(TextForm, MinusFormNeedsAnExactZeroNumberOnTheLeft) {
  EXPECT_EQ(text_of_tree(op(kMinus, num(0), x_node)), "-(x)");
  EXPECT_EQ(text_of_tree(op(kMinus, num(-0.0), x_node)), "-(x)");
  EXPECT_EQ(text_of_tree(op(kMinus, num(0.0001), x_node)), "0 - x");
  EXPECT_EQ(text_of_tree(op(kMinus, new_node(kConstE, 0), x_node)), "e - x");
}

TEST_F(TextForm, TreesTheParserNeverBuilds) {
  EXPECT_EQ(text_of_tree(op(kSgn, op(kPlus, x_node, num(1)))), "sgn(x + 1)");
  // The parser rewrites a logarithm as a quotient of ln, so only a tree built by hand reaches the
  // log symbol.
  EXPECT_EQ(text_of_tree(op(kLog, num(2), x_node)), "2 log x");
  EXPECT_EQ(text_of_tree(op(kPower, op(kLog, num(2), x_node), num(2))), "(2 log x) ^ 2");
  // The cell is kept in a variable because it survives the release of the product and has to be
  // freed separately, once its kind is no longer a shared one.
  TNodeRef y = new_node(kVariableY, 0);
  EXPECT_EQ(text_of_tree(op(kTimes, x_node, y)), "x * y");
  y->node->kind = kNumber;  // a shared kind: free_tree leaves it alone
  free_tree(y);
  // Kinds outside every class give empty text, inside brackets where the parent asks for them.
  EXPECT_EQ(text_of_tree(op(kDivide, x_node, new_node(kOpenBracket, 0))), "x / ()");
  EXPECT_EQ(text_of_tree(op(kPlus, x_node, new_node(-5, 0))), "x + ");
  // An unknown kind in this range is still laid out as a binary operator, with the undefined text
  // in place of its symbol.
  EXPECT_EQ(text_of_tree(op(500, x_node, num(1))), "x nedefinovano 1");
  // A missing operand is empty text.
  EXPECT_EQ(text_of_tree(op(kPlus, x_node, nullptr)), "x + ");
}

TEST_F(TextForm, NilTreeLeavesTheTextAsItWas) {
  std::string text = "kept";
  formula_text(nullptr, 0, text);
  EXPECT_EQ(text, "kept");
  std::string empty;
  formula_text(nullptr, 0, empty);
  EXPECT_EQ(empty, "");
}

TEST_F(TextForm, DeepestTreeIsWritten) {
  std::string formula;
  // One sine fewer than the limit, since the x at the bottom is a level too. With a limit of 3
  // this would be sin(sin(x)). The parse must succeed, so the limit itself is still allowed.
  for (int i = 1; i < kMaxTreeDepth; ++i) formula += "sin(";
  formula += "x";
  formula += std::string(kMaxTreeDepth - 1, ')');
  EXPECT_EQ(text_of(formula), formula);
}

// ---- error lines ---------------------------------------------------------------------------

TEST_F(TextForm, ErrorLinesAreRedAndTheColourGoesBackToBlack) {
  // The expected lines are Windows-1250 bytes.
  const std::pair<int32_t, const char*> cases[] = {
      {1, "> chyba v zad\xE1n\xED vzorce"},
      {2, "> chyba v zad\xE1n\xED vzorce - nesouhlasn\xFD po\xE8" "et z\xE1vorek"},
      {3, "> chyba v zad\xE1n\xED vzorce - chyb\xED operand"},
      {4, "> chyba p\xF8i zpracov\xE1n\xED vzorce - vzorec je prazdny"},
      {5, "> funkci neumim zderivovat"},
      {6, "> chyba v zad\xE1n\xED vzorce - chyb\xED operand"},
  };
  for (const auto& [code, line] : cases) {
    host.lines.clear();
    show_error(code);
    ASSERT_EQ(host.lines.size(), 1u) << code;
    EXPECT_EQ(host.lines[0].text, line) << code;
    EXPECT_EQ(host.lines[0].color, clRed) << code;
    EXPECT_EQ(host.color, clBlack) << code;
  }
  host.lines.clear();
  // Codes without a message write no line but still set the colour to black. It is made red before
  // each call so that the reset can be seen.
  for (int32_t code : {0, 7, -1, 1000}) {
    host.color = clRed;
    show_error(code);
    EXPECT_TRUE(host.lines.empty()) << code;
    EXPECT_EQ(host.color, clBlack) << code;
  }
}

}  // namespace

namespace {

TEST(DeepTextForm, TreeDeeperThanAnyParsedOneIsWritten) {
  create_calculation_state(96);
  constexpr int kAdditions = 100000;
  // The chain leans to the left, with x at the bottom and the newest sum on top, so the writer
  // must go down 100000 levels before its first character.
  TNodeRef tree = x_node;
  for (int i = 0; i < kAdditions; ++i) {
    TNodeRef sum = new_node(kPlus, 0);
    sum->node->left = tree;
    sum->node->right = new_node(kNumber, 1);
    tree = sum;
  }
  std::string text;
  formula_text(tree, 0, text);
  // One character for x and four for each " + 1", 400001 in all.
  EXPECT_EQ(text.size(), 1u + 4u * kAdditions);
  EXPECT_EQ(text.substr(0, 9), "x + 1 + 1");
  while (tree != x_node) {  // torn down without recursion
    TNodeRef below = tree->node->left;
    // Cutting the link first limits free_tree to this sum and its number. Otherwise it would
    // release the whole chain below, and the next pass would read freed nodes.
    tree->node->left = nullptr;
    free_tree(tree);
    tree = below;
  }
  release_calculation_state();
}

}  // namespace
