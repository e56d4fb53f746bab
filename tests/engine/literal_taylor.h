// The Taylor polynomial computed literally on plain trees, step by step as the rules say: each
// derivative a whole tree of its own, simplified in place, derived, freed. The engine's shared-
// subtree algorithm must give exactly what this gives.
#pragma once

#include "math_stuff.h"

inline TNodeRef new_operator_node(int32_t kind, TNodeRef left, TNodeRef right) {
  TNodeRef cell = new_node(kind, 0);
  cell->node->left = left;
  cell->node->right = right;
  return cell;
}

inline TNodeRef literal_taylor_polynomial(TNodeRef tree, uint8_t degree, bool& ok) {
  if (!ok) return nullptr;
  const double value = evaluate(tree->node, ok);
  if (!ok) return nullptr;
  TNodeRef polynomial = new_node(kNumber, value);
  long double factorial = 1;
  TNodeRef derivative = nullptr;
  for (int i = 1; i <= degree; ++i) {
    if (i == 1) {
      derivative = derive(tree);
    } else {
      simplify(derivative);
      TNodeRef next = derive(derivative);
      free_tree(derivative);
      derivative = next;
    }
    if (parse_error != 0) break;
    factorial *= i;
    const double c = evaluate(derivative->node, ok);
    if (!ok) {
      free_tree(polynomial);
    } else if (c != 0) {
      const double x0 = x_node->node->value;
      TNodeRef distance = new_operator_node(kMinus, x_node, new_node(kNumber, x0));
      TNodeRef term;
      if (i == 1) {
        term = new_operator_node(kTimes, new_node(kNumber, c), distance);
      } else {
        const double coefficient = static_cast<double>(static_cast<long double>(c) / factorial);
        term = new_operator_node(kTimes, new_node(kNumber, coefficient),
                                 new_operator_node(kPower, distance, new_node(kNumber, i)));
      }
      polynomial = new_operator_node(kPlus, polynomial, term);
    }
  }
  free_tree(derivative);
  if (parse_error != 0) free_tree(polynomial);
  return polynomial;
}
