// Derivative, simplifier and Taylor polynomial on the plain trees that the engine hands out.
// The rules themselves are in symbolic_rules.h; the Taylor polynomial works on shared
// subtrees (symbolic_dag.h).
#include "deep_stack.h"
#include "leaf_memo.h"
#include "math_stuff.h"
#include "symbolic_dag.h"
#include "symbolic_rules.h"
#include "variable_index.h"

namespace {

// A read-only view of plain trees for the identity rules.
class PlainView {
 public:
  using Ref = TNodeRef;

  int32_t kind(Ref t) const { return t->node->kind; }
  double value(Ref t) const { return t->node->value; }
  Ref left(Ref t) const { return t->node->left; }
  Ref right(Ref t) const { return t->node->right; }
};

// The rule tables' context on plain trees: every new node is made with new_node, operands are
// copied with copy_tree, so no node is referenced twice. Whether an operand holds x is answered
// once per node for the whole derivative (nothing is freed while it is built).
class PlainBuild : public PlainView {
 public:
  bool has_x(Ref t) { return holds_x_.holds(t); }

  Ref number(double c) { return new_node(kNumber, c); }
  Ref op(int32_t kind, Ref a, Ref b) {
    Ref cell = new_node(kind, 0);
    cell->node->left = a;
    cell->node->right = b;
    return cell;
  }
  Ref func(int32_t kind, Ref a) { return op(kind, a, nullptr); }
  Ref copy(Ref t) { return copy_tree(t); }
  Ref derive(Ref t) { return symbolic::derivative_rule(*this, t); }
  Ref no_rule() {
    parse_error = 5;
    return number(0);
  }

 private:
  TLeafMemo holds_x_{TLeafMemo::Search::x};
};

// ---- changing a tree in place ----------------------------------------------------------------
// The node object itself becomes the number, so the cell that refers to it stays valid.
void turn_into_number(TNodeRef tree, double value) {
  Tprvek* node = tree->node;
  free_tree(node->left);
  free_tree(node->right);
  node->kind = kNumber;
  node->value = value;
}

// The holder of the node takes the cell of one operand; the node goes with its other operand.
void replace_by_operand(TNodeRef& holder, TNodeRef Tprvek::*operand) {
  TNodeRef replaced = holder;
  holder = replaced->node->*operand;
  replaced->node->*operand = nullptr;
  free_tree(replaced);
}

// ---- simplifier steps ------------------------------------------------------------------------
void fold_whole(TNodeRef tree) {
  if (is_leaf_kind(tree->node->kind)) return;
  bool ok = true;
  const double value = evaluate(tree->node, ok);
  if (ok) turn_into_number(tree, value);
}

// Each subtree is known by its number in the index of the tree that is being folded.
void fold_inside(TNodeRef tree, size_t number, const TVariableIndex& index);

void fold_operand(TNodeRef tree, size_t number, const TVariableIndex& index) {
  switch (symbolic::fold_step(index.holds_variable(number), tree->node->kind)) {
    case symbolic::FoldStep::fold_whole:
      fold_whole(tree);
      break;
    case symbolic::FoldStep::fold_inside:
      fold_inside(tree, number, index);
      break;
    case symbolic::FoldStep::leave:
      break;
  }
}

void fold_inside(TNodeRef tree, size_t number, const TVariableIndex& index) {
  Tprvek* node = tree->node;
  if (is_binary_kind(node->kind)) {
    fold_operand(node->right, index.right_operand(number), index);  // the right operand first
    fold_operand(node->left, index.left_operand(number, node->kind), index);
  } else if (is_function_kind(node->kind)) {
    fold_operand(node->left, index.left_operand(number, node->kind), index);
  }
}

// u - (0 - w) becomes u + w.
void plus_negated_operand(Tprvek* node) {
  TNodeRef negation = node->right;
  node->right = negation->node->right;
  negation->node->right = nullptr;
  free_tree(negation);
  node->kind = kPlus;
}

// u - (-c) becomes u + c.
void plus_negated_number(Tprvek* node) {
  node->right->node->value = -node->right->node->value;
  node->kind = kPlus;
}

void identities_from(TNodeRef& tree) {
  using symbolic::IdentityStep;
  const PlainView view;
  for (;;) {  // "continue at" an operand: the rules again on what now stands here
    Tprvek* node = tree->node;
    switch (symbolic::identity_step(view, tree)) {
      case IdentityStep::take_left:
        replace_by_operand(tree, &Tprvek::left);
        continue;
      case IdentityStep::take_right:
        replace_by_operand(tree, &Tprvek::right);
        continue;
      case IdentityStep::become_zero:
        turn_into_number(tree, 0);
        return;
      case IdentityStep::become_one:
        turn_into_number(tree, 1);
        return;
      case IdentityStep::plus_negated_operand:
        plus_negated_operand(node);
        return;
      case IdentityStep::plus_negated_number:
        plus_negated_number(node);
        return;
      case IdentityStep::visit_operands:
        if (is_binary_kind(node->kind)) {
          identities_from(node->left);
          identities_from(node->right);
        } else if (is_function_kind(node->kind)) {
          identities_from(node->left);
        }
        return;
    }
  }
}

// ---- the simplifier in one walk ---------------------------------------------------------------
// Folding leaves a subtree with a variable as it is but for its parts without one, and the
// identities at a node read only the node's operands (and the left operand of a right operand
// that is a difference) as folding leaves them. So one walk from the root does what folding the
// whole tree and then applying the identities from the root does: at a node it folds those of
// the operands that the rules read which hold no variable, applies the rules, and goes on into
// the operands that the rules keep. Where a rule ends the identities, what it keeps is folded
// alone; what a rule drops is dropped unfolded, and folding it would have left nothing behind.
// Folding evaluates parts without a variable, which reads nothing that the walk changes.
class OneWalkSimplifier {
 public:
  explicit OneWalkSimplifier(const TVariableIndex& index) : index_(index) {}

