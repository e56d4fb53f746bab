// Shared subtrees for the Taylor polynomial.
//
// Repeated derivatives grow fast as plain trees (the tenth derivative of tg(x) has tens of
// millions of nodes), but hold only a few thousand distinct subtrees. Here every distinct
// subtree exists once (hash-consing), and derivative, simplification and value at x are each
// worked out once per distinct subtree. Every rule looks only at its own subtree, so each
// result is the one that the plain-tree rules give for the tree that the shared one stands for:
// the same structure, the same numbers to the bit, the same parse_error.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "objekty.h"

namespace symbolic {

using SharedRef = uint32_t;
constexpr SharedRef kNoSubtree = UINT32_MAX;

// The subtrees of one computation. Values at x are those of the moment they are first asked
// for: x and the parameters must not change while the store is in use.
class SharedSubtrees {
 public:
  using Ref = SharedRef;

  // The shared form of a plain tree (not nil); the plain tree is only read.
  SharedRef import(TNodeRef tree);

  // The derivative by the rules of `derive` (sets parse_error to 5 where a kind has no rule).
  SharedRef derivative(SharedRef tree);
  // What `simplify` makes of the tree.
  SharedRef simplified(SharedRef tree);
  // What `evaluate` gives for the tree at the current x, with the same flag: 0 at once when
  // ok is already false, and the same value on undefined paths.
  double evaluate(SharedRef tree, bool& ok);

  // A plain tree for the shared one, in fresh nodes and cells apart from the shared leaves.
  TNodeRef expand(SharedRef tree) const;

  // Each operation above runs on a stack deep enough for the tree it walks.

  size_t distinct_subtrees() const { return nodes_.size(); }
  int64_t depth(SharedRef tree) const { return nodes_[tree].depth; }

  // Reading a subtree, as the rule tables do.
  int32_t kind(SharedRef t) const { return nodes_[t].kind; }
  double value(SharedRef t) const { return nodes_[t].value; }
  SharedRef left(SharedRef t) const { return nodes_[t].left; }
  SharedRef right(SharedRef t) const { return nodes_[t].right; }
  bool holds_x(SharedRef t) const { return nodes_[t].holds_x; }
  bool holds_variable(SharedRef t) const { return nodes_[t].holds_variable; }

  // The one subtree with this root and these operands (kNoSubtree for none).
  SharedRef intern(int32_t kind, double value, SharedRef left, SharedRef right);
  SharedRef number(double value) { return intern(kNumber, value, kNoSubtree, kNoSubtree); }

 private:
  enum class Evaluation : uint8_t { unknown, defined, undefined };

  struct Node {
    int32_t kind;
    double value;
    SharedRef left;
    SharedRef right;
    int64_t depth;
    bool holds_x;
    bool holds_variable;
    // What evaluate gives for the subtree entered with the flag set, once known.
    Evaluation evaluation = Evaluation::unknown;
    double value_at_x = 0;
    // What the walkers made of this subtree, once each.
    SharedRef derivative = kNoSubtree;
    SharedRef constants_folded = kNoSubtree;
    SharedRef identities_applied = kNoSubtree;
    SharedRef simplified = kNoSubtree;
    TNodeRef shared_leaf_cell = nullptr;  // the cell of x or of a parameter
  };

  struct Key {
    int32_t kind;
    uint64_t value_bits;
    SharedRef left;
    SharedRef right;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  class Build;  // the rule tables' context
  class OperandValue;

  // The recursive walks behind the operations.
  SharedRef import_from(TNodeRef tree);
  SharedRef derive_from(SharedRef tree);
  SharedRef simplify_from(SharedRef tree);
  SharedRef fold_operand(SharedRef tree);
  SharedRef fold_whole(SharedRef tree);
  SharedRef fold_inside(SharedRef tree);
  SharedRef apply_identities(SharedRef tree);
  SharedRef with_operands(SharedRef tree, SharedRef left, SharedRef right);
  struct Evaluated {
    double value;
    bool defined;
  };
  Evaluated evaluated(SharedRef tree);
  TNodeRef expand_from(SharedRef tree) const;

  std::vector<Node> nodes_;
  std::unordered_map<Key, SharedRef, KeyHash> index_;
};

struct TaylorStats {
  size_t distinct_subtrees = 0;
  int64_t deepest_subtree = 0;  // levels from its root to its deepest leaf
};

// taylor_polynomial on shared subtrees; fills stats when given.
TNodeRef taylor_polynomial_shared(TNodeRef tree, uint8_t degree, bool& ok,
                                  TaylorStats* stats = nullptr);

}  // namespace symbolic
