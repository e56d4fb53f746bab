// The text form of a tree and the message lines of the error codes.
#include "vystup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <utility>

#include "deep_stack.h"
#include "math_stuff.h"
#include "numbers.h"

namespace {

// The text of a number: rounded to thousandths through a signed 64-bit count, written in
// general format. A count that a 64-bit integer cannot hold is written unrounded.
std::string number_text(double value) {
  constexpr long double kThousandth = 0.001;  // the double nearest to 0.001
  constexpr long double kTwoTo63 = 9223372036854775808.0L;
  const long double count = std::nearbyint(static_cast<long double>(value) / kThousandth);
  if (!(std::fabs(count) < kTwoTo63)) return FloatToStr(value);
  const auto thousandths = static_cast<int64_t>(count);
  return FloatToStr(static_cast<double>(static_cast<long double>(thousandths) * kThousandth));
}

const char* function_word(int32_t kind) {
  static const char* const kWords[] = {"sin",    "cos",    "tg",    "abs",     "ln", "cotg",
                                       "arcsin", "arccos", "arctg", "arccotg", "sgn"};
  return kWords[kind - kSin];
}

std::string symbol_of(const Tprvek* node) {
  const int32_t k = node->kind;
  if (k == kNumber) return number_text(node->value);
  if (k == kConstE) return "e";
  if (k == kConstPi) return "pi";
  if (k >= kFirstParameter && k <= kLastParameter)
    return std::string(1, static_cast<char>(k + kParameterCharOffset));
  if (k == kVariableX) return "x";
  if (k == kVariableY) return "y";
  if (k >= kPlus && k <= kPower) return std::string(1, "+-*/^"[k - kPlus]);
  if (k == kLog) return "log";
  if (k >= kSin && k <= kSgn) return function_word(k);
  return "nedefinovano";
}

bool is_negation_form(const Tprvek* node) {
  if (node->kind != kMinus || node->left == nullptr || node->left->node == nullptr) return false;
  const Tprvek* left = node->left->node;
  return left->kind == kNumber && left->value == 0;
}

// Levels written on the caller's stack; a deeper tree (a derivative of a derivative of a deeply
// nested formula) is written on a stack of its own.
constexpr int32_t kLevelsOnCallerStack = 2 * kMaxTreeDepth;

// The texts of the numbers written so far in one formula, by the bits of their value: a large
// derivative holds the same few numbers again and again.
class NumberTexts {
 public:
  const std::string& text_of(double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kIndexBits)];
    if (!entry.filled || entry.bits != bits) {
      entry.text = number_text(value);
      entry.bits = bits;
      entry.filled = true;
    }
    return entry.text;
  }

 private:
  static constexpr int kIndexBits = 6;
  struct Entry {
    uint64_t bits = 0;
    bool filled = false;
    std::string text;
  };
  std::array<Entry, size_t{1} << kIndexBits> entries_;
};

// Appends the text form of a tree to one string, so even a large tree is written in time in
// proportion to its text.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}

  void append_tree(const Tprvek* node, int32_t parent_kind, bool right_side,
                   int32_t levels_left) {
    if (levels_left == 0) {
      TNodeCell cell{const_cast<Tprvek*>(node)};
      const int64_t depth = tree_depth(&cell);
      run_with_stack_for_depth(depth, [&] {
        append_tree(node, parent_kind, right_side,
                    static_cast<int32_t>(std::min<int64_t>(depth, INT32_MAX)));
      });
      return;
    }
    --levels_left;
    const bool bracketed = needs_brackets(parent_kind, node->kind) ||
                           (right_side && right_operand_needs_brackets(parent_kind, node));
    if (bracketed) out_ += '(';
    append_bare_text(node, levels_left);
    if (bracketed) out_ += ')';
  }

 private:
  void append_symbol(const Tprvek* node) {
    const int32_t k = node->kind;
    if (k == kNumber) {
      out_ += numbers_.text_of(node->value);
    } else if (k >= kPlus && k <= kPower) {
      out_ += "+-*/^"[k - kPlus];
    } else if (k >= kSin && k <= kSgn) {
      out_ += function_word(k);
    } else {
      out_ += symbol_of(node);
    }
  }

  // The text of the tree whose root is this node, before the brackets that its parent asks for.
  void append_bare_text(const Tprvek* node, int32_t levels_left) {
    const int32_t k = node->kind;
    if (k >= 0 && k <= 100) {
      append_symbol(node);
    } else if (k == kMinus && is_negation_form(node)) {
      out_ += "-(";
      append_operand(node->right, k, false, levels_left);
      out_ += ')';
    } else if (is_binary_kind(k)) {
      append_operand(node->left, k, false, levels_left);
      out_ += ' ';
      append_symbol(node);
      out_ += ' ';
      append_operand(node->right, k, true, levels_left);
    } else if (is_function_kind(k)) {
      append_symbol(node);
      out_ += '(';
      append_operand(node->left, k, false, levels_left);
      out_ += ')';
    }
  }

  // A missing operand (no tree the engine builds has one) is empty text.
  void append_operand(TNodeRef operand, int32_t parent_kind, bool right_side,
                      int32_t levels_left) {
    if (operand != nullptr && operand->node != nullptr)
      append_tree(operand->node, parent_kind, right_side, levels_left);
  }

  std::string& out_;
  NumberTexts numbers_;
};

}  // namespace

// The symbol is built as a new string and moved in: assigning a literal to the caller's string
// draws a false -Wrestrict from g++ 12 at -O2.
void node_symbol(const Tprvek* node, std::string& text) { text = symbol_of(node); }

bool needs_brackets(int32_t parent_kind, int32_t kind) {
  if (is_leaf_kind(kind)) return false;
  if (parent_kind == 0) return false;
  if (parent_kind == kind) return false;
  if (parent_kind == kPlus) return false;
  if (parent_kind == kMinus || parent_kind == kTimes) return kind == kPlus || kind == kMinus;
  if (is_function_kind(parent_kind)) return false;
  return true;
}

bool right_operand_needs_brackets(int32_t parent_kind, const Tprvek* right) {
  if (right->kind != parent_kind) return false;
  if (parent_kind == kDivide || parent_kind == kPower) return true;
  return parent_kind == kMinus && !is_negation_form(right);
}

void formula_text(TNodeRef tree, int32_t parent_kind, std::string& text) {
  if (tree == nullptr || tree->node == nullptr) return;
  std::string written;
  TextWriter(written).append_tree(tree->node, parent_kind, false, kLevelsOnCallerStack);
  text = std::move(written);
}

void show_error(int32_t code) {
  // The lines are Windows-1250 bytes.
  static const char* const kLines[] = {
      "> chyba v zad\xE1n\xED vzorce",
      "> chyba v zad\xE1n\xED vzorce - nesouhlasn\xFD po\xE8" "et z\xE1vorek",
      "> chyba v zad\xE1n\xED vzorce - chyb\xED operand",
      "> chyba p\xF8i zpracov\xE1n\xED vzorce - vzorec je prazdny",
      "> funkci neumim zderivovat",
      "> chyba v zad\xE1n\xED vzorce - chyb\xED operand",
  };
  TEngineHost& host = engine_host();
  host.set_message_color(clRed);
  if (code >= 1 && code <= 6) host.append_message_line(kLines[code - 1]);
  host.set_message_color(clBlack);
}
