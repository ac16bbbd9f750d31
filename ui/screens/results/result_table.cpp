/*
 * Shows prepared cell texts in a table that changes as little as possible when its content does.
 * setContent compares the new content with the old and emits either a reset or signals for the
 * changed rows and heads; the handlers connected in makeResultTableView answer these by sizing
 * columns and, after a reset or a change of heads, the view's height. The delegate reads the small
 * text through the model's two extra roles, and measures and paints it in one and the same font.
 */
#include "ui/screens/results/result_table.h"

#include "ui/widgets/row_meaning.h"
#include "ui/widgets/theme.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kRowHeight = 32;
constexpr int kAfterGap = 4;
constexpr int kCellPadding = 8;  // as RowMeaningDelegate pads

// Works on its own copy of the cell's font. The weight is set back to normal so that the small
// text stays light in a bold column, and painting and measuring both come here so that the width
// kept free is the width drawn.
QFont smallFont(QFont font) {
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  return font;
}

// Paints the cell as RowMeaningDelegate does, leaving room on the right for the small text.
class ResultCellDelegate : public RowMeaningDelegate {
public:
  using RowMeaningDelegate::RowMeaningDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    RowMeaningDelegate::paint(painter, option, index);
    const QString after = index.data(kCellAfterRole).toString();
    if (after.isEmpty()) return;
    const QFont font = smallFont(option.font);
    // The rectangle here is still the whole cell: initStyleOption narrows only the option it is
    // given, so the small text can align to the cell's right edge.
    const QRect inner = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
    // The painter goes on to other cells, so the font and pen set here must not stay on it.
    painter->save();
    painter->setFont(font);
    const ThemeColours& c = appliedColours();
    painter->setPen(index.data(kCellAfterIsErrorRole).toBool() ? c.danger : c.muted);
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, after);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = RowMeaningDelegate::sizeHint(option, index);
    const QString after = index.data(kCellAfterRole).toString();
    // A small text 24 pixels wide makes the cell ask for 28 more, the gap included, so that sizing
    // a column to its contents leaves room for both texts.
    if (!after.isEmpty()) size.rwidth() += kAfterGap + QFontMetrics(smallFont(option.font)).horizontalAdvance(after);
    return size;
  }

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    RowMeaningDelegate::initStyleOption(option, index);
    const QString after = index.data(kCellAfterRole).toString();
    if (after.isEmpty()) return;
    // The cell's own text ends where the small text begins.
    option->rect.setRight(option->rect.right() - kAfterGap -
                          QFontMetrics(smallFont(option->font)).horizontalAdvance(after));
  }
};

// Header, rows and the frame's two edges: a header of 30, ten rows of 32 and a frame of 1 give 30
// + 320 + 2 = 352. The header's size hint is used because its actual height may not be set before
// the first layout.
void fitHeight(QTableView* view) {
  const int height = view->horizontalHeader()->sizeHint().height() + view->verticalHeader()->length() +
                     2 * view->frameWidth();
  view->setFixedHeight(height);
}

}  // namespace

void ResultTableModel::setContent(ScreenTable content) {
  if (content == m_content) return;
  // Row and column counts decide between a reset and single updates. Each row must hold one cell
  // per column, since data() indexes the cells by column without a check of its own.
  const bool sameShape = content.columns.size() == m_content.columns.size() &&
                         content.rows.size() == m_content.rows.size();
  if (!sameShape) {
    beginResetModel();
    m_content = std::move(content);
    endResetModel();
    return;
  }
  const bool headsChanged = content.columns != m_content.columns;
  // The rows have to be compared before the move replaces the old ones, and announced after it,
  // because views read the model as soon as they get the signal. If rows 2 and 5 of 40 differ, two
  // signals go out, one for each row.
  std::vector<std::size_t> changed;
  for (std::size_t r = 0; r < content.rows.size(); ++r)
    if (content.rows[r] != m_content.rows[r]) changed.push_back(r);
  m_content = std::move(content);
  const int lastColumn = columnCount() - 1;
  for (std::size_t r : changed) Q_EMIT dataChanged(index(int(r), 0), index(int(r), lastColumn));
  // Column comparison covers alignment, bold and stretch as well as the texts, so a change in any
  // of them also has the columns laid out again.
  if (headsChanged) Q_EMIT headerDataChanged(Qt::Horizontal, 0, lastColumn);
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_content.rows.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_content.columns.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const ScreenColumn& column = m_content.columns[std::size_t(index.column())];
  const ScreenCell& cell = m_content.rows[std::size_t(index.row())][std::size_t(index.column())];
  switch (role) {
    case Qt::DisplayRole: return cell.text;
    case Qt::ToolTipRole: return cell.hover.isEmpty() ? QVariant() : QVariant(cell.hover);
    case Qt::TextAlignmentRole: return (column.alignment | Qt::AlignVCenter).toInt();
    case Qt::FontRole: {
      if (!column.bold) return {};
      // Only the weight is set; Qt's delegate fills in the rest, such as family and size, from the
      // view's font.
      QFont font;
      font.setWeight(QFont::Bold);
      return font;
    }
    case kCellAfterRole: return cell.after.isEmpty() ? QVariant() : QVariant(cell.after);
    case kCellAfterIsErrorRole: return cell.afterIsError;
    default: return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ScreenColumn& column = m_content.columns[std::size_t(section)];
  switch (role) {
    case Qt::DisplayRole: return column.head;
    case Qt::ToolTipRole: return column.hover.isEmpty() ? QVariant() : QVariant(column.hover);
    case Qt::TextAlignmentRole: return (column.alignment | Qt::AlignVCenter).toInt();
    default: return {};
  }
}

QTableView* makeResultTableView(ResultTableModel* model, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  RowMeaningDelegate::install(view);
  // A view has one delegate, so this call must follow install to be the one that counts. The view
  // does not own its delegate; being its parent does.
  view->setItemDelegate(new ResultCellDelegate(view));
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setFocusPolicy(Qt::NoFocus);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(kRowHeight);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
  QHeaderView* header = view->horizontalHeader();
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  // Widths are measured over every row only when the shape changes; a change of cells can only
  // widen the columns it touches, so that a keystroke never measures a whole field again.
  const auto layoutColumns = [view, model, header] {
    const auto& columns = model->content().columns;
    for (int c = 0; c < int(columns.size()); ++c) {
      const bool stretch = columns[std::size_t(c)].stretch;
      header->setSectionResizeMode(c, stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
      if (!stretch) view->resizeColumnToContents(c);
    }
    fitHeight(view);
  };
  // Connected after setModel, so the view and its headers have handled the signal first and the
  // sections that layoutColumns sizes already exist.
  QObject::connect(model, &QAbstractItemModel::modelReset, view, layoutColumns);
  QObject::connect(model, &QAbstractItemModel::headerDataChanged, view, layoutColumns);
  QObject::connect(model, &QAbstractItemModel::dataChanged, view,
                   [view, model, header](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     const auto& columns = model->content().columns;
                     for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
                       if (columns[std::size_t(c)].stretch) continue;
                       // Starting from the present width means a column only grows: at 120 pixels,
                       // a cell asking for 135 widens it to 135, while one asking for 90 leaves it
                       // alone.
                       int width = header->sectionSize(c);
                       for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                         width = std::max(width, view->sizeHintForIndex(model->index(r, c)).width());
                       if (width > header->sectionSize(c)) header->resizeSection(c, width);
                     }
                   });
  // The connections act on later changes only, so whatever the model holds now is laid out here.
  layoutColumns();
  forgetStylesWithViewports(*view);
  return view;
}

}  // namespace kelvora
