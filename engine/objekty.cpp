#include "objekty.h"

#include <new>
#include <vector>

#include "block_pool.h"

namespace {

int64_t nodes_alive = 0;
int64_t cells_alive = 0;

// A node made by new_node shares one heap block with its cell: no cell ever takes another node,
// and both go together (free_tree, release_shared_leaf). One allocation instead of two, and a
// walker that goes from a cell to its node finds it beside the cell.
struct TNodeBlock {
  TNodeCell cell;
  Tprvek node;
};

// The blocks come from a pool (block_pool.h): a derivative makes and frees millions of them,
// and taking them from slabs, in the order of their addresses, is much cheaper than one
// allocation each and keeps a new tree's nodes side by side. Built with the sanitizers, every
// block is an allocation of its own, so that they see each one.
#if defined(__SANITIZE_ADDRESS__)
#define RALVEX_PLAIN_NODE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RALVEX_PLAIN_NODE_BLOCKS 1
#endif
#endif
#if defined(RALVEX_PLAIN_NODE_BLOCKS)
constexpr bool kPooledNodeBlocks = false;
#else
constexpr bool kPooledNodeBlocks = true;
#endif

// Never destroyed: a tree may still be freed while the program's statics go.
TBlockPool<TNodeBlock>& node_block_pool() {
  static auto* pool = new TBlockPool<TNodeBlock>;
  return *pool;
}

TNodeBlock* make_block(int32_t kind, double value) {
  const TNodeBlock initial{TNodeCell{nullptr}, Tprvek{kind, value, nullptr, nullptr}};
  TNodeBlock* block = nullptr;
  if constexpr (kPooledNodeBlocks) {
    block = new (node_block_pool().take()) TNodeBlock(initial);
  } else {
    block = new TNodeBlock(initial);
  }
  block->cell.node = &block->node;
  return block;
}

void release_block(TNodeRef cell) {
  --nodes_alive;
  --cells_alive;
  auto* block = reinterpret_cast<TNodeBlock*>(cell);  // the cell is the block's first member
  if constexpr (kPooledNodeBlocks) {
    block->~TNodeBlock();
    node_block_pool().give_back(block);
  } else {
    delete block;
  }
}

class SilentHost final : public TEngineHost {
 public:
  void set_message_color(TColor) override {}
  void append_message_line(const std::string&) override {}
  bool parameter_editor_visible() override { return visible_; }
  void show_parameter_editor() override { visible_ = true; }
  void append_parameter_row(const std::string&, const std::string&) override {}

 private:
  bool visible_ = false;
};

SilentHost silent_host;
TEngineHost* current_host = &silent_host;

}  // namespace

// ---------------------------------------------------------------------------------------------
Tprvek* create_node(int32_t kind, double value) {
  ++nodes_alive;
  return new Tprvek{kind, value, nullptr, nullptr};
}

TNodeRef new_node(int32_t kind, double value) {
  ++nodes_alive;
  ++cells_alive;
  return &make_block(kind, value)->cell;
}

// The walkers below keep their pending work in a vector of their own instead of recursing, so
// that no tree, however deep a chain of derivatives has made it, can exhaust the stack.

namespace {

// Frees the node of this cell and the cell, after queueing the operands it owns.
void free_one_node(TNodeRef cell, std::vector<TNodeRef>& pending) {
  Tprvek* node = cell->node;
  if (node == nullptr) return;  // an emptied cell: nothing left to free
  const int32_t kind = node->kind;
  if (is_shared_leaf_kind(kind)) return;
  if (is_binary_kind(kind)) {
    if (node->right != nullptr) pending.push_back(node->right);
    if (node->left != nullptr) pending.push_back(node->left);
  } else if (is_function_kind(kind)) {
    if (node->left != nullptr) pending.push_back(node->left);
  }
  // The cell is reclaimed together with its node: nothing reads an emptied cell afterwards.
  release_block(cell);
}

}  // namespace

void free_tree(TNodeRef& tree) {
  if (tree == nullptr) return;
  thread_local std::vector<TNodeRef> pending;  // kept for the next call: most trees are small
  const size_t bottom = pending.size();
  pending.push_back(tree);
  tree = nullptr;
  while (pending.size() > bottom) {
    const TNodeRef cell = pending.back();
    pending.pop_back();
    free_one_node(cell, pending);
  }
}

namespace {

// The copy of one node: a shared leaf's own cell, or a fresh node whose operands are still to
// be copied into its links.
TNodeRef copy_of_node(const Tprvek* node) {
  const int32_t kind = node->kind;
  if (kind >= kFirstParameter && kind <= kLastParameter) return parameter_slot(kind);
  if (kind == kVariableX) return x_node;
  return new_node(kind, node->value);
}

}  // namespace

// Nodes are made in the order of the recursive definition: a node, then the copy of its left
// operand, then that of its right one.
TNodeRef copy_tree(TNodeRef tree) {
  struct Pending {
    const Tprvek* source;
    TNodeRef* target;
  };
  if (is_leaf_kind(tree->node->kind)) return copy_of_node(tree->node);
  TNodeRef copy = nullptr;
  thread_local std::vector<Pending> pending;
  const size_t bottom = pending.size();
  pending.push_back({tree->node, &copy});
  while (pending.size() > bottom) {
    const Pending next = pending.back();
    pending.pop_back();
    const TNodeRef made = copy_of_node(next.source);
    *next.target = made;
    const int32_t kind = next.source->kind;
    if (is_leaf_kind(kind)) continue;
    if (is_binary_kind(kind)) {
      pending.push_back({next.source->right->node, &made->node->right});
      pending.push_back({next.source->left->node, &made->node->left});
    } else if (is_function_kind(kind)) {
      pending.push_back({next.source->left->node, &made->node->left});
    }
  }
  return copy;
}

