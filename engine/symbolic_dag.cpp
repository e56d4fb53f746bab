#include "symbolic_dag.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <utility>

#include "deep_stack.h"
#include "evaluation_rules.h"
#include "math_stuff.h"
#include "symbolic_rules.h"

namespace symbolic {

namespace {

bool links_left(int32_t kind) { return is_binary_kind(kind) || is_function_kind(kind); }

// Whether the derivative of a node of this kind follows a rule that makes no node without a
// rule: abs is left out, since its derivative holds sgn.
bool has_closed_rule(int32_t kind) {
  if (kind >= 0 && kind <= kVariableY) return true;
  if (kind >= kPlus && kind <= kPower) return true;
  return kind >= kSin && kind <= kArccotg && kind != kAbs;
}

// 16 kB of index from the start, enough for the thousand subtrees of many a small formula's
// Taylor polynomial; growing copies the slots as they are.
constexpr unsigned kFirstSlotBits = 12;
constexpr size_t kFirstLeafSlots = 64;
constexpr size_t kSlotsPerSubtree = 3;  // in the index of subtrees with operands

// The tolerance of the moment, computed afresh at every zero test, as evaluate does.
constexpr auto evaluation_tolerance = [] { return evaluation::current_zero_tolerance(); };

// Runs a walk on a stack deep enough for a tree this deep, and gives its result.
template <class Walk>
auto walked(int64_t depth, Walk walk) {
  decltype(walk()) result{};
  run_with_stack_for_depth(depth, [&] { result = walk(); });
  return result;
}

// Segments given back, for the next computation.
class SpareSegments {
 public:
  SpareSegments() = default;
  SpareSegments(const SpareSegments&) = delete;
  SpareSegments& operator=(const SpareSegments&) = delete;
  ~SpareSegments() {
    for (const Spare& spare : spares_) release(spare.segment);
  }

  // Segments begin at a cache line, so that no record of a size dividing the line straddles two.
  static void* allocate(size_t bytes) {
    constexpr size_t kLine = 64;
    auto* block = static_cast<char*>(::operator new(bytes + kLine));
    // The first line boundary that leaves room for the block's address just before it.
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t aligned = (start + sizeof(void*) + kLine - 1) / kLine * kLine;
    auto* segment = block + (aligned - start);
    reinterpret_cast<void**>(segment)[-1] = block;
    return segment;
  }
  static void release(void* segment) noexcept {
    ::operator delete(reinterpret_cast<void**>(segment)[-1]);
  }

  void* take(size_t bytes) {
    for (size_t i = spares_.size(); i-- > 0;) {
      if (spares_[i].bytes != bytes) continue;
      void* segment = spares_[i].segment;
      spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
      kept_bytes_ -= bytes;
      return segment;
    }
    return allocate(bytes);
  }

  void give_back(void* segment, size_t bytes) noexcept {
    constexpr size_t kMostKept = size_t{8} << 20;
    if (kept_bytes_ + bytes > kMostKept || spares_.size() == spares_.capacity()) {
      release(segment);
      return;
    }
    spares_.push_back({segment, bytes});
    kept_bytes_ += bytes;
  }

  void reserve() { spares_.reserve(kMostSpares); }

 private:
  static constexpr size_t kMostSpares = 256;
  struct Spare {
    void* segment;
    size_t bytes;
  };
  std::vector<Spare> spares_;
  size_t kept_bytes_ = 0;
};

SpareSegments& spare_segments() {
  static SpareSegments spares;
  return spares;
}

}  // namespace

void* take_segment(size_t bytes) {
  SpareSegments& spares = spare_segments();
  spares.reserve();  // so that giving back never allocates
  return spares.take(bytes);
}

void give_back_segment(void* segment, size_t bytes) noexcept {
  spare_segments().give_back(segment, bytes);
}

// The rule tables' context on shared subtrees: a copy is the subtree itself, and the
// derivative of an operand is the remembered one.
class SharedSubtrees::Build {
 public:
  using Ref = SharedRef;
  explicit Build(SharedSubtrees& store) : store_(store) {}

