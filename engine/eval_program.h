// A tree compiled for evaluation at many points: one instruction per distinct subtree.
//
// A curve evaluates the same tree at every sample. The literal rules of the derivative copy
// whole subtrees, so such a tree can hold millions of nodes but only thousands of distinct
// subtrees. The program computes every distinct subtree once per evaluation, from a flat array
// of instructions over value slots, and gives what `evaluate` gives bit for bit: the flag, the
// value and the value on an undefined path.
//
// Why one value per distinct subtree is enough: `evaluate` reaches every node of the tree, or
// the flag is already false when it would. Entered with the flag true, a subtree gives a value
// and a flag that depend on nothing but the subtree, x, the parameters and the zero tolerance,
// none of which change during one evaluation. Entered with the flag false it gives 0. So the
// value of a node follows from what each operand gives when entered with the flag true, and
// the flag with which the evaluator enters it; the program computes the former once per
// distinct subtree and applies the latter at each use, in the evaluator's order of operands.
// It also follows that the flag ends false exactly when some distinct subtree is undefined:
// the program runs without flags first and hands over to the run with flags, which also gives
// the value on the undefined path, at the first value that is not defined.
//
// The leaves x and the parameters are read from their nodes at every evaluation, as is the zero
// tolerance, so new values of them are seen. The subtrees without x keep their values from one
// evaluation to the next for as long as the bits of the other leaves and of the tolerance stay
// the same: they are computed again only when one of them has changed. Numbers are read when
// compiling: a program belongs to one state of its tree and must be compiled again once the tree
// changes. It holds pointers to the shared leaf nodes and must not outlive them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "evaluation_rules.h"
#include "objekty.h"

class TEvalProgram {
 public:
  // Compiles the tree whose root node this is (nil gives the program of an undefined value).
  // Time and memory linear in the number of nodes; no recursion.
  explicit TEvalProgram(const Tprvek* root);

  // The same as `evaluate(root, ok)`. Allocates nothing.
  double evaluate(bool& ok) {
    if (!ok) return 0.0;
    if (root_leaf_ != nullptr) {  // a tree of x or of a parameter alone
      const double value = *root_leaf_;
      if (std::isfinite(value)) return value;
      ok = false;
      return 0.0;
    }
    return evaluate_program(ok);
  }

  // A copy that reads the leaf whose value lives at `leaf` (the node of x, say) from `source`
  // instead, so that it can be evaluated at points of its own beside this program, on another
  // thread too: it gives what this one gives with that leaf's value at *source. Reading the
  // leaves and the calculation state is all that the copies share.
  TEvalProgram reading_leaf_from(const double* leaf, const double* source) const;

  // Number of instructions: the distinct operator and function subtrees.
  std::size_t instruction_count() const {
    return parameter_code_.size() + sample_code_.size() - 2;  // each part ends in a mark
  }
  // Number of value slots: instructions, distinct constants and distinct shared leaves.
  std::size_t slot_count() const { return values_.size(); }

  enum class Op : uint8_t {
    plus, minus, times, divide, power,
    sin, cos, tg, abs, ln, cotg, arcsin, arccos, arctg, arccotg, sgn,
    // powers whose exponent is a whole constant other than 0: n, 2 and 3
    power_by_integer, square, cube,
    // sums, differences and products of x that need not test their value: it only goes on into
    // others or into the dividend of a quotient, which pass a value that is no finite number on,
    // or it is a finite number whatever the operands are
    plus_passed_on, minus_passed_on, times_passed_on,
  };

  // Where an instruction finds its operands: in their slots, or among the values of the two
  // instructions just before it, which the run keeps at hand.
  enum class Operands : uint8_t {
    in_slots,
    left_is_last,
    right_is_last,
    left_before_last_right_last,  // a binary operator over the two instructions before it
    left_last_right_before_last,
  };

