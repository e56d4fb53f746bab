// The tokenizer, the two-phase parser, the evaluator and the value at a point.
#include "math_stuff.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "cp1250.h"
#include "deep_stack.h"
#include "evaluation_rules.h"
#include "vystup.h"

namespace {

using evaluation::kE;
using evaluation::kPi;

// ================================================================================================
// Tokenizer

// A double holds at most 308 decimal digits before the point; a longer fraction would need a
// power of ten beyond its range.
constexpr std::size_t kMaxFractionDigits = 308;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_small_letter(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool is_decimal_separator(unsigned char c) { return c == '.' || c == ','; }

std::size_t end_of_digits(const std::string& text, std::size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// Reads the number at i (a digit) and moves i behind it. False when the number does not fit
// into a double.
bool read_number(const std::string& text, std::size_t& i, double& value) {
  const std::size_t whole_end = end_of_digits(text, i);
  double whole = 0;
  if (std::from_chars(text.data() + i, text.data() + whole_end, whole).ec != std::errc()) {
    i = whole_end;
    return false;
  }
  i = whole_end;
  if (i + 1 >= text.size() || !is_decimal_separator(text[i]) || !is_digit(text[i + 1])) {
    value = whole;
    return true;
  }
  const std::size_t fraction_begin = i + 1;
  const std::size_t fraction_end = end_of_digits(text, fraction_begin);
  i = fraction_end;
  const std::size_t fraction_digits = fraction_end - fraction_begin;
  if (fraction_digits > kMaxFractionDigits) return false;
  // The fraction digits are read as one integer in extended precision: rounding them to a
  // double first would round the number twice and could miss its nearest double.
  const std::string fraction_text = text.substr(fraction_begin, fraction_digits);
  const long double fraction = std::strtold(fraction_text.c_str(), nullptr);
  const long double scaled =
      fraction / std::pow(10.0L, static_cast<long double>(fraction_digits));
  value = static_cast<double>(static_cast<long double>(whole) + scaled);
  return true;
}

constexpr struct {
  const char* word;
  int32_t kind;
} kWords[] = {
    {"sin", kSin},       {"cos", kCos},       {"tg", kTg},         {"abs", kAbs},
    {"ln", kLn},         {"cotg", kCotg},     {"arcsin", kArcsin}, {"arccos", kArccos},
    {"arctg", kArctg},   {"arccotg", kArccotg}, {"log", kLog},     {"pi", kConstPi},
};

constexpr int32_t kNoKind = -1;

int32_t kind_of_word(const std::string& word) {
  if (word.size() == 1) {
    const auto c = static_cast<unsigned char>(word[0]);
    if (c == 'x') return kVariableX;
    if (c >= kFirstParameter + kParameterCharOffset && c <= kLastParameter + kParameterCharOffset)
      return c - kParameterCharOffset;  // 'e' never gets here: it is a token of its own
    return kNoKind;
  }
  for (const auto& entry : kWords) {
    if (word == entry.word) return entry.kind;
  }
  return kNoKind;
}

int32_t kind_of_sign(unsigned char c) {
  switch (c) {
    case '(': return kOpenBracket;
    case ')': return kCloseBracket;
    case '+': return kPlus;
    case '-': return kMinus;
    case '*': return kTimes;
    case '/': return kDivide;
    case '^': return kPower;
    default: return kNoKind;
  }
}

// ================================================================================================
// Parser

// Frees what the items of the list still own (shared leaves are never freed) and empties it.
void discard_entries(Tzas* list) {
  for (TStackEntry* entry = list->head->next; entry != list->head; entry = entry->next)
    free_tree(entry->item);
  list->move_level(nullptr, -1);
}

void create_parameter(int32_t kind) {
  parameter_slot(kind) = new_node(kind, 1);
  TEngineHost& host = engine_host();
  if (!host.parameter_editor_visible()) host.show_parameter_editor();
  host.append_parameter_row(std::string(1, static_cast<char>(kind + kParameterCharOffset)), "1");
}

// Phase 1: the tokens of the lower-cased text in postfix order on output_queue. Returns the
// error code.
int32_t to_postfix(const std::string& text) {
  int32_t level = 1;
  bool read_since_open = false;  // an operand, operator or function word since ( or the start
  int32_t pos = 1;
  int32_t error = 0;
  double value = 0;
  int32_t kind = 0;
  while (next_token(text, pos, error, value, kind)) {
    if (error != 0) return error;
    if (kind == kOpenBracket) {
      ++level;
      read_since_open = false;
    } else if (kind == kCloseBracket) {
      if (level == 1) return 2;
      operator_stack->move_level(output_queue, level);
      --level;
    } else if (kind == kNumber) {
      output_queue->push_entry(new_node(kNumber, value), level);
      read_since_open = true;
    } else if (kind == kConstE || kind == kConstPi) {
      output_queue->push_entry(new_node(kind, 0), level);
      read_since_open = true;
    } else if (kind >= kFirstParameter && kind <= kLastParameter) {
      if (parameter_slot(kind) == nullptr) create_parameter(kind);
      output_queue->push_entry(parameter_slot(kind), level);
      read_since_open = true;
    } else if (kind == kVariableX) {
      output_queue->push_entry(x_node, level);
      read_since_open = true;
    } else {  // an operator or a function word
      if (kind == kMinus && !read_since_open) output_queue->push_entry(new_node(kNumber, 0), level);
      operator_stack->move_by_priority(output_queue, level, kind);
      operator_stack->push_entry(new_node(kind, 0), level);
      read_since_open = true;
    }
  }
  if (level > 1) return 2;
  operator_stack->move_level(output_queue, 1);
  if (output_queue->count == 0) return 4;
  return 0;
}

// Whether the tree that phase 2 would build from output_queue stays within kMaxTreeDepth. The
// walk stops without a verdict at an operand that is missing, which phase 2 reports.
bool within_depth_limit() {
  std::vector<int32_t> depths;
  depths.reserve(static_cast<std::size_t>(output_queue->count));
  const auto pop = [&depths] {
    const int32_t depth = depths.back();
    depths.pop_back();
    return depth;
  };
  for (TStackEntry* entry = output_queue->head->next; entry != output_queue->head;
       entry = entry->next) {
    const int32_t kind = entry->item->node->kind;
    int32_t depth = 1;
    if (is_binary_kind(kind)) {
      if (depths.size() < 2) return true;
      const int32_t right = pop();
      const int32_t left = pop();
      depth = std::max(left, right) + (kind == kLog ? 2 : 1);  // log becomes ln b / ln a
    } else if (is_function_kind(kind)) {
      if (depths.empty()) return true;
      depth = pop() + 1;
    }
    if (depth > kMaxTreeDepth) return false;
    depths.push_back(depth);
  }
  return true;
}

TNodeRef function_node(int32_t kind, TNodeRef argument) {
  TNodeRef cell = new_node(kind, 0);
  cell->node->left = argument;
  return cell;
}

// Phase 2: the tree from the postfix order, with operator_stack as the operand stack. Every
// item that enters the tree is taken out of its output_queue entry, so what is left there on
// an error is exactly what the tree did not take.
int32_t build_tree(TNodeRef& result) {
  for (TStackEntry* entry = output_queue->head->next; entry != output_queue->head;
       entry = entry->next) {
    Tprvek* node = entry->item->node;
    const int32_t kind = node->kind;
    if (kind == kLog) {
      TNodeRef argument = operator_stack->pop_entry();
      TNodeRef base = operator_stack->pop_entry();
      if (argument == nullptr || base == nullptr) {
        free_tree(argument);
        return 3;
      }
      TNodeRef quotient = new_node(kDivide, 0);
      quotient->node->left = function_node(kLn, argument);
      quotient->node->right = function_node(kLn, base);
      free_tree(entry->item);  // the log token itself does not enter the tree
      operator_stack->push_entry(quotient, 0);
      continue;
    }
    if (is_binary_kind(kind)) {
      TNodeRef right = operator_stack->pop_entry();
      TNodeRef left = operator_stack->pop_entry();
      if (right == nullptr || left == nullptr) {
        free_tree(right);
        return 3;
      }
      node->left = left;
      node->right = right;
    } else if (is_function_kind(kind)) {
      TNodeRef argument = operator_stack->pop_entry();
      if (argument == nullptr) return 3;
      node->left = argument;
    }
    operator_stack->push_entry(entry->item, 0);
    entry->item = nullptr;
  }
  result = operator_stack->pop_entry();
  if (operator_stack->count != 0) {
    free_tree(result);
    return 6;
  }
  return 0;
}

int32_t parse_into(const std::string& text, TNodeRef& result) {
  // Positions are 32-bit: a longer text is refused before it is read.
  if (text.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return 1;
  const int32_t phase1 = to_postfix(cp1250_lower(text));
  if (phase1 != 0) return phase1;
  if (!within_depth_limit()) return 1;
  return build_tree(result);
}

// ================================================================================================
// Evaluator: the walk of the tree. The rule of each node kind is in evaluation_rules.h.

using evaluation::leaf_value;
using evaluation::undefined;

inline const Tprvek* operand(TNodeRef cell) { return cell != nullptr ? cell->node : nullptr; }

// The tolerance of the moment, computed afresh at every zero test.
constexpr auto tolerance_now = [] { return evaluation::current_zero_tolerance(); };

// Levels of evaluation on the caller's stack. Parsed trees stay well within them; a deeper tree
// (a derivative of a derivative of a deeply nested formula) goes on on a stack of its own.
constexpr int32_t kLevelsOnCallerStack = 2 * kMaxTreeDepth;

double evaluate_node(const Tprvek* node, bool& ok, int32_t levels_left);

double evaluate_on_deep_stack(const Tprvek* node, bool& ok) {
  TNodeCell cell{const_cast<Tprvek*>(node)};
  const int64_t depth = tree_depth(&cell);
  double value = 0;
  run_with_stack_for_depth(depth, [&] {
    value = evaluate_node(node, ok, static_cast<int32_t>(std::min<int64_t>(depth, INT32_MAX)));
  });
  return value;
}

// The value of an operand. A leaf with a value of its own is read here, saving the call for
// half the nodes of a tree; everything else goes through evaluate_node.
inline double operand_value(TNodeRef cell, bool& ok, int32_t levels_left) {
  const Tprvek* node = operand(cell);
  if (node != nullptr && ok && (node->kind == kNumber || is_shared_leaf_kind(node->kind)) &&
      std::isfinite(node->value))
    return node->value;
  return evaluate_node(node, ok, levels_left);
}

double evaluate_node(const Tprvek* node, bool& ok, int32_t levels_left) {
  if (!ok) return 0.0;
  if (node == nullptr) return undefined(ok);
  if (levels_left == 0) return evaluate_on_deep_stack(node, ok);
  --levels_left;
  const int32_t kind = node->kind;
  if (kind == kNumber || is_shared_leaf_kind(kind)) return leaf_value(node->value, ok);
  if (kind == kConstE) return evaluation::kE;
  if (kind == kConstPi) return evaluation::kPi;
  if (evaluation::is_evaluated_operator(kind)) {
    double l = 0;
    double r = 0;
    if (evaluation::right_operand_first(kind)) {
      r = operand_value(node->right, ok, levels_left);
      l = operand_value(node->left, ok, levels_left);
    } else {
      l = operand_value(node->left, ok, levels_left);
      r = operand_value(node->right, ok, levels_left);
    }
    return evaluation::node_rule(kind, l, r, tolerance_now, ok);
  }
  if (evaluation::is_evaluated_function(kind)) {
    const double u = operand_value(node->left, ok, levels_left);
    return evaluation::node_rule(kind, u, 0.0, tolerance_now, ok);
  }
  return undefined(ok);
}

}  // namespace


// ================================================================================================

bool next_token(const std::string& text, int32_t& pos, int32_t& error, double& value,
                int32_t& kind) {
  auto i = static_cast<std::size_t>(pos - 1);
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size()) {
    pos = static_cast<int32_t>(i + 1);
    return false;
  }
  const auto c = static_cast<unsigned char>(text[i]);
  if (const int32_t sign_kind = kind_of_sign(c); sign_kind != kNoKind) {
    kind = sign_kind;
    ++i;
  } else if (c == 'e') {
    kind = kConstE;
    value = kE;
    ++i;
  } else if (is_digit(c)) {
    if (read_number(text, i, value))
      kind = kNumber;
    else
      error = 1;  // beyond the range of a double
  } else {
    const std::size_t begin = i++;
    while (i < text.size() && is_small_letter(text[i])) ++i;
    const int32_t word_kind = kind_of_word(text.substr(begin, i - begin));
    if (word_kind == kNoKind) {
      error = 1;
    } else {
      kind = word_kind;
      if (word_kind == kConstPi) value = kPi;
    }
  }
  pos = static_cast<int32_t>(i + 1);
  return true;
}

TNodeRef parse_formula(const std::string& text, int32_t& error) {
  TNodeRef result = nullptr;
  const int32_t code = parse_into(text, result);
  discard_entries(output_queue);
  discard_entries(operator_stack);
  if (code != 0) {
    error = code;
    return nullptr;
  }
  return result;
}

double evaluate(const Tprvek* node, bool& ok) {
  return evaluate_node(node, ok, kLevelsOnCallerStack);
}

double value_at_point(TNodeRef tree, const std::string& point_text, bool& ok) {
  int32_t error = 0;
  TNodeRef point = parse_formula(point_text, error);
  ok = true;
  if (error != 0) {
    show_error(error);
    ok = false;
    return 0.0;
  }
  x_node->node->value = evaluate(point->node, ok);
  free_tree(point);
  if (!ok) return 0.0;
  const double value = evaluate(operand(tree), ok);
  return ok ? value : 0.0;
}
