/*
 * Looks up a font among the program's Qt resources and returns its bytes, unpacking them into a
 * copy only when they are compressed.
 */
#include "ui/reports/embedded_font.h"

#include <QResource>

namespace kelvora {

QByteArray embeddedFont(const QString& fileName) {
  const QResource resource(QStringLiteral(":/kelvora/fonts/") + fileName);
  if (!resource.isValid()) return {};
  if (resource.compressionAlgorithm() != QResource::NoCompression) return resource.uncompressedData();
  return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
}

}  // namespace kelvora
