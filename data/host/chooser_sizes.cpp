#include "data/host/chooser_sizes.h"

#include <QFileInfo>
#include <QLocale>

namespace kelvora {

namespace {
constexpr int kSizeColumn = 1;
// QFileSystemModel::FilePathRole; the data layer does not reach the GUI module that names it.
constexpr int kFilePathRole = Qt::UserRole + 1;
}  // namespace

QVariant ChooserSizes::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || index.column() != kSizeColumn)
    return QIdentityProxyModel::data(index, role);
  const QFileInfo file(QIdentityProxyModel::data(index, kFilePathRole).toString());
  if (!file.isFile()) return QIdentityProxyModel::data(index, role);
  return QLocale().formattedDataSize(file.size());
}

}  // namespace kelvora
