#include "line_layout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Qt compares hit points in its fixed-point type: 1/64 of a pixel, cut towards zero.
qreal as_fixed_point(qreal value) { return static_cast<int>(value * 64.0) / 64.0; }

Qt::Alignment visual_alignment(Qt::LayoutDirection direction, Qt::Alignment alignment) {
  if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignLeft;
  if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
    if (direction == Qt::RightToLeft) alignment ^= (Qt::AlignLeft | Qt::AlignRight);
    alignment |= Qt::AlignAbsolute;
  }
  return alignment;
}

QTextOption option_of(const QTextDocument& document, const QTextBlock& block) {
  QTextOption option = document.defaultTextOption();
  const Qt::LayoutDirection direction = block.textDirection();
  const QTextBlockFormat format = block.blockFormat();
  option.setTextDirection(direction);
  option.setTabs(format.tabPositions());
  Qt::Alignment alignment = option.alignment();
  if (format.hasProperty(QTextFormat::BlockAlignment)) alignment = format.alignment();
  option.setAlignment(visual_alignment(direction, alignment));
  return option;
}

// One line, as wide as its text (when known, it is given), at the top left of its layout.
QTextLine lay_out_one_line(QTextLayout& layout, const QTextOption& option, qreal width = -1) {
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLeadingIncluded(true);
    if (width < 0) {
      line.setLineWidth(0);
      width = line.naturalTextWidth();
    }
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
  return line;
}

// Characters that keep a line one run of one script, drawn left to right, with nothing
// (tabs, separators, objects, soft hyphens) that Qt lays out apart from the text around it.
bool is_plain_character(QChar ch) {
  const char16_t code = ch.unicode();
  return (code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0x17F && code != 0xAD);
}

// A font of its own for a thread: a copy detached from the one the other threads use.
QFont font_for_thread(const QFont& font) {
  QFont copy(font);
  copy.setWordSpacing(font.wordSpacing() + 1);
  copy.setWordSpacing(font.wordSpacing());
  return copy;
}

}  // namespace

// A long line of plain text, measured in the pieces Qt shapes it in.
class LongLine : public QTextBlockUserData {
 public:
  LongLine(QString text, const QFont& font, const QTextOption& option)
      : text_(std::move(text)), font_(font), option_(option) {}

  static std::unique_ptr<LongLine> measure(const QString& text, const QFont& font,
                                           const QTextOption& option);

  bool is_for(const QString& text, const QFont& font) const {
    return font_ == font && text_ == text;
  }
  int pieces() const { return static_cast<int>(piece_x_.size()) - 1; }
  int piece_start(int piece) const { return piece * LineLayout::kPieceLength; }
  int piece_length(int piece) const {
    return std::min<int>(LineLayout::kPieceLength, text_.size() - piece_start(piece));
  }
  qreal piece_x(int piece) const { return piece_x_[piece]; }
  qreal end_x() const { return piece_x_.back(); }
  qreal natural_width() const { return natural_width_; }
  qreal ascent() const { return ascent_; }
  qreal height() const { return height_; }
  const QFont& font() const { return font_; }
  const QTextOption& option() const { return option_; }

  // The piece whose extent holds x (the first or the last one beyond the line's ends).
  int piece_at(qreal x) const {
    const auto after = std::upper_bound(piece_x_.begin(), piece_x_.end() - 1, x);
    return std::max(0, static_cast<int>(after - piece_x_.begin()) - 1);
  }
  // The piece shaped on its own, as Qt shapes it within the line; a few are kept.
  const QTextLayout& shaped(int piece) const;
  void forget_shaped() const { shaped_.clear(); }
  int x_to_cursor(qreal x, QTextLine::CursorPosition mode) const {
    const int piece = piece_at(x);
    // On a character, a point on the border between two glyphs is on the left one; the whole
    // line keeps that at the borders of its pieces, where a piece on its own ends instead.
    if (mode == QTextLine::CursorOnCharacter && piece > 0 && x == piece_x(piece)) {
      return piece_start(piece) - 1;
    }
    return piece_start(piece) + shaped(piece).lineAt(0).xToCursor(x - piece_x(piece), mode);
  }

