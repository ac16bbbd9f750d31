/*
 * Carries host calls to the services behind them. A call first passes the permission check, then
 * any check of its own on path, address, entry or state; a refusal is answered through the
 * callback and reaches no service. Answers made here, and those of services given a later()
 * callback, arrive through the event loop after the call has returned. File writes run on a single
 * pool thread and post their answers back, and a restart runs its flush step before it launches
 * the new process.
 */
#include "src/native_host.h"

#include "src/credential_store.h"
#include "src/desktop_opener.h"
#include "src/file_writer.h"
#include "src/process_control.h"
#include "src/save_dialog.h"
#include "src/sql_service.h"
#include "src/updater.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace kelvora {

namespace {

// Adapts the opener's answer to a host callback.
OpenerDone openerAnswer(HostCallback<HostDone> done) {
  return [done = std::move(done)](std::optional<QString> error) {
    if (error) {
      done(HostError{*error});
    } else {
      done(HostDone{});
    }
  };
}

HostResult<HostDone> doneOrError(const std::optional<QString>& error) {
  return error ? HostResult<HostDone>(HostError{*error}) : HostResult<HostDone>(HostDone{});
}

}  // namespace

NativeHost::NativeHost(PermissionGuard guard, QString version, HostServices services,
                       QObject* parent)
    : QObject(parent),
      m_guard(std::move(guard)),
      m_version(std::move(version)),
      m_services(services) {
  m_writers.setObjectName(QStringLiteral("kelvora-file-writers"));
  // One writer: two writes of the same path end in the order they were asked for.
  m_writers.setMaxThreadCount(1);
}

// Write tasks hold a plain this, so they must end while the members still exist. Answers they post
// now are dropped with the object, and their callbacks never run.
NativeHost::~NativeHost() { m_writers.waitForDone(); }

// Posts to the thread the host lives in, so the writer thread may call it too. With this as the
// context, Qt drops a queued answer if the host is destroyed first.
template <typename T>
void NativeHost::answer(HostCallback<T> done, HostResult<T> result) {
  QMetaObject::invokeMethod(
      this, [done = std::move(done), result = std::move(result)] { done(result); },
      Qt::QueuedConnection);
}

template <typename T>
HostCallback<T> NativeHost::later(HostCallback<T> done) {
  // Testing the pointer and then using it holds only on the thread that destroys the host, so
  // services must deliver their results there.
  return [self = QPointer<NativeHost>(this), done = std::move(done)](HostResult<T> result) {
    if (self) self->answer<T>(done, std::move(result));
  };
}

// Moves done away only when it refuses. After true the caller still owns the callback and must see
// that it is answered; after false it must just return.
template <typename T>
bool NativeHost::permitted(const QString& operation, HostCallback<T>& done) {
  const std::optional<QString> refusal = m_guard.checkOperation(operation);
  if (!refusal) return true;
  answer<T>(std::move(done), HostError{*refusal});
  return false;
}

template <typename T>
bool NativeHost::permittedEntry(const QString& operation, const QString& entry,
                                HostCallback<T>& done) {
  // The operation is checked first and ends the matter if refused, so a call that fails both
  // checks is still answered once.
  if (!permitted(operation, done)) return false;
  if (kCredentialEntries.contains(entry)) return true;
  answer<T>(std::move(done),
            HostError{QStringLiteral("%1 is not an entry of this program.").arg(entry)});
  return false;
}

// The database calls pass done on as it is, without later(), so the moment of the answer is up to
// the SQL service.
void NativeHost::dbLoad(const QString& database, HostCallback<QString> done) {
  if (permitted(QStringLiteral("dbLoad"), done)) m_services.sql->load(database, std::move(done));
}

void NativeHost::dbExecute(const QString& db, const QString& sql, const Json& values,
                           HostCallback<ExecuteResult> done) {
  if (permitted(QStringLiteral("dbExecute"), done)) {
    m_services.sql->execute(db, sql, values, std::move(done));
  }
}

