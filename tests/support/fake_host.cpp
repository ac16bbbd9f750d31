/*
 * Stands in for the host with answers taken from public fields that the test sets and reads. An
 * operation first goes through begin, which logs it and decides whether it fails; only then does
 * it touch its field and answer. Results are handed to answerLater or a zero timer, so the caller
 * needs a running event loop to receive them.
 */
#include "support/fake_host.h"

#include "data/host/answer_later.h"

#include <utility>

namespace kelvora::test {

// A caller may go on only when this returns true. On false, done has been moved from and its error
// is already on the way, so it must not be used again. With "dbLoad" in failing, the call still
// appears in calls and the answer is the error "dbLoad failed".
template <typename T>
bool FakeHost::begin(const QString& operation, HostCallback<T>& done) {
  calls.append(operation);
  if (!failing.contains(operation)) return true;
  answerLater(std::move(done), HostError{operation + QStringLiteral(" failed")});
  return false;
}

void FakeHost::dbLoad(const QString& database, HostCallback<QString> done) {
  // Echoes the requested name back as the answer; no database is opened.
  if (begin(QStringLiteral("dbLoad"), done)) answerLater(std::move(done), database);
}

void FakeHost::dbExecute(const QString&, const QString&, const Json&,
                         HostCallback<ExecuteResult> done) {
  if (begin(QStringLiteral("dbExecute"), done))
    answerLater(std::move(done), ExecuteResult{});
}

void FakeHost::dbSelect(const QString&, const QString&, const Json&, HostCallback<Json> done) {
  if (begin(QStringLiteral("dbSelect"), done)) answerLater(std::move(done), selectRows);
}

void FakeHost::dbClose(const QString&, HostCallback<HostDone> done) {
  if (begin(QStringLiteral("dbClose"), done)) answerLater(std::move(done), HostDone{});
}

void FakeHost::fileSaveDialog(const QString&, const FileFilter&,
                              HostCallback<std::optional<QString>> done) {
  if (begin(QStringLiteral("fileSaveDialog"), done)) {
    answerLater(std::move(done), dialogAnswer);
  }
}

void FakeHost::fileWrite(const QString& path, const QByteArray& bytes,
                         HostCallback<HostDone> done) {
  // A failing operation returns before the insert, so files keeps what it held. The other
  // operations that change a field follow the same order.
  if (!begin(QStringLiteral("fileWrite"), done)) return;
  files.insert(path, bytes);
  answerLater(std::move(done), HostDone{});
}

void FakeHost::fileWriteText(const QString& path, const QByteArray& utf8Text,
                             HostCallback<HostDone> done) {
  if (!begin(QStringLiteral("fileWriteText"), done)) return;
  // Uses the same map as fileWrite, so a later write to the path through either one replaces the
  // bytes.
  files.insert(path, utf8Text);
  answerLater(std::move(done), HostDone{});
}

void FakeHost::urlOpen(const QString& url, HostCallback<HostDone> done) {
  if (!begin(QStringLiteral("urlOpen"), done)) return;
  openedUrls.append(url);
  answerLater(std::move(done), HostDone{});
}

void FakeHost::fileReveal(const QStringList& paths, HostCallback<HostDone> done) {
  if (!begin(QStringLiteral("fileReveal"), done)) return;
  // Adds the paths to one flat list, so the borders between calls are lost: revealing a and b,
  // then c, gives a, b, c.
  revealedPaths.append(paths);
  answerLater(std::move(done), HostDone{});
}

void FakeHost::appVersion(HostCallback<QString> done) {
  if (begin(QStringLiteral("appVersion"), done)) answerLater(std::move(done), version);
}

void FakeHost::updateCheck(int, HostCallback<std::optional<AvailableUpdate>> done) {
  if (begin(QStringLiteral("updateCheck"), done)) {
    answerLater(std::move(done), offeredUpdate);
  }
}

void FakeHost::updateDownloadInstall(quint64, DownloadEvents events, HostCallback<HostDone> done) {
  if (!begin(QStringLiteral("updateDownloadInstall"), done)) return;
  // The event list is copied now, so later changes to downloadEvents do not reach this download.
  // The events and the final answer come in a single turn of the loop, with done after the last
  // event.
  QTimer::singleShot(0, [events = std::move(events), sent = downloadEvents,
                         done = std::move(done)]() mutable {
    for (const DownloadEvent& event : sent) events(event);
    done(HostDone{});
  });
}

void FakeHost::appRelaunch(HostCallback<HostDone> done) {
  if (begin(QStringLiteral("appRelaunch"), done)) answerLater(std::move(done), HostDone{});
}

void FakeHost::appExit(HostCallback<HostDone> done) {
  if (begin(QStringLiteral("appExit"), done)) {
    // Answers with an error even when the operation is not in failing; listing it there only
    // changes the message to "appExit failed".
    answerLater(std::move(done), HostError{QStringLiteral("appExit is not allowed")});
  }
}

void FakeHost::credentialRead(const QString& entry, HostCallback<std::optional<QString>> done) {
  if (!begin(QStringLiteral("credentialRead"), done)) return;
  const auto it = credentials.constFind(entry);
  // A missing entry is a successful answer holding nullopt, not an error.
  answerLater(std::move(done), it == credentials.constEnd() ? std::optional<QString>()
                                                            : std::optional<QString>(*it));
}

void FakeHost::credentialWrite(const QString& entry, const QString& secret,
                               HostCallback<HostDone> done) {
  if (!begin(QStringLiteral("credentialWrite"), done)) return;
  credentials.insert(entry, secret);
  answerLater(std::move(done), HostDone{});
}

void FakeHost::credentialDelete(const QString& entry, HostCallback<HostDone> done) {
  if (!begin(QStringLiteral("credentialDelete"), done)) return;
  // Removing an entry that does not exist changes nothing and still succeeds.
  credentials.remove(entry);
  answerLater(std::move(done), HostDone{});
}

}  // namespace kelvora::test
