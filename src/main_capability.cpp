/*
 * Builds the main window's table of permitted host operations and address schemes, and answers
 * whether an operation is in it. The groups only sort the operations: the lookup goes through all
 * of them and never reads a group's name.
 */
#include "src/main_capability.h"

namespace kelvora {

// Matches the whole name, case included. With the table below, dbSelect is found in the first
// group and gives true; appExit is in no group and gives false, as does any name against an empty
// table.
bool Capability::allows(const QString& operation) const {
  for (const CapabilityGroup& group : groups) {
    if (group.operations.contains(operation)) return true;
  }
  return false;
}

Capability mainCapability() {
  Capability table;
  table.identifier = QStringLiteral("main-capability");
  table.windows = {QStringLiteral("main")};
  table.groups = {
      {QStringLiteral("databaseService"),
       {QStringLiteral("dbLoad"), QStringLiteral("dbExecute"), QStringLiteral("dbSelect"),
        QStringLiteral("dbClose")}},
      {QStringLiteral("fileService"),
       {QStringLiteral("fileWrite"), QStringLiteral("fileWriteText")}},
      {QStringLiteral("dialogService"), {QStringLiteral("fileSaveDialog")}},
      {QStringLiteral("openerService"), {QStringLiteral("urlOpen"), QStringLiteral("fileReveal")}},
      {QStringLiteral("updaterService"),
       {QStringLiteral("updateCheck"), QStringLiteral("updateDownloadInstall")}},
      {QStringLiteral("processService"), {QStringLiteral("appRelaunch")}},
      {QStringLiteral("appInfoService"), {QStringLiteral("appVersion")}},
      {QStringLiteral("credentialService"),
       {QStringLiteral("credentialRead"), QStringLiteral("credentialWrite"),
        QStringLiteral("credentialDelete")}},
  };
  table.urlSchemes = {QStringLiteral("mailto"), QStringLiteral("tel"), QStringLiteral("http"),
                      QStringLiteral("https")};
  return table;
}

}  // namespace kelvora