 private:
  QString text_;
  QFont font_;
  QTextOption option_;
  std::vector<qreal> piece_x_;  // where each piece starts, and the end of the last one
  qreal natural_width_ = 0;
  qreal ascent_ = 0;
  qreal height_ = 0;
  static constexpr size_t kShapedKept = 8;
  mutable std::vector<std::pair<int, std::unique_ptr<QTextLayout>>> shaped_;  // newest last
};

const QTextLayout& LongLine::shaped(int piece) const {
  const auto kept = std::find_if(shaped_.begin(), shaped_.end(),
                                 [piece](const auto& entry) { return entry.first == piece; });
  if (kept != shaped_.end()) {
    std::rotate(kept, kept + 1, shaped_.end());
    return *shaped_.back().second;
  }
  auto layout = std::make_unique<QTextLayout>(text_.mid(piece_start(piece), piece_length(piece)),
                                              font_);
  layout->setCacheEnabled(true);
  lay_out_one_line(*layout, option_);
  if (shaped_.size() == kShapedKept) shaped_.erase(shaped_.begin());
  shaped_.emplace_back(piece, std::move(layout));
  return *shaped_.back().second;
}

std::unique_ptr<LongLine> LongLine::measure(const QString& text, const QFont& font,
                                            const QTextOption& option) {
  // Every piece must be drawn from the box's own font, as the whole line would be: a character
  // from a fallback font could change the line's height.
  bool seen[0x180] = {};
  const QRawFont raw_font = QRawFont::fromFont(font);
  for (const QChar ch : text) {
    if (!is_plain_character(ch)) return nullptr;
    if (seen[ch.unicode()]) continue;
    seen[ch.unicode()] = true;
    if (!raw_font.supportsCharacter(ch)) return nullptr;
  }
  auto line = std::make_unique<LongLine>(text, font, option);
  constexpr int kPieceLength = LineLayout::kPieceLength;
  const int pieces = (static_cast<int>(text.size()) + kPieceLength - 1) / kPieceLength;
  std::vector<qreal> advances(pieces);
  const int threads = std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, 6);
  std::vector<QFont> fonts;
  for (int t = 0; t < threads; ++t) fonts.push_back(font_for_thread(font));
  auto measure_every = [&](int first) {
    const QFontMetricsF metrics(fonts[first]);
    for (int piece = first; piece < pieces; piece += threads) {
      advances[piece] = metrics.horizontalAdvance(text.mid(piece * kPieceLength, kPieceLength));
    }
  };
  {
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t) workers.emplace_back(measure_every, t);
    measure_every(0);
  }
  line->piece_x_.resize(pieces + 1);
  for (int piece = 0; piece < pieces; ++piece) {
    line->piece_x_[piece + 1] = line->piece_x_[piece] + advances[piece];
  }
  // All pieces have the font's height and ascent. The line's natural width ends where that of
  // its last piece does (Qt widens it there by the overhang of the last glyph).
  const QTextLine last = line->shaped(pieces - 1).lineAt(0);
  line->natural_width_ = line->piece_x(pieces - 1) + last.naturalTextWidth();
  line->ascent_ = last.ascent();
  line->height_ = last.height();
  return line;
}

// ---- the layout ------------------------------------------------------------------------------
// Qt's text edit reads this to know whether its lines need the box's width: they do not, and
// Qt's own layout says the same while no line is aligned (see has_aligned_lines).
LineLayout::LineLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {
  setProperty("contentHasAlignment", false);
}

LongLine* LineLayout::long_line_of(const QTextBlock& block) const {
  return dynamic_cast<LongLine*>(block.userData());
}

