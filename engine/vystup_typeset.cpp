// The legend's two-dimensional formulas: stacked fractions, raised exponents, product dots,
// function names before their arguments, and square brackets drawn as lines.
//
// f is text_size, the base text height. Every fixed gap below is in device pixels and stays the
// same while printing, when only the text and f grow. Every halving truncates toward zero.
//
// The drawing places every operand by the sizes of its operands. Those sizes are measured once,
// in one pass over the tree before anything is drawn, and the drawing reads them, so a formula
// costs time in proportion to its size however deep it is. Both passes keep their own stacks
// instead of recursing, for trees as deep as repeated derivatives make them.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vystup.h"

namespace {

enum class Shape { leaf, plus, minus, product, quotient, power, other_binary, function, none };

Shape shape_of(int32_t kind) {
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

const Tprvek* node_of(TNodeRef tree) { return tree != nullptr ? tree->node : nullptr; }

// The kind of an operand; a missing operand counts as a leaf.
int32_t kind_of(TNodeRef tree) {
  const Tprvek* node = node_of(tree);
  return node != nullptr ? node->kind : kNumber;
}

bool is_sum_or_difference(TNodeRef tree) {
  const int32_t kind = kind_of(tree);
  return node_of(tree) != nullptr && (kind == kPlus || kind == kMinus);
}

// 0 - u: the parser's unary minus and the derivative's negations.
bool is_negation(const Tprvek* node) {
  const Tprvek* left = node_of(node->left);
  return node->kind == kMinus && left != nullptr && left->kind == kNumber && left->value == 0.0;
}

// Functions and operators other than a quotient stand in brackets after a function name.
bool argument_needs_brackets(TNodeRef argument) {
  const int32_t kind = kind_of(argument);
  return kind > 100 && kind != kDivide;
}

std::string symbol_of(const Tprvek* node) {
  std::string text;
  node_symbol(node, text);
  return text;
}

// An exponent is one line of text at half height; an operator exponent stands in round brackets.
bool exponent_is_operator(TNodeRef exponent) {
  const int32_t kind = kind_of(exponent);
  return kind >= 100 && kind <= 1000;
}

// The exponent when it is a leaf with a symbol, else nil.
const Tprvek* leaf_exponent(TNodeRef exponent) {
  const Tprvek* node = node_of(exponent);
  return node != nullptr && shape_of(node->kind) == Shape::leaf ? node : nullptr;
}

std::string exponent_text(TNodeRef exponent) {
  std::string text;
  formula_text(exponent, 0, text);
  return text;
}

// The operands whose sizes place a node, in the order they are measured: none for a leaf, u of
// 0 - u, a power's base (its exponent is measured as text), a function's argument, and both
// operands of any other binary node.
struct Operands {
  TNodeRef trees[2] = {nullptr, nullptr};
  int count = 0;
};

Operands measured_operands(const Tprvek* node) {
  if (node == nullptr) return {};
  switch (shape_of(node->kind)) {
    case Shape::leaf:
    case Shape::none: return {};
    case Shape::minus:
      if (is_negation(node)) return {{node->right, nullptr}, 1};
      return {{node->left, node->right}, 2};
    case Shape::power:
    case Shape::function: return {{node->left, nullptr}, 1};
    case Shape::plus:
    case Shape::product:
    case Shape::quotient:
    case Shape::other_binary: return {{node->left, node->right}, 2};
  }
  return {};
}

// ---- text metrics --------------------------------------------------------------------------------
// What is kept for each number, by the bits of its value. A large formula holds the same few
// numbers again and again: the last one seen at each of a few places is found without hashing.
template <class Value>
class ByNumber {
 public:
  Value& operator[](double number) {
    const auto bits = std::bit_cast<uint64_t>(number);
    Recent& recent = recent_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kRecentBits)];
    if (recent.value == nullptr || recent.bits != bits) recent = {bits, &all_[bits]};
    return *recent.value;  // the map's elements stay where they are
  }

