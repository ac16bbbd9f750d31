// Files that are not workbooks, damaged workbooks and hostile ones: each gives a WorkbookError
// whose text tells the user what is wrong, and none crashes or hangs the reader.
#include "data/workbook/workbook.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvora {
namespace {

using namespace kelvora::test;

using test::qs;

const char* const kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

std::vector<ZipEntry> dataParts() {
  return xlsxParts(
      {{qs("Data"),
        {number(qs("A1"), 1), text(qs("A2"), qs("naam")), formatted(qs("A3"), 45000, 14)}}});
}

QByteArray withPart(const char* name, const QByteArray& data) {
  auto parts = dataParts();
  setPart(parts, qs(name), data);
  return zipArchive(parts);
}

QByteArray withoutPart(const char* name) {
  auto parts = dataParts();
  setPart(parts, qs(name), std::nullopt);
  return zipArchive(parts);
}

QByteArray sheetWithRows(const QByteArray& rows) {
  return withPart("xl/worksheets/sheet1.xml", QByteArray("<worksheet ") + kMain + "><sheetData>" +
                                                  rows + "</sheetData></worksheet>");
}

// The offsets of an entry's local header in a zip written by zipArchive.
qsizetype localHeaderOf(const QByteArray& zip, const char* name) {
  const qsizetype nameAt = zip.indexOf(name);
  EXPECT_GE(nameAt, 30);
  EXPECT_EQ(zip.mid(nameAt - 30, 4), QByteArray("PK\x03\x04", 4));
  return nameAt - 30;
}

void putLittleEndian32(QByteArray& bytes, qsizetype at, quint32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A zip whose headers claim the sheet unpacks to 100 bytes.
QByteArray sheetWithLyingSize() {
  QByteArray zip = zipArchive(
      xlsxParts({{qs("Data"), {inlineText(qs("A1"), QString(qs("x")).repeated(5000))}}}));
  const char* name = "xl/worksheets/sheet1.xml";
  for (qsizetype at = zip.indexOf(name); at >= 0; at = zip.indexOf(name, at + 1)) {
    if (at >= 30 && zip.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4))
      putLittleEndian32(zip, at - 30 + 22, 100);
    if (at >= 46 && zip.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4))
      putLittleEndian32(zip, at - 46 + 24, 100);
  }
  return zip;
}

QByteArray sheetWithFlippedData() {
  QByteArray zip = zipArchive(
      xlsxParts({{qs("Data"), {number(qs("A1"), 1), number(qs("B9"), 2), number(qs("Z99"), 3)}}}));
  const qsizetype header = localHeaderOf(zip, "xl/worksheets/sheet1.xml");
  const auto nameLength =
      static_cast<quint8>(zip[header + 26]) | (static_cast<quint8>(zip[header + 27]) << 8);
  const auto extraLength =
      static_cast<quint8>(zip[header + 28]) | (static_cast<quint8>(zip[header + 29]) << 8);
  const qsizetype data = header + 30 + nameLength + extraLength;
  for (int i = 4; i < 12; ++i) zip[data + i] = static_cast<char>(zip[data + i] ^ 0x5a);
  return zip;
}

QByteArray laughs(const QByteArray& root, const QByteArray& body) {
  QByteArray dtd = "<!DOCTYPE " + root + " [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    dtd += "<!ENTITY lol" + QByteArray::number(i) + " \"" +
           QByteArray("&lol" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
  }
  return "<?xml version=\"1.0\"?>" + dtd + "]><" + root + " " + kMain + ">" + body + "</" + root +
         ">";
}

// Reads everything a reader can be asked for, as the import does.
void readEverything(const QByteArray& bytes, const WorkbookLimits& limits) {
  const auto workbook = Workbook::open(bytes, limits);
  for (const auto& name : workbook.sheetNames()) {
    const auto sheet = workbook.sheet(name);
    if (sheet) (void)sheet->cell(u"A1");
  }
}

struct ErrorCase {
  const char* name;
  std::function<QByteArray()> bytes;
  WorkbookError::Kind kind;
  const char* message;  // a part of the error's text
  qint64 maxPartBytes = WorkbookLimits{}.maxPartBytes;
};

using Kind = WorkbookError::Kind;

