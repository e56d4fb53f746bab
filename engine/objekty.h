// Expression trees, the parser's work lists, the plot scale and the shared calculation state.
//
// Every node of a tree is reached through a cell (TNodeRef). The node of x and each parameter
// node exist once, in exactly one cell, which every tree that mentions them links to: setting
// such a node's value changes what every tree sees. No tree owns these shared leaves.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "colors.h"

// ---------------------------------------------------------------------------------------------
// Node kinds. The kind is also the parser's operator priority: a higher code binds tighter.
using TNodeKind = int32_t;

constexpr TNodeKind kNumber = 0;
constexpr TNodeKind kConstE = 1;
constexpr TNodeKind kConstPi = 2;
constexpr TNodeKind kFirstParameter = 47;  // the character of a parameter is kind + 50
constexpr TNodeKind kLastParameter = 82;
constexpr TNodeKind kVariableX = 98;
constexpr TNodeKind kVariableY = 99;  // reserved: accepted by the walkers, never made
constexpr TNodeKind kPlus = 101;
constexpr TNodeKind kMinus = 102;
constexpr TNodeKind kTimes = 103;
constexpr TNodeKind kDivide = 104;
constexpr TNodeKind kPower = 105;
constexpr TNodeKind kLog = 106;  // tokenizer only: the parser rewrites it as ln b / ln a
constexpr TNodeKind kSin = 1001;
constexpr TNodeKind kCos = 1002;
constexpr TNodeKind kTg = 1003;
constexpr TNodeKind kAbs = 1004;
constexpr TNodeKind kLn = 1005;
constexpr TNodeKind kCotg = 1006;
constexpr TNodeKind kArcsin = 1007;
constexpr TNodeKind kArccos = 1008;
constexpr TNodeKind kArctg = 1009;
constexpr TNodeKind kArccotg = 1010;
constexpr TNodeKind kSgn = 1011;  // made only by the derivative of abs
constexpr TNodeKind kOpenBracket = 3001;
constexpr TNodeKind kCloseBracket = 3002;

constexpr int32_t kParameterCount = kLastParameter - kFirstParameter + 1;  // 36
constexpr int32_t kParameterCharOffset = 50;

// Kind classes: every walker classifies by these ranges, never by listing codes.
constexpr bool is_leaf_kind(TNodeKind k) { return k <= 100; }
constexpr bool is_own_leaf_kind(TNodeKind k) { return k >= 0 && k <= 45; }
constexpr bool is_shared_leaf_kind(TNodeKind k) { return k >= 47 && k <= 100; }
constexpr bool is_variable_kind(TNodeKind k) { return k >= 47 && k <= 99; }
constexpr bool is_binary_kind(TNodeKind k) { return k >= 101 && k <= 1000; }
constexpr bool is_function_kind(TNodeKind k) { return k >= 1001 && k <= 3000; }

// ---------------------------------------------------------------------------------------------
struct Tprvek;

// A node cell: a small heap block holding one reference to a node, or none.
struct TNodeCell {
  Tprvek* node = nullptr;
};
using TNodeRef = TNodeCell*;

// One node of an expression tree. `left` is the left operand or a function's argument.
struct Tprvek {
  int32_t kind = 0;
  double value = 0.0;
  TNodeRef left = nullptr;
  TNodeRef right = nullptr;
};

// The constructor of a node: kind and value, no operands, and no cell. Every node the engine
// hands out, the node of x included, is made with new_node instead.
Tprvek* create_node(int32_t kind, double value);

// A fresh cell holding a fresh node of this kind and value with no operands. The two are one
// heap block and are freed together (free_tree, release_shared_leaf).
TNodeRef new_node(int32_t kind, double value);

// Frees the tree (never a shared leaf) and sets the caller's variable to nil. Accepts nil.
void free_tree(TNodeRef& tree);

// A copy in fresh cells that shares only the shared leaves (x and parameters).
TNodeRef copy_tree(TNodeRef tree);

// Whether the tree holds x or a parameter (a leaf of kind 47 to 99).
bool has_variable(TNodeRef tree);

// Whether the tree holds the node of x.
bool has_x(TNodeRef tree);

// Releases a shared leaf (the node of x or a parameter node) together with its cell.
void release_shared_leaf(TNodeRef& cell);

