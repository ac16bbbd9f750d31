/*
 * Saves a file, shows it in its folder and opens web addresses, handing the work to the wired host
 * when there is one. Without a host, saving becomes a download into a folder under a name not yet
 * taken, revealing succeeds without doing anything, and opening an address fails. A saved path has
 * three forms: none when the host's dialog gave no path, empty after a download, and the chosen
 * path after a write through the host.
 */
#include "data/publish/file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace kelvora {

namespace {

// Answers after the caller's call has returned, as host operations do.
template <typename T>
void answerLater(HostCallback<T> done, HostResult<T> result) {
  // A zero timer runs from the event loop, so the calling thread must have one running; the timer
  // fires once, which is why the result can be moved out.
  QTimer::singleShot(0, [done = std::move(done), result = std::move(result)]() mutable {
    done(std::move(result));
  });
}

QByteArray bytesOf(const FileContents& contents) {
  if (const QString* text = std::get_if<QString>(&contents)) return text->toUtf8();
  return std::get<QByteArray>(contents);
}

// "name.ext", else "name (1).ext", "name (2).ext", ... as a browser names a repeated download.
QString freePath(const QDir& folder, const QString& name) {
  if (!folder.exists(name)) return folder.filePath(name);
  const QFileInfo info(name);
  // Splits at the last dot: a second "a.tar.gz" becomes "a.tar (1).gz", and a second "notes"
  // becomes "notes (1)".
  const QString base = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
  for (int n = 1;; ++n) {
    const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    if (!folder.exists(candidate)) return folder.filePath(candidate);
  }
}

HostResult<SavedPath> download(const QString& fileName, const FileContents& contents,
                               const QString& downloadFolder) {
  // Only the name: a file name that carries a path must not choose the folder.
  const QString name = QFileInfo(fileName).fileName();
  // "exports/" leaves an empty name, and "." and ".." name folders, so none of them can be written
  // as a file.
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) {
    return HostError{QStringLiteral("The file name \"%1\" cannot be used.").arg(fileName)};
  }
  const QString folderPath = downloadFolder.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                 : downloadFolder;
  const QDir folder(folderPath);
  // The empty path needs its own test, because QDir takes it as the current folder, which would
  // exist.
  if (folderPath.isEmpty() || !folder.exists()) {
    return HostError{QStringLiteral("There is no downloads folder to save %1 in.").arg(name)};
  }
  const QString path = freePath(folder, name);
  QSaveFile file(path);
  const QByteArray bytes = bytesOf(contents);
  // The steps run in order and stop at the first failure. Without a commit QSaveFile discards what
  // was written, so no partial file appears under the final name.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return HostError{QStringLiteral("Could not write %1: %2").arg(path, file.errorString())};
  }
  // The empty path tells the caller that the file was saved but there is no location to show;
  // revealInFolder accepts it and does nothing.
  return SavedPath(QString());
}

}  // namespace

void saveFile(const QString& fileName, const FileContents& contents, const FileFilter& filter,
              HostCallback<SavedPath> done, const QString& downloadFolder) {
  Host* host = wiredHost();
  if (!host) {
    answerLater(std::move(done), download(fileName, contents, downloadFolder));
    return;
  }
  host->fileSaveDialog(
      fileName, filter,
      [host, contents, done = std::move(done)](HostResult<std::optional<QString>> chosen) mutable {
        if (!chosen.ok()) return done(HostError{chosen.error()});
        if (!chosen.value()) return done(SavedPath(std::nullopt));
        const QString path = *chosen.value();
        auto written = [path, done = std::move(done)](HostResult<HostDone> result) {
          if (!result.ok()) return done(HostError{result.error()});
          done(SavedPath(path));
        };
        if (const QString* text = std::get_if<QString>(&contents)) {
          host->fileWriteText(path, text->toUtf8(), std::move(written));
        } else {
          host->fileWrite(path, std::get<QByteArray>(contents), std::move(written));
        }
      });
}

void revealInFolder(const QString& path, HostCallback<HostDone> done) {
  Host* host = wiredHost();
  if (path.isEmpty() || !host) {
    answerLater(std::move(done), HostResult<HostDone>(HostDone{}));
    return;
  }
  host->fileReveal(QStringList{path}, std::move(done));
}

void openExternalUrl(const QString& url, HostCallback<HostDone> done) {
  Host* host = wiredHost();
  if (!host) {
    answerLater(std::move(done),
                HostResult<HostDone>(HostError{
                    QStringLiteral("Web addresses open only in the desktop application.")}));
    return;
  }
  host->urlOpen(url, std::move(done));
}

}  // namespace kelvora
