/*
 * Feeds formula texts to parse_formula and next_token and checks the trees, error codes,
 * parameters and editor rows that come out. Many tests go through parse_and_check, which turns a
 * result into one string, a tree shape or "error N", and balances the live node and cell counts
 * around the call. The calculation state is global, so SetUp creates it and TearDown releases it
 * around each test. The later tests push nesting to the depth limit and the text to about a
 * megabyte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math_stuff.h"
#include "objekty.h"
#include "recording_host.h"
#include "tree_shape.h"

namespace {

class Parser : public ::testing::Test {
 protected:
  void SetUp() override { create_calculation_state(96); }
  void TearDown() override { release_calculation_state(); }

  // Each parameter made by a parse keeps one cell and one node alive after the tree is freed.
  // Subtracting this count from the live totals lets a parse that makes a parameter still balance.
  static int filled_parameter_slots() {
    int filled = 0;
    for (TNodeRef slot : parameters) filled += slot != nullptr;
    return filled;
  }

  // Parses the text and checks what every parse leaves: empty work lists, and no node or cell
  // alive beyond the returned tree and the parameters made on the way. Returns the shape of
  // the tree (freed again) or "error N".
  std::string parse_and_check(const std::string& text) {
    const int64_t nodes_before = live_node_count() - filled_parameter_slots();
    const int64_t cells_before = live_cell_count() - filled_parameter_slots();
    int32_t error = 0;
    TNodeRef tree = parse_formula(text, error);
    EXPECT_EQ(output_queue->count, 0) << text;
    EXPECT_EQ(operator_stack->count, 0) << text;
    // The lists are circular around a head node, so head->next pointing back to head means that no
    // link is left behind.
    EXPECT_EQ(output_queue->head->next, output_queue->head) << text;
    EXPECT_EQ(operator_stack->head->next, operator_stack->head) << text;
    std::string shape = error != 0 ? "error " + std::to_string(error) : tree_shape(tree);
    if (error != 0) {
      EXPECT_EQ(tree, nullptr) << text;
    }
    free_tree(tree);
    EXPECT_EQ(live_node_count() - filled_parameter_slots(), nodes_before) << text;
    EXPECT_EQ(live_cell_count() - filled_parameter_slots(), cells_before) << text;
    return shape;
  }

  RecordingHost host;
};

struct ShapeCase {
  const char* text;
  const char* shape;
};

// Shapes are in prefix form, the operator before its operands. Minus binds tighter than plus, so
// a+b-c is +(a, -(b, c)), and division tighter than times, so a*b/c is *(a, /(b, c)). Powers group
// from the left, and a function binds tighter than ^, which makes sin x^2 the square of sin x. The
// infix log has its base on the left: 2 log 8 becomes ln(8)/ln(2).
TEST_F(Parser, BuildsTreesWithTheOperatorsBindingAndAssociativity) {
  const ShapeCase cases[] = {
      {"x", "x"},
      {"  x  ", "x"},
      {"((x))", "x"},
      {"SIN(X)", "sin(x)"},
      {"1,5", "1.5"},
      {"1.5", "1.5"},
      {"12.50", "12.5"},
      {"007", "7"},
      {"e", "e"},
      {"pi", "pi"},
      {"PI*E", "*(pi, e)"},
      {"1+2*3", "+(1, *(2, 3))"},
      {"(1+2)*3", "*(+(1, 2), 3)"},
      {"8-2-2", "-(-(8, 2), 2)"},
      {"2^3^2", "^(^(2, 3), 2)"},
      {"a/b*c", "*(/(a, b), c)"},
      {"a+b-c", "+(a, -(b, c))"},
      {"a*b/c", "*(a, /(b, c))"},
      {"a-b+c", "+(-(a, b), c)"},
      {"x-(1-x)", "-(x, -(1, x))"},
      {"sin x^2", "^(sin(x), 2)"},
      {"sin x + 1", "+(sin(x), 1)"},
      {"sin 2 * x", "*(sin(2), x)"},
      {"sin cos x", "sin(cos(x))"},
      {"2 log 8", "/(ln(8), ln(2))"},
      {"x log (x+1)*2", "*(/(ln(+(x, 1)), ln(x)), 2)"},
      {"e^x", "^(e, x)"},
      {"tg x + cotg x", "+(tg(x), cotg(x))"},
      {"abs(ln(x))", "abs(ln(x))"},
      {"arcsin x+arccos x", "+(arcsin(x), arccos(x))"},
      {"arctg x*arccotg x", "*(arctg(x), arccotg(x))"},
      // The unary minus is 0 - u with the priority of the binary one.
      {"-x", "-(0, x)"},
      {"-2^2", "-(0, ^(2, 2))"},
      {"-x*2", "-(0, *(x, 2))"},
      {"-2+3", "+(-(0, 2), 3)"},
      {"(x+1)*(-2)", "*(+(x, 1), -(0, 2))"},
      {"2*(-3)", "*(2, -(0, 3))"},
      {"-(-x)", "-(0, -(0, x))"},
      {"(x)-1", "-(x, 1)"},
      {"()-1", "-(0, 1)"},
      {"y", "y"},
      {"{+~", "+({, ~)"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_and_check(c.text), c.shape) << c.text;
}

// The code tells the kind of mistake: 1 for a word, character or number that cannot be read, 2 for
// unmatched brackets, 3 for an operator or function short of an operand, 4 for a text with nothing
// to compute, 6 for two operands with no operator between them. A minus directly after another
// operator is not taken as unary, so 2*-3 gives 3 while 2*(-3) parses.
TEST_F(Parser, ReportsEachErrorCode) {
  const std::pair<const char*, int> cases[] = {
      {"foo", 1},     {"xx", 1},       {"sinx", 1},     {"exp(x)", 1},  {"exp", 1},
      {"sgn(x)", 1},  {"?", 1},        {"3.", 1},       {"3.x", 1},     {".5", 1},
      {"\xEC", 1},    {"\tx", 1},      {"x # 1", 1},    {"1,5,5", 1},   {"x)", 2},
      {"(x", 2},      {"((x)", 2},     {")(", 2},       {"x+", 3},      {"+x", 3},
      {"sin", 3},     {"2*-3", 3},     {"2^-1", 3},     {"log x", 3},   {"x log", 3},
      {"cos sin x", 3}, {"*", 3},      {"", 4},         {"   ", 4},     {"()", 4},
      {"( )", 4},     {"(())", 4},     {"2x", 6},       {"x 2", 6},     {"2 3", 6},
      {"a b", 6},     {"x(1)", 6},     {"sin(x)cos(x)", 6}, {"e2", 6},
  };
  for (const auto& [text, code] : cases)
    EXPECT_EQ(parse_and_check(text), "error " + std::to_string(code)) << text;
}

TEST_F(Parser, ErrorStopsAtOnceAndLeavesNoTraceForTheNextParse) {
  // The parameter behind the error is never reached.
  EXPECT_EQ(parse_and_check("x ) a"), "error 2");
  // The slot index is the character code less 50, so 'a' (97) has slot 47. It is still null
  // because the parse ended at the bracket.
  EXPECT_EQ(parameter_slot('a' - 50), nullptr);
  EXPECT_EQ(parse_and_check("x"), "x");
}

TEST_F(Parser, ErrorCodeIsOnlySetNeverReset) {
  // Starting from 7 shows that a successful parse does not write the code. A caller has to set it
  // to 0 before each parse that it wants to judge by it.
  int32_t error = 7;
  TNodeRef tree = parse_formula("x+1", error);
  EXPECT_EQ(error, 7);
  free_tree(tree);
}

TEST_F(Parser, NumbersTooLongForADoubleAreAFormulaError) {
  const std::string digits309 = "1" + std::string(309, '0');
  EXPECT_EQ(parse_and_check(digits309), "error 1");
  // The value is only about 1.11, but 309 fraction digits call for a division by 10^309, which no
  // double can hold. The digits read as an integer, about 1.1e308, would still fit.
  EXPECT_EQ(parse_and_check("1." + std::string(309, '1')), "error 1");
  EXPECT_EQ(parse_and_check("x+" + digits309 + "*2"), "error 1");
  // Within the range, whatever the count of digits.
  EXPECT_EQ(parse_and_check(std::string(400, '0') + "1"), "1");
  EXPECT_EQ(parse_and_check("1" + std::string(308, '0')), "1e+308");
  EXPECT_EQ(parse_and_check("0." + std::string(307, '0') + "1"), "1e-308");
}

TEST_F(Parser, NumberValueIsWholePartPlusFractionOverItsPowerOfTen) {
  int32_t error = 0;
  for (const auto& [text, expected] : std::vector<std::pair<std::string, double>>{
           {"0.1", 0.1}, {"2,25", 2.25}, {"3.14159", 3.14159}, {"123456789.125", 123456789.125}}) {
    TNodeRef tree = parse_formula(text, error);
    ASSERT_EQ(error, 0);
    EXPECT_DOUBLE_EQ(tree->node->value, expected) << text;
    free_tree(tree);
  }
}

TEST_F(Parser, LongFractionIsReadAsOneIntegerNotRoundedToADoubleFirst) {
  // Each of these lies nearer to the expected double than to the one that the fraction digits,
  // rounded to a double before the division, would give.
  int32_t error = 0;
  for (const auto& [text, expected] : std::vector<std::pair<std::string, double>>{
           {"4.9994899570580001", 4.9994899570580005},
           {"649.962042287104225177", 649.96204228710428},
           {"5.6689633004253052442", 5.6689633004253048}}) {
    TNodeRef tree = parse_formula(text, error);
    ASSERT_EQ(error, 0);
    // Compared exactly, since the two ways of reading differ only in the last bits, which the
    // tolerance of EXPECT_DOUBLE_EQ could hide.
    EXPECT_EQ(tree->node->value, expected) << text;
    free_tree(tree);
  }
}

TEST_F(Parser, TheVariableAndAParameterAloneAreTheirSharedCells) {
  int32_t error = 0;
  TNodeRef tree = parse_formula("x", error);
  EXPECT_EQ(tree, x_node);
  tree = parse_formula("a", error);
  EXPECT_EQ(tree, parameter_slot('a' - 50));
  free_tree(tree);
  EXPECT_NE(parameter_slot('a' - 50)->node, nullptr);
}

TEST_F(Parser, FirstUseOfAParameterMakesItsNodeAndEditorRowOnce) {
  int32_t error = 0;
  TNodeRef first = parse_formula("a*x", error);
  ASSERT_EQ(error, 0);
  TNodeRef a = parameter_slot('a' - 50);
  ASSERT_NE(a, nullptr);
  // A parameter's kind equals its slot index, here 97 - 50 = 47. A new one starts with the value
  // 1, which its editor row shows too.
  EXPECT_EQ(a->node->kind, 47);
  EXPECT_EQ(a->node->value, 1.0);
  EXPECT_EQ(first->node->left, a);
  EXPECT_EQ(first->node->right, x_node);
  EXPECT_EQ(host.editor_shown, 1);
  using Row = std::pair<std::string, std::string>;
  EXPECT_EQ(host.rows, (std::vector<Row>{{"a", "1"}}));

  a->node->value = 5;
  // A capital letter finds the same slot as the small one, so both trees share one cell and no
  // further row is added.
  TNodeRef second = parse_formula("A+1", error);
  EXPECT_EQ(second->node->left, a);
  EXPECT_EQ(host.rows.size(), 1u);

  // A parameter made before an error stays; the editor is not shown a second time.
  EXPECT_EQ(parse_and_check("b+"), "error 3");
  ASSERT_NE(parameter_slot('b' - 50), nullptr);
  EXPECT_EQ(host.editor_shown, 1);
  EXPECT_EQ(host.rows, (std::vector<Row>{{"a", "1"}, {"b", "1"}}));

  // The characters 123 to 132 are parameters too, keyed by their byte.
  EXPECT_EQ(parse_and_check("\x80"), "\x80");
  EXPECT_EQ(parameter_slot(78)->node->kind, 78);
  EXPECT_EQ(host.rows.back(), (Row{"\x80", "1"}));
  free_tree(first);
  free_tree(second);
}

TEST_F(Parser, HostWhoseEditorIsVisibleIsNotAskedToShowIt) {
  host.editor_visible = true;
  EXPECT_EQ(parse_and_check("q"), "q");
  EXPECT_EQ(host.editor_shown, 0);
  EXPECT_EQ(host.rows.size(), 1u);
}

TEST_F(Parser, TokenizerReadsOneTokenAndReportsItsEnd) {
  // Positions count from 1. The number 2.5 takes places 3 to 5, so pos is then 6, the place of the
  // star, where the next call goes on.
  int32_t pos = 1;
  int32_t error = 0;
  double value = 0;
  int32_t kind = -5;
  const std::string text = "  2.5*pi  ";
  ASSERT_TRUE(next_token(text, pos, error, value, kind));
  EXPECT_EQ(kind, kNumber);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(pos, 6);
  ASSERT_TRUE(next_token(text, pos, error, value, kind));
  EXPECT_EQ(kind, kTimes);
  ASSERT_TRUE(next_token(text, pos, error, value, kind));
  EXPECT_EQ(kind, kConstPi);
  EXPECT_DOUBLE_EQ(value, 3.141592653589793);
  EXPECT_FALSE(next_token(text, pos, error, value, kind));
  EXPECT_EQ(error, 0);

  pos = 1;
  kind = -5;
  // An unreadable word returns true as well, so the return value alone does not tell that kind was
  // filled; the caller has to look at error first.
  EXPECT_TRUE(next_token("foo+1", pos, error, value, kind));
  EXPECT_EQ(error, 1);
  EXPECT_EQ(kind, -5);  // left as it was
}

// ---- nesting and size ------------------------------------------------------------------------

std::string repeated(const std::string& piece, int count) {
  std::string text;
  text.reserve(piece.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

TEST_F(Parser, TreesDeeperThanTheLimitAreRefusedBeforeAnyTreeExists) {
  const int limit = kMaxTreeDepth;
  // nested_sines(n) and powers(n) are n + 1 levels deep, n operators above the x, while
  // sum_of_ones(terms) is as deep as it has terms: 1+1+1 makes two sums above a number. Each pair
  // below therefore stands at exactly limit levels, which is accepted, and at limit + 1, which is
  // refused.
  const auto nested_sines = [](int n) { return repeated("sin(", n) + "x" + repeated(")", n); };
  const auto sum_of_ones = [](int terms) { return "1" + repeated("+1", terms - 1); };
  const auto powers = [](int n) { return repeated("(", n) + "x" + repeated("^2)", n); };
  EXPECT_NE(parse_and_check(nested_sines(limit - 1)), "error 1");
  EXPECT_EQ(parse_and_check(nested_sines(limit)), "error 1");
  EXPECT_NE(parse_and_check(sum_of_ones(limit)), "error 1");
  EXPECT_EQ(parse_and_check(sum_of_ones(limit + 1)), "error 1");
  EXPECT_NE(parse_and_check(powers(limit - 1)), "error 1");
  EXPECT_EQ(parse_and_check(powers(limit)), "error 1");
  // log becomes two levels: ln b / ln a.
  EXPECT_NE(parse_and_check("2 log (" + sum_of_ones(limit - 2) + ")"), "error 1");
  EXPECT_EQ(parse_and_check("2 log (" + sum_of_ones(limit - 1) + ")"), "error 1");
  // Brackets alone make no tree deeper.
  EXPECT_EQ(parse_and_check(repeated("(", 100000) + "x" + repeated(")", 100000)), "x");
}

// A formula of about 1 MB in each shape that could break a parser.
TEST_F(Parser, NoFormulaOfAMegabyteBreaksIt) {
  constexpr int kMega = 1 << 20;
  // Where a formula has two mistakes, the code shows which one is reported: sin( without closing
  // brackets gives 2 although it is nested too deep as well, and the closed one gives 1.
  std::vector<std::pair<std::string, std::string>> cases = {
      {repeated("(", kMega / 2) + "x" + repeated(")", kMega / 2), "x"},
      {repeated("(", kMega), "error 2"},
      {repeated(")", kMega), "error 2"},
      {repeated("sin(", kMega / 4) + "x", "error 2"},
      {repeated("sin(", kMega / 5) + "x" + repeated(")", kMega / 5), "error 1"},
      {"1" + repeated("+1", kMega / 2), "error 1"},
      {repeated("-", kMega) + "x", "error 3"},
      {repeated("-(", kMega / 4) + "x" + repeated(")", kMega / 4), "error 1"},
      {repeated("x ", kMega / 2), "error 6"},
      {repeated("2^", kMega / 2) + "2", "error 1"},
      {repeated("a", kMega), "error 1"},
      {repeated("9", kMega), "error 1"},
      {"1." + repeated("5", kMega), "error 1"},
      {repeated("0", kMega) + "1", "1"},
      {repeated(" ", kMega), "error 4"},
      {repeated("()", kMega / 2), "error 4"},
  };
  // Pseudo-random bytes.
  std::string noise(kMega, ' ');
  // The fixed seed gives the same bytes and tokens on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps modulo 2^32, and the higher bits are used because the low ones
  // repeat after short periods.
  uint32_t seed = 12345;
  for (char& c : noise) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  // Pseudo-random tokens of the syntax.
  const char* tokens[] = {"x", "+", "-", "*", "/", "^", "(", ")", "sin", " ", "2", "a", "log"};
  std::string soup;
  while (soup.size() < static_cast<std::size_t>(kMega)) {
    seed = seed * 1664525u + 1013904223u;
    // 13 is the number of entries in tokens and has to change with them; a larger divisor would
    // read past the end.
    soup += tokens[(seed >> 16) % 13];
  }
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parse_and_check(text), expected) << text.substr(0, 20);
  for (const std::string& text : {noise, soup}) {
    const std::string result = parse_and_check(text);
    EXPECT_EQ(result.rfind("error ", 0), 0u) << result.substr(0, 40);
  }
}

// A wide and shallow formula of about 1 MB parses and evaluates.
TEST_F(Parser, MegabyteFormulaOfShallowDepthParses) {
  std::string text = "x";
  // Each round doubles the text and adds three characters, so n rounds give 4 * 2^n - 3 of them,
  // 1048573 for 18. The depth grows by just one level a round.
  for (int level = 0; level < 18; ++level) text = "(" + text + "+" + text + ")";
  ASSERT_GT(text.size(), 1'000'000u);
  int32_t error = 0;
  TNodeRef tree = parse_formula(text, error);
  ASSERT_EQ(error, 0);
  x_node->node->value = 0.5;
  bool ok = true;
  // The tree has 2^18 = 262144 leaves of 0.5, which add up to 131072. Each partial sum is exact in
  // binary, so no tolerance is needed.
  EXPECT_EQ(evaluate(tree->node, ok), 131072.0);
  EXPECT_TRUE(ok);
  free_tree(tree);
}

}  // namespace
