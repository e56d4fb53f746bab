// The evaluator's rule for each node kind: the value of one node from the values of its operands.
//
// Both ways of evaluating a tree use these and nothing else: `evaluate`, which walks the tree,
// and the compiled program (eval_program.h), which runs over its distinct subtrees. Changing a
// rule here changes both alike.
//
// `ok` is the evaluation flag: a rule only ever clears it. A rule that needs the zero tolerance
// gets it from `tolerance`, a callable returning the tolerance of the moment, and asks for it at
// the point where the rule makes its zero test.
#pragma once

#include <cmath>
#include <cstdint>

#include "objekty.h"

namespace evaluation {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;
constexpr long double kHalfPi = 1.570796326794896619231321691639751442L;
constexpr double kTrigLimit = 9223372036854775808.0;  // 2^63: sine and cosine give 0 beyond

inline double undefined(bool& ok) {
  ok = false;
  return 0.0;
}

inline double defined_if_finite(long double value, bool& ok) {
  const auto rounded = static_cast<double>(value);
  return std::isfinite(rounded) ? rounded : undefined(ok);
}

// A leaf that reads its own value: numbers, x and the parameters.
inline double leaf_value(double value, bool& ok) {
  return std::isfinite(value) ? value : undefined(ok);
}

// The zero tolerance, the x-distance between two plot samples, from the state of this moment.
inline double current_zero_tolerance() {
  return 1.0 / (static_cast<double>(samples_per_pixel) * scale.px_per_unit);
}

// The tolerance for a zero test. Clears ok and gives false when it is no finite number (a scale
// of 0): no zero test can be made then.
template <class Tolerance>
inline bool zero_tolerance(const Tolerance& tolerance, double& value, bool& ok) {
  value = tolerance();
  if (std::isfinite(value)) return true;
  ok = false;
  return false;
}

// A tolerance that its caller has found to be a finite number: the zero tests take it as it is.
struct FiniteTolerance {
  double value;
  double operator()() const { return value; }
};
inline bool zero_tolerance(const FiniteTolerance& tolerance, double& value, bool&) {
  value = tolerance.value;
  return true;
}

// ---- operators --------------------------------------------------------------------------------
inline double plus_rule(double l, double r, bool& ok) {
  const double sum = l + r;
  return std::isfinite(sum) ? sum : undefined(ok);
}

inline double minus_rule(double l, double r, bool& ok) {
  const double difference = l - r;
  return std::isfinite(difference) ? difference : undefined(ok);
}

inline double times_rule(double l, double r, bool& ok) {
  const double product = l * r;
  return std::isfinite(product) ? product : undefined(ok);
}

// l / r once both operands are defined.
template <class Tolerance>
inline double divide_rule(double l, double r, const Tolerance& tolerance, bool& ok) {
  double zero = 0;
  if (!zero_tolerance(tolerance, zero, ok)) return 0.0;
  if (std::fabs(r) < zero) return undefined(ok);
  const double quotient = l / r;
  return std::isfinite(quotient) ? quotient : undefined(ok);
}

// The magnitude of a power whose exponent is too large for a 64-bit integer: such a double is
// even, so the sign of the base does not matter.
inline double huge_integral_power(double base, double exponent, bool& ok) {
  if (base == 0) return exponent > 0 ? 0.0 : undefined(ok);
  const long double magnitude = std::fabs(static_cast<long double>(base));
  if (magnitude == 1) return 1.0;
  return defined_if_finite(std::exp(static_cast<long double>(exponent) * std::log(magnitude)), ok);
}

// base ^ n for an integer n of magnitude below 2^63, by repeated squaring in extended precision.
inline double integral_power_n(double base, int64_t n, bool& ok) {
  if (n == 0) return 1.0;
  if (n < 0 && base == 0) return undefined(ok);  // a division by zero
  uint64_t remaining = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  long double factor = base;
  long double product = 1;
  while (true) {
    if (remaining & 1) product *= factor;
    remaining >>= 1;
    if (remaining == 0) break;
    factor *= factor;
  }
  if (n < 0) {
    if (product == 0) return undefined(ok);  // the true value lies beyond any double
    product = 1 / product;
  }
  return defined_if_finite(product, ok);
}

// base^2 and base^3 by the very steps that integral_power_n takes for n = 2 and 3, written out
// for the compiled program's squares and cubes (1 * f is f exactly).
inline double square_n(double base, bool& ok) {
  const long double factor = base;
  return defined_if_finite(factor * factor, ok);
}
inline double cube_n(double base, bool& ok) {
  const long double factor = base;
  return defined_if_finite(factor * (factor * factor), ok);
}

constexpr double kTwoTo63 = 9223372036854775808.0;

inline double integral_power(double base, double whole_exponent, bool& ok) {
  if (std::fabs(whole_exponent) >= kTwoTo63) return huge_integral_power(base, whole_exponent, ok);
  return integral_power_n(base, static_cast<int64_t>(whole_exponent), ok);
}

// Whether the power rule takes a whole exponent r as the integer it is: the tolerance is a
// finite number above 0 (so the fractional part 0 counts as zero), r is not 0 and fits.
inline bool takes_whole_exponent_as_integer(double zero) {
  return zero > 0 && std::isfinite(zero);
}
constexpr bool is_whole_nonzero_exponent(double r) {
  return r != 0 && r > -kTwoTo63 && r < kTwoTo63 && static_cast<double>(static_cast<int64_t>(r)) == r;
}

// base ^ exponent once both operands are defined.
template <class Tolerance>
inline double power_rule(double base, double exponent, const Tolerance& tolerance, bool& ok) {
  double zero = 0;
  if (!zero_tolerance(tolerance, zero, ok)) return 0.0;
  const double whole = std::trunc(exponent);
  if (std::fabs(exponent - whole) < zero) {
    if (exponent == 0) return std::fabs(base) < zero ? undefined(ok) : 1.0;
    return integral_power(base, whole, ok);
  }
  // exp(exponent * ln base): the C library's power gives it within an ulp, as the product in
  // extended precision would, at a fraction of the cost of the extended exp and ln.
  if (base > 0) return defined_if_finite(std::pow(base, exponent), ok);
  return undefined(ok);
}

// ---- functions of a defined argument u ----------------------------------------------------------
// The sine and cosine of tg and cotg come from the double routines: the extended ones spend most
// of a curve's time in their argument reduction, and the quotient is still formed in extended
// precision, so the result moves by an ulp at most.
inline long double sine(double u) { return std::fabs(u) >= kTrigLimit ? 0 : std::sin(u); }
inline long double cosine(double u) { return std::fabs(u) >= kTrigLimit ? 0 : std::cos(u); }

// numerator(u) / denominator(u), undefined where the denominator counts as zero.
template <class Tolerance>
inline double trig_quotient(long double numerator, long double denominator,
                            const Tolerance& tolerance, bool& ok) {
  double zero = 0;
  if (!zero_tolerance(tolerance, zero, ok)) return 0.0;
  if (std::fabs(denominator) < zero) return undefined(ok);
  return defined_if_finite(numerator / denominator, ok);
}

inline double sin_rule(double u) {
  return static_cast<double>(std::fabs(u) >= kTrigLimit ? 0.0 : std::sin(u));
}
inline double cos_rule(double u) {
  return static_cast<double>(std::fabs(u) >= kTrigLimit ? 0.0 : std::cos(u));
}
template <class Tolerance>
inline double tg_rule(double u, const Tolerance& tolerance, bool& ok) {
  return trig_quotient(sine(u), cosine(u), tolerance, ok);
}
inline double abs_rule(double u) { return std::fabs(u); }
inline double ln_rule(double u, bool& ok) { return u <= 0 ? undefined(ok) : std::log(u); }
template <class Tolerance>
inline double cotg_rule(double u, const Tolerance& tolerance, bool& ok) {
  return trig_quotient(cosine(u), sine(u), tolerance, ok);
}
inline double arcsin_rule(double u, bool& ok) {
  if (u < -1 || u > 1) return undefined(ok);
  const long double v = u;
  return static_cast<double>(std::atan2(v, std::sqrt(1 - v * v)));
}
inline double arccos_rule(double u, bool& ok) {
  if (u < -1 || u > 1) return undefined(ok);
  const long double v = u;
  return static_cast<double>(std::atan2(std::sqrt(1 - v * v), v));
}
inline double arctg_rule(double u) { return std::atan(u); }
inline double arccotg_rule(double u) {
  return static_cast<double>(kHalfPi - std::atan(static_cast<long double>(u)));
}
template <class Tolerance>
inline double sgn_rule(double u, const Tolerance& tolerance, bool& ok) {
  if (u > 0) return 1.0;
  double zero = 0;
  if (!zero_tolerance(tolerance, zero, ok)) return 0.0;
  return std::fabs(u) < zero ? undefined(ok) : -1.0;
}

template <class Tolerance>
inline double function_rule(int32_t kind, double u, const Tolerance& tolerance, bool& ok) {
  switch (kind) {
    case kSin: return sin_rule(u);
    case kCos: return cos_rule(u);
    case kTg: return tg_rule(u, tolerance, ok);
    case kAbs: return abs_rule(u);
    case kLn: return ln_rule(u, ok);
    case kCotg: return cotg_rule(u, tolerance, ok);
    case kArcsin: return arcsin_rule(u, ok);
    case kArccos: return arccos_rule(u, ok);
    case kArctg: return arctg_rule(u);
    case kArccotg: return arccotg_rule(u);
    case kSgn: return sgn_rule(u, tolerance, ok);
    default: return undefined(ok);
  }
}

// ---- one node -----------------------------------------------------------------------------------
constexpr bool is_evaluated_function(TNodeKind kind) { return kind >= kSin && kind <= kSgn; }
constexpr bool is_evaluated_operator(TNodeKind kind) { return kind >= kPlus && kind <= kPower; }
// The operators whose right operand is evaluated first.
constexpr bool right_operand_first(TNodeKind kind) { return kind == kDivide || kind == kPower; }

// The value of an operator or function node (kinds above) from the values of its operands as
// the evaluator obtained them, in its order, with the flag as they left it; u is the left one.
// +, - and * combine their operands whatever the flag; every other rule gives 0 once it is
// cleared.
template <class Tolerance>
inline double node_rule(TNodeKind kind, double l, double r, const Tolerance& tolerance, bool& ok) {
  switch (kind) {
    case kPlus: return plus_rule(l, r, ok);
    case kMinus: return minus_rule(l, r, ok);
    case kTimes: return times_rule(l, r, ok);
    default: break;
  }
  if (!ok) return 0.0;
  switch (kind) {
    case kDivide: return divide_rule(l, r, tolerance, ok);
    case kPower: return power_rule(l, r, tolerance, ok);
    default: return function_rule(kind, l, tolerance, ok);
  }
}

}  // namespace evaluation
