/*
 * Saves contents to a file through the host's dialog and writer or, without a host, straight into
 * a folder under a free name. With a host the steps follow one another in callbacks, dialog,
 * write, answer, and an error or a cancelled dialog ends the chain early. Without one the work is
 * done during the call and only the answer is put off, so the caller gets it after the call has
 * returned either way.
 */
#include "data/host/file_helpers.h"

#include "data/host/answer_later.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace kelvora {

namespace {

QByteArray bytesOf(const FileContents& contents) {
  if (const QString* text = std::get_if<QString>(&contents)) return text->toUtf8();
  return std::get<QByteArray>(contents);
}

// "name.ext", else "name (1).ext", "name (2).ext", ... as a browser names a repeated download.
QString freePath(const QDir& folder, const QString& name) {
  if (!folder.exists(name)) return folder.filePath(name);
  const QFileInfo info(name);
  // Only the last extension is split off: a taken archive.tar.gz becomes archive.tar (1).gz.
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
  // A name ending in a slash leaves nothing here, and the dot names stand for folders.
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) {
    return HostError{QStringLiteral("The file name \"%1\" cannot be used.").arg(fileName)};
  }
  const QString folderPath = downloadFolder.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                 : downloadFolder;
  const QDir folder(folderPath);
  if (folderPath.isEmpty() || !folder.exists()) {
    return HostError{QStringLiteral("There is no downloads folder to save %1 in.").arg(name)};
  }
  const QString path = freePath(folder, name);
  QSaveFile file(path);
  const QByteArray bytes = bytesOf(contents);
  // QSaveFile puts the bytes under the final name only at commit, so a failed or short write
  // leaves no partial file there.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return HostError{QStringLiteral("Could not write %1: %2").arg(path, file.errorString())};
  }
  // An empty text and not nullopt, which would tell the caller that the user cancelled.
  return SavedPath(QString());
}

}  // namespace

FileHelpers::FileHelpers(Host* host, QString downloadFolder)
    : m_host(host), m_downloadFolder(std::move(downloadFolder)) {}

void FileHelpers::saveFile(const QString& fileName, const FileContents& contents,
                           const FileFilter& filter, HostCallback<SavedPath> done) const {
  Host* host = m_host;
  if (!host) {
    answerLater(std::move(done), download(fileName, contents, m_downloadFolder));
    return;
  }
  // The callback owns a copy of the contents and holds the host rather than this, so the
  // FileHelpers object may be gone when the dialog answers.
  host->fileSaveDialog(
      fileName, filter,
      [host, contents, done = std::move(done)](HostResult<std::optional<QString>> chosen) mutable {
        if (!chosen.ok()) return done(HostError{chosen.error()});
        if (!chosen.value()) return done(SavedPath(std::nullopt));
        const QString path = *chosen.value();
        // The path is reported only once the write itself has succeeded.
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

void FileHelpers::revealInFolder(const QString& path, HostCallback<HostDone> done) const {
  // This answers with success because a save without the host gives the empty text as its path,
  // and a caller may pass that on as it is.
  if (path.isEmpty() || !m_host) {
    answerLater(std::move(done), HostResult<HostDone>(HostDone{}));
    return;
  }
  m_host->fileReveal(QStringList{path}, std::move(done));
}

void FileHelpers::openExternalUrl(const QString& url, HostCallback<HostDone> done) const {
  if (!m_host) {
    answerLater(std::move(done),
                HostResult<HostDone>(HostError{
                    QStringLiteral("Web addresses open only in the desktop application.")}));
    return;
  }
  m_host->urlOpen(url, std::move(done));
}

}  // namespace kelvora
