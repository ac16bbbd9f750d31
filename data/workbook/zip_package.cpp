/*
 * Opens a zip archive over bytes held by the caller and unpacks single parts into memory through
 * libzip. The constructor either leaves m_archive open or throws, so contains() and read() use it
 * without a null check. read() applies the size cap twice, first to the declared size and then to
 * the bytes as they come out. Failures leave as WorkbookError, with libzip's own reason as the
 * detail when a part cannot be opened or unpacked.
 */
#include "data/workbook/zip_package.h"

#include "data/workbook/workbook.h"

#include <zip.h>

#include <string>

namespace kelvora {

namespace {

std::string sizeText(qint64 bytes) {
  constexpr qint64 mebibyte = 1024 * 1024;
  // 2097152 gives "2 MiB", while 1500 gives "1500 bytes".
  if (bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Old binary workbooks and password-protected ones are compound files, not zips.
bool isCompoundFile(const QByteArray& bytes) {
  static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  // The length 8 leaves out the literal's closing null byte; input shorter than that never
  // matches.
  return bytes.startsWith(QByteArray::fromRawData(magic, 8));
}

}  // namespace

ZipPackage::ZipPackage(const QByteArray& bytes, qint64 maxPartBytes)
    : m_maxPartBytes(maxPartBytes) {
  if (isCompoundFile(bytes)) {
    throw WorkbookError(WorkbookError::Kind::LegacyOrLocked,
                        "The file is an older .xls workbook or is protected with a password; "
                        "save it in Excel as an unprotected .xlsx workbook and import that.");
  }
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which it reads in place without copying.
  zip_source_t* source = zip_source_buffer_create(
      bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
  if (source != nullptr) {
    m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // An opened archive owns the source; after a failed open it is still ours to free.
    if (m_archive == nullptr) zip_source_free(source);
  }
  zip_error_fini(&error);
  if (m_archive == nullptr) {
    throw WorkbookError(
        WorkbookError::Kind::NotWorkbook,
        "The file is not an Excel workbook (.xlsx or .xlsm): it is not a zip package.");
  }
}

ZipPackage::~ZipPackage() {
  // Closes without writing anything back and releases the source too.
  if (m_archive != nullptr) zip_discard(m_archive);
}

bool ZipPackage::contains(const QString& partName) const {
  return zip_name_locate(m_archive, partName.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> ZipPackage::read(const QString& partName) const {
  const std::string name = partName.toStdString();
  const zip_int64_t index = zip_name_locate(m_archive, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  const auto index64 = static_cast<zip_uint64_t>(index);
  // Builds the error without throwing it, so the later use can close the file first.
  const auto tooLarge = [&] {
    return WorkbookError(WorkbookError::Kind::TooLarge,
                         "The workbook is too large to read: its part " + name +
                             " unpacks to more than " + sizeText(m_maxPartBytes) + ".",
                         partName);
  };
  zip_stat_t stat;
  zip_stat_init(&stat);
  // stat.size means something only when its valid bit is set; without it the loop below is the
  // only limit.
  const bool sized =
      zip_stat_index(m_archive, index64, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0;
  if (sized && stat.size > static_cast<zip_uint64_t>(m_maxPartBytes)) throw tooLarge();
  zip_file_t* file = zip_fopen_index(m_archive, index64, 0);
  if (file == nullptr) {
    const std::string reason = zip_strerror(m_archive);
    throw WorkbookError(
        WorkbookError::Kind::Damaged,
        "The workbook is damaged: its part " + name + " cannot be opened (" + reason + ").",
        partName, QString::fromStdString(reason));
  }
  // The header's size may lie, so the cap holds on what actually comes out.
  QByteArray data;
  constexpr qint64 chunk = 64 * 1024;
  // The extra chunk leaves room for the last read, which returns 0, so a truthful size needs no
  // reallocation.
  if (sized) data.reserve(static_cast<qsizetype>(stat.size) + chunk);
  for (;;) {
    const qint64 used = data.size();
    data.resize(used + chunk);
    const zip_int64_t got = zip_fread(file, data.data() + used, chunk);
    if (got < 0) {
      // The reason is copied first because its text belongs to the file handle being closed.
      const std::string reason = zip_file_strerror(file);
      zip_fclose(file);
      throw WorkbookError(
          WorkbookError::Kind::Damaged,
          "The workbook is damaged: its part " + name + " cannot be unpacked (" + reason + ").",
          partName, QString::fromStdString(reason));
    }
    // Cuts the buffer back to what was read before the cap is tested, so data never grows more
    // than one chunk past the limit.
    data.resize(used + got);
    if (data.size() > m_maxPartBytes) {
      zip_fclose(file);
      throw tooLarge();
    }
    if (got == 0) break;
  }
  zip_fclose(file);
  return data;
}

}  // namespace kelvora
