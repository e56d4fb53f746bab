#include "eval_program.h"

#include <bit>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "evaluation_rules.h"

namespace {

using Op = TEvalProgram::Op;
using Operands = TEvalProgram::Operands;
using Instruction = TEvalProgram::Instruction;

// The handler of an instruction: its op, where it finds its operands and whether it writes its
// value to its slot (every instruction of the parameters does, and those of the samples whose
// value a later one reads from there or which give the root from there).
constexpr uint8_t handler_of(Op op, Operands operands, bool writes_slot) {
  return static_cast<uint8_t>((static_cast<int>(op) * 5 + static_cast<int>(operands)) * 2 +
                              (writes_slot ? 0 : 1));
}

// The handler of the instruction that ends each part of the code.
constexpr uint8_t kEndOfCode =
    handler_of(Op::times_passed_on, Operands::left_last_right_before_last, false) + 1;

constexpr TNodeKind kKindOfOp[] = {
    kPlus, kMinus, kTimes, kDivide, kPower,
    kSin,  kCos,   kTg,    kAbs,    kLn,    kCotg, kArcsin, kArccos, kArctg, kArccotg, kSgn,
    kPower, kPower, kPower,
    kPlus, kMinus, kTimes,
};

constexpr TNodeKind kind_of(Op op) { return kKindOfOp[static_cast<int>(op)]; }

Op op_of(TNodeKind kind) {
  if (kind <= kPower) return static_cast<Op>(kind - kPlus);
  return static_cast<Op>(static_cast<int>(Op::sin) + (kind - kSin));
}

constexpr bool needs_tolerance(Op op) {
  switch (op) {
    case Op::divide:
    case Op::power:
    case Op::tg:
    case Op::cotg:
    case Op::sgn:
    case Op::power_by_integer:
    case Op::square:
    case Op::cube: return true;
    default: return false;
  }
}

// The operators and functions whose value depends on nothing but their operands' values: a
// node of them over constants is a constant.
constexpr bool is_foldable(Op op) {
  return !needs_tolerance(op);
}

// base^2 as square_n gives it, rounded to extended and then to double, mostly without the trip
// through extended. The exact square of a 53-bit mantissa has 105 or 106 bits. Rounded to double
// it drops d = 52 or 53 of them, rounded to extended d - 11. Both roundings go the same way as
// the product rounded once unless the top 11 of the d dropped bits are 01111111111 or
// 10000000000: only there can the rounding to extended land on the half-way point between two
// doubles. Those, and the bases whose square is no normal double, go through square_n.
[[gnu::always_inline]] inline double square_rounded_once(double base, bool& ok) {
  const uint64_t bits = std::bit_cast<uint64_t>(base);
  const uint64_t biased_exponent = (bits >> 52) & 0x7FF;
  constexpr uint64_t kLowest = 1023 - 500;  // 2^-500 <= |base| < 2^500: 2^-1000 <= square < 2^1000
  if (biased_exponent - kLowest < 1000) {
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const unsigned __int128 exact = static_cast<unsigned __int128>(mantissa) * mantissa;
    const int dropped = (exact >> 105) != 0 ? 53 : 52;
    const uint64_t top_dropped = (static_cast<uint64_t>(exact) >> (dropped - 11)) & 0x7FF;
    if (((top_dropped + 1) & 0x7FE) != 0x400) return base * base;
  }
  return evaluation::square_n(base, ok);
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
  explicit TEvalProgramCompiler(TEvalProgram& program) : program_(program), table_(code_) {}

  // Compiles the tree and gives the program its instructions and leaves; returns the root's slot.
  uint32_t compile(const Tprvek* root) {
    const uint32_t root_slot = compile_tree(root);
    split_code(root_slot);
    program_.live_leaves_ = x_leaves_;
    program_.x_leaf_count_ = x_leaves_.size();
    program_.live_leaves_.insert(program_.live_leaves_.end(), other_leaves_.begin(),
                                 other_leaves_.end());
    program_.parameter_bits_.assign(other_leaves_.size(), 0);
    return root_slot;
  }

 private:
  uint32_t compile_tree(const Tprvek* root) {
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

  // Puts the instructions that read x, directly or through their operands, apart from the
  // others, each part in the evaluator's order, which keeps every operand before its use.
  void split_code(uint32_t root_slot) {
    for (const Instruction& in : code_) {
      TEvalProgram& p = program_;
      (reads_x_[in.result] ? p.sample_code_ : p.parameter_code_).push_back(in);
      if (needs_tolerance(in.op)) {
        (reads_x_[in.result] ? p.sample_code_uses_tolerance_ : p.parameter_code_uses_tolerance_) =
            true;
      }
    }
    // The run over the samples starts with x as the value before its first instruction.
    const uint32_t none = UINT32_MAX;
    set_operands(program_.parameter_code_, none);
    set_operands(program_.sample_code_, x_leaves_.size() == 1 ? x_leaves_[0].slot : none);
    pass_on_values_without_tests(program_.sample_code_, root_slot);
    set_handlers(program_.parameter_code_, std::vector<bool>(program_.values_.size(), true));
    set_handlers(program_.sample_code_, slots_read(program_.sample_code_, root_slot));
    for (std::vector<Instruction>* code : {&program_.parameter_code_, &program_.sample_code_}) {
      code->push_back({Op::plus, Operands::in_slots, kEndOfCode, 0, 0, 0});
      code->shrink_to_fit();
    }
  }

  // A sum, difference or product is undefined exactly where its value is no finite number, and
  // such a value stays one through sums, differences and products and through the dividend of a
  // quotient (or makes it undefined). Where every use of a sum, difference or product of the
  // samples is one of those, a later test sees what its own would, and the run, which only
  // needs to know whether some value is undefined, can leave its own out.
  void pass_on_values_without_tests(std::vector<Instruction>& code, uint32_t root_slot) const {
    std::vector<bool> tested(program_.values_.size(), false);
    tested[root_slot] = true;
    for (const Instruction& in : code) {
      switch (in.op) {
        case Op::plus:
        case Op::minus:
        case Op::times: break;
        case Op::divide: tested[in.b] = true; break;
        default: tested[in.a] = tested[in.b] = true; break;  // a function's argument is in both
      }
    }
    // Per slot: its value is a finite number whenever the run gets past it. So are the leaves and
    // constants, and every instruction that tests its value; those passed on untested may not be.
    std::vector<bool> finite(program_.values_.size(), true);
    for (Instruction& in : code) {
      if (in.op != Op::plus && in.op != Op::minus && in.op != Op::times) continue;
      const bool never_beyond = stays_finite(in, finite);
      if (!never_beyond && tested[in.result]) continue;
      in.op = in.op == Op::plus ? Op::plus_passed_on
              : in.op == Op::minus ? Op::minus_passed_on
                                   : Op::times_passed_on;
      finite[in.result] = never_beyond;
    }
  }

  // Whether a sum, difference or product is a finite number whatever its operands: one of them is
  // a finite number and the other a constant that cannot take it beyond the doubles. That is a
  // constant below 2^970 in a sum or difference, half an ulp of the largest double, and one of
  // magnitude at most 1 in a product.
  bool stays_finite(const Instruction& in, const std::vector<bool>& finite) const {
    const auto bounded_by_constant = [&](uint32_t constant, uint32_t other) {
      if (!is_constant_[constant] || !finite[other]) return false;
      const double c = std::fabs(program_.values_[constant]);
      return in.op == Op::times ? c <= 1 : c < 0x1p970;
    };
    return bounded_by_constant(in.a, in.b) || bounded_by_constant(in.b, in.a);
  }

  // Per slot: whether an instruction of the code reads it from the slot rather than as the value
  // of one of the two instructions before it, or the root is read from it.
  std::vector<bool> slots_read(const std::vector<Instruction>& code, uint32_t root_slot) const {
    std::vector<bool> read(program_.values_.size(), false);
    for (const Instruction& in : code) {
      const bool binary = evaluation::is_evaluated_operator(kind_of(in.op));
      switch (in.operands) {
        case Operands::in_slots:
          read[in.a] = true;
          if (binary) read[in.b] = true;
          break;
        case Operands::left_is_last:
          if (binary) read[in.b] = true;
          break;
        case Operands::right_is_last: read[in.a] = true; break;
        default: break;
      }
    }
    if (code.empty() || code.back().result != root_slot) read[root_slot] = true;
    return read;
  }

  static void set_handlers(std::vector<Instruction>& code, const std::vector<bool>& slots_read) {
    for (Instruction& in : code) in.handler = handler_of(in.op, in.operands, slots_read[in.result]);
  }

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

  // The operands are compiled: their slots are on top of the results, in the order the
  // evaluator reached them. A function's argument stands in both operand places.
  void combine(const Tprvek* node) {
    const TNodeKind kind = node->kind;
    const uint32_t reached_last = pop_result();
    uint32_t left = reached_last;
    uint32_t right = reached_last;
    if (evaluation::is_evaluated_operator(kind)) {
      const uint32_t reached_first = pop_result();
      const bool right_first = evaluation::right_operand_first(kind);
      left = right_first ? reached_last : reached_first;
      right = right_first ? reached_first : reached_last;
    }
    results_.push_back(instruction_slot(op_for(kind, right), left, right));
  }

  uint32_t pop_result() {
    const uint32_t slot = results_.back();
    results_.pop_back();
    return slot;
  }

  // The operation of the kind; a power whose exponent is a whole constant gets one that skips
  // the tests that the constant decides already.
  Op op_for(TNodeKind kind, uint32_t right) const {
    const Op op = op_of(kind);
    if (op != Op::power || !is_constant_[right]) return op;
    const double r = program_.values_[right];
    if (!evaluation::is_whole_nonzero_exponent(r)) return op;
    if (r == 2) return Op::square;
    if (r == 3) return Op::cube;
    return Op::power_by_integer;
  }

  uint32_t new_slot(double value, bool defined, bool constant = false, bool reads_x = false) {
    program_.values_.push_back(value);
    program_.flags_.push_back(defined ? 1 : 0);
    is_constant_.push_back(constant && defined);
    reads_x_.push_back(reads_x);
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
    if (added) place->second = new_slot(value, true, true);
    return place->second;
  }

  uint32_t live_slot(const Tprvek* leaf) {
    const auto [place, added] = live_leaves_.try_emplace(leaf, 0);
    if (added) {
      const bool is_x = leaf->kind == kVariableX;
      place->second = new_slot(0.0, true, false, is_x);
      (is_x ? x_leaves_ : other_leaves_).push_back({&leaf->value, place->second});
    }
    return place->second;
  }

  uint32_t instruction_slot(Op op, uint32_t a, uint32_t b) {
    if (is_foldable(op) && is_constant_[a] && is_constant_[b]) {
      bool defined = true;
      const double value = evaluation::node_rule(kind_of(op), program_.values_[a],
                                                 program_.values_[b], [] { return 0.0; }, defined);
      if (defined) return constant_slot(value);
    }
    uint32_t* place = table_.find(op, a, b);
    if (*place != 0) return code_[*place - 1].result;
    const uint32_t slot = new_slot(0.0, true, false, reads_x_[a] || reads_x_[b]);
    code_.push_back({op, Operands::in_slots, 0, slot, a, b});
    table_.record(place);
    if (needs_tolerance(op)) program_.uses_tolerance_ = true;
    return slot;
  }

  // Marks in each instruction the operands computed by the two instructions just before it.
  // `first_last` is the slot whose value the run holds as the last one before the first
  // instruction, if any.
  static void set_operands(std::vector<Instruction>& code, uint32_t first_last) {
    const uint32_t none = UINT32_MAX;
    for (std::size_t n = 0; n < code.size(); ++n) {
      Instruction& in = code[n];
      const uint32_t last = n >= 1 ? code[n - 1].result : first_last;
      const uint32_t before_last = n >= 2 ? code[n - 2].result : n == 1 ? first_last : none;
      const bool binary = evaluation::is_evaluated_operator(kind_of(in.op));
      in.operands = Operands::in_slots;
      if (binary && in.a == before_last && in.b == last) {
        in.operands = Operands::left_before_last_right_last;
      } else if (binary && in.a == last && in.b == before_last) {
        in.operands = Operands::left_last_right_before_last;
      } else if (in.a == last) {
        in.operands = Operands::left_is_last;
      } else if (binary && in.b == last) {
        in.operands = Operands::right_is_last;
      }
    }
  }

  TEvalProgram& program_;
  std::vector<Instruction> code_;  // every instruction, in the evaluator's order
  InstructionTable table_;
  std::vector<Pending> pending_;
  std::vector<uint32_t> results_;  // slots of the operands compiled and not yet combined
  std::vector<bool> is_constant_;  // per slot: a defined value known when compiling
  std::vector<bool> reads_x_;      // per slot: its value depends on x
  std::vector<TEvalProgram::LiveLeaf> x_leaves_;
  std::vector<TEvalProgram::LiveLeaf> other_leaves_;
  std::unordered_map<uint64_t, uint32_t> constants_;  // by the bits of the value
  std::unordered_map<const Tprvek*, uint32_t> live_leaves_;
  uint32_t undefined_slot_ = 0;
  bool has_undefined_slot_ = false;
};

TEvalProgram::TEvalProgram(const Tprvek* root) {
  TEvalProgramCompiler compiler(*this);
  root_ = compiler.compile(root);
  set_handler_addresses();
  root_is_last_ = sample_code_.size() > 1 && sample_code_[sample_code_.size() - 2].result == root_;
  if (instruction_count() == 0 && live_leaves_.size() == 1 && live_leaves_[0].slot == root_) {
    root_leaf_ = live_leaves_[0].source;
  }
  tolerance_density_ = samples_per_pixel;
  tolerance_px_bits_ = std::bit_cast<uint64_t>(scale.px_per_unit);
  tolerance_ = evaluation::current_zero_tolerance();
}

TEvalProgram TEvalProgram::reading_leaf_from(const double* leaf, const double* source) const {
  TEvalProgram copy(*this);
  for (LiveLeaf& live : copy.live_leaves_) {
    if (live.source == leaf) live.source = source;
  }
  if (copy.root_leaf_ == leaf) copy.root_leaf_ = source;
  return copy;
}

// Reads the leaves other than x into their slots and runs the instructions that do not read x,
// without flags; remembers the bits it ran with and whether every value was defined.
TEvalProgram::ParameterValues TEvalProgram::compute_parameter_values() {
  double* const v = values_.data();
  ParameterValues outcome = ParameterValues::defined;
  const LiveLeaf* others = live_leaves_.data() + x_leaf_count_;
  for (std::size_t i = 0; i < parameter_bits_.size(); ++i) {
    const double value = *others[i].source;
    parameter_bits_[i] = std::bit_cast<uint64_t>(value);
    if (!std::isfinite(value)) outcome = ParameterValues::undefined;
    v[others[i].slot] = value;
  }
  const double zero = parameter_code_uses_tolerance_ ? zero_tolerance() : 0.0;
  parameter_tolerance_bits_ = std::bit_cast<uint64_t>(zero);
  bool defined = true;
  if (outcome == ParameterValues::defined) run<false>(defined);
  if (!defined) outcome = ParameterValues::undefined;
  parameter_values_ = outcome;
  return outcome;
}

TEvalProgram::ParameterValues TEvalProgram::parameter_values_now() {
  if (has_undefined_constant_) return ParameterValues::undefined;
  if (parameter_values_hold()) return ParameterValues::defined;
  return compute_parameter_values();
}

// Runs a part of the code without flags, over the values in the slots. For the samples it reads
// x first and gives the root's value, or hands over to the run with flags at the first value
// that is not defined. For the parameters it clears ok at the first value that is not defined.
template <bool kForSamples>
double TEvalProgram::run(bool& ok, const void* const** handlers) {
  // Each handler ends in a jump of its own to the handler of the next instruction (labels as
  // values, a GCC and Clang extension), whose address the instruction holds: no loop test and no
  // shared jump to predict.
  static const void* const kHandlers[] = {
#define RALVEX_OPERAND_LABELS(OP)                                                            \
  &&OP##_in_slots, &&OP##_in_slots_unwritten, &&OP##_left_is_last,                           \
      &&OP##_left_is_last_unwritten, &&OP##_right_is_last, &&OP##_right_is_last_unwritten,   \
      &&OP##_left_before_last_right_last, &&OP##_left_before_last_right_last_unwritten,      \
      &&OP##_left_last_right_before_last, &&OP##_left_last_right_before_last_unwritten,
      RALVEX_OPERAND_LABELS(plus) RALVEX_OPERAND_LABELS(minus) RALVEX_OPERAND_LABELS(times)
      RALVEX_OPERAND_LABELS(divide) RALVEX_OPERAND_LABELS(power) RALVEX_OPERAND_LABELS(sin)
      RALVEX_OPERAND_LABELS(cos) RALVEX_OPERAND_LABELS(tg) RALVEX_OPERAND_LABELS(abs)
      RALVEX_OPERAND_LABELS(ln) RALVEX_OPERAND_LABELS(cotg) RALVEX_OPERAND_LABELS(arcsin)
      RALVEX_OPERAND_LABELS(arccos) RALVEX_OPERAND_LABELS(arctg)
      RALVEX_OPERAND_LABELS(arccotg) RALVEX_OPERAND_LABELS(sgn)
      RALVEX_OPERAND_LABELS(power_by_integer) RALVEX_OPERAND_LABELS(square)
      RALVEX_OPERAND_LABELS(cube) RALVEX_OPERAND_LABELS(plus_passed_on)
      RALVEX_OPERAND_LABELS(minus_passed_on) RALVEX_OPERAND_LABELS(times_passed_on)
#undef RALVEX_OPERAND_LABELS
      &&end_of_code,
  };
  static_assert(std::size(kHandlers) == kEndOfCode + 1);
  if (handlers != nullptr) {
    *handlers = kHandlers;
    return 0.0;
  }
  double* const v = values_.data();
  const Instruction* in = nullptr;
  double zero = 0;
  double last = 0;         // the value of the instruction before, kept out of memory
  double before_last = 0;  // and of the one before that
  if constexpr (kForSamples) {
    if (x_leaf_count_ == 1) {  // as in every tree the parser makes
      const double x = *live_leaves_[0].source;
      if (!std::isfinite(x)) return evaluate_with_flags(ok);
      v[live_leaves_[0].slot] = x;
      last = x;
    } else {
      const LiveLeaf* const x_leaves_end = live_leaves_.data() + x_leaf_count_;
      for (const LiveLeaf* leaf = live_leaves_.data(); leaf != x_leaves_end; ++leaf) {
        const double value = *leaf->source;
        if (!std::isfinite(value)) return evaluate_with_flags(ok);
        v[leaf->slot] = value;
      }
    }
    if (sample_code_uses_tolerance_) zero = zero_tolerance();
    in = sample_code_.data();
  } else {
    zero = std::bit_cast<double>(parameter_tolerance_bits_);
    in = parameter_code_.data();
  }
  // Where the tolerance is no finite number, nearly every rule that asks for it gives an
  // undefined value; the run with flags sees to all of them, so the rules here need not check.
  if (!std::isfinite(zero)) {
    if constexpr (kForSamples) return evaluate_with_flags(ok);
    ok = false;
    return 0.0;
  }
  using namespace evaluation;
#define RALVEX_INLINE __attribute__((always_inline))  // each handler has its rule in itself
  // The rules over a left and a right operand value; functions use the left one. They take
  // the tolerance and the rest by value, so nothing of theirs needs a place in memory.
  const FiniteTolerance tolerance{zero};
  const auto plus = [](double l, double r, bool& ok) { return plus_rule(l, r, ok); };
  const auto minus = [](double l, double r, bool& ok) { return minus_rule(l, r, ok); };
  const auto times = [](double l, double r, bool& ok) { return times_rule(l, r, ok); };
  const auto plus_passed_on = [](double l, double r, bool&) { return l + r; };
  const auto minus_passed_on = [](double l, double r, bool&) { return l - r; };
  const auto times_passed_on = [](double l, double r, bool&) { return l * r; };
  const auto divide = [tolerance](double l, double r, bool& ok) {
    return divide_rule(l, r, tolerance, ok);
  };
  // The power rule is called, not written into its handlers; it clears a flag of its own, so
  // that the flag of the handler can stay in a register.
  const auto power = [tolerance](double l, double r, bool& ok) {
    bool defined = true;
    const double value = power_rule(l, r, tolerance, defined);
    if (!defined) ok = false;
    return value;
  };
  const auto sin = [](double u, double, bool&) { return sin_rule(u); };
  const auto cos = [](double u, double, bool&) { return cos_rule(u); };
  const auto tg = [tolerance](double u, double, bool& ok) { return tg_rule(u, tolerance, ok); };
  const auto abs = [](double u, double, bool&) { return abs_rule(u); };
  const auto ln = [](double u, double, bool& ok) { return ln_rule(u, ok); };
  const auto cotg = [tolerance](double u, double, bool& ok) {
    return cotg_rule(u, tolerance, ok);
  };
  const auto arcsin = [](double u, double, bool& ok) { return arcsin_rule(u, ok); };
  const auto arccos = [](double u, double, bool& ok) { return arccos_rule(u, ok); };
  const auto arctg = [](double u, double, bool&) { return arctg_rule(u); };
  const auto arccotg = [](double u, double, bool&) { return arccotg_rule(u); };
  const auto sgn = [tolerance](double u, double, bool& ok) { return sgn_rule(u, tolerance, ok); };
  const bool as_integer = takes_whole_exponent_as_integer(zero);
  const auto power_by_integer = [as_integer, &power](double l, double r, bool& ok) RALVEX_INLINE {
    return as_integer ? integral_power_n(l, static_cast<int64_t>(r), ok) : power(l, r, ok);
  };
  const auto square = [as_integer, &power](double l, double r, bool& ok) RALVEX_INLINE {
    return as_integer ? square_rounded_once(l, ok) : power(l, r, ok);
  };
  const auto cube = [as_integer, &power](double l, double r, bool& ok) RALVEX_INLINE {
    return as_integer ? cube_n(l, ok) : power(l, r, ok);
  };


  double result = 0;
  goto* in->address;

#define RALVEX_HANDLER(LABEL, OP, LEFT, RIGHT, WRITE) \
  LABEL : {                                           \
    bool defined = true;                              \
    result = OP(LEFT, RIGHT, defined);                \
    if (!defined) goto undefined;                     \
    WRITE;                                            \
    before_last = last;                               \
    last = result;                                    \
    ++in;                                             \
    goto* in->address;                                \
  }
#define RALVEX_OPERAND_CASE(OP, OPERANDS, LEFT, RIGHT)                         \
  RALVEX_HANDLER(OP##_##OPERANDS, OP, LEFT, RIGHT, v[in->result] = result) \
  RALVEX_HANDLER(OP##_##OPERANDS##_unwritten, OP, LEFT, RIGHT, (void)0)
#define RALVEX_OPERAND_CASES(OP)                                              \
  RALVEX_OPERAND_CASE(OP, in_slots, v[in->a], v[in->b])                       \
  RALVEX_OPERAND_CASE(OP, left_is_last, last, v[in->b])                       \
  RALVEX_OPERAND_CASE(OP, right_is_last, v[in->a], last)                      \
  RALVEX_OPERAND_CASE(OP, left_before_last_right_last, before_last, last)     \
  RALVEX_OPERAND_CASE(OP, left_last_right_before_last, last, before_last)
  RALVEX_OPERAND_CASES(plus)
  RALVEX_OPERAND_CASES(minus)
  RALVEX_OPERAND_CASES(times)
  RALVEX_OPERAND_CASES(divide)
  RALVEX_OPERAND_CASES(power)
  RALVEX_OPERAND_CASES(sin)
  RALVEX_OPERAND_CASES(cos)
  RALVEX_OPERAND_CASES(tg)
  RALVEX_OPERAND_CASES(abs)
  RALVEX_OPERAND_CASES(ln)
  RALVEX_OPERAND_CASES(cotg)
  RALVEX_OPERAND_CASES(arcsin)
  RALVEX_OPERAND_CASES(arccos)
  RALVEX_OPERAND_CASES(arctg)
  RALVEX_OPERAND_CASES(arccotg)
  RALVEX_OPERAND_CASES(sgn)
  RALVEX_OPERAND_CASES(power_by_integer)
  RALVEX_OPERAND_CASES(square)
  RALVEX_OPERAND_CASES(cube)
  RALVEX_OPERAND_CASES(plus_passed_on)
  RALVEX_OPERAND_CASES(minus_passed_on)
  RALVEX_OPERAND_CASES(times_passed_on)
#undef RALVEX_OPERAND_CASES
#undef RALVEX_OPERAND_CASE
#undef RALVEX_HANDLER
#undef RALVEX_INLINE
undefined:
  if constexpr (kForSamples) {
    return evaluate_with_flags(ok);
  } else {
    ok = false;
    return 0.0;
  }
end_of_code:
  if constexpr (kForSamples) {
    return root_is_last_ ? last : v[root_];
  } else {
    return 0.0;
  }
}

template double TEvalProgram::run<true>(bool& ok, const void* const** handlers);

void TEvalProgram::set_handler_addresses() {
  bool unused = true;
  const void* const* handlers = nullptr;
  run<false>(unused, &handlers);
  for (Instruction& in : parameter_code_) in.address = handlers[in.handler];
  run<true>(unused, &handlers);
  for (Instruction& in : sample_code_) in.address = handlers[in.handler];
}

// The run that follows the flag as the evaluator does: each slot holds what its subtree gives
// when entered with the flag true, and each use applies the flag with which the evaluator
// enters it there.
double TEvalProgram::evaluate_with_flags(bool& ok) {
  // Under the bits of its last run, parameter_code_ gives its slots the same values and flags
  // again; under any other bits what it gave before no longer holds.
  if (parameter_values_ != ParameterValues::unknown && !parameters_unchanged()) {
    parameter_values_ = ParameterValues::unknown;
  }
  double* v = values_.data();
  uint8_t* f = flags_.data();
  for (const LiveLeaf& leaf : live_leaves_) {
    bool defined = true;
    v[leaf.slot] = evaluation::leaf_value(*leaf.source, defined);
    f[leaf.slot] = defined;
  }
  const double zero = uses_tolerance_ ? zero_tolerance() : 0.0;
  const auto tolerance = [zero] { return zero; };
  const auto run_with_flags = [&](const Instruction& in) {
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
  };
  for (const std::vector<Instruction>* code : {&parameter_code_, &sample_code_}) {
    for (std::size_t i = 0; i + 1 < code->size(); ++i) run_with_flags((*code)[i]);
  }
  ok = f[root_] != 0;
  return v[root_];
}
