/*
 * Keeps the functions in a ring closed by a head entry, so linking and unlinking need no special
 * case for an empty list.
 */
#include "zasfce.h"

Tzasfce* function_list = nullptr;
Tvyraz* selected_function = nullptr;

Tzasfce::Tzasfce() { create_function_list(); }

Tzasfce::~Tzasfce() {
  clear_functions();
  delete head;
}

void Tzasfce::create_function_list() {
  count = 0;
  head = new Tvyraz;
  head->next = head;
  head->prev = head;
}

void Tzasfce::append_function(TNodeRef tree, int32_t index, TColor color, uint8_t pen_width,
                              const std::string& name) {
  auto* entry = new Tvyraz;
  entry->index = index;
  entry->name = name;
  entry->color = color;
  entry->pen_width = pen_width;
  entry->detail = 0;
  entry->draw_formula = true;
  entry->tree = tree;
  entry->next = head;
  entry->prev = head->prev;
  // head->prev must still be the former newest entry here, so it is overwritten last; in an empty
  // list it is the head itself, whose next then becomes the entry.
  head->prev->next = entry;
  head->prev = entry;
  ++count;
}

void Tzasfce::remove_function(Tvyraz* entry) {
  entry->prev->next = entry->next;
  entry->next->prev = entry->prev;
  free_tree(entry->tree);
  --count;
  delete entry;
}

void Tzasfce::clear_functions() {
  while (head->prev != head) remove_function(head->prev);
}
