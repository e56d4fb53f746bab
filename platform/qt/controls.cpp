#include "controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <limits>

#include "dialogs.h"
#include "line_layout.h"

// ---- binding ---------------------------------------------------------------------------------
void on_click(QAbstractButton* button, std::function<void()> handler) {
  QObject::connect(button, &QAbstractButton::clicked, button, guarded(std::move(handler)));
}

void on_click(QCheckBox* check_box, std::function<void()> handler) {
  QObject::connect(check_box, &QCheckBox::toggled, check_box, guarded(std::move(handler)));
}

void on_click(QAction* action, std::function<void()> handler) {
  QObject::connect(action, &QAction::triggered, action, guarded(std::move(handler)));
}

void on_select(QComboBox* combo, std::function<void()> handler) {
  QObject::connect(combo, &QComboBox::activated, combo, guarded(std::move(handler)));
}

void on_change(QSlider* slider, std::function<void()> handler) {
  QObject::connect(slider, &QSlider::valueChanged, slider, guarded(std::move(handler)));
}

// ---- combo boxes -----------------------------------------------------------------------------
QComboBox* make_combo_box(QWidget* parent, const char* name, const QString& text) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // With duplicates allowed, Enter in the text does not look the typed text up among the items,
  // and without a completer typing never picks an item: typed text is text only.
  combo->setDuplicatesEnabled(true);
  combo->setCompleter(nullptr);
  // Qt also makes the item whose text was typed current when the editing ends, and reports
  // that as a pick: cut that connection so typed text stays text.
  QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
  combo->setEditText(text);
  return combo;
}

namespace {

// Runs a change of the items that must leave the current item and the text as they were.
template <class Change>
void keeping_index_and_text(QComboBox* combo, Change change) {
  const QString text = combo->currentText();
  const int index = combo->currentIndex();
  change();
  if (index < combo->count()) combo->setCurrentIndex(index);
  combo->setEditText(text);
}

}  // namespace

int combo_add_item(QComboBox* combo, const QString& text) {
  keeping_index_and_text(combo, [&] { combo->addItem(text); });
  return combo->count() - 1;
}

void combo_delete_item(QComboBox* combo, int index) {
  const QString text = combo->currentText();
  combo->removeItem(index);
  combo->setEditText(text);
}

void combo_clear_items(QComboBox* combo) {
  const QString text = combo->currentText();
  combo->clear();
  combo->setEditText(text);
}

void combo_set_text(QComboBox* combo, const QString& text) { combo->setEditText(text); }

// ---- the message box -------------------------------------------------------------------------
// The box's document has a layout of its own (see line_layout.h): a line of megabytes is then
// appended, scrolled to and painted in view without Qt shaping all of it.
TMessageBox::TMessageBox(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QTextEdit::NoWrap);
  use_line_layout();
  connect(this, &QTextEdit::selectionChanged, this, [this] { lay_out_selected_lines_whole(); });
}

void TMessageBox::use_line_layout() {
  layout_ = new LineLayout(document());
  document()->setDocumentLayout(layout_);
}

// Qt's cursor and selection code reads the glyphs of the lines a selection reaches into.
void TMessageBox::lay_out_selected_lines_whole() {
  const QTextCursor cursor = textCursor();
  if (layout_ == nullptr || !cursor.hasSelection()) return;
  const QTextBlock last = document()->findBlock(cursor.selectionEnd());
  for (QTextBlock block = document()->findBlock(cursor.selectionStart()); block.isValid();
       block = block.next()) {
    layout_->lay_out_whole(block);
    if (block == last) break;
  }
}

// The new line is inserted in one edit, so the document lays it out once, when the edit ends.
void TMessageBox::add_line(const QString& line) {
  const QTextCursor selected = textCursor();
  if (layout_ != nullptr) {
    layout_->let_go_of_whole_lines_outside(selected.selectionStart(), selected.selectionEnd());
  }
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(to_qcolor(color_));
  cursor.beginEditBlock();
  if (line_count_ > 0) cursor.insertBlock();
  cursor.setBlockCharFormat(format);
  cursor.insertText(line, format);
  cursor.endEditBlock();
  ++line_count_;
  if (layout_ != nullptr && layout_->has_aligned_lines()) {
    // Qt's own layout takes the document over (it is made anew when none is set).
    layout_ = nullptr;
    document()->setDocumentLayout(nullptr);
  }
  scroll_to_end_of(document()->lastBlock());
}

