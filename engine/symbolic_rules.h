// The rules of the derivative and of the simplifier, written once for both representations
// of a tree: the plain trees of nodes and cells that the engine hands out, and the shared
// subtrees that the Taylor polynomial works on (symbolic_dag.h).
//
// A representation supplies a context with a `Ref` type and these operations:
//   kind(t), value(t), left(t), right(t)        read a node
//   has_x(t)                                    whether the subtree holds the node of x
//   number(c), op(kind, a, b), func(kind, a)    new nodes (value 0 for operators and functions)
//   copy(t)                                     a copy of the subtree for use in a new tree
//   derive(t)                                   the derivative of a subtree (recursion)
//   no_rule()                                   sets parse_error to 5 and gives a new #0
#pragma once

#include <cmath>
#include <cstdint>

#include "objekty.h"

// ---- derivative ------------------------------------------------------------------------------
namespace symbolic {

// The nodes of a new tree are made operands first, the left one before the right one, so that
// they lie in memory about in the order in which the walks over the tree read them. (Which
// argument of a call is evaluated first is up to the compiler, so the order is spelt out.)

// base ^ 2
template <class Ctx>
typename Ctx::Ref square(Ctx& c, typename Ctx::Ref base) {
  return c.op(kPower, base, c.number(2));
}

template <class Ctx>
typename Ctx::Ref derive_operator(Ctx& c, typename Ctx::Ref t) {
  using Ref = typename Ctx::Ref;
  const Ref u = c.left(t);
  const Ref v = c.right(t);
  const bool xu = c.has_x(u);
  const bool xv = c.has_x(v);
  switch (c.kind(t)) {
    case kPlus:
      if (xu && xv) {
        const Ref du = c.derive(u);
        return c.op(kPlus, du, c.derive(v));
      }
      if (xu) return c.derive(u);
      if (xv) return c.derive(v);
      return c.number(0);
    case kMinus:
      if (xu && xv) {
        const Ref du = c.derive(u);
        return c.op(kMinus, du, c.derive(v));
      }
      if (xu) return c.derive(u);
      if (xv) {  // D(u) of an operand without x: a tree that evaluates to 0
        const Ref du = c.derive(u);
        return c.op(kMinus, du, c.derive(v));
      }
      return c.number(0);
    case kTimes: {
      if (xu && xv) {
        const Ref du = c.derive(u);
        const Ref left_term = c.op(kTimes, du, c.copy(v));
        const Ref cu = c.copy(u);
        return c.op(kPlus, left_term, c.op(kTimes, cu, c.derive(v)));
      }
      if (xu) {
        const Ref du = c.derive(u);
        return c.op(kTimes, du, c.copy(v));
      }
      const Ref cu = c.copy(u);
      return c.op(kTimes, cu, c.derive(v));  // also when neither holds x
    }
    case kDivide: {
      if (!xu && !xv) return c.number(0);
      Ref numerator;
      if (xu && xv) {
        const Ref du = c.derive(u);
        const Ref left_term = c.op(kTimes, du, c.copy(v));
        const Ref cu = c.copy(u);
        numerator = c.op(kMinus, left_term, c.op(kTimes, cu, c.derive(v)));
      } else if (xu) {
        const Ref du = c.derive(u);
        numerator = c.op(kTimes, du, c.copy(v));
      } else {
        const Ref zero = c.number(0);
        const Ref cu = c.copy(u);
        numerator = c.op(kMinus, zero, c.op(kTimes, cu, c.derive(v)));
      }
      return c.op(kDivide, numerator, square(c, c.copy(v)));
    }
    case kPower: {
      if (xu && xv) {
        // ln(C(u)) is built once: it stands in the first product and is what the second
        // product derives.
        const Ref ct = c.copy(t);
        const Ref ln_u = c.func(kLn, c.copy(u));
        const Ref d_ln_u = c.derive(ln_u);
        const Ref first = c.op(kTimes, c.derive(v), ln_u);
        const Ref cv = c.copy(v);
        const Ref sum = c.op(kPlus, first, c.op(kTimes, cv, d_ln_u));
        return c.op(kTimes, ct, sum);
      }
      if (xu) {
        const Ref cv = c.copy(v);
        const Ref cu = c.copy(u);
        const Ref exponent_v = c.copy(v);
        const Ref exponent = c.op(kMinus, exponent_v, c.number(1));
        const Ref factor = c.op(kTimes, cv, c.op(kPower, cu, exponent));
        return c.op(kTimes, factor, c.derive(u));
      }
      if (xv) {
        const Ref ct = c.copy(t);
        if (c.kind(u) == kConstE) return c.op(kTimes, ct, c.derive(v));
        const Ref dv = c.derive(v);
        const Ref inner = c.op(kTimes, dv, c.func(kLn, c.copy(u)));
        return c.op(kTimes, ct, inner);
      }
      return c.number(0);
    }
    default:
      return c.no_rule();
  }
}

// 1 - u ^ 2, the radicand of the arcsine and arccosine rules.
template <class Ctx>
typename Ctx::Ref one_minus_square(Ctx& c, typename Ctx::Ref u) {
  using Ref = typename Ctx::Ref;
  const Ref one = c.number(1);
  return c.op(kMinus, one, square(c, c.copy(u)));
}

// 1 + u ^ 2, the denominator of the arctangent rules.
template <class Ctx>
typename Ctx::Ref one_plus_square(Ctx& c, typename Ctx::Ref u) {
  using Ref = typename Ctx::Ref;
  const Ref one = c.number(1);
  return c.op(kPlus, one, square(c, c.copy(u)));
}

template <class Ctx>
typename Ctx::Ref negated(Ctx& c, typename Ctx::Ref a) {
  return c.op(kMinus, c.number(0), a);
}

template <class Ctx>
typename Ctx::Ref derive_function(Ctx& c, typename Ctx::Ref t) {
  using Ref = typename Ctx::Ref;
  const int32_t kind = c.kind(t);
  const Ref u = c.left(t);
  if (!c.has_x(u)) return c.number(0);
  switch (kind) {
    case kSin: {
      const Ref cosine = c.func(kCos, c.copy(u));
      return c.op(kTimes, cosine, c.derive(u));
    }
    case kCos: {
      const Ref minus_sine = negated(c, c.func(kSin, c.copy(u)));
      return c.op(kTimes, minus_sine, c.derive(u));
    }
    case kTg: {
      const Ref du = c.derive(u);
      return c.op(kDivide, du, square(c, c.func(kCos, c.copy(u))));
    }
    case kAbs: {
      const Ref sign = c.func(kSgn, c.copy(u));
      return c.op(kTimes, sign, c.derive(u));
    }
    case kLn: {
      const Ref du = c.derive(u);
      return c.op(kDivide, du, c.copy(u));
    }
    case kCotg: {
      const Ref du = c.derive(u);
      return negated(c, c.op(kDivide, du, square(c, c.func(kSin, c.copy(u)))));
    }
    case kArcsin: {
      const Ref du = c.derive(u);
      const Ref radicand = one_minus_square(c, u);
      return c.op(kDivide, du, c.op(kPower, radicand, c.number(0.5)));
    }
    case kArccos: {
      const Ref du = c.derive(u);
      const Ref radicand = one_minus_square(c, u);
      return negated(c, c.op(kDivide, du, c.op(kPower, radicand, c.number(0.5))));
    }
    case kArctg: {
      const Ref du = c.derive(u);
      return c.op(kDivide, du, one_plus_square(c, u));
    }
    case kArccotg: {
      const Ref du = c.derive(u);
      return negated(c, c.op(kDivide, du, one_plus_square(c, u)));
    }
    default:
      return c.no_rule();
  }
}

// The derivative of one node by its kind and by which operands hold x. Parameters, e and pi
// are constants; sgn, the log token and unknown kinds have no rule.
template <class Ctx>
typename Ctx::Ref derivative_rule(Ctx& c, typename Ctx::Ref t) {
  const int32_t kind = c.kind(t);
  if (kind >= 0 && kind <= 97) return c.number(0);
  if (kind == kVariableX || kind == kVariableY) return c.number(1);
  if (kind >= kPlus && kind <= kPower) return derive_operator(c, t);
  if (kind >= kSin && kind <= kArccotg) return derive_function(c, t);
  return c.no_rule();
}

// ---- simplifier: constant folding --------------------------------------------------------------
// What the folding does with one operand (and, in the first step of simplify, with the root).
enum class FoldStep {
  leave,        // an x or parameter leaf
  fold_whole,   // no variable in it: evaluate it into one number where it is defined
  fold_inside,  // an operator or function with a variable: fold its operands
};

inline FoldStep fold_step(bool holds_variable, int32_t kind) {
  if (!holds_variable) return FoldStep::fold_whole;
  if (kind > 100) return FoldStep::fold_inside;
  return FoldStep::leave;
}

// ---- simplifier: identities ------------------------------------------------------------------
// What the single pass from the root does at one node.
enum class IdentityStep {
  visit_operands,         // no rule applies: go on into the operands (a leaf: stop)
  take_left,              // replaced by its left operand; continue there
  take_right,             // replaced by its right operand; continue there
  become_zero,            // turns into the number 0; stop
  become_one,             // turns into the number 1; stop
  plus_negated_operand,   // u - (0 - w) becomes u + w; stop
  plus_negated_number,    // u - (-c) becomes u + c; stop
};

template <class View>
bool is_number(const View& view, typename View::Ref t) {
  return view.kind(t) == kNumber;
}

template <class View>
bool is_number_equal(const View& view, typename View::Ref t, double c) {
  return is_number(view, t) && view.value(t) == c;
}

template <class View>
bool is_integral_number(const View& view, typename View::Ref t) {
  return is_number(view, t) && std::trunc(view.value(t)) == view.value(t);
}

template <class View>
IdentityStep identity_step(const View& view, typename View::Ref t) {
  const int32_t kind = view.kind(t);
  if (kind < kPlus || kind > kPower) return IdentityStep::visit_operands;
  const auto u = view.left(t);
  const auto v = view.right(t);
  switch (kind) {
    case kPlus:
      if (is_number_equal(view, u, 0)) return IdentityStep::take_right;
      if (is_number_equal(view, v, 0)) return IdentityStep::take_left;
      return IdentityStep::visit_operands;
    case kMinus:
      if (view.kind(v) == kMinus && is_number_equal(view, view.left(v), 0)) {
        return IdentityStep::plus_negated_operand;
      }
      if (is_number(view, v) && view.value(v) < 0) return IdentityStep::plus_negated_number;
      return IdentityStep::visit_operands;
    case kTimes:
      // An integral right factor decides alone; the left one is tested only when the right one
      // is no integral number.
      if (is_integral_number(view, v)) {
        if (view.value(v) == 0) return IdentityStep::become_zero;
        if (view.value(v) == 1) return IdentityStep::take_left;
        return IdentityStep::visit_operands;
      }
      if (is_integral_number(view, u)) {
        if (view.value(u) == 0) return IdentityStep::become_zero;
        if (view.value(u) == 1) return IdentityStep::take_right;
      }
      return IdentityStep::visit_operands;
    case kPower:
      if (is_number(view, v)) {
        if (view.value(v) == 1) return IdentityStep::take_left;
        if (view.value(v) == 0) return IdentityStep::become_one;
        return IdentityStep::visit_operands;
      }
      if (is_number_equal(view, u, 0)) return IdentityStep::become_zero;
      return IdentityStep::visit_operands;
    default:  // u / v
      return IdentityStep::visit_operands;
  }
}

}  // namespace symbolic
