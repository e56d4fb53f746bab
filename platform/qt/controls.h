// The controls the windows are built of, with the behaviour the commands rely on.
//
// Binding handlers (always through these helpers, which run the handler guarded):
// - a button's click:            on_click(button, handler)      -> QAbstractButton::clicked
// - a menu item:                 on_click(action, handler)      -> QAction::triggered
// - a combo box's select event:  on_select(combo, handler)      -> QComboBox::activated, the
//   user's pick only: setting the current item from code (setCurrentIndex) runs no handler;
// - a slider's change event:     on_change(slider, handler)     -> QSlider::valueChanged: every
//   change of the position, from code as well (setValue to the same position changes nothing);
// - a check box's click event:   on_click(check_box, handler)   -> QCheckBox::toggled: every
//   change of the tick, from code (setChecked) as well.
// To run a command from code, call its handler method directly (see guard.h).
#pragma once

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "colors.h"
#include "guard.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QSlider;

// ---- binding ---------------------------------------------------------------------------------
void on_click(QAbstractButton* button, std::function<void()> handler);
void on_click(QCheckBox* check_box, std::function<void()> handler);
void on_click(QAction* action, std::function<void()> handler);
void on_select(QComboBox* combo, std::function<void()> handler);
void on_change(QSlider* slider, std::function<void()> handler);

// ---- combo boxes -----------------------------------------------------------------------------
// An editable drop-down combo box: typed text changes only the text (no item is added or
// picked by typing), the text is set as given.
QComboBox* make_combo_box(QWidget* parent, const char* name, const QString& text);
// Adds an item at the end and returns its position; the current item and the text stay.
int combo_add_item(QComboBox* combo, const QString& text);
// Deletes the item at this position; the text stays.
void combo_delete_item(QComboBox* combo, int index);
// Empties the items; the text stays.
void combo_clear_items(QComboBox* combo);
// Sets the text shown in the box.
void combo_set_text(QComboBox* combo, const QString& text);

// ---- the message box -------------------------------------------------------------------------
class LineLayout;

// A read-only rich-text box of lines. Each line is appended in the current colour.
class TMessageBox : public QTextEdit {
 public:
  explicit TMessageBox(QWidget* parent = nullptr);

  void set_color(TColor color) { color_ = color; }
  TColor color() const { return color_; }

  void add_line(const QString& line);  // Lines.Add
  void clear_lines();                  // Lines.Clear

  int line_count() const { return line_count_; }
  QString line(int index) const;
  TColor line_color(int index) const;  // the colour of the line's first character
  QStringList lines() const;

 private:
  void scroll_to_end_of(const QTextBlock& block);
  void lay_out_selected_lines_whole();
  void use_line_layout();
  LineLayout* layout_ = nullptr;  // none while Qt's own layout has the document
  TColor color_ = clBlack;
  int line_count_ = 0;
};

// ---- the value-list editor -------------------------------------------------------------------
// Two columns under the titles "Key" and "Value". Keys cannot be edited, the user can neither
// add nor delete rows; only values are edited. Rows are numbered from 1 under the title row;
// with no rows the editor shows one empty row, whose key is "" (and which is no row of its own:
// RowCount is 0 then).
class TValueListEditor : public QTableWidget {
 public:
  explicit TValueListEditor(QWidget* parent = nullptr);

  int InsertRow(const QString& key, const QString& value, bool append);  // the row's number
  bool FindRow(const QString& key, int& row) const;
  void DeleteRow(int row);
  int Row() const;  // the current row, 0 when none
  void SetRow(int row);
  int RowCount() const { return row_count_; }
  QString Keys(int row) const;
  QString Values(const QString& key) const;  // "" when no row has this key
  void SetValues(const QString& key, const QString& value);

  // Runs at every key pressed while the editor or its cell editor has the focus, with the
  // typed character (13 for Enter), before the editor's own handling. While a value is being
  // edited, Values already reads the text typed so far.
  std::function<void(QChar key)> OnKeyPress;

  void run_key_press(QChar key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void show_empty_row(bool shown);
  int row_count_ = 0;
};

// ---- the colour swatch -----------------------------------------------------------------------
// An image filled with one colour; a click runs OnClick (guarded).
class TColorSwatch : public QWidget {
 public:
  explicit TColorSwatch(QWidget* parent = nullptr);

  // Brush in this colour, a rectangle over the whole image outlined with a black 1-pixel pen.
  void fill(TColor color);
  const QImage& image() const { return image_; }

  std::function<void()> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage image_;
  TColor color_ = clWhite;
};

// ---- small helpers ---------------------------------------------------------------------------
// Lets an edit field for formula text take a text of any length, typed or pasted (by default a
// QLineEdit silently keeps only the first 32,767 characters).
void take_any_length(QLineEdit* field);
// Places a control in its parent's client area, as designed (left, top, width, height).
void place(QWidget* control, int left, int top, int width, int height);
// A display-only edit field: disabled, bold, showing this text.
QLineEdit* make_echo_field(QWidget* parent, const char* name, const QString& text);
// A label at (left, top) whose size follows its caption (UTF-8); bold unless told otherwise.
QLabel* make_label(QWidget* parent, const char* name, const char* caption, int left, int top,
                   bool is_bold = true);
// A push button with its caption (UTF-8), placed as designed.
QPushButton* make_push_button(QWidget* parent, const char* name, const char* caption, int left,
                              int top, int width = 75, int height = 25);
// A horizontal slider from low to high with a tick at every step, placed as designed.
QSlider* make_track_bar(QWidget* parent, const char* name, int low, int high, int left, int top,
                        int width, int height);
