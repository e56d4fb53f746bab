// The text form of a tree and the message lines of the error codes.
#include "vystup.h"

#include <cmath>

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

std::string operand_text(TNodeRef operand, int32_t parent_kind, bool right_side);

// The text of the tree whose root is this node, before the brackets that its parent asks for.
std::string bare_text(const Tprvek* node) {
  const int32_t k = node->kind;
  if (k >= 0 && k <= 100) {
    std::string symbol;
    node_symbol(node, symbol);
    return symbol;
  }
  if (k == kMinus && is_negation_form(node)) return "-(" + operand_text(node->right, k, false) + ")";
  if (k == kMinus)
    return operand_text(node->left, k, false) + " - " + operand_text(node->right, k, true);
  if (is_binary_kind(k)) {
    std::string symbol;
    node_symbol(node, symbol);
    return operand_text(node->left, k, false) + " " + symbol + " " +
           operand_text(node->right, k, true);
  }
  if (is_function_kind(k)) {
    std::string symbol;
    node_symbol(node, symbol);
    return symbol + "(" + operand_text(node->left, k, false) + ")";
  }
  return "";
}

std::string tree_text(const Tprvek* node, int32_t parent_kind, bool right_side) {
  std::string text = bare_text(node);
  if (needs_brackets(parent_kind, node->kind) ||
      (right_side && right_operand_needs_brackets(parent_kind, node)))
    return "(" + text + ")";
  return text;
}

std::string operand_text(TNodeRef operand, int32_t parent_kind, bool right_side) {
  if (operand == nullptr || operand->node == nullptr) return "";
  return tree_text(operand->node, parent_kind, right_side);
}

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
  text = tree_text(tree->node, parent_kind, false);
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
