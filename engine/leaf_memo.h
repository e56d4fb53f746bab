// Whether the subtrees of one walk hold x (or any variable), each node answered once.
//
// The derivative asks of every operand whether it holds x, and the simplifier whether it holds a
// variable, at every level of the tree. Asked afresh each time (has_x, has_variable) that costs
// the tree's size times its depth. The memo answers from a side table keyed by node, filled
// bottom-up for a whole subtree at its first question, so a walk costs time in proportion to
// the nodes it asks about. The answers are has_x's and has_variable's.
//
// Valid while every node it has answered for keeps its operands (or stops being asked about),
// and no node is freed and another made in its place during the walk.
#pragma once

#include <cstdint>
#include <vector>

#include "objekty.h"

class TLeafMemo {
 public:
  enum class Search { x, variable };
  explicit TLeafMemo(Search search) : search_(search) {}

  // has_x(tree) or has_variable(tree), by the search.
  bool holds(TNodeRef tree);

 private:
  bool is_hit(int32_t kind) const {
    return search_ == Search::x ? kind == kVariableX : is_variable_kind(kind);
  }
  // The answer for an operand: its leaf's own, or the one stored for it.
  bool answer_of(const Tprvek* node) const;
  bool answer_from_operands(const Tprvek* node) const;
  void fill_below(const Tprvek* root);

  // Open addressing over node addresses; a slot holds the address with the answer in its lowest
  // bit (nodes are aligned), 0 when free.
  bool find(const Tprvek* node, bool& answer) const;
  void insert(const Tprvek* node, bool answer);
  size_t home_of(const Tprvek* node) const;
  void grow();

  Search search_;
  std::vector<uintptr_t> slots_;
  size_t used_ = 0;
  int index_bits_ = 0;
  struct Pending {
    const Tprvek* node;
    bool operands_queued;
  };
  std::vector<Pending> pending_;
};
