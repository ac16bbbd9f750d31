/*
 * Places items for two wrapping layouts, lines of controls and columns of cards. Both work in
 * arrange(), which walks the items in order and returns the height used, margins included.
 * heightForWidth() calls it only to measure and setGeometry() calls it to move the items, so the
 * height asked for and the height laid out come from the same steps. Empty items, such as hidden
 * widgets, get neither room nor a gap there.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kCardGap = 14;

int itemHeight(QLayoutItem* item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

QSize withMargins(const QLayout& layout, QSize size) {
  const QMargins m = layout.contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

}  // namespace

ArrangingLayout::ArrangingLayout(QWidget* parent, int spacing) : QLayout(parent) {
  setSpacing(spacing);
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; one handed out by takeAt() has left the list, so its caller must
// delete it.
ArrangingLayout::~ArrangingLayout() {
  while (!m_items.isEmpty()) delete m_items.takeFirst();
}

void ArrangingLayout::addItem(QLayoutItem* item) {
  m_items.append(item);
}

QLayoutItem* ArrangingLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Only as wide as the widest item, since wrapping can give each item a line of its own.
QSize ArrangingLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
  return withMargins(*this, size);
}

void ArrangingLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

FlowLayout::FlowLayout(QWidget* parent, int spacing) : ArrangingLayout(parent, spacing) {}

QSize FlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items()) {
    if (item->isEmpty()) continue;
    width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  return withMargins(*this, {width, height});
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  struct Placed {
    QLayoutItem* item;
    QRect cell;
  };
  // Items wait here until their line ends, because centring needs the height of the tallest one.
  QList<Placed> line;
  // A line's items share its middle, so a check box sits level with the buttons beside it.
  const auto finishLine = [&] {
    if (apply)
      for (const Placed& placed : line)
        placed.item->setGeometry(placed.cell.translated(0, (lineHeight - placed.cell.height()) / 2));
    line.clear();
  };
  for (QLayoutItem* item : items()) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    const int width = std::min(hint.width(), std::max(area.width(), 1));
    // The first item of a line never wraps, however wide, so no line stays empty. In an area 300
    // wide with spacing 12, items of 140, 140 and 100 would end at 140, 292 and 404, so the third
    // starts a new line.
    if (x > area.x() && x + width > area.x() + area.width()) {
      finishLine();
      x = area.x();
      y += lineHeight + spacing();
      lineHeight = 0;
    }
    const int height = itemHeight(item, width);
    line.append({item, QRect(x, y, width, height)});
    x += width + spacing();
    lineHeight = std::max(lineHeight, height);
  }
  finishLine();
  const QMargins m = contentsMargins();
  return y + lineHeight - area.y() + m.top() + m.bottom();
}

CardColumnsLayout::CardColumnsLayout(int minimumCardWidth, QWidget* parent)
    : ArrangingLayout(parent, kCardGap), m_minimumCardWidth(minimumCardWidth) {}

int CardColumnsLayout::columnsFor(int width) const {
  // A column takes a card and a gap; the gap added to the width makes up for the last column
  // having none. With cards of 380 and gaps of 14, a width of 774 gives 788 / 394 = 2 columns,
  // while 773 gives 1.
  return std::max(1, (width + spacing()) / (m_minimumCardWidth + spacing()));
}

QSize CardColumnsLayout::sizeHint() const {
  return withMargins(*this, {m_minimumCardWidth, heightForWidth(m_minimumCardWidth)});
}

int CardColumnsLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int columns = columnsFor(area.width());
  // Whole pixels only: a width of 775 in two columns gives cards of 380 and leaves one pixel free
  // at the right.
  const int cardWidth = std::max(1, (area.width() - spacing() * (columns - 1)) / columns);
  int y = area.y();
  int column = 0;
  int rowHeight = 0;
  QList<std::pair<QLayoutItem*, int>> row;
  const auto finishRow = [&] {
    // Each card keeps its own height at the top of its row: stretched to a taller neighbour, a
    // card shows a blank below its content.
    if (apply) {
      for (int i = 0; i < row.size(); ++i) {
        row[i].first->setGeometry(
            QRect(area.x() + i * (cardWidth + spacing()), y, cardWidth, row[i].second));
      }
    }
    y += rowHeight + spacing();
    row.clear();
    rowHeight = 0;
    column = 0;
  };
  for (QLayoutItem* item : items()) {
    if (item->isEmpty()) continue;
    const int height = itemHeight(item, cardWidth);
    row.append({item, height});
    rowHeight = std::max(rowHeight, height);
    if (++column == columns) finishRow();
  }
  if (!row.isEmpty()) finishRow();
  // finishRow() adds a gap after each row, so the last one comes off again: rows of 100 and 80
  // move y by 208 and use 194. Without cards y has not moved and nothing is taken off.
  const int used = y - area.y() - (y > area.y() ? spacing() : 0);
  return used + contentsMargins().top() + contentsMargins().bottom();
}

QWidget* makeToolbar(QWidget* parent) {
  auto* toolbar = new QWidget(parent);
  toolbar->setObjectName(QStringLiteral("toolbar"));
  new FlowLayout(toolbar, 12);
  return toolbar;
}

}  // namespace kelvora
