/*
 * Turns the marks a model stores under one role into the look of a table's cells. The fonts are
 * set in initStyleOption, which the base class calls while it paints, and the colours in paint,
 * which reads the same marks again. Fills go down before the base class draws the text, rules and
 * accent lines after it, so the order of the steps decides what stays visible.
 */
#include "ui/widgets/row_meaning.h"

#include "ui/widgets/theme.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace kelvora {

namespace {
constexpr int kCellPadding = 8;
}

// A cell without data under the role reads as 0, which means no marks, so models need not answer
// for plain rows.
RowMarks rowMarksOf(const QModelIndex& index) {
  return RowMarks::fromInt(index.data(kRowMarksRole).toUInt());
}

RowMeaningDelegate* RowMeaningDelegate::install(QTableView* view) {
  auto* delegate = new RowMeaningDelegate(view);
  view->setItemDelegate(delegate);
  view->setShowGrid(false);
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return delegate;
}

void RowMeaningDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const RowMarks marks = rowMarksOf(index);
  if (marks & (RowMark::filler | RowMark::takeover)) option->font.setItalic(true);
  if (marks & RowMark::disqualified) option->font.setStrikeOut(true);
  if (marks & RowMark::strong) option->font.setWeight(QFont::DemiBold);
}

QSize RowMeaningDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kCellPadding, 0);
}

void RowMeaningDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const ThemeColours& c = appliedColours();
  const RowMarks marks = rowMarksOf(index);
  const QRect cell = option.rect;
  painter->save();
  if (marks & RowMark::filler) painter->fillRect(cell, c.accentSoft);
  // On the light theme this gives (243, 244, 244), barely darker than the white card.
  if (marks & RowMark::reserve) painter->fillRect(cell, blend(c.muted, c.card, 0.08));
  if (marks & RowMark::disqualified) painter->fillRect(cell, c.disqualifiedBg);
  if (marks & RowMark::overLimit) {
    // drawRect with a one-pixel pen covers one pixel more than its rectangle each way. In a cell
    // 100 wide the fill is 96 and the outline's rectangle 95, so the border lands on the fill's
    // outermost pixels.
    painter->fillRect(cell.adjusted(2, 2, -2, -2), c.overLimitBg);
    painter->setPen(c.overLimitBorder);
    painter->drawRect(cell.adjusted(2, 2, -3, -3));
  }
  painter->restore();

  // Text 8 px in from the cell's sides, as the tables' cells are padded.
  QStyleOptionViewItem inner = option;
  // Takes back the 16 px that sizeHint adds, so text that fits the hint still fits here.
  inner.rect = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
  QStyledItemDelegate::paint(painter, inner, index);

  painter->save();
  // The rule under a row, except above a takeover line, which belongs to the row over it.
  const QModelIndex below = index.sibling(index.row() + 1, index.column());
  // The last row has no valid index below it and so gets its rule.
  if (!(below.isValid() && (rowMarksOf(below) & RowMark::takeover))) {
    painter->setPen(c.border);
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
  }
  if (marks & RowMark::subZoneStart) painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), 2), c.accent);
  painter->restore();
}

}  // namespace kelvora
