/*
 * Tests the global calculation state, the ownership of formula trees and the work lists.
 * create_calculation_state sets up the shared x leaf, the two lists and the scale, and
 * release_calculation_state must give everything back; parsing fills the parameter slots in
 * between. Trees own their inner nodes and numbers but merely borrow x and the parameters, which
 * the tests prove by counting live nodes and cells around each operation. The work lists hold
 * references to nodes without owning them, and their tests check order, levels and count after
 * every kind of move.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math_stuff.h"
#include "objekty.h"
#include "tree_shape.h"

namespace {

class CalculationState : public ::testing::Test {
 protected:
  void SetUp() override { create_calculation_state(96); }
  void TearDown() override { release_calculation_state(); }

  // A parse error is reported but does not stop the test. The caller owns the returned tree, apart
  // from its shared leaves.
  static TNodeRef parsed(const std::string& formula) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    return tree;
  }
};

// Pixels per centimetre are dpi / 2.54: 96 / 2.54 is 37.795 and 300 / 2.54 is 118.11. A unit of 2
// cm doubles only px_per_unit.
TEST_F(CalculationState, ScaleAtNinetySixDpiAndItsRoundTripThroughThePrinter) {
  EXPECT_DOUBLE_EQ(scale.px_per_unit, 37.79527559055118);
  EXPECT_DOUBLE_EQ(scale.px_per_cm, 37.79527559055118);
  scale.set_unit_length(2);
  EXPECT_DOUBLE_EQ(scale.px_per_unit, 75.59055118110236);
  scale.set_unit_length(1);
  scale.set_dpi(300);
  EXPECT_DOUBLE_EQ(scale.px_per_cm, 118.11023622047244);
  // The comparisons after this are exact on purpose: going to 300 dpi and back must leave no
  // rounding drift.
  scale.set_dpi(96);
  EXPECT_EQ(scale.px_per_unit, 37.79527559055118);
  EXPECT_EQ(scale.unit_cm, 1.0);
}

// Works without the fixture, because creation and release are themselves under test. The globals
// get odd values first, so that the checks show creation resetting them rather than finding them
// already right.
TEST(CalculationStateLifecycle, CreatedAsTheMainWindowDoesAndReleasedWithoutATrace) {
  const int64_t nodes = live_node_count();
  const int64_t cells = live_cell_count();
  parse_error = 3;
  samples_per_pixel = 2;
  text_size = 40;
  create_calculation_state(120);
  EXPECT_EQ(parse_error, 0);
  EXPECT_EQ(last_parsed, nullptr);
  ASSERT_NE(output_queue, nullptr);
  ASSERT_NE(operator_stack, nullptr);
  EXPECT_EQ(output_queue->count, 0);
  EXPECT_EQ(operator_stack->count, 0);
  ASSERT_NE(x_node, nullptr);
  EXPECT_EQ(x_node->node->kind, kVariableX);
  EXPECT_EQ(x_node->node->value, 0.0);
  EXPECT_EQ(scale.dpi, 120);
  EXPECT_EQ(scale.unit_cm, 1.0);
  EXPECT_EQ(samples_per_pixel, 15);
  EXPECT_EQ(text_size, 20);
  for (TNodeRef slot : parameters) EXPECT_EQ(slot, nullptr);

  TNodeRef tree = nullptr;
  {
    int32_t error = 0;
    tree = parse_formula("a*x + b", error);
  }
  // Leaves the cells of a, b and x alive; release_calculation_state has to free those, or the
  // counts at the end would stay too high.
  free_tree(tree);
  release_calculation_state();
  EXPECT_EQ(x_node, nullptr);
  EXPECT_EQ(output_queue, nullptr);
  EXPECT_EQ(operator_stack, nullptr);
  for (TNodeRef slot : parameters) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(live_node_count(), nodes);
  EXPECT_EQ(live_cell_count(), cells);
}

// ---- free, copy, variables -------------------------------------------------------------------

TEST_F(CalculationState, FreeingNeverFreesASharedLeaf) {
  TNodeRef none = nullptr;
  const int64_t nodes = live_node_count();
  free_tree(none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(live_node_count(), nodes);

  // This tree lives through all the frees below. If one of them released a shared leaf, evaluating
  // it would no longer give 3 * 4 = 12.
  TNodeRef user = parsed("x*a");  // another tree that uses both leaves
  // 'a' is 97, so its slot is 47, which is also the node's kind as checked further down.
  TNodeRef a = parameter_slot('a' - 50);
  x_node->node->value = 3;
  a->node->value = 4;
  for (const char* formula : {"x", "a"}) {
    TNodeRef tree = parsed(formula);
    free_tree(tree);
    EXPECT_EQ(tree, nullptr);
  }
  EXPECT_EQ(x_node->node->value, 3);
  EXPECT_EQ(a->node->value, 4);
  bool ok = true;
  EXPECT_EQ(evaluate(user->node, ok), 12);

  // x ^ 2 + a: the +, the ^ and the number 2 go, x and a stay.
  TNodeRef tree = parsed("x^2+a");
  const int64_t nodes_with_tree = live_node_count();
  const int64_t cells_with_tree = live_cell_count();
  free_tree(tree);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(nodes_with_tree - live_node_count(), 3);
  EXPECT_EQ(cells_with_tree - live_cell_count(), 3);
  EXPECT_EQ(parameter_slot('a' - 50), a);
  EXPECT_EQ(a->node->kind, 47);
  EXPECT_EQ(evaluate(user->node, ok), 12);
  EXPECT_TRUE(ok);
  free_tree(user);
}

TEST_F(CalculationState, CopySharesOnlyTheSharedLeaves) {
  TNodeRef tree = parsed("sin(x)*a + 2.5 - e*pi");
  const int64_t nodes = live_node_count();
  TNodeRef copy = copy_tree(tree);
  EXPECT_EQ(tree_shape(copy), tree_shape(tree));
  // +(*(sin(x), a), -(2.5, *(e, pi))): eight fresh nodes, x and a shared.
  EXPECT_EQ(live_node_count() - nodes, 8);
  const Tprvek* product = copy->node->left->node;
  EXPECT_NE(copy, tree);
  EXPECT_NE(copy->node->left, tree->node->left);
  EXPECT_EQ(product->left->node->left, x_node);
  EXPECT_EQ(product->right, parameter_slot('a' - 50));

  free_tree(copy);
  EXPECT_EQ(live_node_count(), nodes);
  // With x at 0 the product sin(x)*a vanishes, leaving 2.5 - e*pi. The original is evaluated after
  // its copy was freed, so a node wrongly shared between them would show here.
  x_node->node->value = 0;
  bool ok = true;
  EXPECT_DOUBLE_EQ(evaluate(tree->node, ok), 2.5 - 2.718281828459045 * 3.141592653589793);
  free_tree(tree);
}

// A parameter is a variable but not x, while e and pi are neither. Whatever holds x therefore also
// has a variable.
TEST_F(CalculationState, HasVariableAndHasX) {
  const struct {
    const char* formula;
    bool variable;
    bool x;
  } cases[] = {
      {"2 + pi", false, false}, {"a", true, false},          {"x", true, true},
      {"2 * sin(b)", true, false}, {"e ^ (1 / x)", true, true}, {"2 log 8", false, false},
      {"1 - cos(2 * (3 + z))", true, false},
  };
  for (const auto& c : cases) {
    TNodeRef tree = parsed(c.formula);
    EXPECT_EQ(has_variable(tree), c.variable) << c.formula;
    EXPECT_EQ(has_x(tree), c.x) << c.formula;
    free_tree(tree);
  }
}

TEST_F(CalculationState, ReleasingAParameterEmptiesItsSlotAndALaterUseMakesItAnew) {
  TNodeRef tree = parsed("c");
  parameter_slot('c' - 50)->node->value = 9;
  // The tree parsed from a bare parameter is the slot's own cell, so tree must not be read again
  // until it is reassigned below. The new cell starts at 1, not at the old 9.
  release_parameter('c' - 50);
  EXPECT_EQ(parameter_slot('c' - 50), nullptr);
  tree = parsed("c");
  EXPECT_EQ(tree->node->value, 1.0);
}

// ---- the work lists ------------------------------------------------------------------------

class WorkList : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t kind : {kPlus, kMinus, kTimes, kDivide}) nodes.push_back(new_node(kind, 0));
  }
  // The fixture owns the nodes and the lists only refer to them, so popping or moving entries
  // never has to free a node.
  void TearDown() override {
    for (TNodeRef& node : nodes) free_tree(node);
  }

  // Kind and level of the entries from the oldest to the newest; checks the chain both ways.
  static std::vector<std::pair<int32_t, int32_t>> entries(const Tzas& list) {
    // The list is a ring through head, which carries no item: head->next is the oldest entry and
    // head->prev the newest. An empty list is head linked to itself.
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (TStackEntry* e = list.head->next; e != list.head; e = e->next) {
      EXPECT_EQ(e->next->prev, e);
      seen.emplace_back(e->item->node->kind, e->level);
    }
    EXPECT_EQ(static_cast<int32_t>(seen.size()), list.count);
    return seen;
  }

  using Entries = std::vector<std::pair<int32_t, int32_t>>;
  // The tests pick nodes by index, so this order must match the one in SetUp.
  std::vector<TNodeRef> nodes;  // +, -, *, /
  Tzas list;
  Tzas target;
};

// Popping an empty list returns null and leaves the count at 0 instead of taking it below.
TEST_F(WorkList, PushAndPop) {
  EXPECT_EQ(list.pop_entry(), nullptr);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head->next, list.head);
  TStackEntry* pushed = list.push_entry(nodes[0], 3);
  EXPECT_EQ(pushed->item, nodes[0]);
  list.push_entry(nodes[1], 4);
  EXPECT_EQ(entries(list), (Entries{{kPlus, 3}, {kMinus, 4}}));
  EXPECT_EQ(list.pop_entry(), nodes[1]);
  EXPECT_EQ(list.pop_entry(), nodes[0]);
  EXPECT_EQ(list.pop_entry(), nullptr);
  EXPECT_EQ(list.count, 0);
}

// Code that unlinks from the middle must lower count itself; entries would otherwise find two
// entries against a count of 3.
TEST_F(WorkList, UnlinkLeavesTheCountToTheCaller) {
  list.push_entry(nodes[0], 1);
  TStackEntry* middle = list.push_entry(nodes[1], 1);
  list.push_entry(nodes[2], 1);
  list.unlink_entry(middle);
  EXPECT_EQ(list.count, 3);
  list.count = 2;
  EXPECT_EQ(entries(list), (Entries{{kPlus, 1}, {kTimes, 1}}));
}

// Entries move one at a time from the newest end, so the run arrives reversed: - then * in the
// list becomes * then - in the target.
TEST_F(WorkList, MoveLevelMovesTheNewestRunInReverseOrder) {
  list.push_entry(nodes[0], 1);
  list.push_entry(nodes[1], 2);
  list.push_entry(nodes[2], 2);
  list.move_level(&target, 1);  // the newest entry is of level 2: nothing moves
  EXPECT_EQ(list.count, 3);
  list.move_level(&target, 2);
  EXPECT_EQ(entries(list), (Entries{{kPlus, 1}}));
  EXPECT_EQ(entries(target), (Entries{{kTimes, 2}, {kMinus, 2}}));
  // The move stops at the first entry of another level.
  list.push_entry(nodes[3], 2);
  list.push_entry(nodes[1], 1);
  // Only the - just pushed moves. The + has level 1 as well but lies beneath the / of level 2,
  // where the move has already stopped.
  list.move_level(&target, 1);
  EXPECT_EQ(entries(list), (Entries{{kPlus, 1}, {kDivide, 2}}));
}

// Level -1 matches entries of every level, and a null target drops them instead of moving them.
TEST_F(WorkList, MoveLevelMinusOneEmptiesWithoutReleasingTheNodes) {
  for (TNodeRef node : nodes) list.push_entry(node, 1);
  const int64_t live = live_node_count();
  list.move_level(nullptr, -1);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head->prev, list.head);
  EXPECT_EQ(live_node_count(), live);
  EXPECT_EQ(nodes[2]->node->kind, kTimes);
}

// The cases pin the order of binding, loosest first: +, -, *, /. Each operator has a rank of its
// own, so an incoming - moves the * but leaves the +, and an incoming / does not even move the *.
TEST_F(WorkList, MoveByPriorityMovesTheEntriesOfTheLevelThatBindAtLeastAsTight) {
  const struct {
    int32_t kind;
    Entries left;
    Entries moved;
  } cases[] = {
      {kMinus, {{kDivide, 2}, {kPlus, 1}}, {{kTimes, 1}}},
      {kPlus, {{kDivide, 2}}, {{kTimes, 1}, {kPlus, 1}}},
      {kDivide, {{kDivide, 2}, {kPlus, 1}, {kTimes, 1}}, {}},
  };
  for (const auto& c : cases) {
    Tzas from;
    Tzas to;
    from.push_entry(nodes[3], 2);  // another level below: never reached
    from.push_entry(nodes[0], 1);
    from.push_entry(nodes[2], 1);
    from.move_by_priority(&to, 1, c.kind);
    EXPECT_EQ(entries(from), c.left) << c.kind;
    EXPECT_EQ(entries(to), c.moved) << c.kind;
  }
}

// Unlike move_level, the walk does not end at an entry that fails the test: / moves, + is passed
// over, and the older * beneath it still moves.
TEST_F(WorkList, MoveByPriorityPassesOverLooserEntriesOfItsLevel) {
  list.push_entry(nodes[2], 1);  // *
  list.push_entry(nodes[0], 1);  // +
  list.push_entry(nodes[3], 1);  // /
  list.move_by_priority(&target, 1, kTimes);
  EXPECT_EQ(entries(list), (Entries{{kPlus, 1}}));
  EXPECT_EQ(entries(target), (Entries{{kDivide, 1}, {kTimes, 1}}));
}

}  // namespace