 private:
  static constexpr int kRecentBits = 6;
  struct Recent {
    uint64_t bits = 0;
    Value* value = nullptr;
  };
  std::array<Recent, size_t{1} << kRecentBits> recent_{};
  std::unordered_map<uint64_t, Value> all_;
};

// The canvas's widths and heights of texts, each asked once per font height and text within one
// call of the typesetter. The font height that counts is the canvas's at the moment of asking.
class TextMetrics {
 public:
  explicit TextMetrics(TCanvas& canvas) : canvas_(canvas) {}

  int32_t Width(const std::string& text) {
    return Known(widths_, text, [&] { return canvas_.TextWidth(text); });
  }
  int32_t Height(const std::string& text) {
    return Known(heights_, text, [&] { return canvas_.TextHeight(text); });
  }

  // Width("-"), the sign of every negation, kept for the font height it was asked in.
  int32_t MinusWidth() {
    const int32_t font_height = canvas_.FontHeight();
    if (minus_.known && minus_.font_height == font_height) return minus_.size.formula_width;
    const int32_t width = Width("-");
    minus_ = {true, font_height, {width, 0}};
    return width;
  }

  // The size of a leaf's symbol. Every leaf but a number has the one symbol of its kind, so
  // its size is kept by kind as well, for the font height it was asked in; a number's is kept
  // by its value, whose text it is.
  TFormulaSize LeafSize(const Tprvek* leaf) {
    const int32_t font_height = canvas_.FontHeight();
    KindSize& known = leaf->kind != kNumber ? by_kind_[leaf->kind] : by_number_[leaf->value];
    if (known.known && known.font_height == font_height) return known.size;
    const std::string& symbol = LeafText(leaf);
    const TFormulaSize size{Width(symbol), Height(symbol)};
    known = {true, font_height, size};
    return size;
  }

  // A leaf's symbol, written once per kind, and per value for a number.
  const std::string& LeafText(const Tprvek* leaf) {
    std::string& text =
        leaf->kind != kNumber ? leaf_texts_[leaf->kind] : number_texts_[leaf->value];
    if (text.empty()) text = symbol_of(leaf);
    return text;
  }

  // The width of the symbol of an operator or function kind (not a number's), kept by kind
  // for the font height it was asked in.
  int32_t SymbolWidth(const Tprvek* node) {
    const int32_t font_height = canvas_.FontHeight();
    KindSize& known = node->kind >= 0 && node->kind < kKindsKeptInPlace
                          ? operator_in_place_[node->kind]
                          : operator_by_kind_[node->kind];
    if (known.known && known.font_height == font_height) return known.size.formula_width;
    const int32_t width = Width(symbol_of(node));
    known = {true, font_height, {width, 0}};
    return width;
  }

  // The text of an exponent. Most exponents are a leaf (2, x, 0.5), whose text is its symbol.
  const std::string& ExponentText(TNodeRef exponent, std::string& written) {
    if (const Tprvek* leaf = leaf_exponent(exponent)) return LeafText(leaf);
    written = exponent_text(exponent);
    return written;
  }

  // An exponent's width at half height. The font height is -f again afterwards; when the width
  // is known and the font is already -f, the canvas is not touched.
  int32_t ExponentWidth(TNodeRef exponent) {
    const int32_t f = text_size;
    const Tprvek* leaf = leaf_exponent(exponent);
    if (leaf != nullptr && canvas_.FontHeight() == -f) {
      const KindSize& known = LeafExponentWidth(leaf);
      if (known.known && known.font_height == f) return known.size.formula_width;
    }
    const int32_t width = MeasureExponent(exponent);
    if (leaf != nullptr) LeafExponentWidth(leaf) = {true, f, {width, 0}};
    return width;
  }

