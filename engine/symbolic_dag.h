// Shared subtrees for the Taylor polynomial.
//
// Repeated derivatives grow fast as plain trees (the tenth derivative of tg(x) has tens of
// millions of nodes), but hold only a few thousand distinct subtrees. Here every distinct
// subtree exists once (hash-consing), and derivative, simplification and value at x are each
// worked out once per distinct subtree. Every rule looks only at its own subtree, so each
// result is the one that the plain-tree rules give for the tree that the shared one stands for:
// the same structure, the same numbers to the bit, the same parse_error.
//
// A subtree is a small record in a segmented arena, named by its index; its operands always
// have smaller indices than itself. The record also holds what the walkers remember of the
// subtree, and the index over the records is an open-addressing hash table of names, so no
// subtree costs a heap allocation of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "objekty.h"

namespace symbolic {

using SharedRef = uint32_t;
constexpr SharedRef kNoSubtree = UINT32_MAX;

// Memory for the segments below. What one computation gives back is kept, up to a few
// megabytes, for the next one: a small store then works in memory that is already mapped and
// in the caches. The engine runs on one thread at a time.
void* take_segment(size_t bytes);
void give_back_segment(void* segment, size_t bytes) noexcept;

// A growing array in segments: growing never moves what is stored, and never holds twice the
// memory for a moment, as a doubling vector does. Segments double in size up to a cap, so a
// small store stays small; every element is reached through the table of its page. The
// elements are plain data, left uninitialised until written.
template <class T>
class BlockColumn {
 public:
  BlockColumn() = default;
  BlockColumn(const BlockColumn&) = delete;
  BlockColumn& operator=(const BlockColumn&) = delete;
  ~BlockColumn() { shrink_to(0); }

  T& operator[](SharedRef i) { return pages_[i >> kPageBits][i & kPageMask]; }
  const T& operator[](SharedRef i) const { return pages_[i >> kPageBits][i & kPageMask]; }

  size_t capacity() const { return capacity_; }

  // Makes room for elements up to this size; their content is left to the caller.
  void grow_to(size_t size) {
    while (size > capacity_) {
      const size_t segment = std::clamp(capacity_, kPageSize, kLargestSegment);
      T* elements = static_cast<T*>(take_segment(segment * sizeof(T)));
      segments_.push_back({elements, segment});
      for (size_t page = 0; page < segment; page += kPageSize) pages_.push_back(elements + page);
      capacity_ += segment;
    }
  }
  // Gives back the segments that a column of this size no longer reaches.
  void shrink_to(size_t size) {
    while (!segments_.empty() && capacity_ - segments_.back().size >= size) {
      const Segment last = segments_.back();
      capacity_ -= last.size;
      pages_.resize(pages_.size() - last.size / kPageSize);
      segments_.pop_back();
      give_back_segment(last.elements, last.size * sizeof(T));
    }
  }

 private:
  static constexpr unsigned kPageBits = 8;
  static constexpr size_t kPageSize = size_t{1} << kPageBits;
  static constexpr size_t kPageMask = kPageSize - 1;
  static constexpr size_t kLargestSegment = size_t{1} << 16;

  struct Segment {
    T* elements;
    size_t size;
  };

  std::vector<T*> pages_;
  std::vector<Segment> segments_;
  size_t capacity_ = 0;
};

// The subtrees of one computation. Each subtree's value at x is worked out when the subtree is
// made: x, the parameters and the zero tolerance must not change while the store is in use.
class SharedSubtrees {
 public:
  using Ref = SharedRef;

  SharedSubtrees();
  ~SharedSubtrees();
  SharedSubtrees(const SharedSubtrees&) = delete;
  SharedSubtrees& operator=(const SharedSubtrees&) = delete;

  // The shared form of a plain tree (not nil); the plain tree is only read.
  SharedRef import(TNodeRef tree);

  // The derivative by the rules of `derive` (sets parse_error to 5 where a kind has no rule).
  SharedRef derivative(SharedRef tree);
  // What `simplify` makes of the tree.
  SharedRef simplified(SharedRef tree);
  // What `evaluate` gives for the tree at the current x, with the same flag: 0 at once when
  // ok is already false, and the same value on undefined paths.
  double evaluate(SharedRef tree, bool& ok);
  // What evaluate(derivative(tree), ok) gives, setting parse_error alike, without making the
  // derivative's subtrees.
  double evaluate_derivative(SharedRef tree, bool& ok);
  // derivative(simplified(tree)) and evaluate_derivative(simplified(tree), ok), each in one walk.
  SharedRef derivative_of_simplified(SharedRef tree);
  double evaluate_derivative_of_simplified(SharedRef tree, bool& ok);

