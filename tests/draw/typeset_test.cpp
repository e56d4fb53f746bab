// The legend's typeset formulas on the recording surface: exact positions of every text, line,
// dot and bracket. Metrics of the recording surface at font height -20: "x", "+", "2", "e"
// are 10 wide, "-" and "1" 5, "sin" 25, "cos" 30; every text is 22 high. At -10 a character
// is 5 wide, a narrow one 2, and texts are 12 high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math_stuff.h"
#include "objekty.h"
#include "recording_canvas.h"
#include "vystup.h"

namespace {

using Log = std::vector<std::string>;

// The brackets around the box (x, y, w, h), as the recording surface logs them.
Log brackets(int x, int y, int w, int h) {
  auto at = [](const char* op, int a, int b) {
    return std::string(op) + " " + std::to_string(a) + " " + std::to_string(b);
  };
  return {"PenWidth 1",
          at("MoveTo", x + 3, y),
          at("LineTo", x, y),
          at("LineTo", x, y + h - 2),
          at("LineTo", x + 3, y + h - 2),
          at("MoveTo", x + w, y),
          at("LineTo", x + w + 3, y),
          at("LineTo", x + w + 3, y + h - 2),
          at("LineTo", x + w, y + h - 2),
          "PenWidth 2"};
}

Log operator+(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* formula;
  int width, height;  // measured
  Log drawing;        // drawn at (100, 50)
};

class Typesetting : public ::testing::Test {
 protected:
  void SetUp() override {
    create_calculation_state(96);
    canvas.SetFontName("Arial");
    canvas.SetFontHeight(-text_size);
    canvas.SetPenWidth(2);
    canvas.SetBrushColor(clWhite);
    canvas.clear();
  }
  void TearDown() override {
    for (TNodeRef& tree : trees) free_tree(tree);
    release_calculation_state();
  }

  TNodeRef parse(const char* formula) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    trees.push_back(tree);
    return tree;
  }

  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      TNodeRef tree = parse(c.formula);
      TFormulaSize size;
      measure_formula(tree, 0, canvas, size);
      EXPECT_EQ(size.formula_width, c.width) << c.formula;
      EXPECT_EQ(size.formula_height, c.height) << c.formula;
      canvas.clear();
      render_formula(100, 50, tree, 0, canvas);
      EXPECT_EQ(canvas.drawing(), c.drawing) << c.formula;
      EXPECT_EQ(canvas.FontHeight(), -text_size) << c.formula;
      EXPECT_EQ(canvas.PenWidth(), 2) << c.formula;
      canvas.clear();
    }
  }

  TRecordingCanvas canvas;
  std::vector<TNodeRef> trees;
};

TEST_F(Typesetting, SumsDifferencesAndFractionsBesideNumbers) {
  check({
      {"x", 10, 22, {"TextOut 100 50 x"}},
      // The sign at the leaves' middle row less half the text size.
      {"x + 1", 31, 22, {"TextOut 100 50 x", "TextOut 126 50 1", "TextOut 112 51 +"}},
      // The 1 and the sign stand level, (H + 5) div 2 below the top of the fraction.
      {"x/2 + 1",
       33,
       49,
       {"TextOut 100 50 x", "MoveTo 100 73", "LineTo 110 73", "TextOut 100 76 2",
        "TextOut 128 63 1", "TextOut 114 63 +"}},
      // The taller left operand: the bracketed right one and its brackets at y + dy.
      {"x/2 - (x + 1)",
       66,
       49,
       Log{"TextOut 100 50 x", "MoveTo 100 73", "LineTo 110 73", "TextOut 100 76 2",
           "TextOut 128 63 x", "TextOut 154 63 1", "TextOut 140 64 +"} +
           brackets(123, 63, 36, 22) + Log{"TextOut 114 63 -"}},
  });
}

TEST_F(Typesetting, NegationsDrawTheSignWithoutTheZero) {
  check({
      {"-x", 19, 22, {"TextOut 102 51 -", "TextOut 109 50 x"}},
      {"-(x + 1)",
       52,
       22,
       Log{"TextOut 102 51 -"} + brackets(109, 50, 36, 22) +
           Log{"TextOut 114 50 x", "TextOut 140 50 1", "TextOut 126 51 +"}},
  });
}

TEST_F(Typesetting, ProductsWithTheirDotAndBracketedSums) {
  check({
      {"2*x", 34, 22, {"TextOut 100 50 2", "TextOut 124 50 x", "Ellipse 116 60 118 62"}},
      {"2*(x + 1)",
       67,
       22,
       Log{"TextOut 100 50 2"} + brackets(124, 50, 36, 22) +
           Log{"TextOut 129 50 x", "TextOut 155 50 1", "TextOut 141 51 +",
               "Ellipse 116 60 118 62"}},
      // The bracketed left operand shifts the dot and the right operand by 14.
      {"(x + 1)*2",
       67,
       22,
       brackets(100, 50, 39, 22) +
           Log{"TextOut 105 50 x", "TextOut 131 50 1", "TextOut 117 51 +", "TextOut 159 50 2",
               "Ellipse 151 60 153 62"}},
      // A fraction beside a leaf: the leaf and the dot centred on it.
      {"x/2*x",
       36,
       49,
       {"TextOut 100 50 x", "MoveTo 100 73", "LineTo 110 73", "TextOut 100 76 2",
        "TextOut 126 63 x", "Ellipse 118 72 120 74"}},
  });
}

