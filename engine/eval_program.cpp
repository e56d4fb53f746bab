#include "eval_program.h"

#include <bit>
#include <cmath>
#include <unordered_map>

#include "evaluation_rules.h"

namespace {

using Op = TEvalProgram::Op;
using Instruction = TEvalProgram::Instruction;

constexpr TNodeKind kKindOfOp[] = {
    kPlus, kMinus, kTimes, kDivide, kPower,
    kSin,  kCos,   kTg,    kAbs,    kLn,    kCotg, kArcsin, kArccos, kArctg, kArccotg, kSgn,
};

constexpr TNodeKind kind_of(Op op) { return kKindOfOp[static_cast<int>(op)]; }

Op op_of(TNodeKind kind) {
  if (kind <= kPower) return static_cast<Op>(kind - kPlus);
  return static_cast<Op>(static_cast<int>(Op::sin) + (kind - kSin));
}

constexpr bool needs_tolerance(Op op) {
  return op == Op::divide || op == Op::power || op == Op::tg || op == Op::cotg || op == Op::sgn;
}

inline const Tprvek* operand(TNodeRef cell) { return cell != nullptr ? cell->node : nullptr; }

// Finds the instruction of an operator or function over given operand slots, so that equal
// subtrees share one. Open addressing over instruction numbers; the keys are the instructions.
class InstructionTable {
 public:
  explicit InstructionTable(const std::vector<Instruction>& code) : code_(code) { grow(); }

  // The number of the instruction equal to this one, or the place to record a new one.
  uint32_t* find(Op op, uint32_t a, uint32_t b) {
    std::size_t mask = entries_.size() - 1;
    for (std::size_t i = hash(op, a, b) & mask;; i = (i + 1) & mask) {
      uint32_t& entry = entries_[i];
      if (entry == 0) return &entry;
      const Instruction& known = code_[entry - 1];
      if (known.op == op && known.a == a && known.b == b) return &entry;
    }
  }

  // Records the newest instruction of the code at the place `find` gave.
  void record(uint32_t* place) {
    *place = static_cast<uint32_t>(code_.size());
    if (code_.size() * 2 > entries_.size()) grow();
  }

 private:
  static std::size_t hash(Op op, uint32_t a, uint32_t b) {
    uint64_t h = (uint64_t{a} << 32 | b) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + static_cast<uint64_t>(op) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  void grow() {
    entries_.assign(std::max<std::size_t>(64, entries_.size() * 2), 0);
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t n = 0; n < code_.size(); ++n) {
      const Instruction& known = code_[n];
      std::size_t i = hash(known.op, known.a, known.b) & mask;
      while (entries_[i] != 0) i = (i + 1) & mask;
      entries_[i] = static_cast<uint32_t>(n + 1);
    }
  }

  const std::vector<Instruction>& code_;
  std::vector<uint32_t> entries_;  // instruction number + 1; 0 is free
};

}  // namespace

// Walks the tree once, without recursion, in the evaluator's order of operands, and gives each
// distinct subtree its slot.
class TEvalProgramCompiler {
 public:
  explicit TEvalProgramCompiler(TEvalProgram& program) : program_(program), table_(program.code_) {}

  uint32_t compile(const Tprvek* root) {
    pending_.push_back({root, Stage::enter});
    while (!pending_.empty()) {
      const Pending step = pending_.back();
      pending_.pop_back();
      switch (step.stage) {
        case Stage::enter: enter(step.node); break;
        case Stage::second_operand: enter_second_operand(step.node); break;
        case Stage::combine: combine(step.node); break;
      }
    }
    return results_.back();
  }

 private:
  enum class Stage : uint8_t { enter, second_operand, combine };
  struct Pending {
    const Tprvek* node;
    Stage stage;
  };

  void enter(const Tprvek* node) {
    if (node == nullptr) return results_.push_back(undefined_slot());
    const TNodeKind kind = node->kind;
    if (kind == kNumber) {
      if (!std::isfinite(node->value)) return results_.push_back(undefined_slot());
      return results_.push_back(constant_slot(node->value));
    }
    if (kind == kConstE) return results_.push_back(constant_slot(evaluation::kE));
    if (kind == kConstPi) return results_.push_back(constant_slot(evaluation::kPi));
    if (is_shared_leaf_kind(kind)) return results_.push_back(live_slot(node));
    if (evaluation::is_evaluated_operator(kind)) {
      pending_.push_back({node, Stage::second_operand});
      pending_.push_back({first_operand(node), Stage::enter});
      return;
    }
    if (evaluation::is_evaluated_function(kind)) {
      pending_.push_back({node, Stage::combine});
      pending_.push_back({operand(node->left), Stage::enter});
      return;
    }
    results_.push_back(undefined_slot());
  }

  static const Tprvek* first_operand(const Tprvek* node) {
    return operand(evaluation::right_operand_first(node->kind) ? node->right : node->left);
  }
  static const Tprvek* second_operand(const Tprvek* node) {
    return operand(evaluation::right_operand_first(node->kind) ? node->left : node->right);
  }

  void enter_second_operand(const Tprvek* node) {
    pending_.push_back({node, Stage::combine});
    pending_.push_back({second_operand(node), Stage::enter});
  }

  void combine(const Tprvek* node) {
    const TNodeKind kind = node->kind;
    uint32_t a = results_.back();
    uint32_t b = a;
    results_.pop_back();
    if (evaluation::is_evaluated_operator(kind)) {
      const uint32_t first = results_.back();
      results_.pop_back();
      b = a;  // the second operand evaluated
      a = first;
      if (evaluation::right_operand_first(kind)) std::swap(a, b);
    }
    results_.push_back(instruction_slot(op_of(kind), a, b));
  }

