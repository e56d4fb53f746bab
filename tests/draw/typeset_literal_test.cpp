// The typesetter against its literal form (literal_typeset.h): the same sizes, the same drawing
// calls in the same order with the same arguments, the same state left on the surface, and on
// a real picture the same pixels, also when a formula is measured once and drawn after. Only
// the measurements may be fewer: the widths and heights asked of the surface, and the
// font-height changes around an exponent's measurement that draw nothing and leave the font as
// it was.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "deep_stack.h"
#include "literal_typeset.h"
#include "math_stuff.h"
#include "objekty.h"
#include "qt_canvas.h"
#include "recording_canvas.h"
#include "vystup.h"

namespace {

using Log = std::vector<std::string>;

// The calls of a log that draw or change the surface's state: no measurements, and of the
// font heights only those that change the font before something is drawn with it.
Log drawing_and_state(const Log& calls, int32_t font_height) {
  Log result;
  bool font_pending = false;
  int32_t pending_height = font_height;
  for (const std::string& call : calls) {
    if (call.rfind("TextWidth", 0) == 0 || call.rfind("TextHeight", 0) == 0) continue;
    if (call.rfind("FontHeight ", 0) == 0) {
      pending_height = std::stoi(call.substr(11));
      font_pending = pending_height != font_height;
      continue;
    }
    if (font_pending) result.push_back("FontHeight " + std::to_string(pending_height));
    font_height = pending_height;
    font_pending = false;
    result.push_back(call);
  }
  if (font_pending) result.push_back("FontHeight " + std::to_string(pending_height));
  return result;
}

size_t measurements(const Log& calls) {
  size_t count = 0;
  for (const std::string& call : calls) {
    if (call.rfind("TextWidth", 0) == 0 || call.rfind("TextHeight", 0) == 0) ++count;
  }
  return count;
}

// ---- formulas ------------------------------------------------------------------------------------
TNodeRef operator_node(int32_t kind, TNodeRef left, TNodeRef right) {
  TNodeRef cell = new_node(kind, 0);
  cell->node->left = left;
  cell->node->right = right;
  return cell;
}

std::string product_of_x(int factors) {
  std::string text = "x";
  for (int i = 1; i < factors; ++i) text += "*x";
  return text;
}

std::string nested(const char* function, int depth, const char* core) {
  std::string text = core;
  for (int i = 0; i < depth; ++i) text = std::string(function) + "(" + text + ")";
  return text;
}

// Every operator splits its leaves in halves; operators and leaves go round every shape.
std::string balanced(int leaves, int level, int& next_leaf) {
  static const char* const kLeaves[] = {"x",   "2.5",     "x^2",         "sin(x)",
                                        "e^x", "ln(x+1)", "(x+1)^(x/2)", "cos(x)/3"};
  static const char* const kOperators[] = {" + ", " - ", "*", "/", " - "};
  if (leaves == 1) return kLeaves[next_leaf++ % 8];
  const std::string left = balanced(leaves / 2, level + 1, next_leaf);
  const std::string right = balanced(leaves - leaves / 2, level + 1, next_leaf);
  const std::string joined = "(" + left + kOperators[level % 5] + right + ")";
  return level % 4 == 3 ? "sin" + joined : joined;
}

std::string balanced(int leaves) {
  int next_leaf = 0;
  return balanced(leaves, 0, next_leaf);
}

class TypesetLikeLiteral : public ::testing::Test {
 protected:
  void SetUp() override { create_calculation_state(96); }
  void TearDown() override {
    for (TNodeRef& tree : trees_) {
      run_with_stack_for_depth(tree_depth(tree), [&] { free_tree(tree); });
    }
    if (y_ != nullptr) release_shared_leaf(y_);
    if (kind_100_ != nullptr) release_shared_leaf(kind_100_);
    release_calculation_state();
  }