// As moving the cursor to the end and making it visible: Qt's text control computes the
// cursor's place from the line's glyphs, which a line measured in pieces does not have, so for
// such a line the scroll bars are set back and moved as Qt would move them to the true place.
void TMessageBox::scroll_to_end_of(const QTextBlock& block) {
  const int across = horizontalScrollBar()->value();
  const int down = verticalScrollBar()->value();
  moveCursor(QTextCursor::End);
  if (layout_ == nullptr || !layout_->is_in_pieces(block)) {
    ensureCursorVisible();
    return;
  }
  horizontalScrollBar()->setValue(across);
  verticalScrollBar()->setValue(down);
  const QRectF visible = layout_->cursor_rect_at_end(block).adjusted(-5, 0, 5, 0);
  for (int twice = 0; twice < 2; ++twice) {
    if (!QMetaObject::invokeMethod(this, "_q_ensureVisible", Qt::DirectConnection,
                                   Q_ARG(QRectF, visible))) {
      // A Qt without that slot: the slow road, with the line laid out whole.
      layout_->lay_out_whole(block);
      ensureCursorVisible();
      return;
    }
  }
}

void TMessageBox::clear_lines() {
  clear();
  if (layout_ == nullptr) use_line_layout();
  line_count_ = 0;
}

QString TMessageBox::line(int index) const {
  if (index < 0 || index >= line_count_) return {};
  return document()->findBlockByNumber(index).text();
}

// The format of the first fragment is that of the line's first character; an empty line has
// its block's character format.
TColor TMessageBox::line_color(int index) const {
  if (index < 0 || index >= line_count_) return clBlack;
  const QTextBlock block = document()->findBlockByNumber(index);
  return from_qcolor(block.length() > 1
                         ? block.begin().fragment().charFormat().foreground().color()
                         : block.charFormat().foreground().color());
}

QStringList TMessageBox::lines() const {
  QStringList result;
  for (int i = 0; i < line_count_; ++i) result << line(i);
  return result;
}

// ---- the value-list editor -------------------------------------------------------------------
namespace {

bool is_enter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QChar typed_character(const QKeyEvent* event) {
  if (is_enter(event)) return QChar(13);
  const QString text = event->text();
  return text.isEmpty() ? QChar() : text.at(0);
}

// Hands the keys typed into a value's cell editor to the editor's key-press event, with the
// text typed so far already in the cell.
class ValueCellDelegate : public QStyledItemDelegate {
 public:
  explicit ValueCellDelegate(TValueListEditor* editor)
      : QStyledItemDelegate(editor), list_(editor) {}

