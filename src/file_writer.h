// Writes a file whole: the old contents stay until the new ones are complete on disk.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvora {

// Gives the error text, or nullopt when the file now holds exactly the bytes.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace kelvora