  // A plain tree for the shared one, in fresh nodes and cells apart from the shared leaves.
  TNodeRef expand(SharedRef tree) const;

  // Each operation above runs on a stack deep enough for the tree it walks.

  // Whether a derivative of this tree, or of anything the simplifier and the derivative can
  // make of it, might meet a kind without a derivative rule: it holds abs (whose derivative
  // holds sgn), sgn, or a kind outside the rules. When false, no later derivative of it sets
  // parse_error.
  bool may_lack_a_rule(SharedRef t) const { return records_[t].may_lack_a_rule(); }

  size_t distinct_subtrees() const { return size_; }
  int64_t depth(SharedRef tree) const { return records_[tree].depth(); }
  int64_t deepest_made() const { return deepest_; }

  // Reading a subtree, as the rule tables do.
  int32_t kind(SharedRef t) const { return records_[t].kind; }
  double value(SharedRef t) const;
  SharedRef left(SharedRef t) const { return records_[t].left(); }
  SharedRef right(SharedRef t) const { return records_[t].right(); }
  bool holds_x(SharedRef t) const { return records_[t].holds_x(); }
  bool holds_variable(SharedRef t) const { return records_[t].holds_variable(); }

  // The one subtree with this root and these operands (kNoSubtree for none); the value of a
  // node with operands is taken as 0.
  SharedRef intern(int32_t kind, double value, SharedRef left, SharedRef right);
  SharedRef number(double value) { return intern(kNumber, value, kNoSubtree, kNoSubtree); }

 private:
  enum Evaluation : uint8_t { kDefined = 1, kUndefined = 2 };

  // 32 bytes, two to a cache line: what identifies a subtree, what is known of it from its
  // operands, and what the walkers made of it, each once. One record holds it all, so that a
  // walk reaching a subtree touches one place in memory. A node with operands (an operator or
  // a function) keeps them where a leaf keeps its value: no rule reads the value of such a
  // node, and the store takes it as 0.
  struct Record {
    // A leaf's value, or the names of the operands of a node with operands (right: kNoSubtree
    // for a function), left in the low half.
    uint64_t identity;
    double value_at_x;      // what evaluate gives
    int32_t kind;
    // Bits 0-26 the levels down to the deepest leaf (saturating), then the flags below, and in
    // the top two bits what evaluate gives for the subtree entered with the flag set.
    uint32_t facts;
    SharedRef derivative;   // kNoSubtree: not yet
    SharedRef simplified;   // folded, then the identities applied; kNoSubtree: not yet

    static constexpr uint32_t kDepthMask = (uint32_t{1} << 27) - 1;
    static constexpr uint32_t kHoldsX = uint32_t{1} << 27;
    static constexpr uint32_t kHoldsVariable = uint32_t{1} << 28;
    static constexpr uint32_t kMayLackARule = uint32_t{1} << 29;
    static constexpr unsigned kEvaluationShift = 30;
    // Set by the operands for the node above them.
    static constexpr uint32_t kInherited = kHoldsX | kHoldsVariable | kMayLackARule;

    static bool has_operands(int32_t kind) {
      return is_binary_kind(kind) || is_function_kind(kind);
    }
    static uint64_t identity_of(int32_t kind, uint64_t value_bits, SharedRef left,
                                SharedRef right) {
      if (!has_operands(kind)) return value_bits;
      return uint64_t{left} | uint64_t{right} << 32;
    }
    SharedRef left() const {
      return has_operands(kind) ? static_cast<SharedRef>(identity) : kNoSubtree;
    }
    SharedRef right() const {
      return has_operands(kind) ? static_cast<SharedRef>(identity >> 32) : kNoSubtree;
    }
    uint64_t value_bits() const { return has_operands(kind) ? 0 : identity; }