const std::vector<ErrorCase>& errorCases() {
  static const std::vector<ErrorCase> cases = {
      {"no bytes", [] { return QByteArray(); }, Kind::NotWorkbook, "not an Excel workbook"},
      {"plain text", [] { return QByteArray("Span,Naam\n1,Piet\n"); }, Kind::NotWorkbook,
       "not a zip package"},
      {"legacy or locked",
       [] { return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'); },
       Kind::LegacyOrLocked, "older .xls workbook or is protected with a password"},
      {"truncated package",
       [] {
         const auto zip = zipArchive(dataParts());
         return zip.left(zip.size() / 2);
       },
       Kind::NotWorkbook, "not a zip package"},
      {"zip of other files",
       [] {
         return zipArchive({{qs("notes.txt"), "hello"}});
       },
       Kind::NotWorkbook, "holds no spreadsheet"},
      {"word processing document",
       [] {
         return zipArchive(
             {{qs("_rels/.rels"),
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
              {qs("word/document.xml"), "<document><body/></document>"}});
       },
       Kind::NotWorkbook, "holds no spreadsheet"},
      {"binary workbook part",
       [] {
         auto parts = dataParts();
         setPart(parts, qs("_rels/.rels"),
                 "<Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.microsoft.com/office/2006/relationships/"
                 "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>");
         return zipArchive(parts);
       },
       Kind::NotWorkbook, "holds no spreadsheet"},
      {"workbook part missing", [] { return withoutPart("xl/workbook.xml"); }, Kind::Damaged,
       "xl/workbook.xml is missing"},
      {"workbook part not XML", [] { return withPart("xl/workbook.xml", "PK\x03\x04 not xml <<"); },
       Kind::Damaged, "xl/workbook.xml is not valid XML"},
      {"workbook part cut short",
       [] {
         return withPart("xl/workbook.xml",
                         QByteArray("<workbook ") + kMain + "><sheets><sheet name=\"Data\"");
       },
       Kind::Damaged, "xl/workbook.xml"},
      {"entity expansion in the workbook",
       [] {
         return withPart("xl/workbook.xml",
                         laughs("workbook", "<sheets><sheet name=\"&lol9;\"/></sheets>"));
       },
       Kind::Damaged, "document type declaration"},
      {"entity expansion in the shared strings",
       [] { return withPart("xl/sharedStrings.xml", laughs("sst", "<si><t>&lol9;</t></si>")); },
       Kind::Damaged, "document type declaration"},
      {"external entity in a sheet",
       [] {
         return withPart(
             "xl/worksheets/sheet1.xml",
             QByteArray(
                 "<!DOCTYPE worksheet [<!ENTITY file SYSTEM \"file:///etc/passwd\">]><worksheet ") +
                 kMain +
                 "><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>&file;</v></c></row>"
                 "</sheetData></worksheet>");
       },
       Kind::Damaged, "document type declaration"},
      {"undeclared entity in a sheet",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&lol;</v></c></row>"); },
       Kind::Damaged, "xl/worksheets/sheet1.xml"},
      {"relationships not XML", [] { return withPart("xl/_rels/workbook.xml.rels", "{}"); },
       Kind::Damaged, "xl/_rels/workbook.xml.rels"},
      {"sheet without a relationship", [] { return withoutPart("xl/_rels/workbook.xml.rels"); },
       Kind::Damaged, "names no part for the sheet Data"},
      {"sheet part missing", [] { return withoutPart("xl/worksheets/sheet1.xml"); }, Kind::Damaged,
       "xl/worksheets/sheet1.xml is missing"},
      {"shared strings missing", [] { return withoutPart("xl/sharedStrings.xml"); }, Kind::Damaged,
       "xl/sharedStrings.xml is missing"},
      {"sheet part of another kind",
       [] { return withPart("xl/worksheets/sheet1.xml", QByteArray("<sst ") + kMain + "/>"); },
       Kind::Damaged, "is not a worksheet"},
      {"shared string out of range",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"); },
       Kind::Damaged, "refers to a shared string that does not exist"},
      {"negative shared string",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>"); },
       Kind::Damaged, "invalid shared string index"},
      {"unreadable number",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\"><v>12,5</v></c></row>"); },
       Kind::Damaged, "holds the number \"12,5\""},
      {"number beyond double",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\"><v>1e999</v></c></row>"); },
       Kind::Damaged, "cannot be read"},
      {"not a number",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\"><v>nan</v></c></row>"); }, Kind::Damaged,
       "cannot be read"},
      {"bad truth value",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>2</v></c></row>"); },
       Kind::Damaged, "truth value"},
      {"bad date value",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2025-02-30</v></c></row>"); },
       Kind::Damaged, "date"},
      {"unknown cell type",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>"); },
       Kind::Damaged, "unknown type"},
      {"cell address out of the sheet",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"); }, Kind::Damaged,
       "cell address \"XFE1\""},
      {"row zero", [] { return sheetWithRows("<row r=\"0\"><c><v>1</v></c></row>"); },
       Kind::Damaged, "holds a row outside the sheet"},
      {"row past the last", [] { return sheetWithRows("<row r=\"1048577\"/>"); }, Kind::Damaged,
       "holds a row outside the sheet"},
      {"column past the last without addresses",
       [] {
         return sheetWithRows("<row>" + QByteArray("<c/>").repeated(16384) +
                              "<c><v>1</v></c></row>");
       },
       Kind::Damaged, "holds a cell outside the sheet"},
      {"style out of range",
       [] { return sheetWithRows("<row r=\"1\"><c r=\"A1\" s=\"99\"><v>1</v></c></row>"); },
       Kind::Damaged, "cell style that does not exist"},
      {"element with very many attributes",
       [] {
         QByteArray row = "<row r=\"1\"";
         for (int i = 0; i < 100000; ++i) row += " a" + QByteArray::number(i) + "=\"\"";
         return sheetWithRows(row + "/>");
       },
       Kind::Damaged, "xl/worksheets/sheet1.xml holds an element with too many attributes"},
      {"damaged compressed data", sheetWithFlippedData, Kind::Damaged,
       "xl/worksheets/sheet1.xml cannot be"},
      {"part beyond the limit",
       [] {
         return buildXlsx({{qs("Data"), {text(qs("A1"), QString(qs("x")).repeated(5000))}}});
       },
       Kind::TooLarge, "xl/sharedStrings.xml unpacks to more than 4096 bytes", 4096},
      {"size header that lies", sheetWithLyingSize, Kind::TooLarge, "xl/worksheets/sheet1.xml",
       1024},
  };
  return cases;
}