namespace {

// Depth first, the left operand before the right one, stopping at the first hit.
template <typename IsHit>
bool find_leaf(TNodeRef tree, IsHit is_hit) {
  const Tprvek* root = tree->node;
  if (is_leaf_kind(root->kind)) return is_hit(root->kind);
  thread_local std::vector<const Tprvek*> pending;
  pending.clear();
  pending.push_back(root);
  while (!pending.empty()) {
    const Tprvek* node = pending.back();
    pending.pop_back();
    const int32_t kind = node->kind;
    if (is_function_kind(kind)) {
      pending.push_back(node->left->node);
    } else if (is_binary_kind(kind)) {
      pending.push_back(node->right->node);
      pending.push_back(node->left->node);
    } else if (is_leaf_kind(kind) && is_hit(kind)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool has_variable(TNodeRef tree) {
  return find_leaf(tree, [](int32_t kind) { return is_variable_kind(kind); });
}

bool has_x(TNodeRef tree) {
  return find_leaf(tree, [](int32_t kind) { return kind == kVariableX; });
}

void release_shared_leaf(TNodeRef& cell) {
  if (cell == nullptr) return;
  release_block(cell);
  cell = nullptr;
}

int64_t live_node_count() { return nodes_alive; }
int64_t live_cell_count() { return cells_alive; }

// ---------------------------------------------------------------------------------------------
Tzas::Tzas() { create_stack(); }

Tzas::~Tzas() {
  move_level(nullptr, -1);
  delete head;
}

void Tzas::create_stack() {
  count = 0;
  head = new TStackEntry;
  head->next = head;
  head->prev = head;
}

TStackEntry* Tzas::push_entry(TNodeRef item, int32_t level) {
  auto* entry = new TStackEntry{item, level, head, head->prev};
  head->prev->next = entry;
  head->prev = entry;
  ++count;
  return entry;
}

void Tzas::unlink_entry(TStackEntry* entry) {
  entry->prev->next = entry->next;
  entry->next->prev = entry->prev;
  delete entry;
}

TNodeRef Tzas::pop_entry() {
  TStackEntry* newest = head->prev;
  if (newest == head) return nullptr;
  TNodeRef item = newest->item;
  unlink_entry(newest);
  --count;
  return item;
}

void Tzas::move_level(Tzas* target, int32_t level) {
  if (level == -1) {
    while (head->prev != head) pop_entry();
    return;
  }
  while (head->prev != head && head->prev->level == level) {
    TNodeRef item = pop_entry();
    target->push_entry(item, level);
  }
}

void Tzas::move_by_priority(Tzas* target, int32_t level, int32_t kind) {
  TStackEntry* entry = head->prev;
  while (entry != head && entry->level == level) {
    TStackEntry* below = entry->prev;
    if (entry->item->node->kind >= kind) {
      target->push_entry(entry->item, level);
      unlink_entry(entry);
      --count;
    }
    entry = below;
  }
}

// ---------------------------------------------------------------------------------------------
// Both quotients are formed in extended precision, dividing by 2.54 first, so the screen and
// the printer share one unit length.
void Tjednotka::set_dpi(int32_t new_dpi) {
  dpi = new_dpi;
  px_per_cm = static_cast<double>(static_cast<long double>(new_dpi) / 2.54L);
  px_per_unit = static_cast<double>(static_cast<long double>(unit_cm) / 2.54L * new_dpi);
}

void Tjednotka::set_unit_length(double cm) {
  unit_cm = cm;
  px_per_unit = static_cast<double>(static_cast<long double>(cm) / 2.54L * dpi);
}

// ---------------------------------------------------------------------------------------------
void install_host(TEngineHost* host) { current_host = host != nullptr ? host : &silent_host; }
TEngineHost& engine_host() { return *current_host; }

TNodeRef x_node = nullptr;
std::array<TNodeRef, kParameterCount> parameters{};
int32_t parse_error = 0;
Tzas* output_queue = nullptr;
Tzas* operator_stack = nullptr;
TNodeRef last_parsed = nullptr;
Tjednotka scale;
int32_t samples_per_pixel = 15;
int32_t text_size = 20;

TNodeRef& parameter_slot(int32_t kind) { return parameters[kind - kFirstParameter]; }

void create_calculation_state(int32_t screen_dpi) {
  parse_error = 0;
  last_parsed = nullptr;
  output_queue = new Tzas;
  operator_stack = new Tzas;
  x_node = new_node(kVariableX, 0.0);
  scale = Tjednotka{};
  scale.set_dpi(screen_dpi);
  scale.set_unit_length(1.0);
  samples_per_pixel = 15;
  text_size = 20;
  parameters.fill(nullptr);
}

void empty_work_lists() {
  if (output_queue != nullptr && output_queue->count != 0) output_queue->move_level(nullptr, -1);
  if (operator_stack != nullptr && operator_stack->count != 0)
    operator_stack->move_level(nullptr, -1);
}

void release_parameter(int32_t kind) { release_shared_leaf(parameter_slot(kind)); }

void release_calculation_state() {
  empty_work_lists();
  delete output_queue;
  output_queue = nullptr;
  delete operator_stack;
  operator_stack = nullptr;
  release_shared_leaf(x_node);
  for (int32_t kind = kFirstParameter; kind <= kLastParameter; ++kind) release_parameter(kind);
  last_parsed = nullptr;
}
