// The file list of the choosers with its sizes written in the interface's locale: Qt writes them
// in the system's ("0 bytes" under an English system, whatever the interface speaks).
#pragma once

#include <QIdentityProxyModel>

namespace kelvora {

// Laid over a file system model (a file dialog's, through setProxyModel).
class ChooserSizes : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace kelvora