  int32_t kind(Ref t) const { return store_.kind(t); }
  double value(Ref t) const { return store_.value(t); }
  Ref left(Ref t) const { return store_.left(t); }
  Ref right(Ref t) const { return store_.right(t); }
  bool has_x(Ref t) const { return store_.holds_x(t); }

  Ref number(double c) { return store_.number(c); }
  Ref op(int32_t kind, Ref a, Ref b) { return store_.intern(kind, 0, a, b); }
  Ref func(int32_t kind, Ref a) { return store_.intern(kind, 0, a, kNoSubtree); }
  Ref copy(Ref t) { return t; }
  Ref derive(Ref t) { return store_.derive_from(t); }
  Ref no_rule() {
    parse_error = 5;
    return number(0);
  }

 private:
  SharedSubtrees& store_;
};

SharedSubtrees::SharedSubtrees()
    : operand_slots_(size_t{1} << kFirstSlotBits, 0), leaf_slots_(kFirstLeafSlots, 0) {}

SharedSubtrees::~SharedSubtrees() = default;

double SharedSubtrees::value(SharedRef t) const {
  return std::bit_cast<double>(records_[t].value_bits());
}

// ---- the index ---------------------------------------------------------------------------------
uint64_t SharedSubtrees::hash_of(int32_t kind, uint64_t identity) {
  uint64_t h = (identity ^ static_cast<uint32_t>(kind)) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  h *= 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 32);
}

SharedRef SharedSubtrees::intern(int32_t kind, double value, SharedRef left, SharedRef right) {
  if (Record::has_operands(kind) && left != kNoSubtree) {
    return intern_with_operands(kind, left, right);
  }
  // A leaf, or (never made by the rules) an operator or function without operands.
  return intern_leaf(kind, Record::identity_of(kind, std::bit_cast<uint64_t>(value), left, right));
}

bool SharedSubtrees::matches(uint32_t entry, uint32_t tag, int32_t kind,
                             uint64_t identity) const {
  if ((entry & ~kNameMask) != tag) return false;
  const Record& record = records_[(entry & kNameMask) - 1];
  return record.identity == identity && record.kind == kind;
}

SharedRef SharedSubtrees::intern_with_operands(int32_t kind, SharedRef left, SharedRef right) {
  const uint64_t identity = Record::identity_of(kind, 0, left, right);
  const uint64_t hash = hash_of(kind, identity);
  const uint32_t tag = tag_of(hash);
  const SharedRef newest = right == kNoSubtree ? left : std::max(left, right);
  constexpr unsigned kSpreadBits = 6;  // subtrees with the same newest operand share a window
  const auto spread = static_cast<size_t>(hash >> (64 - kSpreadBits));
  size_t slot = kSlotsPerSubtree * size_t{newest} + spread;
  for (size_t step = 1;; slot += step++) {
    if (slot >= operand_slots_.size()) grow_operand_slots(slot + 1);
    const uint32_t entry = operand_slots_[slot];
    if (entry == 0) break;
    if (matches(entry, tag, kind, identity)) return (entry & kNameMask) - 1;
  }
  const SharedRef made = append(kind, 0, left, right);
  operand_slots_[slot] = tag | (made + 1);
  // Room for the homes of every subtree that can have this one as its newest operand.
  const size_t reach = kSlotsPerSubtree * size_ + (size_t{1} << kSpreadBits);
  if (reach > operand_slots_.size()) grow_operand_slots(reach);
  return made;
}