TEST_F(Typesetting, PowersRaiseTheExponentAsHalfHeightText) {
  check({
      {"x^2", 20, 22, {"TextOut 100 50 x", "FontHeight -10", "TextOut 110 50 2", "FontHeight -20"}},
      {"e^x", 20, 22, {"TextOut 100 50 e", "FontHeight -10", "TextOut 110 50 x", "FontHeight -20"}},
      // An operator exponent is drawn in round brackets and measured with two blanks more.
      {"x^(x + 1)",
       37,
       22,
       {"TextOut 100 50 x", "FontHeight -10", "TextOut 110 50 (x + 1)", "FontHeight -20"}},
      {"x^sin(x)",
       36,
       22,
       {"TextOut 100 50 x", "FontHeight -10", "TextOut 110 50 sin(x)", "FontHeight -20"}},
      {"(x + 1)^sin(x)",
       71,
       22,
       brackets(100, 50, 39, 22) +
           Log{"TextOut 105 50 x", "TextOut 131 50 1", "TextOut 117 51 +", "FontHeight -10",
               "TextOut 145 50 sin(x)", "FontHeight -20"}},
      {"(x + 1)^2",
       55,
       22,
       brackets(100, 50, 39, 22) +
           Log{"TextOut 105 50 x", "TextOut 131 50 1", "TextOut 117 51 +", "FontHeight -10",
               "TextOut 145 50 2", "FontHeight -20"}},
      {"sin(x)^2",
       62,
       22,
       brackets(100, 50, 46, 22) +
           Log{"TextOut 105 50 sin", "TextOut 134 50 x", "FontHeight -10", "TextOut 152 50 2",
               "FontHeight -20"}},
  });
}

TEST_F(Typesetting, FunctionArgumentsWithAndWithoutBrackets) {
  check({
      {"sin(x)", 38, 22, {"TextOut 100 50 sin", "TextOut 129 50 x"}},
      // A fraction stands bare; the name is centred on it.
      {"sin(x/2)",
       40,
       49,
       {"TextOut 100 63 sin", "TextOut 129 50 x", "MoveTo 129 73", "LineTo 139 73",
        "TextOut 129 76 2"}},
      {"sin(x + 1)",
       71,
       22,
       Log{"TextOut 100 50 sin"} + brackets(127, 50, 39, 22) +
           Log{"TextOut 133 50 x", "TextOut 159 50 1", "TextOut 145 51 +"}},
      {"sin(2*x)",
       74,
       22,
       Log{"TextOut 100 50 sin"} + brackets(127, 50, 42, 22) +
           Log{"TextOut 133 50 2", "TextOut 157 50 x", "Ellipse 149 60 151 62"}},
      {"sin(cos(x))",
       83,
       22,
       Log{"TextOut 100 50 sin"} + brackets(127, 50, 51, 22) +
           Log{"TextOut 133 50 cos", "TextOut 167 50 x"}},
  });
}

TEST_F(Typesetting, QuotientsCentreTheNarrowerPart) {
  check({
      {"x/2", 12, 49, {"TextOut 100 50 x", "MoveTo 100 73", "LineTo 110 73", "TextOut 100 76 2"}},
      {"(x + 1)/2",
       33,
       49,
       {"TextOut 100 50 x", "TextOut 126 50 1", "TextOut 112 51 +", "MoveTo 100 73",
        "LineTo 131 73", "TextOut 110 76 2"}},
      {"2/(x + 1)",
       33,
       49,
       {"TextOut 110 50 2", "MoveTo 100 73", "LineTo 131 73", "TextOut 100 76 x",
        "TextOut 126 76 1", "TextOut 112 77 +"}},
  });
}

// Printing doubles the text size: texts and exponents grow, every fixed gap stays.
TEST_F(Typesetting, DoubledTextSizeWhilePrintingKeepsTheGaps) {
  text_size = 40;
  canvas.SetFontHeight(-40);
  canvas.clear();
  check({
      {"x^2", 35, 42, {"TextOut 100 50 x", "FontHeight -20", "TextOut 120 50 2", "FontHeight -40"}},
      {"2*(x + 1)",
       102,
       42,
       Log{"TextOut 100 50 2"} + brackets(134, 50, 61, 42) +
           Log{"TextOut 139 50 x", "TextOut 185 50 1", "TextOut 161 51 +",
               "Ellipse 126 70 128 72"}},
  });
}

TEST_F(Typesetting, NestedFormulaLeavesFontHeightAndPenWidthAsSet) {
  TNodeRef tree = parse("sin(x^2 + 1)*(x - 1)^(x/2) - (2^x + 1)");
  TFormulaSize size;
  measure_formula(tree, 0, canvas, size);
  EXPECT_GT(size.formula_width, 0);
  EXPECT_EQ(canvas.FontHeight(), -20);
  render_formula(0, 0, tree, 0, canvas);
  EXPECT_EQ(canvas.FontHeight(), -20);
  EXPECT_EQ(canvas.PenWidth(), 2);
  EXPECT_EQ(canvas.FontName(), "Arial");
  EXPECT_EQ(canvas.BrushColor(), clWhite);
}

TEST_F(Typesetting, NilTreesAndUnknownKindsDrawNothing) {
  TFormulaSize size{7, 9};
  measure_formula(nullptr, 0, canvas, size);
  EXPECT_EQ(size.formula_width, 7);
  EXPECT_EQ(size.formula_height, 9);
  render_formula(100, 50, nullptr, 0, canvas);

  TNodeRef odd = new_node(2500, 0);  // a function kind without an argument
  trees.push_back(odd);
  measure_formula(odd, 0, canvas, size);
  EXPECT_EQ(size.formula_width, canvas.Width("nedefinovano") + 3);
  TNodeRef none = new_node(-5, 0);
  trees.push_back(none);
  measure_formula(none, 0, canvas, size);
  EXPECT_EQ(size.formula_width, 0);
  EXPECT_EQ(size.formula_height, 0);
  canvas.clear();
  render_formula(100, 50, none, 0, canvas);
  EXPECT_TRUE(canvas.calls.empty());
}

}  // namespace
