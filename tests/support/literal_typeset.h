// The legend's typesetting as the rules say it, literally: every operand measured again by each
// node that places it, recursively. The typesetter must make exactly the drawing calls this
// makes; only its measurements may be fewer.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "vystup.h"

namespace literal_typeset {


// Kinds grouped by how they are laid out. measured() and render() both branch on this, so a new
// shape needs a case in each.
enum class Shape { leaf, plus, minus, product, quotient, power, other_binary, function, none };

// The order of the tests decides: kinds 0 to 100 are leaves, then the named operators are picked
// out, and what is left from 106 to 1000 is laid out as a general binary operator.
// is_function_kind() is asked only about kinds outside those ranges. Anything else becomes none,
// which measures as empty and draws nothing.
inline Shape shape_of(int32_t kind) {
  if (kind >= 0 && kind <= 100) return Shape::leaf;
  switch (kind) {
    case kPlus: return Shape::plus;
    case kMinus: return Shape::minus;
    case kTimes: return Shape::product;
    case kDivide: return Shape::quotient;
    case kPower: return Shape::power;
    default: break;
  }
  if (kind >= 106 && kind <= 1000) return Shape::other_binary;
  if (is_function_kind(kind)) return Shape::function;
  return Shape::none;
}

// Folds two cases into one null: no tree at all, and a tree that holds no node.
inline const Tprvek* node_of(TNodeRef tree) { return tree != nullptr ? tree->node : nullptr; }

// The kind of an operand; a missing operand counts as a leaf.
inline int32_t kind_of(TNodeRef tree) {
  const Tprvek* node = node_of(tree);
  return node != nullptr ? node->kind : kNumber;
}

// These operands need brackets inside a product, after a minus sign and under a negation. A
// missing operand is never one of them.
inline bool is_sum_or_difference(TNodeRef tree) {
  const int32_t kind = kind_of(tree);
  return node_of(tree) != nullptr && (kind == kPlus || kind == kMinus);
}

// 0 - u: the parser's unary minus and the derivative's negations.
inline bool is_negation(const Tprvek* node) {
  const Tprvek* left = node_of(node->left);
  return node->kind == kMinus && left != nullptr && left->kind == kNumber && left->value == 0.0;
}

// Functions and operators other than a quotient stand in brackets after a function name.
inline bool argument_needs_brackets(TNodeRef argument) {
  const int32_t kind = kind_of(argument);
  return kind > 100 && kind != kDivide;
}

inline std::string symbol_of(const Tprvek* node) {
  std::string text;
  node_symbol(node, text);
  return text;
}

// An exponent is one line of text at half height; an operator exponent stands in round brackets.
inline bool exponent_is_operator(TNodeRef exponent) {
  const int32_t kind = kind_of(exponent);
  return kind >= 100 && kind <= 1000;
}

inline std::string exponent_text(TNodeRef exponent) {
  std::string text;
  formula_text(exponent, 0, text);
  return text;
}

inline TFormulaSize measured(TNodeRef tree, TCanvas& canvas);

// Measures in the half-height font and then sets the full height again, because the measurements
// that follow rely on it. The half is a whole number: a text size of 15 gives 7.
inline int32_t exponent_width(TNodeRef exponent, TCanvas& canvas) {
  const int32_t f = text_size;
  canvas.SetFontHeight(-(f / 2));
  const std::string text = exponent_text(exponent);
  // The operator form is measured with two blanks after its bracket that are never drawn.
  const int32_t width = exponent_is_operator(exponent) ? canvas.TextWidth("(" + text + ")  ")
                                                       : canvas.TextWidth(text) + 2;
  canvas.SetFontHeight(-f);
  return width;
}

// The size of an operand; a missing one is empty.
inline TFormulaSize measured(TNodeRef tree, TCanvas& canvas) {
  // Missing operands and shape none return this value unchanged, so a parent can add them up
  // without checking.
  TFormulaSize size;
  const Tprvek* node = node_of(tree);
  if (node == nullptr) return size;
  const int32_t kind = node->kind;
  const Shape shape = shape_of(kind);
  switch (shape) {
    case Shape::leaf: {
      const std::string symbol = symbol_of(node);
      size.formula_width = canvas.TextWidth(symbol);
      size.formula_height = canvas.TextHeight(symbol);
      break;
    }
    case Shape::plus:
    case Shape::other_binary:
    case Shape::minus: {
      // The zero on the left is neither measured nor drawn. With a sign 5 wide and an operand 20
      // wide the result is 5 + 20 + 4 = 29, or 41 when the operand is a sum and needs its
      // brackets.
      if (shape == Shape::minus && is_negation(node)) {
        const TFormulaSize u = measured(node->right, canvas);
        size.formula_width = canvas.TextWidth("-") + u.formula_width + 4;
        if (is_sum_or_difference(node->right)) size.formula_width += 12;
        size.formula_height = u.formula_height;
        break;
      }
      const TFormulaSize l = measured(node->left, canvas);
      const TFormulaSize r = measured(node->right, canvas);
      size.formula_width = l.formula_width + canvas.TextWidth(symbol_of(node)) + r.formula_width + 6;
      // Only the right side of a minus is bracketed, since a - (b + c) differs from a - b + c,
      // while a sum on the left reads correctly without. Operands of 20 and 30 with a sign of 7
      // give 63, or 75 with brackets.
      if (shape == Shape::minus && is_sum_or_difference(node->right)) size.formula_width += 12;
      size.formula_height = std::max(l.formula_height, r.formula_height);
      break;
    }
    case Shape::product: {
      const TFormulaSize l = measured(node->left, canvas);
      const TFormulaSize r = measured(node->right, canvas);
      // The 14 holds the gap with the multiplication dot, and each bracketed side adds 12:
      // operands of 20 and 30 give 64, with one sum 76, with two 88.
      size.formula_width = l.formula_width + r.formula_width + 14;
      if (is_sum_or_difference(node->left)) size.formula_width += 12;
      if (is_sum_or_difference(node->right)) size.formula_width += 12;
      size.formula_height = std::max(l.formula_height, r.formula_height);
      break;
    }
    case Shape::quotient: {
      const TFormulaSize l = measured(node->left, canvas);
      const TFormulaSize r = measured(node->right, canvas);
      size.formula_width = std::max(l.formula_width, r.formula_width) + 2;
      // Of the 5, 4 lie between the operands, with the bar among them, and 1 is left below the
      // denominator. Two operands 16 high give 37.
      size.formula_height = l.formula_height + r.formula_height + 5;
      break;
    }
    case Shape::power: {
      const TFormulaSize base = measured(node->left, canvas);
      size.formula_width = base.formula_width;
      // Anything but a leaf is bracketed as a base, products and quotients included, unlike the
      // operands of a product.
      if (kind_of(node->left) > 100) size.formula_width += 14;
      size.formula_width += exponent_width(node->right, canvas) + 3;
      size.formula_height = base.formula_height;  // the exponent adds no height
      break;
    }
    case Shape::function: {
      const TFormulaSize argument = measured(node->left, canvas);
      size.formula_width = canvas.TextWidth(symbol_of(node)) + argument.formula_width + 3;
      if (argument_needs_brackets(node->left)) size.formula_width += 12;
      size.formula_height = argument.formula_height;
      break;
    }
    case Shape::none:
      break;
  }
  return size;
}

// ---- drawing -------------------------------------------------------------------------------------
inline void render(int32_t x, int32_t y, TNodeRef tree, TCanvas& canvas);

// Square brackets with serifs 3 pixels long around the box (x, y, w, h), in a thin pen.
inline void draw_brackets(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas& canvas) {
  canvas.SetPenWidth(1);
  canvas.MoveTo(x + 3, y);
  canvas.LineTo(x, y);
  canvas.LineTo(x, y + h - 2);
  canvas.LineTo(x + 3, y + h - 2);
  canvas.MoveTo(x + w, y);
  canvas.LineTo(x + w + 3, y);
  canvas.LineTo(x + w + 3, y + h - 2);
  canvas.LineTo(x + w, y + h - 2);
  canvas.SetPenWidth(2);
}

// How far the shorter of two operands moves down to stand in the middle of the taller one.
struct Centring {
  int32_t dy;
  bool left_at_least_as_tall;
};

// Heights 37 and 16 give 21 / 2 = 10, and the right operand moves. Equal heights give 0, so
// neither does.
inline Centring centre_operands(int32_t left_height, int32_t right_height) {
  return {std::abs(left_height - right_height) / 2, left_height >= right_height};
}

// The sign is centred on the operand's height: with text 16 high and an operand of 37 it sits 10
// below y. In brackets the operand starts 5 further right, clear of the left stroke.
inline void render_negation(int32_t x, int32_t y, const Tprvek* node, TCanvas& canvas) {
  const int32_t f = text_size;
  const TFormulaSize u = measured(node->right, canvas);
  canvas.TextOut(x + 2, y + (u.formula_height - f) / 2, "-");
  const int32_t sign_width = canvas.TextWidth("-");
  if (is_sum_or_difference(node->right)) {
    draw_brackets(x + sign_width + 4, y, u.formula_width + 5, u.formula_height, canvas);
    render(x + sign_width + 9, y, node->right, canvas);
  } else {
    render(x + sign_width + 4, y, node->right, canvas);
  }
}

// Plus, a difference that is no negation, and the other binary operators: the operands side
// by side, the shorter one centred on the taller one, the sign between them.
inline void render_infix(int32_t x, int32_t y, const Tprvek* node, TCanvas& canvas) {
  const int32_t f = text_size;
  const TFormulaSize l = measured(node->left, canvas);
  const TFormulaSize r = measured(node->right, canvas);
  const Centring c = centre_operands(l.formula_height, r.formula_height);
  const std::string symbol = symbol_of(node);
  const int32_t symbol_width = canvas.TextWidth(symbol);
  const bool bracketed_right = node->kind == kMinus && is_sum_or_difference(node->right);
  // The extra 5 makes room for the left bracket, which itself is drawn where an operand without
  // brackets would begin.
  const int32_t right_x = x + l.formula_width + symbol_width + 6 + (bracketed_right ? 5 : 0);
  const int32_t left_y = c.left_at_least_as_tall ? y : y + c.dy;
  const int32_t right_y = c.left_at_least_as_tall ? y + c.dy : y;
  // Here the right operand is drawn before its brackets, while the other shapes draw the brackets
  // first. The sequence of calls is part of what gets compared, so keep it.
  render(x, left_y, node->left, canvas);
  render(right_x, right_y, node->right, canvas);
  if (bracketed_right) {
    draw_brackets(x + l.formula_width + symbol_width + 6, right_y, r.formula_width + 5,
                  r.formula_height, canvas);
  }
  // With text 16 high, two operands of 37 put the sign at 18 - 8 = 10 below y. For heights 37 and
  // 16 it is dy, also 10, which lines it up with the one-line operand.
  const int32_t symbol_y = l.formula_height == r.formula_height
                               ? y + r.formula_height / 2 - f / 2
                               : y + c.dy;  // level with the top of the shorter operand
  canvas.TextOut(x + l.formula_width + 2, symbol_y, symbol);
}

inline void render_product(int32_t x, int32_t y, const Tprvek* node, TCanvas& canvas) {
  const int32_t f = text_size;
  const TFormulaSize l = measured(node->left, canvas);
  const TFormulaSize r = measured(node->right, canvas);
  const Centring c = centre_operands(l.formula_height, r.formula_height);
  const int32_t left_y = c.left_at_least_as_tall ? y : y + c.dy;
  const int32_t right_y = c.left_at_least_as_tall ? y + c.dy : y;
  // Extra shift of everything to the right of a bracketed left operand. For a left width of 20 at
  // x = 0 the closing bracket stands at 31, the dot at 40 and the right operand at 48.
  int32_t e = 0;
  if (is_sum_or_difference(node->left)) {
    draw_brackets(x, left_y, l.formula_width + 8, l.formula_height, canvas);
    render(x + 5, left_y, node->left, canvas);
    e = 14;
  } else {
    render(x, left_y, node->left, canvas);
  }
  const int32_t right_x = x + l.formula_width + 14 + e;
  if (is_sum_or_difference(node->right)) {
    draw_brackets(right_x, right_y, r.formula_width + 5, r.formula_height, canvas);
    render(right_x + 5, right_y, node->right, canvas);
  } else {
    render(right_x, right_y, node->right, canvas);
  }
  // The dot goes to mid-height. With unequal heights it is half a text line below the top of the
  // shorter operand: 10 + 8 = 18 for heights 37 and 16 and text 16 high.
  const int32_t middle = l.formula_height == r.formula_height ? y + r.formula_height / 2
                                                              : y + c.dy + f / 2;
  const int32_t dot_x = x + l.formula_width + 6 + e;
  canvas.Ellipse(dot_x, middle - 1, dot_x + 2, middle + 1);
}

inline void render_quotient(int32_t x, int32_t y, const Tprvek* node, TCanvas& canvas) {
  const TFormulaSize l = measured(node->left, canvas);
  const TFormulaSize r = measured(node->right, canvas);
  const int32_t w = std::max(l.formula_width, r.formula_width);
  // The narrower operand is centred over or under the wider: widths 40 and 21 shift the
  // denominator by 19 / 2 = 9. The bar runs the full wider width.
  render(x + (w - l.formula_width) / 2, y, node->left, canvas);
  canvas.MoveTo(x, y + l.formula_height + 1);
  canvas.LineTo(x + w, y + l.formula_height + 1);
  render(x + (w - r.formula_width) / 2, y + l.formula_height + 4, node->right, canvas);
}

inline void render_power(int32_t x, int32_t y, const Tprvek* node, TCanvas& canvas) {
  const int32_t f = text_size;
  const TFormulaSize base = measured(node->left, canvas);
  int32_t exponent_x = x + base.formula_width;
  if (kind_of(node->left) > 100) {
    draw_brackets(x, y, base.formula_width + 8, base.formula_height, canvas);
    render(x + 5, y, node->left, canvas);
    // For a base 20 wide the closing bracket stands at x + 31, so the exponent at x + 34 clears
    // it.
    exponent_x = x + base.formula_width + 14;
  } else {
    render(x, y, node->left, canvas);
  }
  // The exponent shares its top with the base, and the smaller font alone makes it look raised.
  // The full height must be set again afterwards, or all later text would come out small.
  canvas.SetFontHeight(-(f / 2));
  std::string text = exponent_text(node->right);
  if (exponent_is_operator(node->right)) text = "(" + text + ")";
  canvas.TextOut(exponent_x, y, text);
  canvas.SetFontHeight(-f);
}

inline void render_function(int32_t x, int32_t y, const Tprvek* node, TCanvas& canvas) {
  const int32_t f = text_size;
  const TFormulaSize argument = measured(node->left, canvas);
  const std::string name = symbol_of(node);
  // The name is centred on the argument's height and then lifted by one pixel.
  canvas.TextOut(x, y + (argument.formula_height - f) / 2 - 1, name);
  const int32_t name_width = canvas.TextWidth(name);
  if (argument_needs_brackets(node->left)) {
    draw_brackets(x + name_width + 2, y, argument.formula_width + 8, argument.formula_height,
                  canvas);
    // The brackets open 2 after the name and the argument follows 6 further on; without brackets a
    // gap of 4 is enough.
    render(x + name_width + 8, y, node->left, canvas);
  } else {
    render(x + name_width + 4, y, node->left, canvas);
  }
}

// Each function called here measures its operands afresh and comes back to render() for them, so
// nothing is carried between levels except the position and the canvas. A missing operand draws
// nothing.
inline void render(int32_t x, int32_t y, TNodeRef tree, TCanvas& canvas) {
  const Tprvek* node = node_of(tree);
  if (node == nullptr) return;
  switch (shape_of(node->kind)) {
    case Shape::leaf: canvas.TextOut(x, y, symbol_of(node)); break;
    case Shape::minus:
      if (is_negation(node)) {
        render_negation(x, y, node, canvas);
      } else {
        render_infix(x, y, node, canvas);
      }
      break;
    case Shape::plus:
    case Shape::other_binary: render_infix(x, y, node, canvas); break;
    case Shape::product: render_product(x, y, node, canvas); break;
    case Shape::quotient: render_quotient(x, y, node, canvas); break;
    case Shape::power: render_power(x, y, node, canvas); break;
    case Shape::function: render_function(x, y, node, canvas); break;
    case Shape::none: break;
  }
}


// For a missing tree the caller's size stays as it was, whereas measured() would return an empty
// one.
inline void measure_formula(TNodeRef tree, TCanvas& canvas, TFormulaSize& size) {
  if (node_of(tree) == nullptr) return;
  size = measured(tree, canvas);
}

// Neither font nor pen is set up here: the caller provides a font of text_size and a pen of width
// 2, the state that the nested calls restore after changing it.
inline void render_formula(int32_t x, int32_t y, TNodeRef tree, TCanvas& canvas) {
  render(x, y, tree, canvas);
}

}  // namespace literal_typeset