SharedRef SharedSubtrees::intern_leaf(int32_t kind, uint64_t identity) {
  const uint64_t hash = hash_of(kind, identity);
  const uint32_t tag = tag_of(hash);
  const size_t mask = leaf_slots_.size() - 1;
  size_t slot = static_cast<size_t>(hash >> 32) & mask;
  for (size_t step = 1;; slot = (slot + step++) & mask) {
    const uint32_t entry = leaf_slots_[slot];
    if (entry == 0) break;
    if (matches(entry, tag, kind, identity)) {
      return (entry & kNameMask) - 1;
    }
  }
  const SharedRef made = append(kind, identity, kNoSubtree, kNoSubtree);
  leaf_slots_[slot] = tag | (made + 1);
  // At most half of the slots in use.
  if (2 * ++leaves_ > leaf_slots_.size()) resize_leaf_slots(2 * leaf_slots_.size());
  return made;
}

// The slots keep their places: the table only gets longer.
void SharedSubtrees::grow_operand_slots(size_t at_least) {
  if (at_least <= operand_slots_.size()) return;
  operand_slots_.resize(std::max(at_least, 2 * operand_slots_.size()), 0);
}

void SharedSubtrees::resize_leaf_slots(size_t slots) {
  std::vector<uint32_t> old(slots, 0);
  old.swap(leaf_slots_);
  const size_t mask = slots - 1;
  for (const uint32_t entry : old) {
    if (entry == 0) continue;
    const Record& record = records_[(entry & kNameMask) - 1];
    const uint64_t hash = hash_of(record.kind, record.identity);
    size_t slot = static_cast<size_t>(hash >> 32) & mask;
    for (size_t step = 1; leaf_slots_[slot] != 0; ++step) slot = (slot + step) & mask;
    leaf_slots_[slot] = entry;
  }
}

// What the evaluator gets from an operand, entered with the flag as it stands.
inline double SharedSubtrees::operand_result(Evaluated operand, bool exists, bool& ok) {
  if (!ok) return 0.0;
  if (!exists) return evaluation::undefined(ok);
  ok = operand.defined;
  return operand.value;
}

// What evaluate gives for a node of this kind and value whose operands, where it has them, give
// these results when entered with the flag set.
inline SharedSubtrees::Evaluated SharedSubtrees::node_evaluated(int32_t node_kind,
                                                                uint64_t value_bits,
                                                                Evaluated left, bool has_left,
                                                                Evaluated right, bool has_right) {
  const auto kind = static_cast<TNodeKind>(node_kind);
  bool ok = true;
  // The operand it reaches second gives 0 at once when the first one cleared the flag.
  if (evaluation::is_evaluated_operator(kind)) {
    double l = 0;
    double r = 0;
    if (evaluation::right_operand_first(kind)) {
      r = operand_result(right, has_right, ok);
      l = operand_result(left, has_left, ok);
    } else {
      l = operand_result(left, has_left, ok);
      r = operand_result(right, has_right, ok);
    }
    const double value = evaluation::node_rule(kind, l, r, evaluation_tolerance, ok);
    return {value, ok};
  }
  if (evaluation::is_evaluated_function(kind)) {
    const double u = operand_result(left, has_left, ok);
    const double value = evaluation::node_rule(kind, u, 0.0, evaluation_tolerance, ok);
    return {value, ok};
  }
  if (kind == kNumber || is_shared_leaf_kind(kind)) {
    const double value = evaluation::leaf_value(std::bit_cast<double>(value_bits), ok);
    return {value, ok};
  }
  if (kind == kConstE) return {evaluation::kE, true};
  if (kind == kConstPi) return {evaluation::kPi, true};
  return {0.0, false};
}