 private:
  // What MeasureExponent gave for a leaf exponent at the text size kept in font_height: the
  // width at half that height is kept by text, and a leaf's text is always the same.
  struct KindSize;
  KindSize& LeafExponentWidth(const Tprvek* leaf) {
    return leaf->kind != kNumber ? exponent_by_kind_[leaf->kind] : exponent_by_number_[leaf->value];
  }

  int32_t MeasureExponent(TNodeRef exponent) {
    const int32_t f = text_size;
    std::string written;
    const std::string& text = ExponentText(exponent, written);
    // The operator form is measured with two blanks after its bracket that are never drawn.
    const std::string measured = exponent_is_operator(exponent) ? "(" + text + ")  " : text;
    const int32_t extra = exponent_is_operator(exponent) ? 0 : 2;
    auto& known = widths_[-(f / 2)];
    const auto found = known.find(measured);
    if (found != known.end() && canvas_.FontHeight() == -f) return found->second + extra;
    canvas_.SetFontHeight(-(f / 2));
    const int32_t width = Width(measured);
    canvas_.SetFontHeight(-f);
    return width + extra;
  }

  using ByFontHeight = std::map<int32_t, std::unordered_map<std::string, int32_t>>;

  struct KindSize {
    bool known = false;
    int32_t font_height = 0;
    TFormulaSize size;
  };

  template <typename Ask>
  int32_t Known(ByFontHeight& table, const std::string& text, Ask ask) {
    auto& known = table[canvas_.FontHeight()];
    const auto found = known.find(text);
    if (found != known.end()) return found->second;
    const int32_t value = ask();
    known.emplace(text, value);
    return value;
  }

  TCanvas& canvas_;
  ByFontHeight widths_;
  ByFontHeight heights_;
  KindSize by_kind_[101];  // leaf kinds 0 to 100
  ByNumber<KindSize> by_number_;
  static constexpr int32_t kKindsKeptInPlace = kCloseBracket;  // every operator and function
  std::vector<KindSize> operator_in_place_ = std::vector<KindSize>(kKindsKeptInPlace);
  std::unordered_map<int32_t, KindSize> operator_by_kind_;  // any other kind
  std::string leaf_texts_[101];  // by leaf kind
  ByNumber<std::string> number_texts_;
  KindSize exponent_by_kind_[101];  // leaf exponents, by kind
  ByNumber<KindSize> exponent_by_number_;
  KindSize minus_;
};

// ---- measuring -----------------------------------------------------------------------------------
// The measured boxes of a pass, in the order in which the drawing places the nodes: every box
// is followed by the boxes of its first operand's subtree and then by those of its second
// operand's, and a missing operand has an empty box of its own. So the operands of the box at
// index i (or of a root whose operands begin at i) begin just after it: the first one at i + 1,
// the second one at i + 1 plus the entries of the first one. A box also holds the size of its
// second operand, so that placing a node reads only boxes beside its own: the drawing reads
// the boxes one after another.
struct Box {
  TFormulaSize size;
  TFormulaSize second_operand;  // of a node with two measured operands
  int64_t entries = 1;          // boxes of the subtree, its own included
};

// The boxes in chunks of a fixed number: appending never moves the boxes already made, so the
// boxes of a large formula are written once, into memory the size they need, instead of being
// copied into twice the memory whenever they outgrow it.
class BoxStore {
 public:
  int64_t size() const { return size_; }
  Box& operator[](int64_t index) { return chunks_[index >> kChunkBits][index & kChunkMask]; }
  const Box& operator[](int64_t index) const {
    return chunks_[index >> kChunkBits][index & kChunkMask];
  }
  void emplace_back() {
    if (size_ == static_cast<int64_t>(chunks_.size()) << kChunkBits) {
      chunks_.push_back(std::make_unique<Box[]>(size_t{1} << kChunkBits));
    }
    (*this)[size_++] = Box{};
  }
  void clear() { size_ = 0; }

