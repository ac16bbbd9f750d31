// The host the application reaches in the desktop program: every call is checked against the
// main window's permission table, then handed to its service; refused calls do nothing.
#pragma once

#include "data/host/host.h"
#include "src/permission_guard.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace kelvora {

class CredentialStore;
class DesktopOpener;
class ProcessControl;
class SaveDialog;
class SqlService;
class Updater;

// The services a host answers with; each must outlive the host.
struct HostServices {
  SqlService* sql = nullptr;
  SaveDialog* saveDialog = nullptr;
  DesktopOpener* opener = nullptr;
  ProcessControl* process = nullptr;
  CredentialStore* credentials = nullptr;
  Updater* updater = nullptr;  // none: updates fail
};

// Run before a restart: flushes what waits to be written (and takes no more), then calls back,
// with an error when the restart must not happen.
using RelaunchFlush = std::function<void(std::function<void(std::optional<QString> error)>)>;

// The credential store's entries of this program; no other entry may be touched.
inline const QStringList kCredentialEntries = {QStringLiteral("kelvora.session"),
                                               QStringLiteral("kelvora.publish")};

class NativeHost : public QObject, public Host {
 public:
  NativeHost(PermissionGuard guard, QString version, HostServices services,
             QObject* parent = nullptr);
  // Waits for file writes still running.
  ~NativeHost() override;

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

  // The step appRelaunch runs first, so that no waiting edit is lost and the old and the new
  // process never write the database at once.
  void setBeforeRelaunch(RelaunchFlush flush) { m_beforeRelaunch = std::move(flush); }

 private:
  // Answers on the next turn of the event loop, never inside the call.
  template <typename T>
  void answer(HostCallback<T> done, HostResult<T> result);
  // A callback that hands its result on through answer(): services that answer at once still
  // answer after the call returned, and nothing reaches a caller once the host is gone.
  template <typename T>
  HostCallback<T> later(HostCallback<T> done);
  // Answers the refusal and gives false when the window may not make this call.
  template <typename T>
  bool permitted(const QString& operation, HostCallback<T>& done);
  template <typename T>
  bool permittedEntry(const QString& operation, const QString& entry, HostCallback<T>& done);
  void writeFile(const QString& operation, const QString& path, const QByteArray& bytes,
                 HostCallback<HostDone> done);

  PermissionGuard m_guard;
  QString m_version;
  HostServices m_services;
  RelaunchFlush m_beforeRelaunch;
  bool m_relaunching = false;
  QThreadPool m_writers;  // declared last: destroyed first, waiting for running writes
};

}  // namespace kelvora
