/*
 * Shows Qt's file chooser without blocking and reports the outcome through a callback.
 * ChooserFolders gives the folder to start in and later turns the dialog's result into the path or
 * nullopt passed to done.
 */
#include "ui/widgets/open_dialog.h"

#include "data/host/chooser_sizes.h"

#include <QFileDialog>

namespace kelvora {

QString fileFilterText(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& extension : filter.extensions) patterns.append(QStringLiteral("*.") + extension);
  return filter.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

NativeOpenDialog::NativeOpenDialog(ChooserFolders& folders, std::function<QWidget*()> parent)
    : m_folders(folders), m_parent(std::move(parent)) {}

void NativeOpenDialog::open(const FileFilter& filter, std::function<void(std::optional<QString>)> done) {
  auto* dialog = new QFileDialog(m_parent ? m_parent() : nullptr);
  // The dialog frees itself once closed, so no one keeps a pointer to it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setProxyModel(new ChooserSizes(dialog));
  dialog->setDirectory(m_folders.startFolder(filter));
  dialog->setNameFilter(fileFilterText(filter));
  // The dialog is the context object and the folders are captured by reference, so the answer
  // still arrives if this NativeOpenDialog is gone.
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [&folders = m_folders, dialog, filter, done = std::move(done)](int result) {
                     done(folders.answer(filter, result == QDialog::Accepted,
                                         dialog->selectedFiles()));
                   });
  dialog->open();
}

}  // namespace kelvora
