/*
 * Runs the window that lists the functions and edits the selected one. The combo box position is
 * matched with the index stored in each entry of function_list; the match becomes
 * selected_function, and its values are put into the controls. Changes in the controls are written
 * straight back to that entry, so selected_function must be null or point to an entry still in the
 * list. Changing the colour or deleting redraws at once, while the sliders, the check box and the
 * name only store their value. The toolbar's combo box on Form1 is moved along when the selection
 * changes.
 */
#include "seznam_fci.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <string>

#include "controls.h"
#include "cp1250.h"
#include "dorvanka.h"
#include "forms.h"
#include "guard.h"
#include "numbers.h"
#include "vystup.h"
#include "windows.h"
#include "zasfce.h"

// The state of bm_Uprav stands for the whole group: when it already matches, nothing else is
// touched. The other actions and buttons therefore have to be switched together with it, or they
// would stay out of step.
void enable_function_commands(bool on) {
  TForm1* form = forms::Form1;
  if (form->bm_Uprav->isEnabled() == on) return;
  for (QAction* item : {form->bm_Uprav, form->bm_Derivuj, form->bm_tecna, form->bm_Smaz,
                        form->bm_taylor}) {
    item->setEnabled(on);
  }
  for (QToolButton* button : {form->ToolButton8, form->ToolButton9, form->ToolButton11,
                              form->ToolButton12, form->ToolButton14}) {
    button->setEnabled(on);
  }
}

namespace {

// The upper bounds are inclusive: 0 is automatic, 1 to 3, 4 to 10 and 11 to 14 share a word each,
// and on the slider's range of 0 to 15 the last word appears only at 15.
const char* detail_level_word(int level) {
  if (level <= 0) return "Automatická detekce";
  if (level <= 3) return "Minimální";
  if (level <= 10) return "Střední";
  if (level <= 14) return "Velká";
  return "Maximální";
}

QString number_text(int value) { return QString::fromStdString(IntToStr(value)); }

// Works for a control type whose constructor takes just the parent, which then owns the control
// and deletes it.
template <class Control>
Control* make(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new Control(parent);
  control->setObjectName(name);
  place(control, left, top, width, height);
  return control;
}

QFrame* make_frame(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* frame = make<QFrame>(parent, name, left, top, width, height);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  return frame;
}

QLineEdit* make_echo(QWidget* parent, const char* name, const char* text, int left, int top,
                     int width) {
  QLineEdit* echo = make_echo_field(parent, name, QString::fromUtf8(text));
  place(echo, left, top, width, 21);
  return echo;
}

void redraw(QObject* sender) { forms::Form1->Kresligraf1Click(sender); }

}  // namespace

