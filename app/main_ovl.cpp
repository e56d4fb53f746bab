/*
 * Builds a small tool window and answers its two buttons and its parameter grid. One button opens
 * the modal add-function dialog with a proposed name, the other prints the shared function_list
 * through add_message_line. Enter in the grid parses, checks and evaluates the typed formula
 * before the number is stored in the parameter's node. Text is converted between Qt's strings and
 * the engine's code page 1250 at these edges.
 */
#include "main_ovl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "controls.h"
#include "cp1250.h"
#include "dorvanka.h"
#include "engine_host.h"
#include "forms.h"
#include "math_stuff.h"
#include "numbers.h"
#include "objekty.h"
#include "pridej_fci.h"
#include "vystup.h"
#include "windows.h"
#include "zasfce.h"

namespace {

// The parameter of a row key: its kind when the key is one character of a parameter whose
// node exists, else 0.
int32_t parameter_kind_of_key(const QString& key) {
  // The key is measured in code page 1250, where one character is one byte; in UTF-8 a letter such
  // as č takes two and would fail the length test. An empty key fails it too.
  const std::string bytes = utf8_to_cp1250(key.toStdString());
  if (bytes.size() != 1) return 0;
  // A plain char may be signed, so a byte such as 0xE8 could turn negative; the cast keeps the
  // code within 0 to 255 before the offset is taken off.
  const int code = static_cast<unsigned char>(bytes[0]);
  const int32_t kind = code - kParameterCharOffset;
  if (kind < kFirstParameter || kind > kLastParameter) return 0;
  return parameter_slot(kind) != nullptr ? kind : 0;
}

// The line "> n. "name = formula"" of the listing.
std::string listing_line(int number, const Tvyraz& entry) {
  std::string formula;
  formula_text(entry.tree, 0, formula);
  return "> " + IntToStr(number) + ". \"" + cp1250_to_utf8(entry.name) + " = " +
         cp1250_to_utf8(formula) + "\"";
}

}  // namespace

Tmain::Tmain(QWidget* parent) : QWidget(parent) {
  setObjectName("main");
  setWindowTitle(QStringLiteral("main"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(119, 81), ToolWindowSize::fixed, true);

  b_pridej = make_push_button(this, "b_pridej", "přidej funkci", 0, 0, 75, 25);
  b_vypis = make_push_button(this, "b_vypis", "vypis", 76, 0, 43, 25);
  e_bod_label = make_label(this, "e_bod_label", "Zvolený bod", 8, 36);
  e_bod = new QLineEdit(QStringLiteral("0"), this);
  e_bod->setObjectName("e_bod");
  take_any_length(e_bod);
  place(e_bod, 8, 52, 103, 21);
  // Below the design client area: seen once the editor has made the window taller.
  Label1 = make_label(this, "Label1", "Hodnoty parametrů", 8, 83);
  parametry_hod = new TValueListEditor(this);
  parametry_hod->setObjectName("parametry_hod");
  place(parametry_hod, 0, 100, 129, 105);
  parametry_hod->setColumnWidth(0, 48);
  parametry_hod->setColumnWidth(1, 75);
  parametry_hod->hide();

  setTabOrder(b_pridej, b_vypis);
  setTabOrder(b_vypis, e_bod);
  setTabOrder(e_bod, parametry_hod);

  on_click(b_pridej, [this] { b_pridejClick(b_pridej); });
  on_click(b_vypis, [this] { b_vypisClick(b_vypis); });
  parametry_hod->OnKeyPress = [this](QChar key) { parametry_hodKeyPress(parametry_hod, key); };
}

void Tmain::FormCreate() { forms::Form1->error_box->clear_lines(); }

void Tmain::b_pridejClick(QObject*) {
  Tpridani_fce* dialog = forms::pridani_fce;
  // The number is the count plus one, so with two functions stored the dialog opens with f3(x).
  dialog->e_jmeno->setText(
      QString::fromStdString("f" + IntToStr(int64_t{function_list->count} + 1) + "(x)"));
  ShowModal(*dialog);
}

void Tmain::b_vypisClick(QObject*) {
  int number = 0;
  for (Tvyraz* entry = function_list->head->prev; entry != function_list->head;
       entry = entry->prev) {
    add_message_line(listing_line(++number, *entry));
  }
}

void Tmain::parametry_hodKeyPress(QObject*, QChar& Key) {
  if (Key != QChar(13)) return;
  const QString key = parametry_hod->Keys(parametry_hod->Row());
  const int32_t kind = parameter_kind_of_key(key);
  if (kind == 0) return;

  int32_t error = 0;
  const std::string text = utf8_to_cp1250(parametry_hod->Values(key).toStdString());
  TNodeRef value_tree = parse_formula(text, error);
  if (error != 0) {
    show_error(error);
    return;
  }
  if (has_variable(value_tree)) {
    add_message_line("v konstantě nelze použít parametry");
    free_tree(value_tree);
    return;
  }
  bool defined = true;
  const double value = evaluate(value_tree->node, defined);
  // The tree serves this one evaluation, so it is freed before the result is checked and neither
  // outcome below has to free it.
  free_tree(value_tree);
  // An undefined value (1/0, ln(-1), arcsin(2)) would be stored as whatever number the
  // evaluator gave up with; the parameter keeps its value instead.
  if (!defined) {
    add_message_line("> hodnota parametru není definována");
    return;
  }
  // The slot cannot be null here, because parameter_kind_of_key gives a nonzero kind only after
  // testing it. Nothing is redrawn, so the curves take up the new value at the next drawing.
  parameter_slot(kind)->node->value = value;
}
