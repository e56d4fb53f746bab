#include "symbolic_dag.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "deep_stack.h"
#include "math_stuff.h"
#include "symbolic_rules.h"

namespace symbolic {

namespace {

// The rule tables' context on shared subtrees: a copy is the subtree itself, and the
// derivative of an operand is the remembered one.
class SharedBuild {
 public:
  using Ref = SharedRef;
  explicit SharedBuild(SharedSubtrees& store) : store_(store) {}

  int32_t kind(Ref t) const { return store_.kind(t); }
  double value(Ref t) const { return store_.value(t); }
  Ref left(Ref t) const { return store_.left(t); }
  Ref right(Ref t) const { return store_.right(t); }
  bool has_x(Ref t) const { return store_.holds_x(t); }

  Ref number(double c) { return store_.number(c); }
  Ref op(int32_t kind, Ref a, Ref b) { return store_.intern(kind, 0, a, b); }
  Ref func(int32_t kind, Ref a) { return store_.intern(kind, 0, a, kNoSubtree); }
  Ref copy(Ref t) { return t; }
  Ref derive(Ref t) { return store_.derivative(t); }
  Ref no_rule() {
    parse_error = 5;
    return number(0);
  }

 private:
  SharedSubtrees& store_;
};

bool links_left(int32_t kind) { return is_binary_kind(kind) || is_function_kind(kind); }

}  // namespace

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

SharedRef SharedSubtrees::import(TNodeRef tree) {
  const Tprvek* node = tree->node;
  const int32_t kind = node->kind;
  SharedRef left = kNoSubtree;
  SharedRef right = kNoSubtree;
  if (links_left(kind)) left = import(node->left);
  if (is_binary_kind(kind)) right = import(node->right);
  const SharedRef ref = intern(kind, node->value, left, right);
  if (is_shared_leaf_kind(kind)) nodes_[ref].shared_leaf_cell = tree;
  return ref;
}

TNodeRef SharedSubtrees::expand(SharedRef tree) const {
  const Node& node = nodes_[tree];
  if (node.shared_leaf_cell != nullptr) return node.shared_leaf_cell;
  TNodeRef cell = new_node(node.kind, node.value);
  if (node.left != kNoSubtree) cell->node->left = expand(node.left);
  if (node.right != kNoSubtree) cell->node->right = expand(node.right);
  return cell;
}

// ---- derivative ------------------------------------------------------------------------------
SharedRef SharedSubtrees::derivative(SharedRef tree) {
  if (nodes_[tree].derivative != kNoSubtree) return nodes_[tree].derivative;
  SharedBuild build(*this);
  const SharedRef result = derivative_rule(build, tree);
  nodes_[tree].derivative = result;
  return result;
}

// ---- simplifier ------------------------------------------------------------------------------
SharedRef SharedSubtrees::simplified(SharedRef tree) {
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
  double folded = 0;
  return defined_value(tree, folded) ? number(folded) : tree;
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
bool SharedSubtrees::defined_value(SharedRef tree, double& value) {
  Node* node = &nodes_[tree];
  if (node->evaluation == Evaluation::unknown) {
    double computed = 0;
    const bool defined = evaluate_node(tree, computed);
    node = &nodes_[tree];
    node->evaluation = defined ? Evaluation::defined : Evaluation::undefined;
    node->value_at_x = computed;
  }
  value = node->value_at_x;
  return node->evaluation == Evaluation::defined;
}

// A subtree is defined when its operands are and its own rule is: an evaluation without an
// undefined step reaches every node, each with the flag still set. The node's own rule is the
// evaluator's, applied to a copy of the node whose operands are numbers holding their values.
bool SharedSubtrees::evaluate_node(SharedRef tree, double& value) {
  const int32_t node_kind = kind(tree);
  Tprvek left_value{kNumber, 0, nullptr, nullptr};
  Tprvek right_value{kNumber, 0, nullptr, nullptr};
  TNodeCell left_cell{&left_value};
  TNodeCell right_cell{&right_value};
  Tprvek alone{node_kind, this->value(tree), nullptr, nullptr};
  if (links_left(node_kind)) {
    if (!defined_value(left(tree), left_value.value)) return false;
    alone.left = &left_cell;
  }
  if (is_binary_kind(node_kind)) {
    if (!defined_value(right(tree), right_value.value)) return false;
    alone.right = &right_cell;
  }
  bool ok = true;
  value = evaluate(&alone, ok);
  return ok;
}

// ---- Taylor polynomial -----------------------------------------------------------------------
namespace {

// Runs one walk of the store over a subtree on a stack deep enough for it.
template <class Walk>
void walk(const SharedSubtrees& store, SharedRef tree, Walk walk_it) {
  run_with_stack_for_depth(store.depth(tree), walk_it);
}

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
  SharedRef function = kNoSubtree;
  run_with_stack_for_depth(tree_depth(tree), [&] { function = store.import(tree); });

  if (stats != nullptr) stats->distinct_subtrees = store.distinct_subtrees();
  double value = 0;
  walk(store, function, [&] { ok = store.defined_value(function, value); });
  if (!ok) return nullptr;

  std::vector<Term> terms;
  // The factorial is exact in extended precision far beyond the 12! that a 32-bit one holds.
  long double factorial = 1;
  SharedRef derivative = kNoSubtree;
  for (int i = 1; i <= degree; ++i) {
    SharedRef previous = function;
    if (i > 1) walk(store, derivative, [&] { previous = store.simplified(derivative); });
    walk(store, previous, [&] { derivative = store.derivative(previous); });
    if (parse_error != 0) break;
    factorial *= i;
    // Once a coefficient is undefined, the later derivatives are still built (one without a
    // rule still sets parse_error) but no longer evaluated.
    if (!ok) continue;
    double c = 0;  // the derivative as derived, before it is simplified
    walk(store, derivative, [&] { ok = store.defined_value(derivative, c); });
    if (!ok || c == 0) continue;
    const double coefficient =
        i == 1 ? c : static_cast<double>(static_cast<long double>(c) / factorial);
    terms.push_back({i, coefficient});
  }
  if (stats != nullptr) stats->distinct_subtrees = store.distinct_subtrees();
  if (!ok || parse_error != 0) return nullptr;
  return polynomial_of(value, terms);
}

}  // namespace symbolic