  uint32_t new_slot(double value, bool defined) {
    program_.values_.push_back(value);
    program_.flags_.push_back(defined ? 1 : 0);
    return static_cast<uint32_t>(program_.values_.size() - 1);
  }

  uint32_t undefined_slot() {
    if (!has_undefined_slot_) {
      undefined_slot_ = new_slot(0.0, false);
      has_undefined_slot_ = true;
      program_.has_undefined_constant_ = true;
    }
    return undefined_slot_;
  }

  uint32_t constant_slot(double value) {
    const auto [place, added] = constants_.try_emplace(std::bit_cast<uint64_t>(value), 0);
    if (added) place->second = new_slot(value, true);
    return place->second;
  }

  uint32_t live_slot(const Tprvek* leaf) {
    const auto [place, added] = live_leaves_.try_emplace(leaf, 0);
    if (added) {
      place->second = new_slot(0.0, true);
      program_.live_leaves_.push_back({&leaf->value, place->second});
    }
    return place->second;
  }

  uint32_t instruction_slot(Op op, uint32_t a, uint32_t b) {
    uint32_t* place = table_.find(op, a, b);
    if (*place != 0) return program_.code_[*place - 1].result;
    const uint32_t slot = new_slot(0.0, true);
    program_.code_.push_back({op, slot, a, b});
    table_.record(place);
    if (needs_tolerance(op)) program_.uses_tolerance_ = true;
    return slot;
  }

  TEvalProgram& program_;
  InstructionTable table_;
  std::vector<Pending> pending_;
  std::vector<uint32_t> results_;  // slots of the operands compiled and not yet combined
  std::unordered_map<uint64_t, uint32_t> constants_;  // by the bits of the value
  std::unordered_map<const Tprvek*, uint32_t> live_leaves_;
  uint32_t undefined_slot_ = 0;
  bool has_undefined_slot_ = false;
};

TEvalProgram::TEvalProgram(const Tprvek* root) {
  TEvalProgramCompiler compiler(*this);
  root_ = compiler.compile(root);
  code_.shrink_to_fit();
}

double TEvalProgram::evaluate(bool& ok) {
  if (!ok) return 0.0;
  if (!has_undefined_constant_) {
    bool defined = true;
    const double value = evaluate_all_defined(defined);
    if (defined) return value;
  }
  return evaluate_with_flags(ok);
}

// The run while every value is defined, which is the common case: no flags are kept, and the
// first value that is not defined hands over to the run with flags.
double TEvalProgram::evaluate_all_defined(bool& defined) {
  double* v = values_.data();
  for (const LiveLeaf& leaf : live_leaves_) {
    const double value = *leaf.source;
    if (!std::isfinite(value)) return evaluation::undefined(defined);
    v[leaf.slot] = value;
  }
  const double zero = uses_tolerance_ ? evaluation::current_zero_tolerance() : 0.0;
  const auto tolerance = [zero] { return zero; };
  using namespace evaluation;
  for (const Instruction& in : code_) {
    const double l = v[in.a];
    const double r = v[in.b];
    double result = 0;
    switch (in.op) {
      case Op::plus: result = plus_rule(l, r, defined); break;
      case Op::minus: result = minus_rule(l, r, defined); break;
      case Op::times: result = times_rule(l, r, defined); break;
      case Op::divide: result = divide_rule(l, r, tolerance, defined); break;
      case Op::power: result = power_rule(l, r, tolerance, defined); break;
      case Op::sin: result = sin_rule(l); break;
      case Op::cos: result = cos_rule(l); break;
      case Op::tg: result = tg_rule(l, tolerance, defined); break;
      case Op::abs: result = abs_rule(l); break;
      case Op::ln: result = ln_rule(l, defined); break;
      case Op::cotg: result = cotg_rule(l, tolerance, defined); break;
      case Op::arcsin: result = arcsin_rule(l, defined); break;
      case Op::arccos: result = arccos_rule(l, defined); break;
      case Op::arctg: result = arctg_rule(l); break;
      case Op::arccotg: result = arccotg_rule(l); break;
      case Op::sgn: result = sgn_rule(l, tolerance, defined); break;
    }
    if (!defined) return 0.0;
    v[in.result] = result;
  }
  return v[root_];
}

// The run that follows the flag as the evaluator does: each slot holds what its subtree gives
// when entered with the flag true, and each use applies the flag with which the evaluator
// enters it there.
double TEvalProgram::evaluate_with_flags(bool& ok) {
  double* v = values_.data();
  uint8_t* f = flags_.data();
  for (const LiveLeaf& leaf : live_leaves_) {
    bool defined = true;
    v[leaf.slot] = evaluation::leaf_value(*leaf.source, defined);
    f[leaf.slot] = defined;
  }
  const double zero = uses_tolerance_ ? evaluation::current_zero_tolerance() : 0.0;
  const auto tolerance = [zero] { return zero; };
  for (const Instruction& in : code_) {
    const TNodeKind kind = kind_of(in.op);
    bool flag = false;
    double l = 0;
    double r = 0;
    if (!evaluation::is_evaluated_operator(kind)) {
      flag = f[in.a];
      l = v[in.a];
    } else if (evaluation::right_operand_first(kind)) {
      flag = f[in.b];
      r = v[in.b];
      if (flag) l = v[in.a];
      flag = flag && f[in.a];
    } else {
      flag = f[in.a];
      l = v[in.a];
      if (flag) r = v[in.b];
      flag = flag && f[in.b];
    }
    v[in.result] = evaluation::node_rule(kind, l, r, tolerance, flag);
    f[in.result] = flag;
  }
  ok = f[root_] != 0;
  return v[root_];
}
