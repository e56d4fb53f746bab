#include "variable_index.h"

#include <algorithm>

namespace {

struct Pending {
  const Tprvek* node;
  size_t number;
  int64_t depth;
  bool operands_queued;
};

}  // namespace

// Post-order over the tree with the numbers given in pre-order: the right operand is queued
// last, so its whole subtree is numbered before the left operand is reached. The answers are
// has_variable's: a function answers for its argument, an operator for either operand, a leaf
// by its kind, any other kind no.
TVariableIndex::TVariableIndex(TNodeRef tree) {
  std::vector<Pending> pending{{tree->node, 0, 1, false}};
  while (!pending.empty()) {
    Pending& top = pending.back();
    const Tprvek* node = top.node;
    const int32_t kind = node->kind;
    if (!top.operands_queued) {
      top.operands_queued = true;
      top.number = holds_variable_.size();
      holds_variable_.push_back(0);
      subtree_size_.push_back(0);
      depth_ = std::max(depth_, top.depth);
      const int64_t below = top.depth + 1;  // `top` does not survive the pushes
      if (is_binary_kind(kind)) {
        pending.push_back({node->left->node, 0, below, false});
        pending.push_back({node->right->node, 0, below, false});
      } else if (is_function_kind(kind)) {
        pending.push_back({node->left->node, 0, below, false});
      }
      continue;
    }
    const size_t number = top.number;
    pending.pop_back();
    bool holds = false;
    if (is_binary_kind(kind)) {
      holds = holds_variable(right_operand(number)) || holds_variable(left_operand(number, kind));
    } else if (is_function_kind(kind)) {
      holds = holds_variable(number + 1);
    } else {
      holds = is_leaf_kind(kind) && is_variable_kind(kind);
    }
    holds_variable_[number] = holds ? 1 : 0;
    subtree_size_[number] = static_cast<uint32_t>(holds_variable_.size() - number);
  }
}
