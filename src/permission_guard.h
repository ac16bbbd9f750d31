// Checks each host call of the main window against its permission table before anything runs.
#pragma once

#include "src/app_folders.h"
#include "src/main_capability.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kelvora {

class PermissionGuard {
 public:
  PermissionGuard(Capability capability, const AppFolders& folders);

  // Each gives the refusal's text, or nullopt when the call may go ahead.
  std::optional<QString> checkOperation(const QString& operation) const;
  // An absolute path that, after cleaning, is an application folder or lies below one, or is a
  // path the save dialog returned during this run. Compared by whole components, with symbolic
  // links in the existing part of the path and of the folders resolved.
  std::optional<QString> checkPath(const QString& path) const;
  // A strictly parsed address of an allowed scheme; gives the parsed address.
  std::optional<QString> checkUrl(const QString& text, QUrl* parsed) const;

  // A path the user picked in the save dialog; the file operations may write it this run.
  void allowPickedPath(const QString& path);

  // The form paths are compared in; empty when the path is not absolute.
  static QString cleanAbsolute(const QString& path);

 private:
  Capability m_capability;
  QStringList m_roots;
  QSet<QString> m_picked;
};

}  // namespace kelvora
