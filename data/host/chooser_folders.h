// Where a file chooser opens: the folder last used for that kind of file, else the user's
// documents folder, else the home folder. Never the program's working folder, which is where a
// chooser opens when the folder it is given does not exist.
#pragma once

#include "data/host/host.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora {

class KeyValueStorage;

// Holds a JSON object from a kind of file (a filter's first extension) to its last folder.
inline constexpr auto kChooserFoldersKey = QLatin1StringView("kelvora.folders");

class ChooserFolders {
 public:
  struct Standard {
    QString documents;
    QString home;
  };
  // The user's documents and home folders.
  static Standard userFolders();

  // The storage must outlive this object; what it remembers lasts from run to run.
  explicit ChooserFolders(KeyValueStorage& storage, Standard standard = userFolders());

  // An existing folder to open the chooser in for files of the filter's kind.
  QString startFolder(const FileFilter& filter) const;
  // Remembers the folder of the chosen file for its kind (a failed write is forgotten).
  void remember(const FileFilter& filter, const QString& chosenFile);
  // A chooser's answer: the first chosen file's absolute path, its folder remembered, when the
  // user accepted a choice; else nothing.
  std::optional<QString> answer(const FileFilter& filter, bool accepted, const QStringList& chosen);

 private:
  KeyValueStorage& m_storage;
  Standard m_standard;
};

}  // namespace kelvora
