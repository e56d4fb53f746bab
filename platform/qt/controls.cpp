#include "controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGlyphRun>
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
TMessageBox::TMessageBox(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QTextEdit::NoWrap);
}

namespace {

// The user state of a block: whether its characters are drawn left to right.
constexpr int kRunsLeftToRight = 1;
constexpr int kMayRunRightToLeft = 0;

// Whether the text has no character that could change the order of those drawn (no right-to-left
// letter or number and no direction mark): its characters are then drawn left to right.
bool runs_left_to_right(const QString& text) {
  for (const QChar ch : text) {
    if (ch.unicode() < 0x0590) continue;
    switch (ch.direction()) {
      case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET:
      case QChar::DirCS: case QChar::DirNSM: case QChar::DirBN: case QChar::DirB:
      case QChar::DirS: case QChar::DirWS: case QChar::DirON:
        continue;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

// The new line is inserted in one edit, so the document lays it out once, when the edit ends,
// and it keeps its glyphs: placing the box's cursor at its end and scrolling to it then use
// them instead of shaping the whole line again, which on a line of megabytes costs a second
// each time. Afterwards the lines in view keep their glyphs, so that every paint of them draws
// from those (see paintEvent); any other line keeps them only until it is next painted.
void TMessageBox::add_line(const QString& line) {
  let_go_of_kept_glyphs();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(to_qcolor(color_));
  cursor.beginEditBlock();
  if (line_count_ > 0) cursor.insertBlock();
  const int start = cursor.position();
  cursor.setBlockCharFormat(format);
  cursor.insertText(line, format);
  cursor.block().layout()->setCacheEnabled(true);
  cursor.endEditBlock();
  ++line_count_;
  for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next()) {
    block.setUserState(runs_left_to_right(block.text()) ? kRunsLeftToRight : kMayRunRightToLeft);
  }
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
  keep_glyphs_of_lines_in_view();
}

namespace {

// The characters drawn beyond each edge of the visible part of a line: more than any glyph of
// the box's font reaches out of its own place.
constexpr int kCharactersBeyondView = 16;

bool is_one_fragment(const QTextBlock& block) {
  QTextBlock::iterator fragments = block.begin();
  return !fragments.atEnd() && (++fragments).atEnd();
}

QRectF bounds_of(const QTextBlock& block) {
  const QTextLayout& layout = *block.layout();
  return layout.boundingRect().translated(layout.position());
}

bool overlaps_vertically(const QRectF& rect, const QRectF& clip) {
  return !(rect.bottom() < clip.top() || rect.top() > clip.bottom());
}

// Draws the glyphs of a one-line, one-colour block that fall into the clip, from its kept
// glyphs, where they would be drawn with the whole line.
void draw_visible_part(QPainter& painter, const QTextBlock& block, const QRectF& clip) {
  const QTextLayout& layout = *block.layout();
  const QTextLine line = layout.lineAt(0);
  const QPointF origin = layout.position();
  const int from = std::max(line.textStart(),
                            line.xToCursor(clip.left() - origin.x()) - kCharactersBeyondView);
  const int to = std::min(line.textStart() + line.textLength(),
                          line.xToCursor(clip.right() - origin.x()) + kCharactersBeyondView);
  if (to <= from) return;
  painter.setPen(QPen(block.begin().fragment().charFormat().foreground(), 0));
  for (const QGlyphRun& run : line.glyphRuns(from, to - from)) painter.drawGlyphRun(origin, run);
}

}  // namespace

QRectF TMessageBox::visible_area() const {
  return QRectF(viewport()->rect())
      .translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The line above the new one is laid out again when the new one is added: without its glyphs,
// so that they are not held while the new line is laid out.
void TMessageBox::let_go_of_kept_glyphs() {
  for (const int kept : lines_keeping_glyphs_) {
    const QTextBlock block = document()->findBlockByNumber(kept);
    if (block.isValid()) block.layout()->setCacheEnabled(false);
  }
  lines_keeping_glyphs_.clear();
}

void TMessageBox::keep_glyphs_of_lines_in_view() {
  const QRectF view = visible_area();
  const QTextBlock newest = document()->lastBlock();
  std::vector<int> in_view;
  for (QTextBlock block = newest; block.isValid(); block = block.previous()) {
    const QRectF bounds = bounds_of(block);
    if (bounds.bottom() < view.top()) break;
    if (overlaps_vertically(bounds, view) || block == newest) {
      in_view.push_back(block.blockNumber());
    }
  }
  for (const int line : in_view) document()->findBlockByNumber(line).layout()->setCacheEnabled(true);
  lines_keeping_glyphs_ = std::move(in_view);
}

bool TMessageBox::draws_visible_part_itself(const QTextBlock& block) {
  return block.userState() == kRunsLeftToRight && block.layout()->cacheEnabled() &&
         block.layout()->lineCount() == 1 && is_one_fragment(block);
}

// Qt draws every glyph of a line, also those out of view, which on a line of megabytes costs a
// quarter of a second at every paint. While nothing is selected and a line in view keeps its
// glyphs, the box draws the lines itself: each line that keeps its glyphs only where it is in
// view, the others as Qt does. Anything else is left to Qt.
bool TMessageBox::paints_lines_itself(const QRectF& clip) const {
  if (textCursor().hasSelection() || !extraSelections().isEmpty() ||
      (textInteractionFlags() & (Qt::TextEditable | Qt::TextSelectableByKeyboard)) ||
      !placeholderText().isEmpty() || isRightToLeft() || line_count_ == 0) {
    return false;
  }
  bool any = false;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (block.layout()->lineCount() != 1) return false;
    if (overlaps_vertically(bounds_of(block), clip) && draws_visible_part_itself(block)) any = true;
  }
  return any;
}

void TMessageBox::paintEvent(QPaintEvent* event) {
  const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const QRectF clip = QRectF(event->rect()).translated(scrolled);
  if (!paints_lines_itself(clip)) {
    QTextEdit::paintEvent(event);
    return;
  }
  QPainter painter(viewport());
  painter.translate(-scrolled);
  painter.setClipRect(clip, Qt::IntersectClip);
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (!overlaps_vertically(bounds_of(block), clip)) continue;
    if (draws_visible_part_itself(block)) {
      draw_visible_part(painter, block, clip);
    } else {
      block.layout()->draw(&painter, QPointF(), {}, clip);
    }
  }
}

void TMessageBox::clear_lines() {
  clear();
  lines_keeping_glyphs_.clear();
  line_count_ = 0;
}

QString TMessageBox::line(int index) const {
  if (index < 0 || index >= line_count_) return {};
  return document()->findBlockByNumber(index).text();
}

TColor TMessageBox::line_color(int index) const {
  if (index < 0 || index >= line_count_) return clBlack;
  const QTextBlock block = document()->findBlockByNumber(index);
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::NextCharacter);
  return from_qcolor(block.length() > 1 ? cursor.charFormat().foreground().color()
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
