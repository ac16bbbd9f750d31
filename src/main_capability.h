// The main window's permission table, compiled in: which host operations the window may call and
// within which folders and address schemes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvora {

struct CapabilityGroup {
  QString name;
  QStringList operations;
};

struct Capability {
  QString identifier;
  QStringList windows;  // window labels the table applies to
  QList<CapabilityGroup> groups;
  // fileScope: the application folders are always in it (each with everything below it); a path
  // the save dialog returned during the run joins it.
  bool fileScopeAppFolders = true;
  QStringList urlSchemes;  // urlScope: any address of these schemes

  bool allows(const QString& operation) const;
};

// Leaves out the shell's groups that the application never calls (events, windows, web views,
// menus, tray, images, paths, resources) and the file and dialog operations this host does not
// offer; ending the application is not in it.
Capability mainCapability();

}  // namespace kelvora