  TNodeRef keep(TNodeRef tree) {
    trees_.push_back(tree);
    return tree;
  }
  TNodeRef parse(const std::string& formula) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    return keep(tree);
  }
  TNodeRef derived(const std::string& formula, int times) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    for (int i = 0; i < times; ++i) {
      TNodeRef derivative = derive(tree);
      simplify(derivative);
      free_tree(tree);
      tree = derivative;
    }
    return keep(tree);
  }

  // Every formula of the engine's own shapes and bracket rules, and a few that only hand-made
  // trees have: log between operands, y, a function without its argument, a kind of no class,
  // missing operands.
  std::vector<TNodeRef> small_formulas() {
    std::vector<TNodeRef> result;
    for (const char* formula :
         {"x", "2.5", "-3", "e", "pi", "a", "x + 1", "x - 1", "1 - (x - 2)", "x - (x + 1)",
          "x/2 + 1", "x/2 - (x + 1)", "(x + 1) - x/2", "-x", "-(x + 1)", "-(x - 1)", "-x/2",
          "-(-x)", "2*x", "2*(x + 1)", "(x + 1)*2", "(x - 1)*(x + 1)", "x/2*x", "x*x/2",
          "(x + 1)*x/2", "x/(x/2)", "x/(y/2)", "x/2", "(x + 1)/2", "2/(x + 1)",
          "(x/2)/(3/(x + 1))", "x^2", "e^x", "x^(x + 1)", "x^sin(x)", "(x + 1)^sin(x)",
          "(x + 1)^2", "sin(x)^2", "(x/2)^2", "x^(x/2)", "x^(-x)", "(-x)^2", "(x^2)^3",
          "2^x^x", "x^2*x^3", "x^2/x^3", "sin(x)", "sin(x/2)", "sin(x + 1)", "sin(2*x)",
          "sin(cos(x))", "sin(x^2)", "sin(-x)", "ln(abs(x))", "arccotg(x)/arctg(x)",
          "tg(x)*cotg(x)", "arcsin(x/2) - arccos(x/2)", "10 log x", "x^2 + 2*x + 1",
          "sin(x^2 + 1)*(x - 1)^(x/2) - (2^x + 1)", "a*x^2 + b*x + c", "1/(1 + x^2)",
          "e^sin(x)*ln(x^2 + 1)", "(x^3 - 2*x)/(x^2 + 1)", "x^x*sin(x)/ln(x)",
          "((x + 1)/(x - 1))^(1/2) - sin(x)/(2 + cos(x))",
          // The same leaf exponents again and again, beside others of their texts' widths.
          "x^2*x^a*x^2 + x^pi/x^a - x^2.5*(x + 1)^2.5 - x^e^2", "2^x*3^x + x^x^x*sin(x)^x"}) {
      result.push_back(parse(formula));
    }
    result.push_back(derived("abs(x)*x", 1));  // sgn
    result.push_back(derived("x^x*sin(x)/ln(x)", 1));
    y_ = new_node(kVariableY, 0);  // a leaf that no tree frees, like x
    result.push_back(keep(operator_node(kLog, new_node(kNumber, 10), y_)));
    result.push_back(keep(operator_node(kPower, new_node(kNumber, 2),
                                        operator_node(kLog, new_node(kNumber, 2), x_node))));
    result.push_back(keep(new_node(2500, 0)));
    result.push_back(keep(new_node(-5, 0)));
    result.push_back(keep(operator_node(kTimes, new_node(-5, 0), new_node(kNumber, 3))));
    result.push_back(keep(operator_node(kPlus, nullptr, x_node)));
    result.push_back(keep(operator_node(kDivide, x_node, nullptr)));
    result.push_back(keep(operator_node(kPower, x_node, nullptr)));
    // Exponents of leaf kinds without a symbol of their own, one of them the operator form's.
    kind_100_ = new_node(100, 0);  // a shared leaf's kind: no tree frees it
    result.push_back(keep(operator_node(
        kTimes, operator_node(kPower, x_node, kind_100_),
        operator_node(kPower, x_node, operator_node(kPower, x_node, kind_100_)))));
    result.push_back(keep(operator_node(
        kPlus, operator_node(kPower, x_node, new_node(46, 0)),
        operator_node(kPower, x_node, new_node(46, 0)))));
    result.push_back(keep(operator_node(kPower, nullptr, x_node)));
    result.push_back(keep(operator_node(kMinus, new_node(kNumber, 0), nullptr)));
    TNodeRef bare_sine = new_node(kSin, 0);
    result.push_back(keep(operator_node(kTimes, bare_sine, x_node)));
    return result;
  }

  std::vector<TNodeRef> large_formulas() {
    return {parse(balanced(300)), derived(balanced(40), 1), derived(product_of_x(60), 1),
            derived(nested("sin", 60, "x"), 1), derived("x^x*sin(x)/ln(x)", 3),
            derived(nested("ln", 40, "x^2 + 1"), 2), parse(nested("sin", 900, "x/2 + x^2"))};
  }

  // Measures and draws the tree both ways on a recording surface prepared as the legend
  // prepares it, with the font height given.
  void expect_like_literal(TNodeRef tree, int32_t font_height, const std::string& label) {
    TRecordingCanvas ours, literal;
    for (TRecordingCanvas* canvas : {&ours, &literal}) {
      canvas->SetFontName("Arial");
      canvas->SetFontHeight(font_height);
      canvas->SetPenWidth(2);
      canvas->SetPenColor(clBlack);
      canvas->SetBrushColor(clWhite);
      canvas->clear();
    }
    TFormulaSize our_size{-1, -1}, literal_size{-1, -1};
    measure_formula(tree, 0, ours, our_size);
    run_with_stack_for_depth(tree_depth(tree), [&] {
      literal_typeset::measure_formula(tree, literal, literal_size);
    });
    EXPECT_EQ(our_size.formula_width, literal_size.formula_width) << label;
    EXPECT_EQ(our_size.formula_height, literal_size.formula_height) << label;
    EXPECT_EQ(drawing_and_state(ours.calls, font_height),
              drawing_and_state(literal.calls, font_height))
        << label;
    EXPECT_EQ(ours.FontHeight(), literal.FontHeight()) << label;

    // Drawn in the font given too, not in the one that measuring may have left.
    ours.SetFontHeight(font_height);
    literal.SetFontHeight(font_height);
    ours.clear();
    literal.clear();
    render_formula(37, -11, tree, 0, ours);
    run_with_stack_for_depth(tree_depth(tree), [&] {
      literal_typeset::render_formula(37, -11, tree, literal);
    });
    const Log our_drawing = drawing_and_state(ours.calls, font_height);
    const Log literal_drawing = drawing_and_state(literal.calls, font_height);
    ASSERT_EQ(our_drawing.size(), literal_drawing.size()) << label;
    for (size_t i = 0; i < our_drawing.size(); ++i) {
      ASSERT_EQ(our_drawing[i], literal_drawing[i]) << label << ", call " << i;
    }
    EXPECT_EQ(ours.FontHeight(), literal.FontHeight()) << label;
    EXPECT_EQ(ours.PenWidth(), literal.PenWidth()) << label;
    EXPECT_LE(measurements(ours.calls), measurements(literal.calls)) << label;

    // Measured once and drawn after, as a legend box does, with the font left as measuring
    // left it or set again to the one given in between.
    for (const bool font_set_again : {false, true}) {
      const std::string way = label + (font_set_again ? ", font set again" : ", measured once");
      for (TRecordingCanvas* canvas : {&ours, &literal}) {
        canvas->SetFontHeight(font_height);
        canvas->clear();
      }
      TTypesetFormula formula(tree, ours);
      literal_size = {};
      run_with_stack_for_depth(tree_depth(tree), [&] {
        literal_typeset::measure_formula(tree, literal, literal_size);
      });
      EXPECT_EQ(formula.Size().formula_width, literal_size.formula_width) << way;
      EXPECT_EQ(formula.Size().formula_height, literal_size.formula_height) << way;
      if (font_set_again) {
        ours.SetFontHeight(font_height);
        literal.SetFontHeight(font_height);
      }
      formula.Render(37, -11);
      run_with_stack_for_depth(tree_depth(tree), [&] {
        literal_typeset::render_formula(37, -11, tree, literal);
      });
      EXPECT_TRUE(drawing_and_state(ours.calls, font_height) ==
                  drawing_and_state(literal.calls, font_height))
          << way;
      EXPECT_EQ(ours.FontHeight(), literal.FontHeight()) << way;
      EXPECT_EQ(ours.PenWidth(), literal.PenWidth()) << way;
    }
  }

  void expect_like_literal(const std::vector<TNodeRef>& formulas) {
    for (const TNodeRef tree : formulas) {
      std::string text;
      formula_text(tree, 0, text);
      if (text.size() > 80) text = text.substr(0, 80) + "...";
      for (const int32_t f : {20, 40}) {
        text_size = f;
        expect_like_literal(tree, -f, text + " at text size " + std::to_string(f));
      }
      // A surface whose font the caller left at another height: the literal form measures in
      // it until the first exponent leaves the font at -f.
      text_size = 20;
      expect_like_literal(tree, -11, text + " in a font of height -11");
      expect_like_literal(tree, 25, text + " in a font of height 25");
    }
  }

  std::vector<TNodeRef> trees_;
  TNodeRef y_ = nullptr;
  TNodeRef kind_100_ = nullptr;
};