bool LineLayout::is_in_pieces(const QTextBlock& block) const {
  return long_line_of(block) != nullptr && block.layout()->lineCount() == 0;
}

namespace {

bool may_be_long_line(const QTextDocument& document, const QTextBlock& block) {
  if (block.length() - 1 < LineLayout::kLongLine) return false;
  if (document.defaultTextOption().wrapMode() != QTextOption::NoWrap ||
      document.defaultTextOption().flags() != QTextOption::Flags() ||
      block.textDirection() != Qt::LeftToRight || !block.blockFormat().properties().isEmpty()) {
    return false;
  }
  QTextBlock::iterator fragments = block.begin();
  if (fragments.atEnd()) return false;
  const QTextCharFormat format = fragments.fragment().charFormat();
  if (!(++fragments).atEnd()) return false;
  const auto properties = format.properties();
  return std::all_of(properties.keyBegin(), properties.keyEnd(),
                     [](int property) { return property == QTextFormat::ForegroundBrush; });
}

}  // namespace

void LineLayout::lay_out_block(const QTextBlock& block) {
  QTextBlock changed = block;
  const QTextDocument& doc = *document();
  if (may_be_long_line(doc, block)) {
    const QString text = block.text();
    const QFont font = doc.defaultFont();
    const LongLine* kept = long_line_of(block);
    if (kept != nullptr && kept->is_for(text, font)) return;
    if (auto line = LongLine::measure(text, font, option_of(doc, block))) {
      block.layout()->setCacheEnabled(false);
      block.layout()->clearLayout();
      changed.setUserData(line.release());
      return;
    }
  }
  if (long_line_of(block) != nullptr) changed.setUserData(nullptr);
  const QTextOption option = option_of(doc, block);
  if (option.alignment() & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) {
    has_aligned_lines_ = true;
  }
  lay_out_one_line(*block.layout(), option);
}

void LineLayout::lay_out_whole(const QTextBlock& block) {
  const LongLine* line = long_line_of(block);
  if (line == nullptr || block.layout()->lineCount() > 0) return;
  QTextLayout& layout = *block.layout();
  layout.setCacheEnabled(true);
  lay_out_one_line(layout, line->option(), line->natural_width());
  layout.setPosition(blockBoundingRect(block).topLeft());
}

void LineLayout::let_go_of_whole_lines_outside(int from, int to) {
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (long_line_of(block) == nullptr || block.layout()->lineCount() == 0) continue;
    if (block.position() <= to && block.position() + block.length() > from) continue;
    QTextLayout& layout = *block.layout();
    layout.setCacheEnabled(false);
    layout.beginLayout();
    layout.endLayout();
  }
}

void LineLayout::place_blocks() {
  const qreal margin = document()->documentMargin();
  placed_.clear();
  qreal y = margin;
  qreal widest = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    Placed place;
    place.y = y;
    if (const LongLine* line = long_line_of(block)) {
      place.width = line->natural_width();
      place.height = line->height();
    } else {
      const QTextLayout& layout = *block.layout();
      const QRectF bounds = layout.boundingRect();
      place.width = bounds.width();
      place.height = bounds.height();
    }
    block.layout()->setPosition(QPointF(margin, y));
    placed_.push_back(place);
    widest = std::max(widest, place.width);
    y += place.height;
  }
  size_ = QSizeF(widest + 2 * margin, y + margin);
}

void LineLayout::documentChanged(int from, int removed, int added) {
  (void)removed;
  const QSizeF old_size = size_;
  QTextBlock block = document()->findBlock(from);
  const QTextBlock last = document()->findBlock(std::max(from, from + added - 1));
  for (; block.isValid(); block = block.next()) {
    lay_out_block(block);
    if (block == last) break;
  }
  // Blocks Qt left without lines (their text changed elsewhere) are laid out as well.
  for (QTextBlock each = document()->begin(); each.isValid(); each = each.next()) {
    if (each.layout()->lineCount() == 0 && long_line_of(each) == nullptr) lay_out_block(each);
  }
  place_blocks();
  if (size_ != old_size) emit documentSizeChanged(size_);
  emit update();
}