// Number of nodes and cells alive right now; lets tests see what a walker made or freed.
int64_t live_node_count();
int64_t live_cell_count();

// ---------------------------------------------------------------------------------------------
// The parser's level-tagged work list: a circular doubly linked list behind a sentinel.
struct TStackEntry {
  TNodeRef item = nullptr;
  int32_t level = 0;
  TStackEntry* next = nullptr;  // the next newer entry; the newest one's is the sentinel
  TStackEntry* prev = nullptr;  // the next older entry; the oldest one's is the sentinel
};

class Tzas {
 public:
  TStackEntry* head = nullptr;
  int32_t count = 0;

  Tzas();  // create_stack
  ~Tzas();
  Tzas(const Tzas&) = delete;
  Tzas& operator=(const Tzas&) = delete;

  void create_stack();
  TStackEntry* push_entry(TNodeRef item, int32_t level);
  void unlink_entry(TStackEntry* entry);  // leaves `count` to the caller
  TNodeRef pop_entry();                   // nil on an empty list
  // Moves the newest run of entries of this level to the target; level -1 empties this list
  // (the items are dropped, their nodes are not freed) and the target may be nil.
  void move_level(Tzas* target, int32_t level);
  // Moves, from the top down, the entries of this level whose node kind is at least `kind`.
  void move_by_priority(Tzas* target, int32_t level, int32_t kind);
};

// ---------------------------------------------------------------------------------------------
// The plot scale: pixels per coordinate unit of the surface being drawn.
struct Tjednotka {
  double px_per_unit = 0.0;  // unit_cm / 2.54 * dpi
  double unit_cm = 0.0;      // on-screen length of one coordinate unit, in centimetres
  int32_t dpi = 0;           // pixels per inch of the surface: the screen's, or 300 printing
  double px_per_cm = 0.0;    // dpi / 2.54: the spacing of grid lines, ticks and axis labels

  void set_dpi(int32_t new_dpi);
  void set_unit_length(double cm);
};

// ---------------------------------------------------------------------------------------------
// Where the engine calls into the application. The application installs its own host; until
// then a host that does nothing stands in, so the engine runs and tests alone.
class TEngineHost {
 public:
  virtual ~TEngineHost() = default;
  // The message box: the colour in which appended text is written, and one appended line
  // (Windows-1250 bytes).
  virtual void set_message_color(TColor color) = 0;
  virtual void append_message_line(const std::string& line) = 0;
  // The parameter editor of the small tool window.
  virtual bool parameter_editor_visible() = 0;
  // Makes the editor visible, makes the small tool window taller by the editor's height plus
  // 20 pixels and places the tool windows again.
  virtual void show_parameter_editor() = 0;
  // Appends a row with this key (one Windows-1250 character) and value text.
  virtual void append_parameter_row(const std::string& key, const std::string& value) = 0;
};

void install_host(TEngineHost* host);  // nil puts the silent host back
TEngineHost& engine_host();

// ---------------------------------------------------------------------------------------------
// The shared calculation state. One instance each, created by create_calculation_state and
// released by release_calculation_state.
extern TNodeRef x_node;
extern std::array<TNodeRef, kParameterCount> parameters;  // index: parameter kind - 47
extern int32_t parse_error;
extern Tzas* output_queue;
extern Tzas* operator_stack;
extern TNodeRef last_parsed;
extern Tjednotka scale;
extern int32_t samples_per_pixel;
extern int32_t text_size;

// The slot of the parameter of this kind (47 to 82).
TNodeRef& parameter_slot(int32_t kind);

// Sets the calculation state up as the main window's create handler does: parse_error 0,
// last_parsed nil, both work lists, the node of x (value 0), the scale at this many pixels per
// inch with a unit length of 1 cm, samples_per_pixel 15, text_size 20, all parameter slots
// empty. The function list and the selection are the application's.
void create_calculation_state(int32_t screen_dpi);

// Releases it as the close handler does: empties and frees the work lists, releases the node
// of x and every parameter node with their cells.
void release_calculation_state();

// Empties both work lists where they hold entries ("Nový dokument" and the add dialog).
void empty_work_lists();

// Releases the node of the parameter of this kind with its cell and empties its slot.
void release_parameter(int32_t kind);