TEST_F(TypesetLikeLiteral, SmallFormulasOfEveryShapeAndBracketRule) {
  expect_like_literal(small_formulas());
}

TEST_F(TypesetLikeLiteral, LargeAndDeepFormulasAndRepeatedDerivatives) {
  expect_like_literal(large_formulas());
}

// A derivative of a derivative of a deeply nested formula is far deeper than a parse: the
// typesetter keeps its own stacks and walks it in time in proportion to its size.
TEST_F(TypesetLikeLiteral, TreesFarDeeperThanTheStackHolds) {
  constexpr int kDepth = 300000;
  TNodeRef tree = x_node;
  for (int i = 0; i < kDepth; ++i) {
    tree = i % 3 == 0   ? operator_node(kMinus, new_node(kNumber, 0), tree)
           : i % 3 == 1 ? operator_node(kPlus, tree, new_node(kNumber, 1))
                        : operator_node(kSin, tree, nullptr);
  }
  keep(tree);
  TRecordingCanvas canvas;
  canvas.SetFontHeight(-20);
  canvas.SetPenWidth(2);
  TFormulaSize size;
  measure_formula(tree, 0, canvas, size);
  EXPECT_EQ(size.formula_height, 22);
  // The widths of x, 1, "-", "+" and "sin" and the heights of x and 1, each asked once.
  EXPECT_EQ(measurements(canvas.calls), 7u);
  canvas.clear();
  render_formula(0, 0, tree, 0, canvas);
  // x, and a 1 and a sign for every sum, a sign for every negation, a name for every sine.
  EXPECT_EQ(canvas.only("TextOut").size(), size_t{1} + 4 * (kDepth / 3));
  EXPECT_EQ(canvas.only("MoveTo").size(), size_t{2} * (kDepth / 3));  // every sine's brackets
  EXPECT_EQ(canvas.FontHeight(), -20);
  EXPECT_EQ(canvas.PenWidth(), 2);
}

