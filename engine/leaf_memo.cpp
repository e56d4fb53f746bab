/*
 * Answers for leaves come straight from their kind, and those for operators and functions from a
 * hash table of node addresses. On a miss, holds has fill_below walk the unanswered nodes with an
 * explicit stack, storing operands before parents, and then looks the root up again. Entries are
 * never removed or overwritten, so an answer stays as first stored.
 */
#include "leaf_memo.h"

namespace {

constexpr uintptr_t kAnswerBit = 1;
constexpr int kFirstIndexBits = 10;

bool is_inner_kind(int32_t kind) { return is_binary_kind(kind) || is_function_kind(kind); }

}  // namespace

bool TLeafMemo::holds(TNodeRef tree) {
  const Tprvek* root = tree->node;
  if (!is_inner_kind(root->kind)) return answer_of(root);
  bool answer = false;
  if (!find(root, answer)) {
    fill_below(root);
    find(root, answer);
  }
  return answer;
}

// The same classes as has_x and has_variable: a function answers for its argument, an operator
// for either operand, a leaf by its kind, any other kind no.
bool TLeafMemo::answer_of(const Tprvek* node) const {
  const int32_t kind = node->kind;
  if (is_inner_kind(kind)) {
    bool answer = false;
    // A node without a stored answer would read as false here, so fill_below must have stored
    // inner operands before their parent asks.
    find(node, answer);
    return answer;
  }
  return is_leaf_kind(kind) && is_hit(kind);
}

bool TLeafMemo::answer_from_operands(const Tprvek* node) const {
  if (is_function_kind(node->kind)) return answer_of(node->left->node);
  return answer_of(node->left->node) || answer_of(node->right->node);
}

// Post-order over the operators and functions below root that have no answer yet.
void TLeafMemo::fill_below(const Tprvek* root) {
  pending_.clear();
  pending_.push_back({root, false});
  while (!pending_.empty()) {
    Pending& top = pending_.back();
    const Tprvek* node = top.node;
    if (top.operands_queued) {
      pending_.pop_back();
      insert(node, answer_from_operands(node));
      continue;
    }
    // Set before the pushes below, which may reallocate pending_ and leave top dangling.
    top.operands_queued = true;
    bool known = false;
    const Tprvek* left = node->left->node;
    if (is_inner_kind(left->kind) && !find(left, known)) pending_.push_back({left, false});
    if (is_binary_kind(node->kind)) {
      const Tprvek* right = node->right->node;
      if (is_inner_kind(right->kind) && !find(right, known)) pending_.push_back({right, false});
    }
  }
}

size_t TLeafMemo::home_of(const Tprvek* node) const {
  // The top index_bits_ bits of the product give the slot: 10 bits shift by 54, for 0 to 1023.
  // With index_bits_ at 0 the shift by 64 would be undefined, so callers make sure the table
  // exists first.
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
  return static_cast<size_t>(((address >> 3) * 0x9E3779B97F4A7C15ULL) >> (64 - index_bits_));
}

bool TLeafMemo::find(const Tprvek* node, bool& answer) const {
  if (slots_.empty()) return false;
  const auto key = reinterpret_cast<uintptr_t>(node);
  const size_t mask = slots_.size() - 1;
  for (size_t i = home_of(node);; i = (i + 1) & mask) {
    const uintptr_t slot = slots_[i];
    if (slot == 0) return false;
    if ((slot & ~kAnswerBit) == key) {
      answer = (slot & kAnswerBit) != 0;
      return true;
    }
  }
}

void TLeafMemo::insert(const Tprvek* node, bool answer) {
  // At most half the slots fill, so every probe reaches a free one and ends: with 1024 slots, the
  // 513th entry doubles the table first.
  if (2 * (used_ + 1) > slots_.size()) grow();
  const auto key = reinterpret_cast<uintptr_t>(node);
  const size_t mask = slots_.size() - 1;
  for (size_t i = home_of(node);; i = (i + 1) & mask) {
    uintptr_t& slot = slots_[i];
    if (slot == 0) {
      slot = key | (answer ? kAnswerBit : 0);
      ++used_;
      return;
    }
    // A subtree shared by two parents can be queued twice before it is answered; the second insert
    // changes nothing.
    if ((slot & ~kAnswerBit) == key) return;
  }
}

void TLeafMemo::grow() {
  std::vector<uintptr_t> old;
  old.swap(slots_);
  index_bits_ = old.empty() ? kFirstIndexBits : index_bits_ + 1;
  slots_.assign(size_t{1} << index_bits_, 0);
  // The inserts below count the entries again, and cannot grow the table since they fill at most a
  // quarter of it.
  used_ = 0;
  for (const uintptr_t slot : old) {
    if (slot != 0) insert(reinterpret_cast<const Tprvek*>(slot & ~kAnswerBit), (slot & kAnswerBit) != 0);
  }
}
