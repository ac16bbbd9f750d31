/*
 * Writes through QSaveFile, which fills a temporary file and puts it in the target's place only on
 * commit, so a failure before that leaves the target as it was.
 */
#include "src/file_writer.h"

#include <QDir>
#include <QSaveFile>

namespace kelvora {

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  const auto failure = [&path](const QString& reason) {
    return QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason);
  };
  if (!file.open(QIODevice::WriteOnly)) return failure(file.errorString());
  if (file.write(bytes) != bytes.size()) {
    // Taken before cancelWriting, so the message keeps the reason of the failed write.
    const QString reason = file.errorString();
    file.cancelWriting();
    return failure(reason);
  }
  if (!file.commit()) return failure(file.errorString());
  return std::nullopt;
}

}  // namespace kelvora
