// The engine's output: the one-line text form of a tree, the typeset legend formula and the
// message lines of the error codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "canvas.h"
#include "objekty.h"

// ---- text form ---------------------------------------------------------------------------------
// Texts are Windows-1250 bytes.
void node_symbol(const Tprvek* node, std::string& text);
bool needs_brackets(int32_t parent_kind, int32_t kind);
// Whether a right operand of its parent's own kind is bracketed although needs_brackets says
// no: under - (not in the -( form), / and ^, so that 1 - (x - 2) and x / (y / z) keep their
// grouping in the text.
bool right_operand_needs_brackets(int32_t parent_kind, const Tprvek* right);
// Sets text to the text form of the tree; callers pass 0 as parent_kind. A nil tree leaves
// text as it was.
void formula_text(TNodeRef tree, int32_t parent_kind, std::string& text);

// ---- error messages ----------------------------------------------------------------------------
// Appends the red message line of an engine error code (1 to 6); other codes append nothing.
void show_error(int32_t code);

// ---- typesetting ---------------------------------------------------------------------------------
struct TFormulaSize {
  int32_t formula_width = 0;
  int32_t formula_height = 0;
};

// Both take time in proportion to the tree's size, however deep it is, and ask the canvas for
// the width and height of each text once per call and font height.
void measure_formula(TNodeRef tree, int32_t parent_kind, TCanvas& canvas, TFormulaSize& size);
void render_formula(int32_t x, int32_t y, TNodeRef tree, int32_t parent_kind, TCanvas& canvas);

// A formula measured once and drawn after, as a legend box needs it: its size first, to draw
// the box, then the formula in it. Size() is what measure_formula gives and Render draws what
// render_formula draws, the same calls in the same order; Render asks the canvas for no
// measure again while the canvas's font and the text size are those the tree was measured in.
// The tree and the canvas must outlive the object, and the tree must not change meanwhile.
class TTypesetFormula {
 public:
  TTypesetFormula(TNodeRef tree, TCanvas& canvas);
  ~TTypesetFormula();
  TTypesetFormula(const TTypesetFormula&) = delete;
  TTypesetFormula& operator=(const TTypesetFormula&) = delete;

  // Zero for a nil tree.
  const TFormulaSize& Size() const { return size_; }
  void Render(int32_t x, int32_t y);

 private:
  struct Measures;

  TNodeRef tree_;
  TCanvas& canvas_;
  TFormulaSize size_;
  std::unique_ptr<Measures> measures_;
};
