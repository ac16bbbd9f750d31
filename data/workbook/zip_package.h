// Read-only access to the parts of a zip package held in memory, with a cap on unpacked size.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

namespace kelvora {

class ZipPackage {
 public:
  // Throws WorkbookError (NotWorkbook or LegacyOrLocked) when the bytes are not a zip package.
  // The bytes must outlive the package.
  ZipPackage(const QByteArray& bytes, qint64 maxPartBytes);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool contains(const QString& partName) const;
  // The unpacked part, or nullopt when the package has no such part (names compare without
  // case, as package part names do). Throws WorkbookError when the part is damaged or unpacks
  // beyond the limit, whatever size its header claims.
  std::optional<QByteArray> read(const QString& partName) const;

 private:
  zip* m_archive = nullptr;
  qint64 m_maxPartBytes;
};

}  // namespace kelvora
