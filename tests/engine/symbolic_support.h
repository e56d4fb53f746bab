// Fixture and helpers of the derivative, simplifier and Taylor polynomial tests.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "math_stuff.h"
#include "objekty.h"
#include "tree_shape.h"

namespace symbolic_test {

// A tree owned by the test, freed when it goes.
class Tree {
 public:
  explicit Tree(TNodeRef root = nullptr) : root_(root) {}
  ~Tree() { free_tree(root_); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  TNodeRef& get() { return root_; }
  TNodeRef get() const { return root_; }
  std::string shape() const { return tree_shape(root_); }

 private:
  TNodeRef root_;
};

inline TNodeRef parsed(const std::string& text) {
  int32_t error = 0;
  TNodeRef tree = parse_formula(text, error);
  EXPECT_EQ(error, 0) << text;
  return tree;
}

inline TNodeRef function_of(int32_t kind, TNodeRef argument) {
  TNodeRef cell = new_node(kind, 0);
  cell->node->left = argument;
  return cell;
}

inline TNodeRef operator_of(int32_t kind, TNodeRef left, TNodeRef right) {
  TNodeRef cell = new_node(kind, 0);
  cell->node->left = left;
  cell->node->right = right;
  return cell;
}

// Same kinds, numbers equal to the bit, and the very same shared leaf cells.
inline bool identical_trees(TNodeRef a, TNodeRef b) {
  if (a == nullptr || b == nullptr) return a == b;
  const Tprvek* p = a->node;
  const Tprvek* q = b->node;
  if (p->kind != q->kind) return false;
  if (is_shared_leaf_kind(p->kind)) return a == b;
  if (std::bit_cast<uint64_t>(p->value) != std::bit_cast<uint64_t>(q->value)) return false;
  return identical_trees(p->left, q->left) && identical_trees(p->right, q->right);
}

// Each test starts from a fresh calculation state (96 pixels per inch, density 15) with
// parse_error 0, and must leave no node or cell alive once the state is released.
class SymbolicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    create_calculation_state(96);
    parse_error = 0;
  }
  void TearDown() override {
    release_calculation_state();
    EXPECT_EQ(live_node_count(), 0) << "nodes leaked";
    EXPECT_EQ(live_cell_count(), 0) << "cells leaked";
  }

  // Sets the value of a parameter that a parsed formula has created.
  static void set_parameter(char name, double value) {
    TNodeRef cell = parameter_slot(static_cast<unsigned char>(name) - kParameterCharOffset);
    ASSERT_NE(cell, nullptr) << name;
    cell->node->value = value;
  }
  static void set_x(double value) { x_node->node->value = value; }
};

}  // namespace symbolic_test