SharedRef SharedSubtrees::append(int32_t kind, uint64_t value_bits, SharedRef left,
                                 SharedRef right) {
  uint32_t facts = has_closed_rule(kind) ? 0 : Record::kMayLackARule;
  if (is_leaf_kind(kind)) {
    if (kind == kVariableX) facts |= Record::kHoldsX;
    if (is_variable_kind(kind)) facts |= Record::kHoldsVariable;
  }
  uint32_t depth = 1;
  // Its value at x right away, from its operands' records, read here for their facts anyway.
  Evaluated left_result{};
  Evaluated right_result{};
  const auto take_operand = [&](SharedRef operand, Evaluated& result) {
    const Record& below = records_[operand];
    facts |= below.facts & Record::kInherited;
    depth = std::max(depth, std::min(below.depth() + 1, Record::kDepthMask));
    result = {below.value_at_x, below.evaluation() == kDefined};
  };
  const bool has_left = left != kNoSubtree;
  const bool has_right = right != kNoSubtree;
  if (has_left) take_operand(left, left_result);
  if (has_right) take_operand(right, right_result);
  facts |= depth;
  const Evaluated evaluated =
      node_evaluated(kind, value_bits, left_result, has_left, right_result, has_right);

  if (size_ == kMostSubtrees) throw std::bad_alloc();
  const auto ref = static_cast<SharedRef>(size_++);
  if (size_ > capacity_) {
    records_.grow_to(size_);
    capacity_ = records_.capacity();
  }
  Record& record = records_[ref];
  record.identity = Record::identity_of(kind, value_bits, left, right);
  record.kind = kind;
  record.facts = facts;
  record.derivative = kNoSubtree;
  record.simplified = kNoSubtree;
  record.set_evaluation(evaluated.defined ? kDefined : kUndefined);
  record.value_at_x = evaluated.value;
  deepest_ = std::max<int64_t>(deepest_, depth);
  return ref;
}

// ---- plain trees in and out ------------------------------------------------------------------
SharedRef SharedSubtrees::import(TNodeRef tree) {
  return walked(tree_depth(tree), [&] { return import_from(tree); });
}

SharedRef SharedSubtrees::import_from(TNodeRef tree) {
  const Tprvek* node = tree->node;
  const int32_t kind = node->kind;
  SharedRef left = kNoSubtree;
  SharedRef right = kNoSubtree;
  if (links_left(kind)) left = import_from(node->left);
  if (is_binary_kind(kind)) right = import_from(node->right);
  const SharedRef ref = intern(kind, node->value, left, right);
  if (is_shared_leaf_kind(kind)) {
    const bool known = std::any_of(shared_leaf_cells_.begin(), shared_leaf_cells_.end(),
                                   [&](const auto& leaf) { return leaf.first == ref; });
    if (!known) shared_leaf_cells_.emplace_back(ref, tree);
  }
  return ref;
}

TNodeRef SharedSubtrees::expand(SharedRef tree) const {
  return walked(depth(tree), [&] { return expand_from(tree); });
}

TNodeRef SharedSubtrees::expand_from(SharedRef tree) const {
  const Record& record = records_[tree];
  if (is_shared_leaf_kind(record.kind)) {
    for (const auto& [ref, cell] : shared_leaf_cells_) {
      if (ref == tree) return cell;
    }
  }
  TNodeRef cell = new_node(record.kind, value(tree));
  if (record.left() != kNoSubtree) cell->node->left = expand_from(record.left());
  if (record.right() != kNoSubtree) cell->node->right = expand_from(record.right());
  return cell;
}

// ---- derivative ------------------------------------------------------------------------------
SharedRef SharedSubtrees::derivative(SharedRef tree) {
  return walked(depth(tree), [&] { return derive_from(tree); });
}

SharedRef SharedSubtrees::derive_from(SharedRef tree) {
  if (records_[tree].derivative != kNoSubtree) return records_[tree].derivative;
  Build build(*this);
  const SharedRef result = derivative_rule(build, tree);
  records_[tree].derivative = result;
  return result;
}

// ---- simplifier ------------------------------------------------------------------------------
// The folding and the identities are applied together, operand by operand: what the folding
// makes of a subtree is only looked at, through FoldedView, and made only where the identities
// stop at it.

