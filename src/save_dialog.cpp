#include "src/save_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvora {

QString nameFilterText(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& extension : filter.extensions)
    patterns.append(QStringLiteral("*.") + extension);
  return QStringLiteral("%1 (%2)").arg(filter.name, patterns.join(QLatin1Char(' ')));
}

NativeSaveDialog::NativeSaveDialog(std::function<QWidget*()> parent)
    : m_parent(std::move(parent)),
      m_lastFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {}

void NativeSaveDialog::ask(const QString& fileName, const FileFilter& filter,
                           std::function<void(std::optional<QString>)> done) {
  auto* dialog = new QFileDialog(m_parent ? m_parent() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDirectory(m_lastFolder);
  dialog->setNameFilter(nameFilterText(filter));
  if (!filter.extensions.isEmpty()) dialog->setDefaultSuffix(filter.extensions.front());
  dialog->selectFile(fileName);
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [this, dialog, done = std::move(done)](int result) {
                     const QStringList chosen = dialog->selectedFiles();
                     if (result != QDialog::Accepted || chosen.isEmpty()) {
                       done(std::nullopt);
                       return;
                     }
                     m_lastFolder = QFileInfo(chosen.front()).absolutePath();
                     done(QFileInfo(chosen.front()).absoluteFilePath());
                   });
  dialog->open();
}

}  // namespace kelvora
