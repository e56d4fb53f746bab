// Shapes of trees for the engine tests, written kind(left, right) with the leaves and the
// operators as their symbols: the tree of 1-x*2 reads -(1, *(x, 2)).
#pragma once

#include <charconv>
#include <string>

#include "math_stuff.h"
#include "objekty.h"

inline std::string tree_shape(TNodeRef tree) {
  if (tree == nullptr) return "nil";
  if (tree->node == nullptr) return "empty";
  const Tprvek* node = tree->node;
  const int32_t k = node->kind;
  if (k == kNumber) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, node->value).ptr;
    return std::string(buffer, end);
  }
  if (k == kConstE) return "e";
  if (k == kConstPi) return "pi";
  if (k == kVariableX) return "x";
  if (k >= kFirstParameter && k <= kLastParameter)
    return std::string(1, static_cast<char>(k + kParameterCharOffset));
  static const char* const kOperators[] = {"+", "-", "*", "/", "^", "log"};
  static const char* const kFunctions[] = {"sin",    "cos",    "tg",    "abs",     "ln", "cotg",
                                           "arcsin", "arccos", "arctg", "arccotg", "sgn"};
  if (k >= kPlus && k <= kLog)
    return std::string(kOperators[k - kPlus]) + "(" + tree_shape(node->left) + ", " +
           tree_shape(node->right) + ")";
  if (k >= kSin && k <= kSgn) return std::string(kFunctions[k - kSin]) + "(" + tree_shape(node->left) + ")";
  return "?" + std::to_string(k);
}
