/*
 * Builds the toolkit's save dialog and hands the choice to a callback once it closes; ask itself
 * returns as soon as the dialog is shown. The ChooserFolders object supplies the start folder and
 * turns the dialog's result into the answer.
 */
#include "src/save_dialog.h"

#include "data/host/chooser_sizes.h"

#include <QFileDialog>

namespace kelvora {

QString nameFilterText(const FileFilter& filter) {
  // Extensions come without a dot: "jpg" and "jpeg" under "Image" give "Image (*.jpg *.jpeg)".
  QStringList patterns;
  for (const QString& extension : filter.extensions)
    patterns.append(QStringLiteral("*.") + extension);
  return QStringLiteral("%1 (%2)").arg(filter.name, patterns.join(QLatin1Char(' ')));
}

NativeSaveDialog::NativeSaveDialog(ChooserFolders& folders, std::function<QWidget*()> parent)
    : m_folders(folders), m_parent(std::move(parent)) {}

void NativeSaveDialog::ask(const QString& fileName, const FileFilter& filter,
                           std::function<void(std::optional<QString>)> done) {
  auto* dialog = new QFileDialog(m_parent ? m_parent() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setProxyModel(new ChooserSizes(dialog));
  dialog->setDirectory(m_folders.startFolder(filter));
  dialog->setNameFilter(nameFilterText(filter));
  if (!filter.extensions.isEmpty()) dialog->setDefaultSuffix(filter.extensions.front());
  dialog->selectFile(fileName);
  // Runs on cancel too, so done is called either way. The filter is copied, since the caller's
  // reference may be gone by then.
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [&folders = m_folders, dialog, filter, done = std::move(done)](int result) {
                     done(folders.answer(filter, result == QDialog::Accepted,
                                         dialog->selectedFiles()));
                   });
  dialog->open();
}

}  // namespace kelvora