void NativeHost::dbSelect(const QString& db, const QString& sql, const Json& values,
                          HostCallback<Json> done) {
  if (permitted(QStringLiteral("dbSelect"), done)) {
    m_services.sql->select(db, sql, values, std::move(done));
  }
}

void NativeHost::dbClose(const QString& db, HostCallback<HostDone> done) {
  if (permitted(QStringLiteral("dbClose"), done)) m_services.sql->close(db, std::move(done));
}

// A default path of "/tmp/report.csv" is offered as "report.csv".
void NativeHost::fileSaveDialog(const QString& defaultPath, const FileFilter& filter,
                                HostCallback<std::optional<QString>> done) {
  if (!permitted(QStringLiteral("fileSaveDialog"), done)) return;
  // Only a name is offered; a folder in it would steer the dialog somewhere unasked.
  const QString fileName = QFileInfo(defaultPath).fileName();
  m_services.saveDialog->ask(
      fileName, filter,
      [self = QPointer<NativeHost>(this),
       done = later(std::move(done))](std::optional<QString> path) {
        // Needed besides the test inside later(), because the guard is reached through self below.
        if (!self) return;
        // No path is not an error: the caller gets nullopt.
        if (path) {
          const QString cleaned = PermissionGuard::cleanAbsolute(*path);
          if (cleaned.isEmpty()) {
            done(HostError{QStringLiteral("The save dialog gave no usable path.")});
            return;
          }
          // Allowed before the answer goes out, so the caller can write to the path as soon as it
          // hears of it. The caller gets the same cleaned form that was allowed.
          self->m_guard.allowPickedPath(cleaned);
          path = cleaned;
        }
        done(path);
      });
}

void NativeHost::writeFile(const QString& operation, const QString& path, const QByteArray& bytes,
                           HostCallback<HostDone> done) {
  if (!permitted(operation, done)) return;
  // Checked here and not in the task, so the writer thread never touches the guard, which
  // fileSaveDialog changes.
  if (const std::optional<QString> refusal = m_guard.checkPath(path)) {
    answer<HostDone>(std::move(done), HostError{*refusal});
    return;
  }
  const QString cleaned = PermissionGuard::cleanAbsolute(path);
  // The path and bytes are captured by value, as the caller's references may end before the write
  // starts. answer() brings the result back to the host's thread.
  m_writers.start([this, cleaned, bytes, done = std::move(done)]() mutable {
    answer<HostDone>(std::move(done), doneOrError(writeWholeFile(cleaned, bytes)));
  });
}

void NativeHost::fileWrite(const QString& path, const QByteArray& bytes,
                           HostCallback<HostDone> done) {
  writeFile(QStringLiteral("fileWrite"), path, bytes, std::move(done));
}

void NativeHost::fileWriteText(const QString& path, const QByteArray& utf8Text,
                               HostCallback<HostDone> done) {
  writeFile(QStringLiteral("fileWriteText"), path, utf8Text, std::move(done));
}

void NativeHost::urlOpen(const QString& url, HostCallback<HostDone> done) {
  if (!permitted(QStringLiteral("urlOpen"), done)) return;
  QUrl parsed;
  if (const std::optional<QString> refusal = m_guard.checkUrl(url, &parsed)) {
    answer<HostDone>(std::move(done), HostError{*refusal});
    return;
  }
  // Opens the QUrl that the guard filled in, not a second reading of the text.
  m_services.opener->openUrl(parsed, openerAnswer(later(std::move(done))));
}

void NativeHost::fileReveal(const QStringList& paths, HostCallback<HostDone> done) {
  if (!permitted(QStringLiteral("fileReveal"), done)) return;
  QStringList cleaned;
  for (const QString& path : paths) cleaned.append(PermissionGuard::cleanAbsolute(path));
  // An unusable path comes back from cleanAbsolute as an empty string. One such path refuses the
  // whole call, so no part of the list is revealed.
  if (cleaned.isEmpty() || cleaned.contains(QString())) {
    answer<HostDone>(std::move(done),
                     HostError{QStringLiteral("fileReveal needs one or more absolute paths.")});
    return;
  }
  m_services.opener->reveal(cleaned, openerAnswer(later(std::move(done))));
}