 private:
  static constexpr int kChunkBits = 14;
  static constexpr int64_t kChunkMask = (int64_t{1} << kChunkBits) - 1;
  std::vector<std::unique_ptr<Box[]>> chunks_;
  int64_t size_ = 0;
};

class Layout {
 public:
  explicit Layout(TextMetrics& metrics) : metrics_(metrics) {}

  int64_t End() const { return boxes_.size(); }
  const TFormulaSize& SizeAt(int64_t index) const { return boxes_[index].size; }
  void Clear() { boxes_.clear(); }

  // The index of each operand's box, for a node whose operands' boxes begin at `begin`.
  void OperandBoxes(int count, int64_t begin, int64_t boxes[2]) const {
    boxes[0] = begin;
    if (count == 2) boxes[1] = begin + boxes_[begin].entries;
  }

  // The sizes of the operands of a root whose operands' boxes begin at `begin`.
  void OperandSizes(int count, int64_t begin, TFormulaSize sizes[2]) const {
    int64_t boxes[2] = {0, 0};
    OperandBoxes(count, begin, boxes);
    for (int i = 0; i < count; ++i) sizes[i] = SizeAt(boxes[i]);
  }

  // The sizes of the operands of the node whose box is at `box`.
  void OperandSizesOf(int64_t box, int count, TFormulaSize sizes[2]) const {
    if (count >= 1) sizes[0] = boxes_[box + 1].size;
    if (count == 2) sizes[1] = boxes_[box].second_operand;
  }

  // Measures the tree, operands before the node that they belong to, and appends the boxes.
  // A node's box is appended when the node is reached and filled in when its operands are
  // measured. The sizes of the subtrees measured and not yet placed in their node wait on a
  // stack of their own, where a node finds its operands' sizes on top.
  void Measure(TNodeRef tree) {
    struct Pending {
      TNodeRef tree;
      Operands operands;
      int next_operand;
      int64_t box;
    };
    std::vector<Pending> pending{{tree, measured_operands(node_of(tree)), 0, NewBox()}};
    std::vector<TFormulaSize>& waiting = waiting_sizes_;
    waiting.clear();
    while (!pending.empty()) {
      Pending& top = pending.back();
      if (top.next_operand < top.operands.count) {
        const TNodeRef operand = top.operands.trees[top.next_operand++];
        pending.push_back({operand, measured_operands(node_of(operand)), 0, NewBox()});
        continue;
      }
      const int count = top.operands.count;
      TFormulaSize operand_sizes[2];
      for (int i = 0; i < count; ++i) operand_sizes[i] = waiting[waiting.size() - count + i];
      Box& box = boxes_[top.box];
      box.size = SizeOf(node_of(top.tree), operand_sizes);
      if (count == 2) box.second_operand = operand_sizes[1];
      box.entries = End() - top.box;
      waiting.resize(waiting.size() - count);
      waiting.push_back(box.size);
      pending.pop_back();
    }
  }

 private:
  int64_t NewBox() {
    boxes_.emplace_back();
    return End() - 1;
  }

