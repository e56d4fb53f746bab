#include "symbolic_dag.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "deep_stack.h"
#include "math_stuff.h"
#include "symbolic_rules.h"

namespace symbolic {

namespace {

bool links_left(int32_t kind) { return is_binary_kind(kind) || is_function_kind(kind); }

// A leaf kind without an evaluation rule: evaluate clears the flag and gives 0 for it.
constexpr int32_t kUndefinedLeaf = 3;

// Runs a walk on a stack deep enough for a tree this deep, and gives its result.
template <class Walk>
auto walked(int64_t depth, Walk walk) {
  decltype(walk()) result{};
  run_with_stack_for_depth(depth, [&] { result = walk(); });
  return result;
}

}  // namespace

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

// Stands in for an evaluated operand under a copy of its parent: a number leaf holding its
// value where it is defined; where it is not, 0 minus a leaf without a rule, which gives
// that same value and clears the flag, as the operand itself did.
class SharedSubtrees::OperandValue {
 public:
  TNodeRef stand_in(const Evaluated& operand) {
    value_.value = operand.value;
    return operand.defined ? &value_cell_ : &minus_cell_;
  }

 private:
  Tprvek value_{kNumber, 0, nullptr, nullptr};
  Tprvek undefined_{kUndefinedLeaf, 0, nullptr, nullptr};
  TNodeCell value_cell_{&value_};
  TNodeCell undefined_cell_{&undefined_};
  Tprvek minus_{kMinus, 0, &value_cell_, &undefined_cell_};
  TNodeCell minus_cell_{&minus_};
};

size_t SharedSubtrees::KeyHash::operator()(const Key& key) const {
  uint64_t h = key.value_bits * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(key.kind)) << 32 | key.left) +
       0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(key.right) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  return static_cast<size_t>(h ^ (h >> 29));
}

SharedRef SharedSubtrees::intern(int32_t kind, double value, SharedRef left, SharedRef right) {
  const Key key{kind, std::bit_cast<uint64_t>(value), left, right};
  if (const auto found = index_.find(key); found != index_.end()) return found->second;

  Node node{kind, value, left, right, 1, false, false};
  if (is_leaf_kind(kind)) {
    node.holds_x = kind == kVariableX;
    node.holds_variable = is_variable_kind(kind);
  }
  for (const SharedRef operand : {left, right}) {
    if (operand == kNoSubtree) continue;
    node.holds_x = node.holds_x || nodes_[operand].holds_x;
    node.holds_variable = node.holds_variable || nodes_[operand].holds_variable;
    node.depth = std::max(node.depth, nodes_[operand].depth + 1);
  }
  const auto ref = static_cast<SharedRef>(nodes_.size());
  nodes_.push_back(node);
  index_.emplace(key, ref);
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
  if (is_shared_leaf_kind(kind)) nodes_[ref].shared_leaf_cell = tree;
  return ref;
}

TNodeRef SharedSubtrees::expand(SharedRef tree) const {
  return walked(depth(tree), [&] { return expand_from(tree); });
}

TNodeRef SharedSubtrees::expand_from(SharedRef tree) const {
  const Node& node = nodes_[tree];
  if (node.shared_leaf_cell != nullptr) return node.shared_leaf_cell;
  TNodeRef cell = new_node(node.kind, node.value);
  if (node.left != kNoSubtree) cell->node->left = expand_from(node.left);
  if (node.right != kNoSubtree) cell->node->right = expand_from(node.right);
  return cell;
}

// ---- derivative ------------------------------------------------------------------------------
SharedRef SharedSubtrees::derivative(SharedRef tree) {
  return walked(depth(tree), [&] { return derive_from(tree); });
}

SharedRef SharedSubtrees::derive_from(SharedRef tree) {
  if (nodes_[tree].derivative != kNoSubtree) return nodes_[tree].derivative;
  Build build(*this);
  const SharedRef result = derivative_rule(build, tree);
  nodes_[tree].derivative = result;
  return result;
}

// ---- simplifier ------------------------------------------------------------------------------
SharedRef SharedSubtrees::simplified(SharedRef tree) {
  return walked(depth(tree), [&] { return simplify_from(tree); });
}

SharedRef SharedSubtrees::simplify_from(SharedRef tree) {
  if (nodes_[tree].simplified != kNoSubtree) return nodes_[tree].simplified;
  const SharedRef result = apply_identities(fold_operand(tree));
  nodes_[tree].simplified = result;
  return result;
}

SharedRef SharedSubtrees::fold_operand(SharedRef tree) {
  switch (fold_step(holds_variable(tree), kind(tree))) {
    case FoldStep::fold_whole:
      return fold_whole(tree);
    case FoldStep::fold_inside:
      return fold_inside(tree);
    case FoldStep::leave:
      break;
  }
  return tree;
}