// What the folding does with a subtree: leaves it (a leaf, or a constant part that is
// undefined), turns it into one number, or folds the operands of an operator or function that
// holds a variable.
enum class SharedSubtrees::Folding : uint8_t { as_is, number, inside };

SharedSubtrees::Folding SharedSubtrees::folding_of(SharedRef tree) {
  switch (fold_step(holds_variable(tree), kind(tree))) {
    case FoldStep::fold_whole:
      if (is_leaf_kind(kind(tree))) return Folding::as_is;
      return evaluated(tree).defined ? Folding::number : Folding::as_is;
    case FoldStep::fold_inside:
      return Folding::inside;
    case FoldStep::leave:
      break;
  }
  return Folding::as_is;
}

// A subtree as the folding leaves it: fold_operand(tree) where the folding reached it, or the
// tree itself inside a part that the folding left as it was.
struct SharedSubtrees::FoldedRef {
  SharedRef tree;
  Folding folding;
};

class SharedSubtrees::FoldedView {
 public:
  using Ref = FoldedRef;

  explicit FoldedView(SharedSubtrees& store) : store_(store) {}

  int32_t kind(Ref r) const { return r.folding == Folding::number ? kNumber : store_.kind(r.tree); }
  double value(Ref r) const {
    return r.folding == Folding::number ? store_.records_[r.tree].value_at_x : store_.value(r.tree);
  }
  Ref left(Ref r) const { return operand(r, store_.left(r.tree)); }
  Ref right(Ref r) const { return operand(r, store_.right(r.tree)); }

  // The subtree itself.
  SharedRef made(Ref r) const {
    return r.folding == Folding::as_is ? r.tree : store_.fold_operand(r.tree);
  }

 private:
  Ref operand(Ref r, SharedRef operand) const {
    if (r.folding != Folding::inside) return {operand, Folding::as_is};
    return {operand, store_.folding_of(operand)};
  }

  SharedSubtrees& store_;
};

SharedRef SharedSubtrees::simplified(SharedRef tree) {
  return walked(depth(tree), [&] { return simplified_operand(tree); });
}

// What simplify makes of the tree: apply_identities(fold_operand(tree)).
SharedRef SharedSubtrees::simplified_operand(SharedRef tree) {
  if (records_[tree].simplified != kNoSubtree) return records_[tree].simplified;
  SharedRef result = tree;
  switch (folding_of(tree)) {
    case Folding::as_is:
      result = is_leaf_kind(kind(tree)) ? tree : apply_identities(tree);
      break;
    case Folding::number:
      result = number(records_[tree].value_at_x);
      break;
    case Folding::inside:
      result = identities_on_folded(tree);
      break;
  }
  records_[tree].simplified = result;
  return result;
}

// The identities on an operator or function whose operands the folding folded.
SharedRef SharedSubtrees::identities_on_folded(SharedRef tree) {
  const FoldedView view(*this);
  const FoldedRef folded{tree, Folding::inside};
  switch (identity_step(view, folded)) {
    case IdentityStep::visit_operands:
      if (is_binary_kind(kind(tree))) {
        const SharedRef left_done = simplified_operand(left(tree));
        return with_operands(tree, left_done, simplified_operand(right(tree)));
      }
      return with_operands(tree, simplified_operand(left(tree)), kNoSubtree);
    case IdentityStep::take_left:
      return simplified_operand(left(tree));
    case IdentityStep::take_right:
      return simplified_operand(right(tree));
    case IdentityStep::become_zero:
      return number(0);
    case IdentityStep::become_one:
      return number(1);
    case IdentityStep::plus_negated_operand: {
      const SharedRef u = view.made(view.left(folded));
      return intern(kPlus, value(tree), u, view.made(view.right(view.right(folded))));
    }
    case IdentityStep::plus_negated_number: {
      const SharedRef u = view.made(view.left(folded));
      return intern(kPlus, value(tree), u, number(-view.value(view.right(folded))));
    }
  }
  return tree;
}