  struct Instruction {
    Op op;
    Operands operands;
    uint8_t handler;  // op, operands and whether the value goes to its slot, for the run
    uint32_t result;
    uint32_t a;  // left operand, or the argument
    uint32_t b;  // right operand; unused by functions
    const void* address = nullptr;  // of the handler in the run over its part of the code
  };

 private:
  struct LiveLeaf {
    const double* source;
    uint32_t slot;
  };

  // What the instructions that do not read x gave at the parameter values and the tolerance
  // they last ran with.
  enum class ParameterValues : uint8_t { unknown, defined, undefined };

  // The run while every value is defined, which is the common case: no flags are kept, and the
  // first value that is not defined hands over to the run with flags.
  double evaluate_program(bool& ok) {
    if (!parameter_values_hold() && parameter_values_now() == ParameterValues::undefined) {
      return evaluate_with_flags(ok);
    }
    return run<true>(ok);
  }
  ParameterValues parameter_values_now();
  double evaluate_with_flags(bool& ok);
  // The tolerance of this moment. It is a function of the density and the scale alone, so it
  // is computed again only when one of them has changed.
  double zero_tolerance() {
    const uint64_t px_bits = std::bit_cast<uint64_t>(scale.px_per_unit);
    if (samples_per_pixel != tolerance_density_ || px_bits != tolerance_px_bits_) {
      tolerance_density_ = samples_per_pixel;
      tolerance_px_bits_ = px_bits;
      tolerance_ = evaluation::current_zero_tolerance();
    }
    return tolerance_;
  }
  // Whether the leaves other than x and the tolerance have the bits with which parameter_code_
  // last ran, so that its slots still hold what it would give now.
  bool parameters_unchanged() {
    const LiveLeaf* others = live_leaves_.data() + x_leaf_count_;
    for (std::size_t i = 0; i < parameter_bits_.size(); ++i) {
      if (std::bit_cast<uint64_t>(*others[i].source) != parameter_bits_[i]) return false;
    }
    return !parameter_code_uses_tolerance_ ||
           std::bit_cast<uint64_t>(zero_tolerance()) == parameter_tolerance_bits_;
  }
  // Whether the slots of parameter_code_ hold its defined values of this moment.
  bool parameter_values_hold() {
    return parameter_values_ == ParameterValues::defined && parameters_unchanged();
  }
  ParameterValues compute_parameter_values();
  // Gives the handlers' addresses instead of running when `handlers` is not null.
  template <bool kForSamples>
  double run(bool& ok, const void* const** handlers = nullptr);
  void set_handler_addresses();

  // The instructions in the evaluator's order, split in two: those that do not read x, whose
  // values stay while the other leaves and the tolerance do, and those that do. Each part ends
  // in an instruction that marks its end.
  std::vector<Instruction> parameter_code_;
  std::vector<Instruction> sample_code_;
  std::vector<LiveLeaf> live_leaves_;  // the leaves of x first, then every other shared leaf
  std::size_t x_leaf_count_ = 0;
  std::vector<double> values_;
  std::vector<uint8_t> flags_;  // per slot: whether its value is defined
  uint32_t root_ = 0;
  bool root_is_last_ = false;  // the root is the value of the last instruction of sample_code_
  const double* root_leaf_ = nullptr;  // the value of the root when it is a shared leaf
  bool uses_tolerance_ = false;
  bool sample_code_uses_tolerance_ = false;
  bool parameter_code_uses_tolerance_ = false;
  bool has_undefined_constant_ = false;
  int32_t tolerance_density_ = 0;
  uint64_t tolerance_px_bits_ = 0;
  double tolerance_ = 0;
  // The bits of the leaves other than x (in the order of live_leaves_) and of the tolerance
  // with which parameter_code_ last ran, and what it gave.
  std::vector<uint64_t> parameter_bits_;
  uint64_t parameter_tolerance_bits_ = 0;
  ParameterValues parameter_values_ = ParameterValues::unknown;

  friend class TEvalProgramCompiler;
};