  // The size of a node from its operands' sizes; a missing node is empty.
  TFormulaSize SizeOf(const Tprvek* node, const TFormulaSize operand_sizes[2]) {
    TFormulaSize size;
    if (node == nullptr) return size;
    const TFormulaSize& l = operand_sizes[0];
    const TFormulaSize& r = operand_sizes[1];
    const Shape shape = shape_of(node->kind);
    switch (shape) {
      case Shape::leaf: size = metrics_.LeafSize(node); break;
      case Shape::plus:
      case Shape::other_binary:
      case Shape::minus: {
        if (shape == Shape::minus && is_negation(node)) {
          const TFormulaSize& u = l;
          size.formula_width = metrics_.MinusWidth() + u.formula_width + 4;
          if (is_sum_or_difference(node->right)) size.formula_width += 12;
          size.formula_height = u.formula_height;
          break;
        }
        size.formula_width = l.formula_width + metrics_.SymbolWidth(node) + r.formula_width + 6;
        if (shape == Shape::minus && is_sum_or_difference(node->right)) size.formula_width += 12;
        size.formula_height = std::max(l.formula_height, r.formula_height);
        break;
      }
      case Shape::product:
        size.formula_width = l.formula_width + r.formula_width + 14;
        if (is_sum_or_difference(node->left)) size.formula_width += 12;
        if (is_sum_or_difference(node->right)) size.formula_width += 12;
        size.formula_height = std::max(l.formula_height, r.formula_height);
        break;
      case Shape::quotient:
        size.formula_width = std::max(l.formula_width, r.formula_width) + 2;
        size.formula_height = l.formula_height + r.formula_height + 5;
        break;
      case Shape::power: {
        const TFormulaSize& base = l;
        size.formula_width = base.formula_width;
        if (kind_of(node->left) > 100) size.formula_width += 14;
        size.formula_width += metrics_.ExponentWidth(node->right) + 3;
        size.formula_height = base.formula_height;  // the exponent adds no height
        break;
      }
      case Shape::function:
        size.formula_width = metrics_.SymbolWidth(node) + l.formula_width + 3;
        if (argument_needs_brackets(node->left)) size.formula_width += 12;
        size.formula_height = l.formula_height;
        break;
      case Shape::none: break;
    }
    return size;
  }

  TextMetrics& metrics_;
  BoxStore boxes_;
  std::vector<TFormulaSize> waiting_sizes_;
};

