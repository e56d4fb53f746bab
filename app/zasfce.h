// The document: the function list and the selected entry.
//
// The list is circular and doubly linked through a head entry that carries no function: the
// head's next is the oldest entry, its prev the newest. Entries are appended at the newest end
// and never reordered. The list owns its entries and every entry owns its tree; the shared
// leaves (x and the parameters) in the trees belong to the calculation state and survive.
//
// Walks: curves newest first (prev from the head), legend oldest first (next from the head).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "colors.h"
#include "eval_program.h"
#include "objekty.h"

// The program of an entry's tree compiled for drawing, kept from one drawing to the next. It
// belongs to the tree by the tree's cell and root node: a program compiled from another cell or
// root is never handed out. An entry's tree is made before the entry and freed with it, and is
// never edited while it lives; a tree put in its place would be a new cell, made while the old
// one still lives.
class TCompiledTree {
 public:
  // The program of this tree (cell and root node not nil), compiled now unless it was compiled
  // from this very tree last time.
  TEvalProgram& of(const TNodeCell* tree) {
    if (program_ == nullptr || cell_ != tree || root_ != tree->node) {
      program_.reset();
      program_ = std::make_unique<TEvalProgram>(tree->node);
      cell_ = tree;
      root_ = tree->node;
    }
    return *program_;
  }
  // The program kept, or nil.
  const TEvalProgram* kept() const { return program_.get(); }

 private:
  std::unique_ptr<TEvalProgram> program_;
  const TNodeCell* cell_ = nullptr;
  const Tprvek* root_ = nullptr;
};

struct Tvyraz {
  int32_t index = 0;         // position of the entry's item in both function combo boxes
  std::string name;          // Windows-1250 bytes
  TColor color = clBlack;    // curve pen and legend swatch
  uint8_t pen_width = 0;     // 0 to 5; 0: no curve, the legend box still drawn
  uint8_t detail = 0;        // samples per pixel column, 1 to 15; 0: automatic
  bool draw_formula = true;  // whether the legend box is drawn
  TNodeRef tree = nullptr;   // owned
  TCompiledTree compiled;    // the tree's program, kept by the drawing
  Tvyraz* next = nullptr;    // the next newer entry; the newest one's is the head
  Tvyraz* prev = nullptr;    // the next older entry; the oldest one's is the head
};

class Tzasfce {
 public:
  Tvyraz* head = nullptr;
  int32_t count = 0;

  Tzasfce();  // create_function_list
  ~Tzasfce();  // removes what is left, then frees the head
  Tzasfce(const Tzasfce&) = delete;
  Tzasfce& operator=(const Tzasfce&) = delete;

  // An empty list: count 0, the head linked to itself.
  void create_function_list();
  // Appends a new newest entry (detail automatic, legend on) that takes over the tree. Touches
  // neither the combo boxes nor selected_function: the caller passes the item's position.
  void append_function(TNodeRef tree, int32_t index, TColor color, uint8_t pen_width,
                       const std::string& name);
  // Unlinks an entry of this list and frees it with its tree. Renumbering the newer entries'
  // index, the combo boxes and the selection are the caller's.
  void remove_function(Tvyraz* entry);
  // Removes the newest entry until the list is empty.
  void clear_functions();
};

// The one document, made by the main window's create handler and freed by its close handler.
extern Tzasfce* function_list;
// The entry selected in the function list window; nil exactly when the list is empty.
extern Tvyraz* selected_function;
