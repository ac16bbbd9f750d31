// The application's five folders, each named by the identifier; the file operations may touch
// them and what lies below them.
#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

struct AppFolders {
  QString config;  // holds kelvora.db and the local storage
  QString data;
  QString localData;
  QString cache;
  QString log;

  QStringList all() const { return {config, data, localData, cache, log}; }
};

// The user's standard locations with the identifier appended (the log folder lies in data).
AppFolders appFoldersFor(const QString& identifier);

// The same layout below one root folder, for tests and portable runs.
AppFolders appFoldersBelow(const QString& root, const QString& identifier);

}  // namespace kelvora