// ---- drawing -------------------------------------------------------------------------------------
// Square brackets with serifs 3 pixels long around the box (x, y, w, h), in a thin pen.
void draw_brackets(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas& canvas) {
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

Centring centre_operands(int32_t left_height, int32_t right_height) {
  return {std::abs(left_height - right_height) / 2, left_height >= right_height};
}

// One thing still to be drawn: an operand, or a bracket pair, sign, dot, fraction bar or
// exponent that its node draws after an operand. The drawing runs the steps off a stack, so
// each node pushes what it draws after its first operand in reverse order.
struct Step {
  enum class Kind { operand, brackets, sign, dot, bar, exponent };
  Kind kind;
  int32_t x, y;
  int32_t w = 0, h = 0;          // the bracketed box; the dot's or bar's far corner
  TNodeRef tree = nullptr;       // the operand, the exponent, the node whose sign is drawn
  int64_t box = 0;               // an operand's box index
};

class Renderer {
 public:
  Renderer(TCanvas& canvas, TextMetrics& metrics, const Layout& layout)
      : canvas_(canvas), metrics_(metrics), layout_(layout) {}

  // Draws the tree at (x, y), its operands placed by the sizes given; the boxes of its
  // operands begin at operands_begin.
  void Draw(int32_t x, int32_t y, TNodeRef tree, int64_t operands_begin,
            const TFormulaSize operand_sizes[2]) {
    Place(x, y, tree, measured_operands(node_of(tree)).count, operands_begin, operand_sizes);
    while (!steps_.empty()) {
      const Step step = steps_.back();
      steps_.pop_back();
      Run(step);
    }
  }

 private:
  void Run(const Step& step) {
    const int32_t f = text_size;
    switch (step.kind) {
      case Step::Kind::operand: {
        const int count = measured_operands(node_of(step.tree)).count;
        TFormulaSize sizes[2];
        layout_.OperandSizesOf(step.box, count, sizes);
        Place(step.x, step.y, step.tree, count, step.box + 1, sizes);
        break;
      }
      case Step::Kind::brackets: draw_brackets(step.x, step.y, step.w, step.h, canvas_); break;
      case Step::Kind::sign: canvas_.TextOut(step.x, step.y, symbol_of(step.tree->node)); break;
      case Step::Kind::dot: canvas_.Ellipse(step.x, step.y, step.w, step.h); break;
      case Step::Kind::bar:
        canvas_.MoveTo(step.x, step.y);
        canvas_.LineTo(step.w, step.y);
        break;
      case Step::Kind::exponent: {
        canvas_.SetFontHeight(-(f / 2));
        std::string written;
        const std::string& text = metrics_.ExponentText(step.tree, written);
        canvas_.TextOut(step.x, step.y, exponent_is_operator(step.tree) ? "(" + text + ")" : text);
        canvas_.SetFontHeight(-f);
        break;
      }
    }
  }

  void Push(const Step& step) { steps_.push_back(step); }
  void PushOperand(int32_t x, int32_t y, TNodeRef tree, int64_t box) {
    Push({Step::Kind::operand, x, y, 0, 0, tree, box});
  }
  void PushBrackets(int32_t x, int32_t y, int32_t w, int32_t h) {
    Push({Step::Kind::brackets, x, y, w, h});
  }

  // Draws the node at (x, y) as far as it comes before its first operand, and pushes the rest.
  // It has `count` measured operands, whose boxes begin at operands_begin; sizes are theirs.
  void Place(int32_t x, int32_t y, TNodeRef tree, int count, int64_t operands_begin,
             const TFormulaSize sizes[2]) {
    const Tprvek* node = node_of(tree);
    if (node == nullptr) return;
    int64_t boxes[2] = {0, 0};
    layout_.OperandBoxes(count, operands_begin, boxes);
    switch (shape_of(node->kind)) {
      case Shape::leaf: canvas_.TextOut(x, y, metrics_.LeafText(node)); break;
      case Shape::minus:
        if (is_negation(node)) {
          PlaceNegation(x, y, tree, sizes[0], boxes[0]);
        } else {
          PlaceInfix(x, y, tree, sizes, boxes);
        }
        break;
      case Shape::plus:
      case Shape::other_binary: PlaceInfix(x, y, tree, sizes, boxes); break;
      case Shape::product: PlaceProduct(x, y, node, sizes, boxes); break;
      case Shape::quotient: PlaceQuotient(x, y, node, sizes, boxes); break;
      case Shape::power: PlacePower(x, y, node, sizes[0], boxes[0]); break;
      case Shape::function: PlaceFunction(x, y, node, sizes[0], boxes[0]); break;
      case Shape::none: break;
    }
  }

  void PlaceNegation(int32_t x, int32_t y, TNodeRef tree, const TFormulaSize& u, int64_t box) {
    const int32_t f = text_size;
    const Tprvek* node = tree->node;
    canvas_.TextOut(x + 2, y + (u.formula_height - f) / 2, "-");
    const int32_t sign_width = metrics_.MinusWidth();
    if (is_sum_or_difference(node->right)) {
      PushOperand(x + sign_width + 9, y, node->right, box);
      PushBrackets(x + sign_width + 4, y, u.formula_width + 5, u.formula_height);
    } else {
      PushOperand(x + sign_width + 4, y, node->right, box);
    }
  }

  // Plus, a difference that is no negation, and the other binary operators: the operands side
  // by side, the shorter one centred on the taller one, the sign between them.
  void PlaceInfix(int32_t x, int32_t y, TNodeRef tree, const TFormulaSize sizes[2],
                  const int64_t boxes[2]) {
    const int32_t f = text_size;
    const Tprvek* node = tree->node;
    const TFormulaSize& l = sizes[0];
    const TFormulaSize& r = sizes[1];
    const Centring c = centre_operands(l.formula_height, r.formula_height);
    const int32_t symbol_width = metrics_.SymbolWidth(node);
    const bool bracketed_right = node->kind == kMinus && is_sum_or_difference(node->right);
    const int32_t right_x = x + l.formula_width + symbol_width + 6 + (bracketed_right ? 5 : 0);
    const int32_t left_y = c.left_at_least_as_tall ? y : y + c.dy;
    const int32_t right_y = c.left_at_least_as_tall ? y + c.dy : y;
    const int32_t symbol_y = l.formula_height == r.formula_height
                                 ? y + r.formula_height / 2 - f / 2
                                 : y + c.dy;  // level with the top of the shorter operand
    Push({Step::Kind::sign, x + l.formula_width + 2, symbol_y, 0, 0, tree});
    if (bracketed_right) {
      PushBrackets(x + l.formula_width + symbol_width + 6, right_y, r.formula_width + 5,
                   r.formula_height);
    }
    PushOperand(right_x, right_y, node->right, boxes[1]);
    PushOperand(x, left_y, node->left, boxes[0]);
  }

  void PlaceProduct(int32_t x, int32_t y, const Tprvek* node, const TFormulaSize sizes[2],
                    const int64_t boxes[2]) {
    const int32_t f = text_size;
    const TFormulaSize& l = sizes[0];
    const TFormulaSize& r = sizes[1];
    const Centring c = centre_operands(l.formula_height, r.formula_height);
    const int32_t left_y = c.left_at_least_as_tall ? y : y + c.dy;
    const int32_t right_y = c.left_at_least_as_tall ? y + c.dy : y;
    const bool bracketed_left = is_sum_or_difference(node->left);
    const int32_t e = bracketed_left ? 14 : 0;
    const int32_t right_x = x + l.formula_width + 14 + e;
    const int32_t middle = l.formula_height == r.formula_height ? y + r.formula_height / 2
                                                                : y + c.dy + f / 2;
    const int32_t dot_x = x + l.formula_width + 6 + e;
    Push({Step::Kind::dot, dot_x, middle - 1, dot_x + 2, middle + 1});
    if (is_sum_or_difference(node->right)) {
      PushOperand(right_x + 5, right_y, node->right, boxes[1]);
      PushBrackets(right_x, right_y, r.formula_width + 5, r.formula_height);
    } else {
      PushOperand(right_x, right_y, node->right, boxes[1]);
    }
    if (bracketed_left) {
      PushOperand(x + 5, left_y, node->left, boxes[0]);
      PushBrackets(x, left_y, l.formula_width + 8, l.formula_height);
    } else {
      PushOperand(x, left_y, node->left, boxes[0]);
    }
  }

  void PlaceQuotient(int32_t x, int32_t y, const Tprvek* node, const TFormulaSize sizes[2],
                     const int64_t boxes[2]) {
    const TFormulaSize& l = sizes[0];
    const TFormulaSize& r = sizes[1];
    const int32_t w = std::max(l.formula_width, r.formula_width);
    PushOperand(x + (w - r.formula_width) / 2, y + l.formula_height + 4, node->right, boxes[1]);
    Push({Step::Kind::bar, x, y + l.formula_height + 1, x + w, 0});
    PushOperand(x + (w - l.formula_width) / 2, y, node->left, boxes[0]);
  }

  void PlacePower(int32_t x, int32_t y, const Tprvek* node, const TFormulaSize& base,
                  int64_t box) {
    const bool bracketed_base = kind_of(node->left) > 100;
    const int32_t exponent_x = x + base.formula_width + (bracketed_base ? 14 : 0);
    Push({Step::Kind::exponent, exponent_x, y, 0, 0, node->right});
    if (bracketed_base) {
      PushOperand(x + 5, y, node->left, box);
      PushBrackets(x, y, base.formula_width + 8, base.formula_height);
    } else {
      PushOperand(x, y, node->left, box);
    }
  }

  void PlaceFunction(int32_t x, int32_t y, const Tprvek* node, const TFormulaSize& argument,
                     int64_t box) {
    const int32_t f = text_size;
    canvas_.TextOut(x, y + (argument.formula_height - f) / 2 - 1, symbol_of(node));
    const int32_t name_width = metrics_.SymbolWidth(node);
    if (argument_needs_brackets(node->left)) {
      PushOperand(x + name_width + 8, y, node->left, box);
      PushBrackets(x + name_width + 2, y, argument.formula_width + 8, argument.formula_height);
    } else {
      PushOperand(x + name_width + 4, y, node->left, box);
    }
  }

  TCanvas& canvas_;
  TextMetrics& metrics_;
  const Layout& layout_;
  std::vector<Step> steps_;
};

}  // namespace