SharedRef SharedSubtrees::fold_operand(SharedRef tree) {
  switch (fold_step(holds_variable(tree), kind(tree))) {
    case FoldStep::fold_whole: {
      if (is_leaf_kind(kind(tree))) return tree;
      const Evaluated folded = evaluated(tree);
      return folded.defined ? number(folded.value) : tree;
    }
    case FoldStep::fold_inside:
      return fold_inside(tree);
    case FoldStep::leave:
      break;
  }
  return tree;
}

SharedRef SharedSubtrees::fold_inside(SharedRef tree) {
  if (const auto known = constants_folded_.find(tree); known != constants_folded_.end()) {
    return known->second;
  }
  SharedRef result = tree;
  if (is_binary_kind(kind(tree))) {
    const SharedRef right_folded = fold_operand(right(tree));  // the right operand first
    const SharedRef left_folded = fold_operand(left(tree));
    result = with_operands(tree, left_folded, right_folded);
  } else if (is_function_kind(kind(tree))) {
    result = with_operands(tree, fold_operand(left(tree)), kNoSubtree);
  }
  constants_folded_.emplace(tree, result);
  return result;
}

// The identities alone, on a part that the folding left as it was.
SharedRef SharedSubtrees::apply_identities(SharedRef tree) {
  if (const auto known = identities_applied_.find(tree); known != identities_applied_.end()) {
    return known->second;
  }
  SharedRef result = tree;
  switch (identity_step(*this, tree)) {
    case IdentityStep::visit_operands:
      if (is_binary_kind(kind(tree))) {
        const SharedRef left_done = apply_identities(left(tree));
        result = with_operands(tree, left_done, apply_identities(right(tree)));
      } else if (is_function_kind(kind(tree))) {
        result = with_operands(tree, apply_identities(left(tree)), kNoSubtree);
      }
      break;
    case IdentityStep::take_left:
      result = apply_identities(left(tree));
      break;
    case IdentityStep::take_right:
      result = apply_identities(right(tree));
      break;
    case IdentityStep::become_zero:
      result = number(0);
      break;
    case IdentityStep::become_one:
      result = number(1);
      break;
    case IdentityStep::plus_negated_operand:
      result = intern(kPlus, value(tree), left(tree), right(right(tree)));
      break;
    case IdentityStep::plus_negated_number:
      result = intern(kPlus, value(tree), left(tree), number(-value(right(tree))));
      break;
  }
  identities_applied_.emplace(tree, result);
  return result;
}

SharedRef SharedSubtrees::with_operands(SharedRef tree, SharedRef left, SharedRef right) {
  if (left == records_[tree].left() && right == records_[tree].right()) return tree;
  return intern(kind(tree), value(tree), left, right);
}

// ---- value at x ------------------------------------------------------------------------------
double SharedSubtrees::evaluate(SharedRef tree, bool& ok) {
  if (!ok) return 0;
  const Evaluated result = evaluated(tree);
  ok = result.defined;
  return result.value;
}

// What a subtree gives depends only on the subtree (and x), and on the flag it is entered
// with; entered with a cleared flag it gives 0 at once. So the result entered with the flag
// set is found once per subtree, when the subtree is made.
SharedSubtrees::Evaluated SharedSubtrees::evaluated(SharedRef tree) const {
  const Record& record = records_[tree];
  return {record.value_at_x, record.evaluation() == kDefined};
}

// ---- value of a derivative ---------------------------------------------------------------------
// The rule tables' context for a derivative whose value alone is wanted: the nodes the rules
// make are only evaluated, by the rule of their kind from their operands' results, and no
// subtree is made for them. The rules read only the tree they derive and its operands, which
// are subtrees; the one node they make and then derive, the ln of the power rule, is made as a
// subtree too. Each subtree's derivative is remembered in its record while the context lives;
// the record is left as it was afterwards.
class SharedSubtrees::DerivativeValue {
 public:
  // A subtree's name, or, with kEvaluated set, the place of a node's result among results_.
  // As small as a name, so that the frames of the deep recursion stay as small as the
  // derivative's that makes subtrees.
  using Ref = uint32_t;