  // A value is a formula, of any length.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* cell_editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* field = qobject_cast<QLineEdit*>(cell_editor)) take_any_length(field);
    return cell_editor;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key_event = static_cast<QKeyEvent*>(event);
      const QChar key = typed_character(key_event);
      if (!key.isNull()) {
        if (auto* cell_editor = qobject_cast<QWidget*>(object)) emit commitData(cell_editor);
        list_->run_key_press(key);
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  TValueListEditor* list_;
};

QTableWidgetItem* key_item(const QString& key) {
  auto* item = new QTableWidgetItem(key);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

QTableWidgetItem* value_item(const QString& value, bool editable) {
  auto* item = new QTableWidgetItem(value);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

}  // namespace

TValueListEditor::TValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent) {
  setHorizontalHeaderLabels({"Key", "Value"});
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setItemDelegateForColumn(1, new ValueCellDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  horizontalHeader()->setStretchLastSection(true);
  show_empty_row(true);
}

void TValueListEditor::show_empty_row(bool shown) {
  if (shown) {
    setRowCount(1);
    setItem(0, 0, key_item(QString()));
    setItem(0, 1, value_item(QString(), false));
    setCurrentCell(0, 1);
  } else {
    setRowCount(0);
  }
}

int TValueListEditor::InsertRow(const QString& key, const QString& value, bool append) {
  if (row_count_ == 0) show_empty_row(false);
  const int at = append ? row_count_ : 0;
  insertRow(at);
  setItem(at, 0, key_item(key));
  setItem(at, 1, value_item(value, true));
  ++row_count_;
  if (currentRow() < 0) setCurrentCell(at, 1);
  return at + 1;
}

bool TValueListEditor::FindRow(const QString& key, int& row) const {
  for (int i = 0; i < row_count_; ++i) {
    if (item(i, 0)->text() == key) {
      row = i + 1;
      return true;
    }
  }
  return false;
}

void TValueListEditor::DeleteRow(int row) {
  if (row < 1 || row > row_count_) return;
  removeRow(row - 1);
  --row_count_;
  if (row_count_ == 0) show_empty_row(true);
}

int TValueListEditor::Row() const { return currentRow() + 1; }

void TValueListEditor::SetRow(int row) {
  if (row >= 1 && row <= rowCount()) setCurrentCell(row - 1, 1);
}

QString TValueListEditor::Keys(int row) const {
  if (row < 1 || row > row_count_) return {};
  return item(row - 1, 0)->text();
}

QString TValueListEditor::Values(const QString& key) const {
  int row = 0;
  if (!FindRow(key, row)) return {};
  return item(row - 1, 1)->text();
}

void TValueListEditor::SetValues(const QString& key, const QString& value) {
  int row = 0;
  if (FindRow(key, row)) item(row - 1, 1)->setText(value);
}

void TValueListEditor::run_key_press(QChar key) {
  if (OnKeyPress) run_guarded([&] { OnKeyPress(key); });
}

void TValueListEditor::keyPressEvent(QKeyEvent* event) {
  const QChar key = typed_character(event);
  // A key that the cell editor leaves unhandled (Enter) comes up here as well; the delegate
  // has already run the key-press event for it.
  if (!key.isNull() && state() != QAbstractItemView::EditingState) run_key_press(key);
  QTableWidget::keyPressEvent(event);
}

// ---- the colour swatch -----------------------------------------------------------------------
TColorSwatch::TColorSwatch(QWidget* parent) : QWidget(parent) {}

void TColorSwatch::fill(TColor color) {
  color_ = color;
  if (image_.size() != size()) image_ = QImage(size(), QImage::Format_RGB32);
  if (image_.isNull()) return;
  QPainter painter(&image_);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(to_qcolor(color));
  // The rectangle from (0, 0) to (width, height) without its right and bottom bounds.
  painter.drawRect(0, 0, width() - 1, height() - 1);
  update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      OnClick) {
    run_guarded(OnClick);
  }
}

void TColorSwatch::resizeEvent(QResizeEvent*) {
  if (image_.size() != size()) fill(color_);
}

// ---- small helpers ---------------------------------------------------------------------------
void take_any_length(QLineEdit* field) { field->setMaxLength(std::numeric_limits<int>::max()); }

void place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
}

QLineEdit* make_echo_field(QWidget* parent, const char* name, const QString& text) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(name);
  field->setEnabled(false);
  QFont font = field->font();
  font.setBold(true);
  field->setFont(font);
  return field;
}

QLabel* make_label(QWidget* parent, const char* name, const char* caption, int left, int top,
                   bool is_bold) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  if (is_bold) {
    QFont font = parent->font();
    font.setBold(true);
    label->setFont(font);
  }
  label->adjustSize();
  label->move(left, top);
  return label;
}

QPushButton* make_push_button(QWidget* parent, const char* name, const char* caption, int left,
                              int top, int width, int height) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  place(button, left, top, width, height);
  return button;
}

QSlider* make_track_bar(QWidget* parent, const char* name, int low, int high, int left, int top,
                        int width, int height) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(name);
  slider->setRange(low, high);
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  place(slider, left, top, width, height);
  return slider;
}