void measure_formula(TNodeRef tree, int32_t /*parent_kind*/, TCanvas& canvas,
                     TFormulaSize& size) {
  if (node_of(tree) == nullptr) return;
  TextMetrics metrics(canvas);
  Layout layout(metrics);
  layout.Measure(tree);
  size = layout.SizeAt(0);
}

// The root's operands are measured in the canvas's font as the caller set it, until the first
// exponent leaves the font at -f; everything measured after that is measured at -f. So when the
// caller's font is another, the root is placed by its first measures and the rest is measured
// again at -f.
void render_formula(int32_t x, int32_t y, TNodeRef tree, int32_t /*parent_kind*/,
                    TCanvas& canvas) {
  const Tprvek* node = node_of(tree);
  if (node == nullptr) return;
  const int32_t caller_font_height = canvas.FontHeight();
  TextMetrics metrics(canvas);
  Layout layout(metrics);
  const Operands operands = measured_operands(node);
  for (int i = 0; i < operands.count; ++i) layout.Measure(operands.trees[i]);
  TFormulaSize root_operand_sizes[2];
  layout.OperandSizes(operands.count, 0, root_operand_sizes);
  if (canvas.FontHeight() != caller_font_height) {
    layout.Clear();
    for (int i = 0; i < operands.count; ++i) layout.Measure(operands.trees[i]);
  }
  Renderer(canvas, metrics, layout).Draw(x, y, tree, 0, root_operand_sizes);
}