SharedRef SharedSubtrees::fold_whole(SharedRef tree) {
  if (is_leaf_kind(kind(tree))) return tree;
  const Evaluated folded = evaluated(tree);
  return folded.defined ? number(folded.value) : tree;
}

SharedRef SharedSubtrees::fold_inside(SharedRef tree) {
  if (nodes_[tree].constants_folded != kNoSubtree) return nodes_[tree].constants_folded;
  SharedRef result = tree;
  if (is_binary_kind(kind(tree))) {
    const SharedRef right_folded = fold_operand(right(tree));  // the right operand first
    const SharedRef left_folded = fold_operand(left(tree));
    result = with_operands(tree, left_folded, right_folded);
  } else if (is_function_kind(kind(tree))) {
    result = with_operands(tree, fold_operand(left(tree)), kNoSubtree);
  }
  nodes_[tree].constants_folded = result;
  return result;
}

SharedRef SharedSubtrees::apply_identities(SharedRef tree) {
  if (nodes_[tree].identities_applied != kNoSubtree) return nodes_[tree].identities_applied;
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
  nodes_[tree].identities_applied = result;
  return result;
}

SharedRef SharedSubtrees::with_operands(SharedRef tree, SharedRef left, SharedRef right) {
  if (left == nodes_[tree].left && right == nodes_[tree].right) return tree;
  return intern(kind(tree), value(tree), left, right);
}

// ---- value at x ------------------------------------------------------------------------------
double SharedSubtrees::evaluate(SharedRef tree, bool& ok) {
  if (!ok) return 0;
  const Evaluated result = walked(depth(tree), [&] { return evaluated(tree); });
  ok = result.defined;
  return result.value;
}

// What a subtree gives depends only on the subtree (and x), and on the flag it is entered
// with; entered with a cleared flag it gives 0 at once. So the result entered with the flag
// set is found once per subtree: the evaluator's own rule is applied to a copy of the node
// whose operands stand in for their results, in the evaluator's own order of operands.
SharedSubtrees::Evaluated SharedSubtrees::evaluated(SharedRef tree) {
  if (nodes_[tree].evaluation == Evaluation::unknown) {
    const int32_t node_kind = kind(tree);
    Tprvek alone{node_kind, value(tree), nullptr, nullptr};
    OperandValue left_value;
    OperandValue right_value;
    if (links_left(node_kind)) alone.left = left_value.stand_in(evaluated(left(tree)));
    if (is_binary_kind(node_kind)) alone.right = right_value.stand_in(evaluated(right(tree)));
    bool ok = true;
    const double result = ::evaluate(&alone, ok);
    nodes_[tree].evaluation = ok ? Evaluation::defined : Evaluation::undefined;
    nodes_[tree].value_at_x = result;
  }
  return {nodes_[tree].value_at_x, nodes_[tree].evaluation == Evaluation::defined};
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

}  // namespace

TNodeRef taylor_polynomial_shared(TNodeRef tree, uint8_t degree, bool& ok, TaylorStats* stats) {
  if (!ok) return nullptr;
  SharedSubtrees store;
  const SharedRef function = store.import(tree);
  const double value = store.evaluate(function, ok);

  std::vector<Term> terms;
  // The factorial is exact in extended precision far beyond the 12! that a 32-bit one holds.
  long double factorial = 1;
  SharedRef derivative = kNoSubtree;
  for (int i = 1; ok && i <= degree; ++i) {
    derivative = store.derivative(i == 1 ? function : store.simplified(derivative));
    if (parse_error != 0) break;
    factorial *= i;
    const double c = store.evaluate(derivative, ok);  // as derived, before it is simplified
    if (!ok) {
      // The polynomial is gone, but the remaining derivatives are still built: one without a
      // rule still sets parse_error.
      for (++i; i <= degree && parse_error == 0; ++i) {
        derivative = store.derivative(store.simplified(derivative));
      }
    } else if (c != 0) {
      const double coefficient =
          i == 1 ? c : static_cast<double>(static_cast<long double>(c) / factorial);
      terms.push_back({i, coefficient});
    }
  }
  if (stats != nullptr) {
    stats->distinct_subtrees = store.distinct_subtrees();
    for (SharedRef t = 0; t < store.distinct_subtrees(); ++t) {
      stats->deepest_subtree = std::max(stats->deepest_subtree, store.depth(t));
    }
  }
  if (!ok || parse_error != 0) return nullptr;
  return polynomial_of(value, terms);
}

}  // namespace symbolic
