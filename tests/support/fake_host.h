// A host for tests: remembers the calls, keeps credentials and written files in memory, answers
// each call on the next turn of the event loop, and fails any operation it is told to fail.
#pragma once

#include "data/host/host.h"
#include "support/await_host.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvora::test {

class FakeHost : public Host {
 public:
  void dbLoad(const QString& database, HostCallback<QString> done) override;
  void dbExecute(const QString& db, const QString& sql, const Json& values,
                 HostCallback<ExecuteResult> done) override;
  void dbSelect(const QString& db, const QString& sql, const Json& values,
                HostCallback<Json> done) override;
  void dbClose(const QString& db, HostCallback<HostDone> done) override;
  void fileSaveDialog(const QString& defaultPath, const FileFilter& filter,
                      HostCallback<std::optional<QString>> done) override;
  void fileWrite(const QString& path, const QByteArray& bytes,
                 HostCallback<HostDone> done) override;
  void fileWriteText(const QString& path, const QByteArray& utf8Text,
                     HostCallback<HostDone> done) override;
  void urlOpen(const QString& url, HostCallback<HostDone> done) override;
  void fileReveal(const QStringList& paths, HostCallback<HostDone> done) override;
  void appVersion(HostCallback<QString> done) override;
  void updateCheck(int timeoutMs, HostCallback<std::optional<AvailableUpdate>> done) override;
  void updateDownloadInstall(quint64 handle, DownloadEvents events,
                             HostCallback<HostDone> done) override;
  void appRelaunch(HostCallback<HostDone> done) override;
  void appExit(HostCallback<HostDone> done) override;
  void credentialRead(const QString& entry, HostCallback<std::optional<QString>> done) override;
  void credentialWrite(const QString& entry, const QString& secret,
                       HostCallback<HostDone> done) override;
  void credentialDelete(const QString& entry, HostCallback<HostDone> done) override;

  // Operations (by name, as "credentialWrite") that fail with "<name> failed".
  QSet<QString> failing;
  // Every call, by operation name, in order.
  QStringList calls;
  QHash<QString, QString> credentials;
  QHash<QString, QByteArray> files;
  QStringList openedUrls;
  QStringList revealedPaths;
  // What the save dialog answers; nullopt is a cancel.
  std::optional<QString> dialogAnswer;
  // Answers of dbSelect, whatever the query.
  Json selectRows = Json::array();
  QString version = QStringLiteral("0.1.9");
  // What updateCheck answers, and the events updateDownloadInstall sends before it succeeds.
  std::optional<AvailableUpdate> offeredUpdate;
  QList<DownloadEvent> downloadEvents;

 private:
  // Records the call; gives false (and answers the failure) when the operation is set to fail.
  template <typename T>
  bool begin(const QString& operation, HostCallback<T>& done);
};

}  // namespace kelvora::test
