// What the tests of the ways to evaluate a tree probe them with: the states of the zero
// tolerance, the x values where the rules decide, and random trees over every node kind.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "objekty.h"
#include "symbolic_support.h"

namespace evaluation_test {

using symbolic_test::function_of;
using symbolic_test::operator_of;

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kTwoTo63 = 9223372036854775808.0;
inline constexpr double kPi = 3.141592653589793;

// The state of the zero tolerance: density and pixels per unit.
struct ToleranceState {
  int32_t samples_per_pixel;
  double px_per_unit;
};

// The screen's density 15 and 3, no tolerance at all, a negative one (a negative unit length)
// and one that is no number (a unit length of 0).
inline const ToleranceState kToleranceStates[] = {
    {15, 37.79527559055118}, {3, 37.79527559055118}, {1, kInf},
    {2, -37.79527559055118}, {1, 0.0},
};

inline double tolerance_now() {
  return 1.0 / (static_cast<double>(samples_per_pixel) * scale.px_per_unit);
}

// x values around the places where the rules decide: zero and the tolerance's edges, the
// bounds of the arc functions, the poles of tg and cotg, the limit of the sine, non-finite x.
inline std::vector<double> probe_points() {
  const double t = tolerance_now();
  std::vector<double> xs = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 3.0, 10.0, -7.25,
                            kPi / 2, kPi, -kPi / 2, 1e-300, 1e300, -1e300, kTwoTo63,
                            -kTwoTo63, 1e20, kInf, -kInf, kNaN, std::nextafter(1.0, 2.0),
                            std::nextafter(-1.0, -2.0)};
  if (std::isfinite(t)) {
    for (double v : {t, -t, t / 2, -t / 2, std::nextafter(t, 0.0), std::nextafter(t, kInf),
                     -std::nextafter(t, 0.0), 1 + t / 2, 1 - t / 2, 3 + t / 2, 3 - t / 2,
                     kPi / 2 + t / 2}) {
      xs.push_back(v);
    }
  }
  return xs;
}

// Parameters a and b exist, with values that follow x so that they also pass through zero.
inline void set_parameters_for(double x) {
  if (TNodeRef a = parameter_slot('a' - kParameterCharOffset)) a->node->value = x / 2 + 1;
  if (TNodeRef b = parameter_slot('b' - kParameterCharOffset)) b->node->value = x - 1;
}

// Builds random trees with repeated subtrees, of every kind the evaluator knows and some it does
// not, over numbers chosen near the rules' edges, e, pi, x, parameters and other shared leaves.
class RandomTrees {
 public:
  // With missing operands, the trees also hold a few operators and functions without operands.
  RandomTrees(uint32_t seed, std::vector<TNodeRef> shared_leaves, bool missing_operands = true)
      : random_(seed), shared_leaves_(std::move(shared_leaves)), missing_operands_(missing_operands) {}

  TNodeRef tree(int depth) {
    const int choice = pick(depth <= 0 ? 4 : 20);
    if (choice == 0 && !made_.empty()) return copy(made_[pick(static_cast<int>(made_.size()))]);
    if (choice < 4) return leaf();
    TNodeRef made = nullptr;
    if (choice < 12) {
      made = operator_of(operator_kind(), tree(depth - 1), tree(depth - 1));
    } else {
      made = function_of(function_kind(), tree(depth - 1));
    }
    if (pick(3) == 0) made_.push_back(made);
    return made;
  }

  void forget() { made_.clear(); }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  TNodeRef leaf() {
    switch (pick(12)) {
      case 0: return new_node(kConstE, 7);
      case 1: return new_node(kConstPi, 0);
      case 2: return pick(40) == 0 && missing_operands_ ? nullptr : new_node(pick(2) ? 3 : 46, 1);  // no rule
      case 3:
      case 4:
      case 5: return shared_leaves_[pick(static_cast<int>(shared_leaves_.size()))];
      default: return new_node(kNumber, number());
    }
  }

  double number() {
    const double t = 1.0 / (15 * 37.79527559055118);
    const double edges[] = {0.0,  -0.0,  1.0,   -1.0,   2.0,      0.5,      3.0,  -2.0,
                            t,    t / 2, -t / 2, 3 + t / 2, 3 - t / 2, 1e308,  -1e308, 1e-300,
                            kInf, -kInf, kNaN,  kTwoTo63, 2147483648.0, 1e20, kPi / 2, 0.1};
    if (pick(4) == 0) return std::uniform_real_distribution<double>(-4, 4)(random_);
    return edges[pick(std::size(edges))];
  }

  TNodeKind operator_kind() {
    const TNodeKind kinds[] = {kPlus, kMinus, kTimes, kDivide, kPower, kPlus, kTimes, kPower,
                               kDivide, kLog, 150};
    return kinds[pick(std::size(kinds))];
  }

  TNodeKind function_kind() {
    if (pick(25) == 0) return pick(2) ? 1012 : 2000;  // no rule
    return kSin + pick(kSgn - kSin + 1);
  }

  // A copy that shares the shared leaves, as copy_tree does, for every shared leaf kind.
  static TNodeRef copy(TNodeRef cell) {
    if (cell == nullptr) return nullptr;
    const Tprvek* node = cell->node;
    if (is_shared_leaf_kind(node->kind)) return cell;
    TNodeRef made = new_node(node->kind, node->value);
    made->node->left = copy(node->left);
    made->node->right = copy(node->right);
    return made;
  }

  std::mt19937 random_;
  std::vector<TNodeRef> shared_leaves_;
  bool missing_operands_;
  std::vector<TNodeRef> made_;  // subtrees to copy again, for equal subtrees
};

}  // namespace evaluation_test