  // `folded`: the subtree is folded already where it holds no variable.
  void simplify_from(TNodeRef& tree, size_t number, bool folded) {
    using symbolic::IdentityStep;
    const PlainView view;
    for (;;) {
      if (!index_.holds_variable(number)) {
        if (!folded) fold_whole(tree);
        identities_from(tree);
        return;
      }
      Tprvek* node = tree->node;
      const int32_t kind = node->kind;
      if (kind <= 100) return;  // x or a parameter
      const bool rules_read_operands = kind >= kPlus && kind <= kPower;
      if (rules_read_operands) fold_what_the_rules_read(node, number);
      switch (symbolic::identity_step(view, tree)) {
        case IdentityStep::take_left:
          number = index_.left_operand(number, kind);
          replace_by_operand(tree, &Tprvek::left);
          folded = true;
          continue;
        case IdentityStep::take_right:
          number = index_.right_operand(number);
          replace_by_operand(tree, &Tprvek::right);
          folded = true;
          continue;
        case IdentityStep::become_zero:
          turn_into_number(tree, 0);
          return;
        case IdentityStep::become_one:
          turn_into_number(tree, 1);
          return;
        case IdentityStep::plus_negated_operand: {
          const size_t negation = index_.right_operand(number);
          fold_operand(node->right->node->right, index_.right_operand(negation), index_);
          fold_operand(node->left, index_.left_operand(number, kind), index_);
          plus_negated_operand(node);
          return;
        }
        case IdentityStep::plus_negated_number:
          fold_operand(node->left, index_.left_operand(number, kind), index_);
          plus_negated_number(node);
          return;
        case IdentityStep::visit_operands:
          if (is_binary_kind(kind)) {
            simplify_from(node->left, index_.left_operand(number, kind), rules_read_operands);
            simplify_from(node->right, index_.right_operand(number), rules_read_operands);
          } else if (is_function_kind(kind)) {
            simplify_from(node->left, index_.left_operand(number, kind), false);
          }
          return;
      }
    }
  }

 private:
  // The operands of u + v, u - v, u * v, u / v and u ^ v that hold no variable, and the left
  // operand of a right operand v = w - z with a variable, folded.
  void fold_what_the_rules_read(Tprvek* node, size_t number) {
    const size_t left = index_.left_operand(number, node->kind);
    const size_t right = index_.right_operand(number);
    if (!index_.holds_variable(right)) fold_whole(node->right);
    if (!index_.holds_variable(left)) fold_whole(node->left);
    const Tprvek* v = node->right->node;
    if (node->kind == kMinus && index_.holds_variable(right) && v->kind == kMinus) {
      const size_t inner_left = index_.left_operand(right, kMinus);
      if (!index_.holds_variable(inner_left)) fold_whole(v->left);
    }
  }

  const TVariableIndex& index_;
};

template <class Walk>
void walk(TNodeRef tree, Walk walk_it) {
  run_with_stack_for_depth(tree_depth(tree), walk_it);
}

}  // namespace

TNodeRef derive(TNodeRef tree) {
  TNodeRef result = nullptr;
  walk(tree, [&] {
    PlainBuild build;
    result = build.derive(tree);
  });
  return result;
}

void simplify(TNodeRef& tree) {
  const TVariableIndex index(tree);
  // fold_constants where the tree holds a variable and fold_node elsewhere, then
  // apply_identities: in one walk.
  run_with_stack_for_depth(index.depth(),
                           [&] { OneWalkSimplifier(index).simplify_from(tree, 0, false); });
}

void fold_node(TNodeRef tree) {
  walk(tree, [&] { fold_whole(tree); });
}

void fold_constants(TNodeRef tree) {
  const TVariableIndex index(tree);
  run_with_stack_for_depth(index.depth(), [&] { fold_inside(tree, 0, index); });
}

void apply_identities(TNodeRef& tree) {
  walk(tree, [&] { identities_from(tree); });
}

TNodeRef taylor_polynomial(TNodeRef tree, uint8_t degree, bool& ok) {
  return symbolic::taylor_polynomial_shared(tree, degree, ok);
}
