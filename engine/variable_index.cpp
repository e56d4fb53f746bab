#include "variable_index.h"

#include <algorithm>

namespace {

// What the second pass needs to know of a node: how many operands it has, and for a leaf
// whether it is a variable. The answers are has_variable's: a function answers for its
// argument, an operator for either operand, a leaf by its kind, any other kind no.
enum Shape : uint8_t { kOtherShape, kVariableLeaf, kBinaryShape, kFunctionShape };

Shape shape_of(int32_t kind) {
  if (is_binary_kind(kind)) return kBinaryShape;
  if (is_function_kind(kind)) return kFunctionShape;
  return is_leaf_kind(kind) && is_variable_kind(kind) ? kVariableLeaf : kOtherShape;
}

struct Pending {
  const Tprvek* node;
  int64_t depth;
};

}  // namespace

// Two passes. The first walks the tree once in the order of the numbers (a node, its right
// operand's subtree, its left operand's), noting each node's shape under its number and the
// depth. The second goes through the numbers backwards, so the operands of a node are done
// before it, and finds the subtree sizes and answers from the shapes alone, without reading
// the tree again. The shapes are kept where the answers go: each is read before its answer
// replaces it.
TVariableIndex::TVariableIndex(TNodeRef tree) {
  std::vector<Pending> pending{{tree->node, 1}};
  while (!pending.empty()) {
    const Pending top = pending.back();
    pending.pop_back();
    depth_ = std::max(depth_, top.depth);
    const Shape shape = shape_of(top.node->kind);
    holds_variable_.push_back(shape);
    if (shape == kBinaryShape) {
      pending.push_back({top.node->left->node, top.depth + 1});
      pending.push_back({top.node->right->node, top.depth + 1});
    } else if (shape == kFunctionShape) {
      pending.push_back({top.node->left->node, top.depth + 1});
    }
  }
  const size_t count = holds_variable_.size();
  subtree_size_.resize(count);
  for (size_t number = count; number-- > 0;) {
    switch (holds_variable_[number]) {
      case kBinaryShape: {
        const size_t right = right_operand(number);
        const size_t left = right + subtree_size_[right];
        subtree_size_[number] = 1 + subtree_size_[right] + subtree_size_[left];
        holds_variable_[number] = holds_variable_[right] | holds_variable_[left];
        break;
      }
      case kFunctionShape:
        subtree_size_[number] = 1 + subtree_size_[number + 1];
        holds_variable_[number] = holds_variable_[number + 1];
        break;
      default:
        subtree_size_[number] = 1;
        holds_variable_[number] = holds_variable_[number] == kVariableLeaf ? 1 : 0;
        break;
    }
  }
}