TEST(WorkbookErrors, EveryBadFileGivesItsOwnError) {
  for (const auto& c : errorCases()) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = c.bytes();
    try {
      readEverything(bytes, {.maxPartBytes = c.maxPartBytes});
      ADD_FAILURE() << "no error";
    } catch (const WorkbookError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.what();
      EXPECT_TRUE(error.message().contains(qs(c.message))) << error.what();
    }
  }
}

// A few kilobytes that unpack beyond the default limit.
TEST(WorkbookErrors, ZipBombStopsAtTheDefaultLimit) {
  const qint64 limit = WorkbookLimits{}.maxPartBytes;
  const QByteArray sheet = QByteArray("<worksheet ") + kMain + "><sheetData>" +
                           QByteArray(limit, ' ') + "</sheetData></worksheet>";
  auto parts = dataParts();
  setPart(parts, qs("xl/worksheets/sheet1.xml"), sheet);
  const QByteArray bytes = zipArchive(parts);
  ASSERT_LT(bytes.size(), limit / 100);
  const auto workbook = Workbook::open(bytes);
  try {
    (void)workbook.sheet(qs("Data"));
    ADD_FAILURE() << "no error";
  } catch (const WorkbookError& error) {
    EXPECT_EQ(error.kind(), Kind::TooLarge);
    EXPECT_EQ(error.message(), qs("The workbook is too large to read: its part "
                                  "xl/worksheets/sheet1.xml unpacks to more than 64 MiB."));
  }
}

// A damaged sheet the import never asks for does not stop the others from being read.
TEST(WorkbookErrors, DamagedSheetSpoilsOnlyItself) {
  auto parts =
      xlsxParts({{qs("Goed"), {number(qs("A1"), 1)}}, {qs("Stukkend"), {number(qs("A1"), 2)}}});
  setPart(parts, qs("xl/worksheets/sheet2.xml"), "<worksheet><sheetData><row>");
  const auto workbook = Workbook::open(zipArchive(parts));
  EXPECT_EQ(workbook.sheet(qs("Goed"))->cell(u"A1"), CellValue(1.0));
  EXPECT_THROW((void)workbook.sheet(qs("Stukkend")), WorkbookError);
}

}  // namespace
}  // namespace kelvora
