// The function commands of the function list window: derivative, value at the chosen point,
// tangent and the Taylor dialog.
#include "funkce_prikazy.h"

#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "controls.h"
#include "cp1250.h"
#include "dialogs.h"
#include "dorvanka.h"
#include "engine_host.h"
#include "forms.h"
#include "main_ovl.h"
#include "math_stuff.h"
#include "numbers.h"
#include "seznam_fci.h"
#include "taylor_u.h"
#include "vystup.h"
#include "zasfce.h"

namespace {

void redraw(QObject* sender) { forms::Form1->Kresligraf1Click(sender); }

std::string selected_name_utf8() { return cp1250_to_utf8(selected_function->name); }

// The chosen point as typed (UTF-8).
std::string chosen_point_text() { return forms::main->e_bod->text().toStdString(); }

// Frees the tree it holds when the command ends, whichever way it ends.
class TTreeHolder {
 public:
  explicit TTreeHolder(TNodeRef tree) : tree_(tree) {}
  ~TTreeHolder() { free_tree(tree_); }
  TTreeHolder(const TTreeHolder&) = delete;
  TTreeHolder& operator=(const TTreeHolder&) = delete;
  TNodeRef get() const { return tree_; }

 private:
  TNodeRef tree_;
};

}  // namespace

void append_made_function(TNodeRef tree, const std::string& name, const QString& item_text) {
  const int index = combo_add_item(forms::funkce_upravy->c_seznam, item_text);
  function_list->append_function(tree, index, clBlack, 1, name);
  combo_add_item(forms::Form1->c_seznam_fci, item_text);
}

void expand_selected_function(const TExpansion& expansion, QObject* sender) {
  if (selected_function == nullptr) return;
  bool ok = true;
  parse_error = 0;
  const std::string point_text = chosen_point_text();
  const TTreeHolder point(parse_formula(utf8_to_cp1250(point_text), parse_error));
  if (parse_error != 0) {
    show_error(parse_error);
    return;
  }
  // An undefined point leaves the flag cleared, so no polynomial is built about it.
  x_node->node->value = evaluate(point.get()->node, ok);
  TNodeRef polynomial = taylor_polynomial(selected_function->tree, expansion.degree, ok);
  const std::string report = "> " + expansion.subject + " v bodě " + point_text + " ";
  if (parse_error != 0) {
    free_tree(polynomial);
    show_error(parse_error);
    return;
  }
  if (!ok || polynomial == nullptr) {
    free_tree(polynomial);
    add_message_line(report + "neexistuje");
    return;
  }
  simplify(polynomial);
  const std::string head = expansion.name_head + selected_name_utf8() + expansion.name_tail;
  // The entry's name holds the point's value, its items the point as typed.
  const std::string name = utf8_to_cp1250(expansion.name_head) + selected_function->name +
                           utf8_to_cp1250(expansion.name_tail) + " v bode " +
                           FloatToStr(x_node->node->value);
  append_made_function(polynomial, name, QString::fromStdString(head + " v bode " + point_text));
  add_message_line(report + expansion.made_word);
  redraw(sender);
}

void Tfunkce_upravy::b_derivaceClick(QObject* Sender) {
  if (selected_function == nullptr) return;
  parse_error = 0;
  TNodeRef derivative = derive(selected_function->tree);
  if (parse_error != 0) {
    free_tree(derivative);
    show_error(parse_error);
    return;
  }
  simplify(derivative);
  const std::string name = "(" + selected_function->name + ")dx";
  std::string formula;
  formula_text(derivative, 0, formula);
  add_message_line("> " + cp1250_to_utf8(name) + "= \"" + cp1250_to_utf8(formula) + "\"");
  append_made_function(derivative, name, QString::fromStdString(cp1250_to_utf8(name)));
  redraw(Sender);
}

void Tfunkce_upravy::b_hodnotaClick(QObject*) {
  if (selected_function == nullptr) return;
  const std::string point_text = chosen_point_text();
  bool ok = true;
  const double value = value_at_point(selected_function->tree, utf8_to_cp1250(point_text), ok);
  const std::string call = "> " + selected_name_utf8() + "(" + point_text + ")";
  add_message_line(ok ? call + "= " + FloatToStr(value) : call + " neni definovan ");
}

void Tfunkce_upravy::b_tecnaClick(QObject* Sender) {
  expand_selected_function({1, "tecna(", ")", "Tečna", "vytvořena"}, Sender);
}

// The dialog's "Vytvoř" makes the polynomial; its result is not looked at.
void Tfunkce_upravy::b_taylorClick(QObject*) { ShowModal(*forms::Taylor_f); }
