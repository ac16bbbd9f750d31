// What a row of a read-only table means, given by the model through one role and painted from
// the colour table by one delegate.
#pragma once

#include <QFlags>
#include <QStyledItemDelegate>

class QTableView;

namespace kelvora {

enum class RowMark : unsigned {
  filler = 1 << 0,        // a filler peg repeating another peg's catch: soft accent, italic
  disqualified = 1 << 1,  // disqualified for the day: faint red, struck through
  takeover = 1 << 2,      // the reserve's line under the angler it took over from: no rule above, italic
  reserve = 1 << 3,       // a team's reserve: the muted colour mixed in
  subZoneStart = 1 << 4,  // first row of a sub-zone: an accent rule above
  strong = 1 << 5,        // stands out: semi-bold
  overLimit = 1 << 6,     // a catch above the bag limit (a cell): faint red with a red border
};
Q_DECLARE_FLAGS(RowMarks, RowMark)
Q_DECLARE_OPERATORS_FOR_FLAGS(RowMarks)

// The role whose data is the RowMarks of a cell, as an unsigned int; models give it for every
// cell of a marked row.
inline constexpr int kRowMarksRole = Qt::UserRole + 0x4b00;

RowMarks rowMarksOf(const QModelIndex& index);

// Paints the marks under and over the usual cell and draws the rules between rows itself, so
// the view's grid is switched off (the delegate installs itself that way with `install`).
class RowMeaningDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Sets the delegate on the view, hides the view's own grid and puts the heads on the left.
  static RowMeaningDelegate* install(QTableView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace kelvora
