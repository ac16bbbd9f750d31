/*
 * Remembers, for each kind of file, the folder last chosen and offers it as the next start. The
 * folders live in one JSON object in the storage, read afresh on each use, so no copy is kept
 * here. A folder is tested both when stored and when read back, since it may vanish in between.
 */
#include "data/host/chooser_folders.h"

#include "data/host/key_value_storage.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvora {

namespace {

// The first extension in lower case, so PDF and pdf share one entry.
std::string kindOf(const FileFilter& filter) {
  return filter.extensions.isEmpty() ? std::string()
                                     : filter.extensions.front().toLower().toStdString();
}

bool isFolder(const QString& path) {
  // A relative path would be looked up from the working folder, so it is refused.
  return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

}  // namespace

ChooserFolders::Standard ChooserFolders::userFolders() {
  return {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()};
}

ChooserFolders::ChooserFolders(KeyValueStorage& storage, Standard standard)
    : m_storage(storage), m_standard(std::move(standard)) {}

QString ChooserFolders::startFolder(const FileFilter& filter) const {
  const Json folders = readJsonObject(m_storage, kChooserFoldersKey);
  const auto last = folders.find(kindOf(filter));
  if (last != folders.end() && last->is_string()) {
    const QString folder = QString::fromStdString(last->get<std::string>());
    if (isFolder(folder)) return folder;
  }
  if (isFolder(m_standard.documents)) return m_standard.documents;
  if (isFolder(m_standard.home)) return m_standard.home;
  return QDir::rootPath();
}

void ChooserFolders::remember(const FileFilter& filter, const QString& chosenFile) {
  const QString folder = QFileInfo(chosenFile).absolutePath();
  if (!isFolder(folder)) return;
  // The whole object is read, changed and written back, which keeps the folders of other kinds.
  Json folders = readJsonObject(m_storage, kChooserFoldersKey);
  folders[kindOf(filter)] = folder.toStdString();
  m_storage.setItem(kChooserFoldersKey, QString::fromStdString(toJsonText(folders)));
}

std::optional<QString> ChooserFolders::answer(const FileFilter& filter, bool accepted,
                                              const QStringList& chosen) {
  // Cancelling leaves the remembered folder as it was.
  if (!accepted || chosen.isEmpty()) return std::nullopt;
  remember(filter, chosen.front());
  return QFileInfo(chosen.front()).absoluteFilePath();
}

}  // namespace kelvora
