/*
 * Checks the circular, doubly linked function list: the links and fields of appended entries, the
 * order of walks both ways, and which tree nodes go when entries are removed or the list is
 * cleared. Each test parses formulas into trees and hands them to a list. Ownership is checked by
 * comparing the global counts of live nodes and cells before and after, so a baseline must be
 * taken at the right moment, with the shared leaves it relies on already made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math_stuff.h"
#include "objekty.h"
#include "zasfce.h"

namespace {

class FunctionList : public ::testing::Test {
 protected:
  void SetUp() override { create_calculation_state(96); }
  // Lists are locals of the test bodies, so they are destroyed before the shared state is released
  // here.
  void TearDown() override { release_calculation_state(); }

  TNodeRef parse(const char* formula) {
    int32_t error = 0;
    TNodeRef tree = parse_formula(formula, error);
    EXPECT_EQ(error, 0) << formula;
    return tree;
  }

  // The head is a sentinel, not an entry: the walk stops on coming back to it, so an empty list
  // gives no names.
  static std::vector<std::string> oldest_first(const Tzasfce& list) {
    std::vector<std::string> names;
    for (Tvyraz* e = list.head->next; e != list.head; e = e->next) names.push_back(e->name);
    return names;
  }
  static std::vector<std::string> newest_first(const Tzasfce& list) {
    std::vector<std::string> names;
    for (Tvyraz* e = list.head->prev; e != list.head; e = e->prev) names.push_back(e->name);
    return names;
  }
};

TEST_F(FunctionList, AppendingMakesTheNewestEntryWithAutomaticDetailAndLegend) {
  Tzasfce list;
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head->next, list.head);
  EXPECT_EQ(list.head->prev, list.head);

  TNodeRef tree = parse("x^2");
  list.append_function(tree, 0, 0x0000FF, 3, "f1(x)");
  // Fatal on purpose: in an empty list head->next is the head itself, and the checks below would
  // read the sentinel as an entry.
  ASSERT_EQ(list.count, 1);
  Tvyraz* entry = list.head->next;
  EXPECT_EQ(list.head->prev, entry);
  EXPECT_EQ(entry->next, list.head);
  EXPECT_EQ(entry->prev, list.head);
  EXPECT_EQ(entry->index, 0);
  EXPECT_EQ(entry->name, "f1(x)");
  EXPECT_EQ(entry->color, 0x0000FFu);
  EXPECT_EQ(entry->pen_width, 3);
  EXPECT_EQ(entry->detail, 0);
  EXPECT_TRUE(entry->draw_formula);
  EXPECT_EQ(entry->tree, tree);  // taken over, not copied
}

TEST_F(FunctionList, WalksGoNewestFirstForCurvesAndOldestFirstForTheLegend) {
  Tzasfce list;
  list.append_function(parse("x"), 0, clBlack, 1, "A");
  list.append_function(parse("x+1"), 1, clBlack, 1, "B");
  list.append_function(parse("x+2"), 2, clBlack, 1, "C");
  EXPECT_EQ(oldest_first(list), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(newest_first(list), (std::vector<std::string>{"C", "B", "A"}));

  // The middle entry, so removal has to mend the links of a neighbour on each side; walking both
  // ways checks both.
  Tvyraz* b = list.head->next->next;
  list.remove_function(b);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(oldest_first(list), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(newest_first(list), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(list.head->prev->index, 2);  // renumbering is the caller's
}

TEST_F(FunctionList, RemovalFreesTheTreeButNotTheSharedLeaves) {
  Tzasfce list;
  list.append_function(parse("x*a"), 0, clBlack, 1, "uses x and a");
  TNodeRef a = parameter_slot('a' - kParameterCharOffset);
  ASSERT_NE(a, nullptr);
  a->node->value = 4;
  // Taken after the first parse, so x, a and the product node are already counted.
  const int64_t nodes_before = live_node_count();

  list.append_function(parse("x^2 + a"), 1, clBlack, 1, "second");
  EXPECT_EQ(live_node_count(), nodes_before + 3);  // +, ^ and 2
  list.remove_function(list.head->prev);
  EXPECT_EQ(live_node_count(), nodes_before);

  list.append_function(parse("x"), 1, clBlack, 1, "lone x");
  list.append_function(parse("a"), 2, clBlack, 1, "lone a");
  list.remove_function(list.head->prev);
  // The newest entry is now "lone x", since the line above took "lone a".
  list.remove_function(list.head->prev);
  EXPECT_EQ(live_node_count(), nodes_before);
  EXPECT_EQ(list.count, 1);

  // The first tree still sees x and a.
  x_node->node->value = 3;
  bool ok = true;
  // 3 * 4 = 12; a freed or replaced leaf would not carry both values set here.
  EXPECT_EQ(evaluate(list.head->next->tree->node, ok), 12.0);
  EXPECT_TRUE(ok);

  // Unlike x and a, a number leaf belongs to its entry: one node more, and gone with it.
  list.append_function(parse("7"), 1, clBlack, 1, "lone number");
  EXPECT_EQ(live_node_count(), nodes_before + 1);
  list.remove_function(list.head->prev);
  EXPECT_EQ(live_node_count(), nodes_before);
}

TEST_F(FunctionList, ClearingEmptiesTheListAndAnEmptyListStaysEmpty) {
  Tzasfce list;
  const int64_t nodes_before = live_node_count();
  const int64_t cells_before = live_cell_count();
  list.clear_functions();
  EXPECT_EQ(list.count, 0);

  list.append_function(parse("sin(x) + 1"), 0, clBlack, 1, "f1(x)");
  list.append_function(parse("b*x"), 1, clBlack, 1, "f2(x)");
  list.clear_functions();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head->next, list.head);
  EXPECT_EQ(list.head->prev, list.head);
  // Only the parameter b, a shared leaf, is left of what the parses made.
  EXPECT_EQ(live_node_count(), nodes_before + 1);
  EXPECT_EQ(live_cell_count(), cells_before + 1);
}

}  // namespace