QRectF LineLayout::blockBoundingRect(const QTextBlock& block) const {
  const int number = block.blockNumber();
  if (!block.isValid() || number < 0 || number >= static_cast<int>(placed_.size())) return {};
  const Placed& place = placed_[number];
  return QRectF(document()->documentMargin(), place.y, place.width, place.height);
}

QRectF LineLayout::frameBoundingRect(QTextFrame* frame) const {
  if (frame != document()->rootFrame()) return {};
  return QRectF(QPointF(0, 0), size_);
}

// The width Qt's text control has set for its cursor (1 until it sets one).
int LineLayout::cursor_width() const {
  bool known = false;
  const int width = property("cursorWidth").toInt(&known);
  return known ? width : 1;
}

QRectF LineLayout::cursor_rect_at_end(const QTextBlock& block) const {
  const QRectF bounds = blockBoundingRect(block);
  const LongLine* line = long_line_of(block);
  if (line == nullptr) return {};
  return QRectF(bounds.x() + line->end_x(), bounds.y(), cursor_width(), line->height());
}

// ---- hits ------------------------------------------------------------------------------------
int LineLayout::hit_in_block(const QTextBlock& block, const QPointF& point, bool* inside,
                             bool* exact, Qt::HitTestAccuracy accuracy) const {
  const QRectF bounds = blockBoundingRect(block);
  *inside = false;
  *exact = false;
  if (point.y() < bounds.top() || point.y() > bounds.bottom()) return 0;
  *inside = true;
  const QPointF at = point - bounds.topLeft();
  if (bounds.height() <= at.y()) return block.length() - 1;
  if (at.x() >= 0 && bounds.width() >= at.x()) *exact = true;
  const auto mode = accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                             : QTextLine::CursorBetweenCharacters;
  if (is_in_pieces(block)) return long_line_of(block)->x_to_cursor(at.x(), mode);
  const QTextLine line = block.layout()->lineAt(0);
  return line.isValid() ? line.xToCursor(at.x(), mode) : 0;
}

// As Qt's document layout: the first line whose height holds the point is hit, at the cursor
// position nearest to it; a point above every line is the document's start, one below every
// line its end.
int LineLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
  const QPointF at(as_fixed_point(point.x()), as_fixed_point(point.y()));
  const int last_position = document()->characterCount() - 1;
  int position = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    bool inside = false, exact = false;
    const int offset = hit_in_block(block, at, &inside, &exact, accuracy);
    if (inside) {
      if (accuracy == Qt::ExactHit && !exact) return -1;
      return std::clamp(block.position() + offset, 0, last_position);
    }
    if (at.y() > blockBoundingRect(block).bottom()) {
      position = std::max(position, block.position() + block.length());
    }
  }
  return accuracy == Qt::ExactHit ? -1 : std::clamp(position, 0, last_position);
}

// ---- drawing ---------------------------------------------------------------------------------
namespace {

// The characters drawn beyond each edge of the part of a long line in view: more than any
// glyph of the box's font reaches out of its own place.
constexpr int kCharactersBeyondView = 16;

bool overlaps_vertically(const QRectF& rect, const QRectF& clip) {
  return !(rect.bottom() < clip.top() || rect.top() > clip.bottom());
}

}  // namespace

bool LineLayout::needs_whole_layout(const PaintContext& context, const QTextBlock& block) const {
  const int start = block.position();
  const int end = start + block.length();
  if (context.cursorPosition >= start && context.cursorPosition < end) return true;
  return std::any_of(context.selections.begin(), context.selections.end(),
                     [&](const Selection& selection) {
                       const QTextCursor& cursor = selection.cursor;
                       if (cursor.hasSelection()) {
                         return cursor.selectionStart() < end && cursor.selectionEnd() > start;
                       }
                       return selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                              block.contains(cursor.position());
                     });
}

