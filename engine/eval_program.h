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
// tolerance, so new values of them are seen. Numbers are read when compiling: a program belongs
// to one state of its tree and must be compiled again once the tree changes. It holds pointers
// to the shared leaf nodes and must not outlive them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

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
  std::size_t instruction_count() const { return code_.size(); }
  // Number of value slots: instructions, distinct constants and distinct shared leaves.
  std::size_t slot_count() const { return values_.size(); }

  enum class Op : uint8_t {
    plus, minus, times, divide, power,
    sin, cos, tg, abs, ln, cotg, arcsin, arccos, arctg, arccotg, sgn,
    // powers whose exponent is a whole constant other than 0: n, 2 and 3
    power_by_integer, square, cube,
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
    uint8_t handler;  // op and operands in one number, for the run
    uint32_t result;
    uint32_t a;  // left operand, or the argument
    uint32_t b;  // right operand; unused by functions
  };

 private:
  struct LiveLeaf {
    const double* source;
    uint32_t slot;
  };

  double evaluate_program(bool& ok);
  double evaluate_with_flags(bool& ok);
  double zero_tolerance();

  std::vector<Instruction> code_;
  std::vector<LiveLeaf> live_leaves_;
  std::vector<double> values_;
  std::vector<uint8_t> flags_;  // per slot: whether its value is defined
  uint32_t root_ = 0;
  bool root_is_last_ = false;  // the root is the value of the last instruction
  const double* root_leaf_ = nullptr;  // the value of the root when it is a shared leaf
  bool uses_tolerance_ = false;
  bool has_undefined_constant_ = false;
  int32_t tolerance_density_ = 0;
  uint64_t tolerance_px_bits_ = 0;
  double tolerance_ = 0;

  friend class TEvalProgramCompiler;
};
