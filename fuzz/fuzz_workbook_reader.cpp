// Feeds the workbook reader packages and, so that mutations reach the XML readers rather than
// dying in the zip checksums, parts wrapped into a fresh package.
//
// Input: a first byte 'P' takes the rest as a package. Otherwise the rest is split at each byte
// 0x01 into workbook.xml, sheet1.xml, sharedStrings.xml, styles.xml and workbook.xml.rels, in that
// order; missing parts get a plain default.
#include "data/workbook/cell_readers.h"
#include "data/workbook/workbook.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using kelvora::Workbook;
using kelvora::WorkbookError;

// The order is that of the pieces in the input, and kDefaults follows it index by index; the three
// must change together.
const char* const kPartNames[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml",
                                  "xl/sharedStrings.xml", "xl/styles.xml",
                                  "xl/_rels/workbook.xml.rels"};

// Together the defaults form one consistent workbook: sheet "S" leads through rId1 to sheet1.xml,
// whose cell A1 takes shared string 0, "a". A single mutated part thus still has valid neighbours.
const char* const kDefaults[] = {
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>",
    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
    "t=\"s\"><v>0</v></c></row></sheetData></worksheet>",
    "<sst><si><t>a</t></si></sst>",
    "<styleSheet><cellXfs><xf numFmtId=\"14\"/></cellXfs></styleSheet>",
    "<Relationships>"
    "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>",
};

const char kPackageRelationships[] =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// Builds the zip in memory and returns its bytes, or an empty array when that fails. A default
// replaces only pieces past the end of the input: two pieces fill workbook.xml and sheet1.xml and
// leave three defaults, while an empty piece stays an empty part.
QByteArray package(const QByteArray& parts) {
  std::vector<QByteArray> texts;
  for (const auto& piece : parts.split('\x01')) texts.push_back(piece);
  QByteArray zipBytes;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer != nullptr ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) return zipBytes;
  // zip_close releases the archive's hold on the buffer; this extra reference keeps it alive for
  // reading the result, and the zip_source_free at the end gives it back.
  zip_source_keep(buffer);
  const auto add = [&](const char* name, const QByteArray& data) {
    // The source does not copy the data, and libzip reads it only in zip_close. What is passed in
    // must live until then, which is why the pieces and packageRelationships are held outside the
    // lambda.
    zip_source_t* source =
        zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    const zip_int64_t index =
        source != nullptr ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      // The archive owns the source once it is added, so it is freed here only when adding failed.
      zip_source_free(source);
      return;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  };
  const QByteArray packageRelationships(kPackageRelationships);
  add("_rels/.rels", packageRelationships);
  for (std::size_t i = 0; i < std::size(kPartNames); ++i) {
    if (i < texts.size()) {
      add(kPartNames[i], texts[i]);
    } else {
      add(kPartNames[i],
          QByteArray::fromRawData(kDefaults[i], static_cast<qsizetype>(qstrlen(kDefaults[i]))));
    }
  }
  // A failed close leaves the archive open, so it has to be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
  } else if (zip_source_open(buffer) == 0) {
    // The position at the end gives the size; reading then needs the start again.
    zip_source_seek(buffer, 0, SEEK_END);
    zipBytes.resize(static_cast<qsizetype>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, zipBytes.data(), static_cast<zip_uint64_t>(zipBytes.size()));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return zipBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Skips the selector byte without copying; the fuzzer's data outlives this call.
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1,
                                                   static_cast<qsizetype>(size - 1));
  const QByteArray bytes = data[0] == 'P' ? input : package(input);
  try {
    const auto workbook = Workbook::open(bytes, {.maxPartBytes = 4 * 1024 * 1024});
    for (const auto& name : workbook.sheetNames()) {
      // The inner try lets the remaining sheets be read after one fails. Exceptions other than
      // WorkbookError escape and count as a finding.
      try {
        const auto sheet = workbook.sheet(name);
        if (!sheet) continue;
        const int last = sheet->lastRow();
        // At most 40 rows of 30 columns, 1200 cells a sheet, are read, so a huge row number in the
        // input cannot stall the run.
        for (int row = 1; row <= last && row <= 40; ++row) {
          for (int column = 1; column <= 30; ++column) {
            (void)kelvora::cellValueText(sheet->cell(row, column));
          }
        }
        (void)kelvora::cellText(*sheet, u"B7");
        (void)kelvora::cellNumber(*sheet, u"A1");
      } catch (const WorkbookError&) {
      }
    }
  } catch (const WorkbookError&) {
  }
  return 0;
}