// A long line without a selection or a cursor: only its pieces in view, each glyph where the
// whole line would put it.
namespace {

void draw_pieces_in_view(QPainter& painter, const QTextBlock& block, const LongLine& line,
                         const QPointF& origin, const QRectF& clip) {
  const qreal reach = 2 * QFontMetricsF(line.font()).maxWidth() * kCharactersBeyondView;
  const qreal left = clip.left() - origin.x();
  const qreal right = clip.right() - origin.x();
  painter.setPen(QPen(block.begin().fragment().charFormat().foreground(), 0));
  for (int piece = line.piece_at(left - reach); piece < line.pieces(); ++piece) {
    const qreal piece_x = line.piece_x(piece);
    if (piece_x > right + reach) break;
    const QTextLine shaped = line.shaped(piece).lineAt(0);
    const int from = std::max(0, shaped.xToCursor(left - piece_x) - kCharactersBeyondView);
    const int to = std::min(line.piece_length(piece),
                            shaped.xToCursor(right - piece_x) + kCharactersBeyondView);
    if (to <= from) continue;
    const QPointF shift(piece_x, line.ascent() - shaped.ascent());
    for (QGlyphRun run : shaped.glyphRuns(from, to - from)) {
      QList<QPointF> positions = run.positions();
      for (QPointF& position : positions) position += shift;
      run.setPositions(positions);
      painter.drawGlyphRun(origin, run);
    }
  }
}

}  // namespace

// As Qt's document layout draws a block: the selections that reach into it, then its cursor.
void LineLayout::draw_block(QPainter* painter, const PaintContext& context,
                            const QTextBlock& block) {
  const LongLine* line = long_line_of(block);
  const bool in_pieces = line != nullptr && !needs_whole_layout(context, block);
  if (line != nullptr && !in_pieces) lay_out_whole(block);
  QTextLayout& layout = *block.layout();
  const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), size_);
  painter->setPen(context.palette.color(QPalette::Text));
  if (in_pieces) {
    draw_pieces_in_view(*painter, block, *line, blockBoundingRect(block).topLeft(), clip);
    return;
  }
  const int start = block.position();
  const int length = block.length();
  QList<QTextLayout::FormatRange> selections;
  for (const Selection& range : context.selections) {
    const int selection_start = range.cursor.selectionStart() - start;
    const int selection_end = range.cursor.selectionEnd() - start;
    if (selection_start < length && selection_end > 0 && selection_end > selection_start) {
      selections.append({selection_start, selection_end - selection_start, range.format});
    } else if (!range.cursor.hasSelection() &&
               range.format.hasProperty(QTextFormat::FullWidthSelection) &&
               block.contains(range.cursor.position())) {
      const QTextLine hit = layout.lineForTextPosition(range.cursor.position() - start);
      QTextLayout::FormatRange whole{hit.textStart(), hit.textLength(), range.format};
      if (whole.start + whole.length == length - 1) ++whole.length;
      selections.append(whole);
    }
  }
  layout.draw(painter, QPointF(0, 0), selections, context.clip);
  if (context.cursorPosition >= start && context.cursorPosition < start + length) {
    layout.drawCursor(painter, QPointF(0, 0), context.cursorPosition - start, cursor_width());
  }
}

// Long lines out of the picture let go of their shaped pieces, so that the glyphs held are
// those of the lines last drawn.
void LineLayout::draw(QPainter* painter, const PaintContext& context) {
  const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), size_);
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (overlaps_vertically(blockBoundingRect(block), clip)) {
      draw_block(painter, context, block);
    } else if (const LongLine* line = long_line_of(block)) {
      line->forget_shaped();
    }
  }
}
