// The tree walkers, the derivative and the simplifier written literally, as plain recursions
// that ask has_x and has_variable afresh at every level. The engine's own walkers keep their
// work off the stack and answer those questions once per node; they must give exactly what
// these give.
#pragma once

#include "math_stuff.h"
#include "objekty.h"
#include "symbolic_rules.h"

namespace literal {

// Searches the left operand before the right and stops at the first leaf for which is_hit returns
// true. A kind that is neither a function, an operator nor a leaf counts as a miss.
template <typename IsHit>
bool find_leaf(TNodeRef tree, IsHit is_hit) {
  const Tprvek* node = tree->node;
  const int32_t kind = node->kind;
  if (is_function_kind(kind)) return literal::find_leaf(node->left, is_hit);
  if (is_binary_kind(kind)) return literal::find_leaf(node->left, is_hit) || literal::find_leaf(node->right, is_hit);
  if (is_leaf_kind(kind)) return is_hit(kind);
  return false;
}

inline bool has_variable(TNodeRef tree) {
  return find_leaf(tree, [](int32_t kind) { return is_variable_kind(kind); });
}

inline bool has_x(TNodeRef tree) {
  return find_leaf(tree, [](int32_t kind) { return kind == kVariableX; });
}

// Parameters and x come back as the shared cells themselves, while every other node is made anew,
// numbers included. Copying x + 2 gives a new + and a new 2 around the same x_node.
inline TNodeRef copy_tree(TNodeRef tree) {
  const Tprvek* node = tree->node;
  const int32_t kind = node->kind;
  // Takes the cell that the slot holds now, not the one in the tree, so the slot must still be
  // filled.
  if (kind >= kFirstParameter && kind <= kLastParameter) return parameter_slot(kind);
  if (kind == kVariableX) return x_node;
  TNodeRef copy = new_node(kind, node->value);
  if (is_binary_kind(kind)) {
    copy->node->left = literal::copy_tree(node->left);
    copy->node->right = literal::copy_tree(node->right);
  } else if (is_function_kind(kind)) {
    copy->node->left = literal::copy_tree(node->left);
  }
  return copy;
}

// The access to trees that the rules in symbolic are written against. derivative_rule gets this
// object along with the tree, and derive leads back into that rule; identity_step uses a const
// Build merely to read.
class Build {
 public:
  using Ref = TNodeRef;

  int32_t kind(Ref t) const { return t->node->kind; }
  double value(Ref t) const { return t->node->value; }
  Ref left(Ref t) const { return t->node->left; }
  Ref right(Ref t) const { return t->node->right; }
  // The qualification matters: a plain has_x would find this member and call itself without end.
  bool has_x(Ref t) const { return literal::has_x(t); }

  Ref number(double c) { return new_node(kNumber, c); }
  // Links a and b as they are, without copying. An operand that also stays in the source tree has
  // to go through copy first, or two trees would own it.
  Ref op(int32_t kind, Ref a, Ref b) {
    Ref cell = new_node(kind, 0);
    cell->node->left = a;
    cell->node->right = b;
    return cell;
  }
  Ref func(int32_t kind, Ref a) { return op(kind, a, nullptr); }
  Ref copy(Ref t) { return literal::copy_tree(t); }
  Ref derive(Ref t) { return symbolic::derivative_rule(*this, t); }
  // Reports failure through parse_error and still returns a node, so the tree under construction
  // has no null operand. Callers have to look at parse_error.
  Ref no_rule() {
    parse_error = 5;
    return number(0);
  }
};

inline TNodeRef derive(TNodeRef tree) {
  Build build;
  return build.derive(tree);
}

// Rewrites the node in place, so links to it stay valid. Must not be given a shared leaf, since
// every tree using that leaf would change.
inline void turn_into_number(TNodeRef tree, double value) {
  Tprvek* node = tree->node;
  free_tree(node->left);
  free_tree(node->right);
  node->kind = kNumber;
  node->value = value;
}

// holder is the link itself, a parent's operand or the root, so assigning to it splices the
// operand in. The operand is then cut from the old node; otherwise free_tree would release the
// part just kept. In x * 1, holder becomes x, and the * and the 1 go.
inline void replace_by_operand(TNodeRef& holder, TNodeRef Tprvek::*operand) {
  TNodeRef replaced = holder;
  holder = replaced->node->*operand;
  replaced->node->*operand = nullptr;
  free_tree(replaced);
}

// When evaluation fails, the whole part stays untouched: ln(0 - 1) keeps even its 0 - 1.
inline void fold_whole(TNodeRef tree) {
  if (is_leaf_kind(tree->node->kind)) return;
  bool ok = true;
  const double value = evaluate(tree->node, ok);
  if (ok) turn_into_number(tree, value);
}

inline void fold_inside(TNodeRef tree);

inline void fold_operand(TNodeRef tree) {
  switch (symbolic::fold_step(literal::has_variable(tree), tree->node->kind)) {
    case symbolic::FoldStep::fold_whole:
      fold_whole(tree);
      break;
    case symbolic::FoldStep::fold_inside:
      fold_inside(tree);
      break;
    case symbolic::FoldStep::leave:
      break;
  }
}

// Folding changes operands in place and never relinks them, so plain references by value suffice
// here, unlike in identities_from.
inline void fold_inside(TNodeRef tree) {
  Tprvek* node = tree->node;
  if (is_binary_kind(node->kind)) {
    fold_operand(node->right);
    fold_operand(node->left);
  } else if (is_function_kind(node->kind)) {
    fold_operand(node->left);
  }
}

// After take_left or take_right the operand stands where its parent stood and is tested again from
// the top, which is why node is read anew on each pass. Every other step ends the loop.
inline void identities_from(TNodeRef& tree) {
  using symbolic::IdentityStep;
  const Build view;
  for (;;) {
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
      // a - (0 - b) becomes a + b: b moves up and is detached before the inner minus is freed with
      // its left operand. The return skips the operands, so they get no identities of their own.
      case IdentityStep::plus_negated_operand: {
        TNodeRef negation = node->right;
        node->right = negation->node->right;
        negation->node->right = nullptr;
        free_tree(negation);
        node->kind = kPlus;
        return;
      }
      case IdentityStep::plus_negated_number:
        node->right->node->value = -node->right->node->value;
        node->kind = kPlus;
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

// Folding comes first because the identities look at operands as numbers: (2 - 2) + x must be 0 +
// x before it can become x. The root itself may be replaced, hence the reference.
inline void simplify(TNodeRef& tree) {
  fold_operand(tree);
  identities_from(tree);
}

}  // namespace literal
