// Whether each subtree of one tree holds a variable, found in one pass before the simplifier
// folds the tree, so that folding asks no subtree again (has_variable at every level costs the
// tree's size times its depth).
//
// The nodes are numbered in the order in which the folding visits them: a node, then the
// subtree of its right operand, then that of its left operand (a function: its argument). The
// numbers of a node's operands follow from its own and the size of its right operand's subtree,
// and stay valid while the folding turns parts without a variable into numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "objekty.h"

class TVariableIndex {
 public:
  explicit TVariableIndex(TNodeRef tree);

  // has_variable of the subtree whose root has this number; the root of the tree is number 0.
  bool holds_variable(size_t number) const { return holds_variable_[number] != 0; }
  size_t right_operand(size_t number) const { return number + 1; }
  size_t left_operand(size_t number, int32_t kind) const {
    return is_binary_kind(kind) ? number + 1 + subtree_size_[number + 1] : number + 1;
  }
  // The number of nodes on the longest path from the root to a leaf.
  int64_t depth() const { return depth_; }

 private:
  std::vector<uint8_t> holds_variable_;
  std::vector<uint32_t> subtree_size_;
  int64_t depth_ = 0;
};
