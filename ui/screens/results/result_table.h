// The read-only tables of the results tab and its panels: a model over prepared cell texts that
// updates in place, a delegate that adds a small muted or red text after a cell's own, and a view
// as tall as its rows, so that the page around it scrolls rather than the table.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <utility>
#include <vector>

class QTableView;

namespace kelvora {

struct ScreenColumn {
  ScreenColumn(QString headText, Qt::Alignment align = Qt::AlignLeft, bool isBold = false, bool stretches = false)
      : head(std::move(headText)), alignment(align), bold(isBold), stretch(stretches) {}
  QString head;
  QString hover;  // the head's hover text
  Qt::Alignment alignment = Qt::AlignLeft;
  bool bold = false;
  bool stretch = false;  // takes the width left over (a name column)
  bool operator==(const ScreenColumn&) const = default;
};

struct ScreenCell {
  ScreenCell(QString cellText = {}, QString afterText = {}, bool error = false)  // NOLINT: a text reads as its cell
      : text(std::move(cellText)), after(std::move(afterText)), afterIsError(error) {}
  QString text;
  QString after;  // in small type after the text
  bool afterIsError = false;  // red rather than muted
  QString hover;
  bool operator==(const ScreenCell&) const = default;
};

struct ScreenTable {
  std::vector<ScreenColumn> columns;
  std::vector<std::vector<ScreenCell>> rows;  // one cell per column
  bool operator==(const ScreenTable&) const = default;
};

// The small text after a cell's own, and whether it is an error, as the model gives them.
inline constexpr int kCellAfterRole = Qt::UserRole + 0x4c00;
inline constexpr int kCellAfterIsErrorRole = Qt::UserRole + 0x4c01;

class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;

  // Same columns and row count: only the changed rows are announced; otherwise a reset.
  void setContent(ScreenTable content);
  const ScreenTable& content() const { return m_content; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  ScreenTable m_content;
};

// A view over the model: no selection, no own scrolling upwards or downwards, its height
// following the rows, the stretching column taking what is left of the width.
QTableView* makeResultTableView(ResultTableModel* model, QWidget* parent);

}  // namespace kelvora