  explicit DerivativeValue(SharedSubtrees& store) : store_(store) {}
  DerivativeValue(const DerivativeValue&) = delete;
  DerivativeValue& operator=(const DerivativeValue&) = delete;
  ~DerivativeValue() {
    for (size_t i = 0; i < remembered_; ++i) {
      store_.records_[remembered_in_[static_cast<SharedRef>(i)]].derivative = kNoSubtree;
    }
  }

  Evaluated result(Ref r) const {
    return (r & kEvaluated) != 0 ? results_[r & ~kEvaluated] : store_.evaluated(r);
  }

  int32_t kind(Ref t) const { return store_.kind(t); }
  double value(Ref t) const { return store_.value(t); }
  Ref left(Ref t) const { return store_.left(t); }
  Ref right(Ref t) const { return store_.right(t); }
  bool has_x(Ref t) const { return store_.holds_x(t); }

  Ref number(double c) {
    return evaluated(kNumber, std::bit_cast<uint64_t>(c), Evaluated{}, false, Evaluated{}, false);
  }
  Ref op(int32_t kind, Ref a, Ref b) {
    return evaluated(kind, 0, result(a), true, result(b), true);
  }
  Ref func(int32_t kind, Ref a) {
    if (kind == kLn && (a & kEvaluated) == 0) return store_.intern(kind, 0, a, kNoSubtree);
    return evaluated(kind, 0, result(a), true, Evaluated{}, false);
  }
  Ref copy(Ref t) { return t; }
  Ref derive(Ref t) {
    const SharedRef known = store_.records_[t].derivative;
    if (known != kNoSubtree) return known;  // this context's, or made by an earlier pass
    const Ref derivative = derivative_rule(*this, t);
    remembered_in_.grow_to(remembered_ + 1);
    remembered_in_[static_cast<SharedRef>(remembered_++)] = t;
    store_.records_[t].derivative = derivative;
    return derivative;
  }
  Ref no_rule() {
    parse_error = 5;
    return number(0);
  }

 private:
  static constexpr uint32_t kEvaluated = uint32_t{1} << 31;  // above every name
  static constexpr size_t kMostResults = kEvaluated - 1;     // below kNoSubtree

  // Out of line: inlined into the rules, the evaluation would widen their frames.
  [[gnu::noinline]] Ref evaluated(int32_t kind, uint64_t value_bits, Evaluated left,
                                  bool has_left, Evaluated right, bool has_right) {
    if (results_made_ == kMostResults) throw std::bad_alloc();
    const auto place = static_cast<SharedRef>(results_made_++);
    results_.grow_to(results_made_);
    results_[place] = node_evaluated(kind, value_bits, left, has_left, right, has_right);
    return kEvaluated | place;
  }

  SharedSubtrees& store_;
  size_t results_made_ = 0;
  BlockColumn<Evaluated> results_;
  // The subtrees whose records remember a derivative, in the order they were derived.
  size_t remembered_ = 0;
  BlockColumn<SharedRef> remembered_in_;
};

double SharedSubtrees::evaluate_derivative(SharedRef tree, bool& ok) {
  if (!ok) return 0;
  const Evaluated result = walked(depth(tree), [&] { return derivative_value(tree); });
  ok = result.defined;
  return result.value;
}

SharedSubtrees::Evaluated SharedSubtrees::derivative_value(SharedRef tree) {
  DerivativeValue context(*this);
  return context.result(context.derive(tree));
}

// The simplified tree is never deeper than the tree: its stack serves the derivative as well.
SharedRef SharedSubtrees::derivative_of_simplified(SharedRef tree) {
  return walked(depth(tree), [&] { return derive_from(simplified_operand(tree)); });
}