    uint32_t depth() const { return facts & kDepthMask; }
    bool holds_x() const { return (facts & kHoldsX) != 0; }
    bool holds_variable() const { return (facts & kHoldsVariable) != 0; }
    bool may_lack_a_rule() const { return (facts & kMayLackARule) != 0; }
    Evaluation evaluation() const { return static_cast<Evaluation>(facts >> kEvaluationShift); }
    void set_evaluation(Evaluation e) {
      facts = (facts & ~(uint32_t{3} << kEvaluationShift)) | uint32_t{e} << kEvaluationShift;
    }
  };
  static_assert(sizeof(Record) == 32);

  class Build;        // the rule tables' context
  class FoldedView;   // subtrees as the folding leaves them, for the identity rules
  class DerivativeValue;  // the rule tables' context for the value of a derivative
  enum class Folding : uint8_t;
  struct FoldedRef;

  // The recursive walks behind the operations.
  SharedRef import_from(TNodeRef tree);
  SharedRef derive_from(SharedRef tree);
  Folding folding_of(SharedRef tree);
  SharedRef simplified_operand(SharedRef tree);
  SharedRef identities_on_folded(SharedRef tree);
  SharedRef fold_operand(SharedRef tree);
  SharedRef fold_inside(SharedRef tree);
  SharedRef apply_identities(SharedRef tree);
  SharedRef with_operands(SharedRef tree, SharedRef left, SharedRef right);
  struct Evaluated {
    double value;
    bool defined;
  };
  Evaluated evaluated(SharedRef tree) const;
  static Evaluated node_evaluated(int32_t kind, uint64_t value_bits, Evaluated left,
                                  bool has_left, Evaluated right, bool has_right);
  static double operand_result(Evaluated operand, bool exists, bool& ok);
  TNodeRef expand_from(SharedRef tree) const;
  Evaluated derivative_value(SharedRef tree);

  // The hash index, in two tables probed quadratically. A slot holds 0 where it is empty, else
  // a few bits of the subtree's hash above its name plus 1, so that most slots of other
  // subtrees are passed over without reading their records. A subtree with operands is looked
  // for near three times the name of its newest operand: the subtrees made and looked up
  // together lie close together, in memory recently touched. Three slots a subtree, as an old
  // subtree gathers new parents pass by pass: the slots near it fill beyond the average there.
  // Those homes do not depend on the size of the table, which grows at its end only and never
  // moves a slot. The leaves, few, have a table of their own, with homes anywhere in it.
  static constexpr unsigned kNameBits = 27;
  static constexpr uint32_t kNameMask = (uint32_t{1} << kNameBits) - 1;
  static constexpr size_t kMostSubtrees = kNameMask - 1;
  static uint64_t hash_of(int32_t kind, uint64_t identity);
  static uint32_t tag_of(uint64_t hash) {
    return static_cast<uint32_t>(hash) & ~kNameMask;
  }
  bool matches(uint32_t entry, uint32_t tag, int32_t kind, uint64_t identity) const;
  SharedRef intern_leaf(int32_t kind, uint64_t identity);
  SharedRef intern_with_operands(int32_t kind, SharedRef left, SharedRef right);
  void grow_operand_slots(size_t at_least);
  void resize_leaf_slots(size_t slots);
  SharedRef append(int32_t kind, uint64_t value_bits, SharedRef left, SharedRef right);

  size_t size_ = 0;
  size_t capacity_ = 0;  // of the records
  int64_t deepest_ = 0;
  BlockColumn<Record> records_;
  // What the walkers made of a subtree, needed only where the identities stop at a folded operand, or meet an undefined constant
  // part that the folding left as it was.
  std::unordered_map<SharedRef, SharedRef> constants_folded_;
  std::unordered_map<SharedRef, SharedRef> identities_applied_;
  // The cells of x and of the parameters, for expand.
  std::vector<std::pair<SharedRef, TNodeRef>> shared_leaf_cells_;

  std::vector<uint32_t> operand_slots_;
  std::vector<uint32_t> leaf_slots_;  // a power of two of them
  size_t leaves_ = 0;
};

struct TaylorStats {
  size_t distinct_subtrees = 0;
  int64_t deepest_subtree = 0;  // levels from its root to its deepest leaf
};

// taylor_polynomial on shared subtrees; fills stats when given.
TNodeRef taylor_polynomial_shared(TNodeRef tree, uint8_t degree, bool& ok,
                                  TaylorStats* stats = nullptr);

}  // namespace symbolic
