#include "ui/widgets/open_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvora {

QString fileFilterText(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& extension : filter.extensions) patterns.append(QStringLiteral("*.") + extension);
  return filter.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

NativeOpenDialog::NativeOpenDialog(std::function<QWidget*()> parent)
    : m_parent(std::move(parent)),
      m_lastFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {}

void NativeOpenDialog::open(const FileFilter& filter, std::function<void(std::optional<QString>)> done) {
  auto* dialog = new QFileDialog(m_parent ? m_parent() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setDirectory(m_lastFolder);
  dialog->setNameFilter(fileFilterText(filter));
  QObject::connect(dialog, &QFileDialog::finished, dialog, [this, dialog, done = std::move(done)](int result) {
    const QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) {
      done(std::nullopt);
      return;
    }
    const QFileInfo file(chosen.front());
    m_lastFolder = file.absolutePath();
    done(file.absoluteFilePath());
  });
  dialog->open();
}

}  // namespace kelvora
