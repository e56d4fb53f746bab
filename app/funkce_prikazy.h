// What the function commands share: a made function joins the document, and the tangent and
// the Taylor polynomial are one expansion about the chosen point with their own words.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "objekty.h"

class QObject;

// Appends a function made by a command: the item text goes to the end of both function combo
// boxes, the entry (black, pen width 1, named `name`, Windows-1250) takes over the tree. The
// selection stays.
void append_made_function(TNodeRef tree, const std::string& name, const QString& item_text);

// What makes a tangent differ from a Taylor polynomial (texts UTF-8).
struct TExpansion {
  uint8_t degree = 1;
  std::string name_head;  // before the function's name: "tecna(", "taylor("
  std::string name_tail;  // after it, before " v bode ": ")", ")st 3"
  std::string subject;    // what the report speaks of: "Tečna", "Polynom stupně 3"
  std::string made_word;  // "vytvořena", "vytvořen"
};

// Expands the selected function to the expansion's degree about the chosen point (the text of
// main's e_bod, read as a formula; x holds its value afterwards), appends the simplified
// polynomial and redraws, or reports why there is none. Nothing without a selected function.
void expand_selected_function(const TExpansion& expansion, QObject* sender);