double SharedSubtrees::evaluate_derivative_of_simplified(SharedRef tree, bool& ok) {
  if (!ok) return 0;
  const Evaluated result =
      walked(depth(tree), [&] { return derivative_value(simplified_operand(tree)); });
  ok = result.defined;
  return result.value;
}

// ---- Taylor polynomial -----------------------------------------------------------------------
namespace {

TNodeRef new_operator(int32_t kind, TNodeRef left, TNodeRef right) {
  TNodeRef cell = new_node(kind, 0);
  cell->node->left = left;
  cell->node->right = right;
  return cell;
}

// x - #x0, with a number node of its own.
TNodeRef distance_from_point() {
  return new_operator(kMinus, x_node, new_node(kNumber, x_node->node->value));
}

struct Term {
  int degree;
  double coefficient;
};

TNodeRef polynomial_of(double constant, const std::vector<Term>& terms) {
  TNodeRef polynomial = new_node(kNumber, constant);
  for (const Term& term : terms) {
    TNodeRef power = term.degree == 1 ? distance_from_point()
                                      : new_operator(kPower, distance_from_point(),
                                                     new_node(kNumber, term.degree));
    TNodeRef product = new_operator(kTimes, new_node(kNumber, term.coefficient), power);
    polynomial = new_operator(kPlus, polynomial, product);
  }
  return polynomial;
}

// Once a coefficient is undefined the polynomial is gone, and the remaining passes can change
// the outcome only through parse_error: a later derivative without a rule sets it. They are
// built as long as that can still happen; once the tree to derive cannot meet a kind without a
// rule, neither can anything derived from it.
void derive_while_a_rule_may_lack(SharedSubtrees& store, SharedRef derivative, int passes) {
  for (; passes > 0 && parse_error == 0; --passes) {
    if (!store.may_lack_a_rule(derivative)) return;
    const SharedRef simplified = store.simplified(derivative);
    if (!store.may_lack_a_rule(simplified)) return;
    derivative = store.derivative(simplified);
  }
}

}  // namespace

TNodeRef taylor_polynomial_shared(TNodeRef tree, uint8_t degree, bool& ok, TaylorStats* stats) {
  if (!ok) return nullptr;
  SharedSubtrees store;
  SharedRef derivative = store.import(tree);  // the function itself, before the first pass
  const double value = store.evaluate(derivative, ok);

  std::vector<Term> terms;
  // The factorial is exact in extended precision far beyond the 12! that a 32-bit one holds.
  long double factorial = 1;
  for (int i = 1; ok && i <= degree; ++i) {
    // From the second degree on, the derivative of the simplified previous one.
    bool defined = true;
    double c = 0;  // the derivative's value, as derived, before it is simplified
    if (i < degree) {
      derivative = i == 1 ? store.derivative(derivative)
                          : store.derivative_of_simplified(derivative);
      if (parse_error != 0) break;
      c = store.evaluate(derivative, defined);
    } else {  // the last derivative is needed only for its value
      c = i == 1 ? store.evaluate_derivative(derivative, defined)
                 : store.evaluate_derivative_of_simplified(derivative, defined);
      if (parse_error != 0) break;
    }
    ok = defined;
    factorial *= i;
    if (!ok) {
      derive_while_a_rule_may_lack(store, derivative, degree - i);
    } else if (c != 0) {
      const double coefficient =
          i == 1 ? c : static_cast<double>(static_cast<long double>(c) / factorial);
      terms.push_back({i, coefficient});
    }
  }
  if (stats != nullptr) {
    stats->distinct_subtrees = store.distinct_subtrees();
    stats->deepest_subtree = store.deepest_made();
  }
  if (!ok || parse_error != 0) return nullptr;
  return polynomial_of(value, terms);
}

}  // namespace symbolic