void NativeHost::appVersion(HostCallback<QString> done) {
  if (permitted(QStringLiteral("appVersion"), done)) answer<QString>(std::move(done), m_version);
}

void NativeHost::updateCheck(int timeoutMs, HostCallback<std::optional<AvailableUpdate>> done) {
  if (!permitted(QStringLiteral("updateCheck"), done)) return;
  // Only the updater may be absent; the other services are used without a test and must be set.
  if (!m_services.updater) {
    answer<std::optional<AvailableUpdate>>(std::move(done),
                                           HostError{QStringLiteral("Updates are not available.")});
    return;
  }
  m_services.updater->check(timeoutMs, later(std::move(done)));
}

void NativeHost::updateDownloadInstall(quint64 handle, DownloadEvents events,
                                       HostCallback<HostDone> done) {
  if (!permitted(QStringLiteral("updateDownloadInstall"), done)) return;
  if (!m_services.updater) {
    answer<HostDone>(std::move(done), HostError{QStringLiteral("Updates are not available.")});
    return;
  }
  // Only the final answer goes through later(); the events are handed to the updater directly.
  m_services.updater->downloadInstall(handle, std::move(events), later(std::move(done)));
}

// Runs flush, launch and quit in that order, each only if the one before it succeeded, so a
// failure leaves this process running.
void NativeHost::appRelaunch(HostCallback<HostDone> done) {
  if (!permitted(QStringLiteral("appRelaunch"), done)) return;
  if (m_relaunching) {
    answer<HostDone>(std::move(done), HostError{QStringLiteral("A restart is already under way.")});
    return;
  }
  // Set before the flush, which may call back much later; a second request in between would
  // otherwise launch a second process. It stays set after a successful launch, while this process
  // ends.
  m_relaunching = true;
  auto relaunch = [self = QPointer<NativeHost>(this),
                   done = later(std::move(done))](std::optional<QString> flushError) {
    if (!self) return;
    QString error;
    if (flushError) {
      error = *flushError;
    } else if (const std::optional<QString> launchError = self->m_services.process->launch()) {
      error = *launchError;
    } else {
      self->m_services.process->quit();
      done(HostDone{});
      return;
    }
    // The restart failed, so a later request may try again.
    self->m_relaunching = false;
    done(HostError{error});
  };
  if (m_beforeRelaunch) {
    m_beforeRelaunch(std::move(relaunch));
  } else {
    // With no flush step this runs inside the call, yet done still answers afterwards, as it was
    // wrapped by later().
    relaunch(std::nullopt);
  }
}

// Unlike appRelaunch, this does not run the flush step before it quits.
void NativeHost::appExit(HostCallback<HostDone> done) {
  if (!permitted(QStringLiteral("appExit"), done)) return;
  m_services.process->quit();
  answer<HostDone>(std::move(done), HostDone{});
}

// The three credential calls go through permittedEntry, so the store is only asked about names in
// kCredentialEntries, matched exactly.
void NativeHost::credentialRead(const QString& entry, HostCallback<std::optional<QString>> done) {
  if (permittedEntry(QStringLiteral("credentialRead"), entry, done)) {
    m_services.credentials->read(entry, later(std::move(done)));
  }
}

void NativeHost::credentialWrite(const QString& entry, const QString& secret,
                                 HostCallback<HostDone> done) {
  if (permittedEntry(QStringLiteral("credentialWrite"), entry, done)) {
    m_services.credentials->write(entry, secret, later(std::move(done)));
  }
}

void NativeHost::credentialDelete(const QString& entry, HostCallback<HostDone> done) {
  if (permittedEntry(QStringLiteral("credentialDelete"), entry, done)) {
    m_services.credentials->remove(entry, later(std::move(done)));
  }
}

}  // namespace kelvora