Tfunkce_upravy::Tfunkce_upravy(QWidget* parent) : QWidget(parent) {
  setObjectName("funkce_upravy");
  setWindowTitle(QString::fromUtf8("Seznam funkcí"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(283, 335), ToolWindowSize::sizeable, true);
  keep_outer_size(this, QSize(283, 335));  // frame included

  build_upper_part();
  build_point_commands();

  QWidget* tab_order[] = {c_seznam,    e_vzorec,   e_jmeno, t_sirkapera, t_detaily, c_kr_vzorec,
                          b_derivace,  b_smaz,     b_hodnota, b_taylor,  b_tecna,   t_taylor};
  // Links neighbouring pairs, 11 for the 12 controls; testing i + 1 keeps the second element of
  // the last pair inside the array.
  for (std::size_t i = 0; i + 1 < std::size(tab_order); ++i) {
    setTabOrder(tab_order[i], tab_order[i + 1]);
  }

  on_select(c_seznam, [this] { c_seznamSelect(c_seznam); });
  on_click(b_smaz, [this] { b_smazClick(b_smaz); });
  i_barva->OnClick = [this] { i_barvaClick(i_barva); };
  on_change(t_sirkapera, [this] { t_sirkaperaChange(t_sirkapera); });
  on_change(t_detaily, [this] { t_detailyChange(t_detaily); });
  on_click(c_kr_vzorec, [this] { c_kr_vzorecClick(c_kr_vzorec); });
  on_change(t_taylor, [this] { t_taylorChange(t_taylor); });
  for (QLineEdit* field : {e_jmeno, e_vzorec}) {
    // This is a direct Qt connection, and Qt does not support exceptions leaving a slot, hence the
    // guarded wrapper. The key is a named variable because the handler takes it by non-const
    // reference. Enter in either field stores the name; the formula text is not parsed here.
    QObject::connect(field, &QLineEdit::returnPressed, this, guarded([this, field] {
                       QChar enter(13);
                       e_jmenoKeyPress(field, enter);
                     }));
  }
  on_click(b_derivace, [this] { b_derivaceClick(b_derivace); });
  on_click(b_hodnota, [this] { b_hodnotaClick(b_hodnota); });
  on_click(b_tecna, [this] { b_tecnaClick(b_tecna); });
  on_click(b_taylor, [this] { b_taylorClick(b_taylor); });
}

// Frames first: the controls lie above them.
void Tfunkce_upravy::build_upper_part() {
  Bevel1 = make_frame(this, "Bevel1", 2, 8, 271, 205);
  Bevel2 = make_frame(this, "Bevel2", 6, 100, 130, 74);
  Bevel3 = make_frame(this, "Bevel3", 140, 101, 129, 73);

  c_seznam = make_combo_box(this, "c_seznam", QString::fromUtf8(kEmptyListText));
  c_seznam->setFont(with_pixel_size(font(), 13));
  place(c_seznam, 8, 16, 257, 24);

  Label1 = make_label(this, "Label1", "Vzorec funkce", 8, 48, false);
  e_vzorec = make<QLineEdit>(this, "e_vzorec", 104, 48, 161, 21);
  Label2 = make_label(this, "Label2", "Jméno funkce", 8, 72, false);
  e_jmeno = make<QLineEdit>(this, "e_jmeno", 104, 72, 161, 21);

  Label3 = make_label(this, "Label3", "Śířka a barva pera", 11, 104, true);
  t_sirkapera = make_track_bar(this, "t_sirkapera", 0, 5, 16, 118, 81, 25);
  e_sirkapera = make_echo(this, "e_sirkapera", "1", 103, 120, 26);
  i_barva = make<TColorSwatch>(this, "i_barva", 23, 148, 105, 20);

  Label4 = make_label(this, "Label4", "Nastavení detailů", 145, 105, true);
  t_detaily = make_track_bar(this, "t_detaily", 0, 15, 145, 118, 96, 25);
  e_detaily = make_echo(this, "e_detaily", "0", 240, 120, 21);
  l_detaily = make_label(this, "l_detaily", detail_level_word(0), 154, 150, false);

  c_kr_vzorec = make<QCheckBox>(this, "c_kr_vzorec", 22, 187, 91, 17);
  c_kr_vzorec->setText(QString::fromUtf8("Kreslit vzorec"));
  b_derivace = make_push_button(this, "b_derivace", "Derivuj", 120, 181, 73);
  b_smaz = make_push_button(this, "b_smaz", "Smaž funkci", 200, 181, 67);
}

void Tfunkce_upravy::build_point_commands() {
  Bevel4 = make_frame(this, "Bevel4", 2, 216, 271, 89);
  Label5 = make_label(this, "Label5", "Zvol akci ve zvoleném bodě", 8, 224, true);
  b_hodnota = make_push_button(this, "b_hodnota", "Spočíst hodnotu", 8, 240, 121);
  b_taylor = make_push_button(this, "b_taylor", "Taylorův polynom", 136, 240, 97);
  e_taylor = make_echo(this, "e_taylor", "2", 240, 240, 25);
  b_tecna = make_push_button(this, "b_tecna", "Vytvořit tečnu", 8, 272, 121);
  Label6 = make_label(this, "Label6", "Stupeň", 136, 277, true);
  t_taylor = make_track_bar(this, "t_taylor", 1, 10, 177, 272, 88, 31);
  // The change handler is connected only after this method returns, so e_taylor does not follow
  // this call and is created with the matching text "2".
  t_taylor->setValue(2);
}

void Tfunkce_upravy::FormCreate() {
  i_barva->fill(clBlack);
  t_sirkapera->setValue(1);
  selected_function = nullptr;
}

// Searches the list for the entry whose index equals the combo position. If none matches, for
// example at position -1, the earlier selection stays and its values are shown again. The
// selection is assigned before anything is shown, because the sliders' change events write into
// selected_function and would otherwise alter the previous function.
void Tfunkce_upravy::c_seznamSelect(QObject*) {
  if (function_list->count != 0) {
    const int position = c_seznam->currentIndex();
    for (Tvyraz* entry = function_list->head->prev; entry != function_list->head;
         entry = entry->prev) {
      if (entry->index != position) continue;
      forms::Form1->c_seznam_fci->setCurrentIndex(position);
      selected_function = entry;
      break;
    }
  }
  if (selected_function != nullptr) show_selected_function();
}

// The sliders and the check box run their change events, which echo them and write the same
// values back into the entry.
void Tfunkce_upravy::show_selected_function() {
  const Tvyraz& entry = *selected_function;
  std::string formula;
  formula_text(entry.tree, 0, formula);
  e_vzorec->setText(QString::fromStdString(cp1250_to_utf8(formula)));
  e_jmeno->setText(QString::fromStdString(cp1250_to_utf8(entry.name)));
  // Qt reports a change only when the value differs, so a function with the same width as the one
  // before causes no event, and the echo field is already right.
  t_sirkapera->setValue(entry.pen_width);
  t_detaily->setValue(entry.detail);
  c_kr_vzorec->setChecked(entry.draw_formula);
  i_barva->fill(entry.color);
}

void Tfunkce_upravy::b_smazClick(QObject* Sender) {
  // Kept in a local because selected_function is reset below while the entry's index and links are
  // still needed.
  Tvyraz* doomed = selected_function;
  if (doomed == nullptr) return;
  QComboBox* toolbar_combo = forms::Form1->c_seznam_fci;
  combo_delete_item(c_seznam, doomed->index);
  combo_delete_item(toolbar_combo, doomed->index);
  for (Tvyraz* entry = doomed->next; entry != function_list->head; entry = entry->next) {
    --entry->index;
  }

  // The count is read before the removal, so more than 1 means that at least one function remains
  // to be selected.
  if (function_list->count > 1) {
    function_list->remove_function(doomed);
    // Dropped before c_seznamSelect runs, since that method keeps the old selection when it finds
    // no match and would then show the removed entry.
    selected_function = nullptr;
    // The oldest remaining function is selected, not a neighbour of the deleted one.
    c_seznam->setCurrentIndex(0);
    toolbar_combo->setCurrentIndex(0);
    c_seznamSelect(c_seznam);
  } else {
    const QString empty_list = QString::fromUtf8(kEmptyListText);
    // With the last function gone, both combo boxes return to the placeholder text they show for
    // an empty list, and the commands that need a function are switched off.
    combo_set_text(c_seznam, empty_list);
    combo_set_text(toolbar_combo, empty_list);
    e_jmeno->clear();
    e_vzorec->clear();
    function_list->remove_function(doomed);
    selected_function = nullptr;
    enable_function_commands(false);
  }
  redraw(Sender);
}

void Tfunkce_upravy::i_barvaClick(QObject* Sender) {
  ColorDialog1.Execute(this);
  i_barva->fill(ColorDialog1.Color);
  // Stored before the redraw, because the drawing takes its data from the function list, not from
  // the swatch.
  if (selected_function != nullptr) selected_function->color = ColorDialog1.Color;
  redraw(Sender);
}

// Runs both when the user moves the slider and when show_selected_function sets it, so a redraw
// here would also run on a mere change of selection. The slider's range of 0 to 5 fits uint8_t.
void Tfunkce_upravy::t_sirkaperaChange(QObject*) {
  const int position = t_sirkapera->value();
  e_sirkapera->setText(number_text(position));
  if (selected_function != nullptr) selected_function->pen_width = static_cast<uint8_t>(position);
}

void Tfunkce_upravy::t_detailyChange(QObject*) {
  const int position = t_detaily->value();
  e_detaily->setText(number_text(position));
  l_detaily->setText(QString::fromUtf8(detail_level_word(position)));
  // The words differ in length, so the label is resized to its new text; otherwise a longer word
  // could be cut off at the old width.
  l_detaily->adjustSize();
  if (selected_function != nullptr) selected_function->detail = static_cast<uint8_t>(position);
}

void Tfunkce_upravy::c_kr_vzorecClick(QObject*) {
  if (selected_function != nullptr) selected_function->draw_formula = c_kr_vzorec->isChecked();
}

void Tfunkce_upravy::e_jmenoKeyPress(QObject*, QChar& Key) {
  if (Key != QChar(13) || selected_function == nullptr) return;
  const QString name = e_jmeno->text();
  // The entry holds its name in code page 1250, the encoding from which show_selected_function
  // converts it back.
  selected_function->name = utf8_to_cp1250(name.toStdString());
  c_seznam->setItemText(selected_function->index, name);
  c_seznam->setCurrentIndex(selected_function->index);
  combo_set_text(c_seznam, name);
}

// The degree is not a property of a function, so unlike the pen and detail sliders this one writes
// nothing into selected_function.
void Tfunkce_upravy::t_taylorChange(QObject*) { e_taylor->setText(number_text(t_taylor->value())); }