// ---- measured once, drawn after ----------------------------------------------------------------
// The whole tree is measured as measure_formula measures it: operands before their node, so the
// root's operands are measured first, from the caller's font, as render_formula measures them. Drawing can read them when nothing a measure depends on has changed since:
// the font (name and height), the text size, and no exponent having left the font at -f
// (render_formula measures again then).
struct TTypesetFormula::Measures {
  explicit Measures(TCanvas& canvas)
      : metrics(canvas),
        layout(metrics),
        font_name(canvas.FontName()),
        font_height(canvas.FontHeight()),
        base_text_size(text_size) {}

  bool StillHold(const TCanvas& canvas) const {
    return font_height_after == font_height && canvas.FontHeight() == font_height &&
           canvas.FontName() == font_name && text_size == base_text_size;
  }

  TextMetrics metrics;
  Layout layout;
  std::string font_name;
  int32_t font_height;
  int32_t font_height_after = 0;
  int32_t base_text_size;
};

TTypesetFormula::TTypesetFormula(TNodeRef tree, TCanvas& canvas) : tree_(tree), canvas_(canvas) {
  if (node_of(tree) == nullptr) return;
  measures_ = std::make_unique<Measures>(canvas);
  measures_->layout.Measure(tree);
  measures_->font_height_after = canvas.FontHeight();
  size_ = measures_->layout.SizeAt(0);
}

TTypesetFormula::~TTypesetFormula() = default;

void TTypesetFormula::Render(int32_t x, int32_t y) {
  if (measures_ == nullptr) return;
  if (!measures_->StillHold(canvas_)) {
    render_formula(x, y, tree_, 0, canvas_);
    return;
  }
  const Layout& layout = measures_->layout;
  TFormulaSize root_operand_sizes[2];
  layout.OperandSizesOf(0, measured_operands(node_of(tree_)).count, root_operand_sizes);
  Renderer(canvas_, measures_->metrics, layout).Draw(x, y, tree_, 1, root_operand_sizes);
}