// On a picture: the pixels of both, for formulas that reach beyond the picture's edges too.
TEST_F(TypesetLikeLiteral, SamePixelsOnAPicture) {
  const std::vector<TNodeRef> formulas = {
      parse("sin(x^2 + 1)*(x - 1)^(x/2) - (2^x + 1)"), parse("-(x + 1)/(2*x) + e^(x/2)"),
      derived("x^x*sin(x)/ln(x)", 2), parse(balanced(60))};
  for (const TNodeRef tree : formulas) {
    for (const QPoint at : {QPoint(20, 30), QPoint(-40, 100), QPoint(300, -12), QPoint(5, 180)}) {
      QImage pictures[3];
      for (int way = 0; way < 3; ++way) {
        pictures[way] = QImage(420, 200, QImage::Format_RGB32);
        pictures[way].fill(Qt::white);
        TImageCanvas canvas(&pictures[way]);
        canvas.SetFontName("Arial");
        canvas.SetFontHeight(-text_size);
        canvas.SetPenWidth(2);
        canvas.SetPenColor(clBlack);
        canvas.SetBrushColor(clWhite);
        TFormulaSize size;
        if (way == 0) {
          measure_formula(tree, 0, canvas, size);
          render_formula(at.x(), at.y(), tree, 0, canvas);
        } else if (way == 1) {
          literal_typeset::measure_formula(tree, canvas, size);
          literal_typeset::render_formula(at.x(), at.y(), tree, canvas);
        } else {
          TTypesetFormula(tree, canvas).Render(at.x(), at.y());
        }
        canvas.Image();
      }
      EXPECT_TRUE(pictures[0] == pictures[1]) << at.x() << " " << at.y();
      EXPECT_TRUE(pictures[2] == pictures[1]) << at.x() << " " << at.y() << " measured once";
      QImage blank(pictures[0].size(), pictures[0].format());
      blank.fill(Qt::white);
      EXPECT_FALSE(pictures[0] == blank) << at.x() << " " << at.y();
    }
  }
}

}  // namespace
