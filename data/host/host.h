// The one way the application reaches the desktop host: named operations that answer later.
#pragma once

#include "core/model/json.h"
#include "data/host/result.h"
#include "data/host/user_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace kelvora {

// message: the error in English, for logs; text, where set: the same for the user.
struct HostError {
  QString message;
  std::optional<UserText> text;

  HostError() = default;
  explicit HostError(QString english, std::optional<UserText> userText = std::nullopt)
      : message(std::move(english)), text(std::move(userText)) {}
};

// What an operation without a result gives on success.
struct HostDone {};

// An operation's outcome: its whole result or an error text, never a partial result.
template <typename T>
class HostResult : public Result<T, HostError> {
 public:
  using Result<T, HostError>::Result;
  const QString& error() const { return Result<T, HostError>::error().message; }
  const HostError& failure() const { return Result<T, HostError>::error(); }
};

template <typename T>
using HostCallback = std::function<void(HostResult<T>)>;

struct ExecuteResult {
  qint64 rowsAffected = 0;
  qint64 lastInsertId = 0;
};

// A newer version that the update manifest offers; handle names it to updateDownloadInstall.
struct AvailableUpdate {
  QString version;
  QString currentVersion;
  QString date;
  std::optional<QString> body;  // the release notes
  quint64 handle = 0;
};

// One message of updateDownloadInstall's download, in the order sent.
struct DownloadEvent {
  enum class Kind { Started, Progress, Finished };
  Kind kind = Kind::Started;
  std::optional<qint64> contentLength;  // Started: the size the server announced, if any
  qint64 chunkLength = 0;               // Progress: bytes received since the previous event
};
using DownloadEvents = std::function<void(const DownloadEvent&)>;

// "Started", "Progress" or "Finished".
QString downloadEventName(DownloadEvent::Kind kind);

// One file type of the save dialog; extensions without the dot.
struct FileFilter {
  QString name;
  QStringList extensions;
};

// Every operation answers through its callback on the caller's thread, after the call returned;
// a caller that may be gone by then guards its captures (QPointer). A call the host refuses
// answers with an error and does nothing.
class Host {
 public:
  virtual ~Host() = default;

  // Opens the database by its id ("sqlite:kelvora.db"), applying pending migrations; gives the
  // handle that the other database operations take.
  virtual void dbLoad(const QString& database, HostCallback<QString> done) = 0;
  // One statement with $1, $2, ... bound from values (a JSON array; null binds nothing).
  virtual void dbExecute(const QString& db, const QString& sql, const Json& values,
                         HostCallback<ExecuteResult> done) = 0;
  // Gives a JSON array of row objects keyed by column name or alias.
  virtual void dbSelect(const QString& db, const QString& sql, const Json& values,
                        HostCallback<Json> done) = 0;
  virtual void dbClose(const QString& db, HostCallback<HostDone> done) = 0;

  // The chosen absolute path, or nullopt when the user cancelled (no failure).
  virtual void fileSaveDialog(const QString& defaultPath, const FileFilter& filter,
                              HostCallback<std::optional<QString>> done) = 0;
  // Both write the whole file atomically; fileWriteText's bytes are the text in UTF-8.
  virtual void fileWrite(const QString& path, const QByteArray& bytes,
                         HostCallback<HostDone> done) = 0;
  virtual void fileWriteText(const QString& path, const QByteArray& utf8Text,
                             HostCallback<HostDone> done) = 0;
  virtual void urlOpen(const QString& url, HostCallback<HostDone> done) = 0;
  // Shows the files selected in the system's file manager.
  virtual void fileReveal(const QStringList& paths, HostCallback<HostDone> done) = 0;

  virtual void appVersion(HostCallback<QString> done) = 0;
  // Asks the update endpoint; nullopt when nothing newer is offered. Fails when no whole answer
  // came within timeoutMs, or the answer is bad.
  virtual void updateCheck(int timeoutMs, HostCallback<std::optional<AvailableUpdate>> done) = 0;
  // Downloads the update that check offered (events on their way), checks its signature and
  // installs it beside the running version; a failure leaves the installed version as it was.
  virtual void updateDownloadInstall(quint64 handle, DownloadEvents events,
                                     HostCallback<HostDone> done) = 0;
  // Starts the installed program again and ends this one.
  virtual void appRelaunch(HostCallback<HostDone> done) = 0;
  // Ending the application; the main window's permissions refuse it.
  virtual void appExit(HostCallback<HostDone> done) = 0;

  // The stored secret, or nullopt when the entry was never written.
  virtual void credentialRead(const QString& entry, HostCallback<std::optional<QString>> done) = 0;
  virtual void credentialWrite(const QString& entry, const QString& secret,
                               HostCallback<HostDone> done) = 0;
  // Deleting an entry that does not exist succeeds.
  virtual void credentialDelete(const QString& entry, HostCallback<HostDone> done) = 0;
};

}  // namespace kelvora
