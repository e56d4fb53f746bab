// The layout of a document of one line per block, never wrapped: the document of the message box.
//
// Lines are placed, sized, drawn and hit exactly as Qt's own document layout does it for such a
// document. A long line of plain text is not laid out whole, though: Qt shapes a run of text in
// items of at most 4096 characters, each on its own, so the line's width is the sum of the
// widths of those pieces, measured in parallel, and the part of the line in view is drawn from
// the pieces in view. The whole line's QTextLayout is made only when something of Qt's needs
// it: a selection or a cursor drawn in the line.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QRectF>
#include <QTextBlock>
#include <vector>

class LongLine;

class LineLayout : public QAbstractTextDocumentLayout {
 public:
  explicit LineLayout(QTextDocument* document);

  void draw(QPainter* painter, const PaintContext& context) override;
  int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return size_; }
  QRectF frameBoundingRect(QTextFrame* frame) const override;
  QRectF blockBoundingRect(const QTextBlock& block) const override;

  // Whether the block's line is measured in pieces and has no whole QTextLayout now.
  bool is_in_pieces(const QTextBlock& block) const;
  // The cursor's rectangle at the end of the block, as Qt's text control computes it.
  QRectF cursor_rect_at_end(const QTextBlock& block) const;
  // Gives the block's line its whole QTextLayout (for Qt's cursor and selection code).
  void lay_out_whole(const QTextBlock& block);
  // Lets go of the whole QTextLayout of every long line outside [from, to] (document positions).
  void let_go_of_whole_lines_outside(int from, int to);
  // Whether a line is aligned other than to the left (a line right to left from its start):
  // Qt's layout then widens every line to the box once it is resized, which this one does not.
  bool has_aligned_lines() const { return has_aligned_lines_; }

  // The number of characters in each piece Qt shapes on its own.
  static constexpr int kPieceLength = 4096;
  // Lines shorter than this are laid out whole, as Qt does.
  static constexpr int kLongLine = 4 * kPieceLength;

 protected:
  void documentChanged(int from, int removed, int added) override;

 private:
  struct Placed {
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;
  };
  void lay_out_block(const QTextBlock& block);
  void place_blocks();
  LongLine* long_line_of(const QTextBlock& block) const;
  int hit_in_block(const QTextBlock& block, const QPointF& point, bool* inside, bool* exact,
                   Qt::HitTestAccuracy accuracy) const;
  void draw_block(QPainter* painter, const PaintContext& context, const QTextBlock& block);
  bool needs_whole_layout(const PaintContext& context, const QTextBlock& block) const;
  int cursor_width() const;

  std::vector<Placed> placed_;  // by block number
  QSizeF size_;
  bool has_aligned_lines_ = false;
};
