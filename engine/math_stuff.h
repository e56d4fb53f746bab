// Formula text to expression tree, evaluation, value at a point, derivative, simplifier and
// Taylor polynomial.
#pragma once

#include <cstdint>
#include <string>

#include "objekty.h"

// Deepest tree the parser hands out. Deeper formulas are refused with error 1 before any tree
// exists, so every recursive walker (evaluator, text form, derivative, simplifier, Taylor
// polynomial, typesetting) stays well inside the stack.
constexpr int32_t kMaxTreeDepth = 1000;

// ---- tokenizer and parser --------------------------------------------------------------------
// Reads one token of the already lower-cased text (Windows-1250 bytes) from position pos
// (counting from 1). False, changing nothing but pos, when only blanks remain.
bool next_token(const std::string& text, int32_t& pos, int32_t& error, double& value,
                int32_t& kind);

// The root cell of a new tree, or nil with error 1, 2, 3, 4 or 6. The caller sets error to 0
// beforehand. Both work lists are empty again when it returns.
TNodeRef parse_formula(const std::string& text, int32_t& error);

// ---- evaluator -------------------------------------------------------------------------------
// The value of the tree at the current x and parameter values. Clears ok where the value is
// undefined and returns at once (0) when ok is already false. Never raises.
double evaluate(const Tprvek* node, bool& ok);

// The value of the tree at the point given as formula text; sets ok itself. Leaves x at the
// point's value.
double value_at_point(TNodeRef tree, const std::string& point_text, bool& ok);

// ---- derivative, simplifier, Taylor polynomial ------------------------------------------------
// The derivative with respect to x as a new, unsimplified tree (never nil). Sets parse_error to
// 5 where a node kind has no rule.
TNodeRef derive(TNodeRef tree);

// Folds the parts without a variable and removes neutral elements, in place.
void simplify(TNodeRef& tree);
void fold_node(TNodeRef tree);
void fold_constants(TNodeRef tree);
void apply_identities(TNodeRef& tree);

// The Taylor polynomial of this degree about the value that x holds, or nil (ok false, or
// parse_error 5).
TNodeRef taylor_polynomial(TNodeRef tree, uint8_t degree, bool& ok);
