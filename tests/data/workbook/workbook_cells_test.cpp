// Cell values read back from workbooks written in every way the reader must accept.
#include "data/workbook/workbook.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using namespace kelvora::test;

// `std::monostate` as the value means that the cell reads as empty, whether it is absent, blank,
// an error or a formula without a stored result.
struct ExpectedCell {
  const char* address;
  CellValue value;
};

using test::qs;

// The sheet behind the writer variants; `expectedCells` holds the matching values and must change
// with it. The last argument of A6 and A8 is extra text beside the runs that must not appear in
// the value. In A26, _x0009_ decodes to a tab, while _x005F_ decodes to an underscore, so the
// _x0041_ it begins stays literal instead of becoming an A.
XlsxSheet everyKindOfCell() {
  return {qs("Data"),
          {
              number(qs("A1"), 12),
              number(qs("A2"), -0.5),
              raw(qs("A3"), {}, qs("<v>1.5E3</v>")),
              text(qs("A4"), qs("Vaalrivier")),
              text(qs("A5"), qs("  spaced  ")),
              richText(qs("A6"), {qs("Gauteng"), qs(" "), qs("Noord")}, qs("ガウテン")),
              inlineText(qs("A7"), qs("Inline")),
              inlineRichText(qs("A8"), {qs("In"), qs("line")}, qs("x")),
              boolean(qs("A9"), true),
              boolean(qs("A10"), false),
              errorCell(qs("A11")),
              formula(qs("A12"), qs("SUM(A1:A2)"), 11.5),
              formula(qs("A13"), qs("A4&\"!\""), qs("Vaalrivier!")),
              formula(qs("A14"), qs("A1>0"), true),
              formula(qs("A15"), qs("1/0")),
              formulaError(qs("A16"), qs("1/0"), qs("#DIV/0!")),
              formatted(qs("A17"), 45000, 14),
              formatted(qs("A18"), 45000, qs("dd/mm/yyyy")),
              formatted(qs("A19"), 45000, qs("d mmmm yyyy")),
              formatted(qs("A20"), 45000.75, qs("yyyy-mm-dd hh:mm")),
              formatted(qs("A21"), 45000.75, qs("yyyy-mm-dd")),
              formatted(qs("A22"), 0.5, qs("h:mm")),
              formatted(qs("A23"), 1.25, qs("0.00")),
              formatted(qs("A24"), 3, qs("0\" dae\"")),
              formatted(qs("A25"), 45000, qs("[$-436]d mmmm yyyy;@")),
              text(qs("A26"), qs("Tab_x0009_here _x005F_x0041_")),
              blank(qs("A27")),
              text(qs("A28"), qs("Vis & <hengel> \"ja\"")),
              formatted(qs("A29"), 45000.5, 22),
              formatted(qs("A30"), 45000, 22),
              raw(qs("A31"), qs("d"), qs("<v>2025-04-12T00:00:00Z</v>")),
              raw(qs("A32"), qs("d"), qs("<v>2025-04-12T08:30:00</v>")),
              formatted(qs("A33"), -1, 14),
              formatted(qs("A34"), 0.25, qs("[h]:mm")),
              formatted(qs("A35"), 45000, qs("mmm")),
              number(qs("AA10"), 99),
              text(qs("C2"), qs("")),
          }};
}

// Dates depend on both format and value. A20 and A21 share 45000.75, but only the format with
// hours keeps 18:00. A29 and A30 share format 22, but a whole day drops its time. A time-only
// format leaves a plain number (A22, A34), and so does a serial that is no valid date (A33). The
// last entries ask for cells that were not written or for malformed addresses, which read as
// empty, while C2 holds an empty text and is not empty in that sense.
const std::vector<ExpectedCell>& expectedCells() {
  // Static, so the list is built once and the returned reference stays valid for each variant that
  // uses it.
  static const std::vector<ExpectedCell> cells = {
      {"A1", 12.0},
      {"A2", -0.5},
      {"A3", 1500.0},
      {"A4", qs("Vaalrivier")},
      {"A5", qs("  spaced  ")},
      {"A6", qs("Gauteng Noord")},
      {"A7", qs("Inline")},
      {"A8", qs("Inline")},
      {"A9", true},
      {"A10", false},
      {"A11", std::monostate{}},
      {"A12", 11.5},
      {"A13", qs("Vaalrivier!")},
      {"A14", true},
      {"A15", std::monostate{}},
      {"A16", std::monostate{}},
      {"A17", CellDate{qs("2023-03-15")}},
      {"A18", CellDate{qs("2023-03-15")}},
      {"A19", CellDate{qs("2023-03-15")}},
      {"A20", CellDate{qs("2023-03-15T18:00:00")}},
      {"A21", CellDate{qs("2023-03-15")}},
      {"A22", 0.5},
      {"A23", 1.25},
      {"A24", 3.0},
      {"A25", CellDate{qs("2023-03-15")}},
      {"A26", qs("Tab\there _x0041_")},
      {"A27", std::monostate{}},
      {"A28", qs("Vis & <hengel> \"ja\"")},
      {"A29", CellDate{qs("2023-03-15T12:00:00")}},
      {"A30", CellDate{qs("2023-03-15")}},
      {"A31", CellDate{qs("2025-04-12")}},
      {"A32", CellDate{qs("2025-04-12T08:30:00")}},
      {"A33", -1.0},
      {"A34", 0.25},
      {"A35", CellDate{qs("2023-03-15")}},
      {"AA10", 99.0},
      {"aa10", 99.0},
      {"C2", qs("")},
      {"A36", std::monostate{}},
      {"B1", std::monostate{}},
      {"10AA", std::monostate{}},
      {"A0", std::monostate{}},
      {"", std::monostate{}},
  };
  return cells;
}

// One way of writing the same sheet. The address style belongs to the sheet and the options to the
// whole workbook, so the test applies them in two places.
struct WriterVariant {
  const char* name;
  Addresses addresses;
  XlsxOptions options;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `WriterVariant`. Without it a parameter would be printed as raw bytes.
void PrintTo(const WriterVariant& variant, std::ostream* out) { *out << variant.name; }

class EveryWriterVariant : public ::testing::TestWithParam<WriterVariant> {};

// Whatever the variant, the values must be identical. Where cell or row references are left out,
// the reader has to work out addresses from position alone.
TEST_P(EveryWriterVariant, ReadsEveryKindOfCell) {
  XlsxSheet sheet = everyKindOfCell();
  sheet.addresses = GetParam().addresses;
  const auto workbook = Workbook::open(buildXlsx({sheet}, GetParam().options));
  const auto data = workbook.sheet(qs("Data"));
  ASSERT_TRUE(data.has_value());
  for (const auto& expected : expectedCells()) {
    SCOPED_TRACE(expected.address);
    EXPECT_EQ(data->cell(qs(expected.address)), expected.value);
  }
  // A35 is the lowest cell with a value. Asking for A36 in the loop above must not extend the
  // sheet.
  EXPECT_EQ(data->lastRow(), 35);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Writers, EveryWriterVariant,
    ::testing::Values(WriterVariant{"plain", Addresses::All, {}},
                      WriterVariant{"strict", Addresses::All, {.strict = true}},
                      WriterVariant{"prefixed", Addresses::All, {.prefixedElements = true}},
                      WriterVariant{"noCellRefs", Addresses::NoCellRefs, {}},
                      WriterVariant{"noRowRefs", Addresses::NoRowRefs, {}},
                      WriterVariant{"noRefsStrict", Addresses::None, {.strict = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Serial 0 is 1 January 1904 in this system, which puts a serial 1462 days later than in the 1900
// system: 45000 moves from 2023-03-15 to 2027-03-16.
TEST(WorkbookCells, The1904DateSystemShiftsEveryDate) {
  const std::vector<XlsxSheet> sheets = {
      {qs("Data"), {formatted(qs("A1"), 45000, 14), formatted(qs("A2"), 0, 14)}}};
  const auto workbook = Workbook::open(buildXlsx(sheets, {.date1904 = true}));
  EXPECT_TRUE(workbook.uses1904Dates());
  const auto data = workbook.sheet(qs("Data"));
  EXPECT_EQ(data->cell(qs("A1")), CellValue(CellDate{qs("2027-03-16")}));
  EXPECT_EQ(data->cell(qs("A2")), CellValue(CellDate{qs("1904-01-01")}));
}

// Cells that read as empty do not count, even when they are present in the file: formatting, an
// error or a formula without a stored result leaves the last row where it was. A boolean false is
// a value and does count.
TEST(WorkbookCells, LastRowCountsOnlyCellsThatHoldAValue) {
  struct Case {
    const char* name;
    std::vector<XlsxCell> cells;
    int lastRow;
  };
  const std::vector<Case> cases = {
      {"no cells", {}, 0},
      {"values", {number(qs("B3"), 1), text(qs("A7"), qs("x"))}, 7},
      {"formatted blanks below", {number(qs("B3"), 1), blank(qs("B9")), blank(qs("C40"))}, 3},
      {"only blanks", {blank(qs("A2"))}, 0},
      {"error and uncached formula below",
       {number(qs("A5"), 1), errorCell(qs("A12")), formula(qs("A13"), qs("X1"))},
       5},
      {"boolean false counts", {number(qs("A5"), 1), boolean(qs("D6"), false)}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The workbook is a temporary that is gone after this line, so the sheet has to stay readable
    // without it.
    const auto sheet = Workbook::open(buildXlsx({{qs("Data"), c.cells}})).sheet(qs("Data"));
    EXPECT_EQ(sheet->lastRow(), c.lastRow);
  }
}

// The raw content closes the A1 element early and adds further cells, leaving the last one, C1,
// open for the closing tag that the helper writes. This puts A1 and B4 into the sheet twice.
TEST(WorkbookCells, RepeatedAddressKeepsTheLaterCell) {
  const std::vector<XlsxSheet> sheets = {
      {qs("Data"),
       {raw(qs("A1"), {},
            qs("<v>1</v></c><c r=\"A1\"><v>2</v></c><c r=\"B4\"><v>3</v></c><c r=\"B4\"/><c "
               "r=\"C1\"><v>4</v>"))}}};
  const auto sheet = Workbook::open(buildXlsx(sheets)).sheet(qs("Data"));
  EXPECT_EQ(sheet->cell(qs("A1")), CellValue(2.0));
  // The second B4 is empty and still replaces the 3, so row 4 no longer holds a value and the last
  // row falls back to 1.
  EXPECT_EQ(sheet->cell(qs("B4")), CellValue());
  EXPECT_EQ(sheet->lastRow(), 1);
}

// XFD is column 24 * 676 + 6 * 26 + 4 = 16384, and 1048576 is the last row of the xlsx format. The
// numeric form of `cell` takes the row first, and both count from 1.
TEST(WorkbookCells, FarCornerOfTheSheetIsReadable) {
  const auto sheet =
      Workbook::open(buildXlsx({{qs("Data"), {number(qs("XFD1048576"), 5)}}})).sheet(qs("Data"));
  EXPECT_EQ(sheet->cell(qs("XFD1048576")), CellValue(5.0));
  EXPECT_EQ(sheet->cell(1048576, 16384), CellValue(5.0));
  EXPECT_EQ(sheet->lastRow(), 1048576);
}

TEST(WorkbookSheets, FindsSheetsByExactNameThroughTheirRelationships) {
  const std::vector<XlsxSheet> sheets = {
      {qs("Telkaart, Dag 1"), {text(qs("A1"), qs("first"))}},
      {qs("Spanne & Pennommers"), {text(qs("A1"), qs("second"))}},
      {qs("Telkaart, Dag 10"), {text(qs("A1"), qs("third"))}},
  };
  // With the parts numbered backwards, a reader that paired the first sheet with the lowest part
  // number would return another sheet's marker. Only following the relationships gives the right
  // one both times.
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "parts numbered backwards" : "parts in order");
    const auto workbook = Workbook::open(buildXlsx(sheets, {.reversedPartNames = reversed}));
    EXPECT_EQ(workbook.sheetNames(), (QStringList{qs("Telkaart, Dag 1"), qs("Spanne & Pennommers"),
                                                  qs("Telkaart, Dag 10")}));
    // A name must match in case, spacing and length. "Telkaart, Dag 1" is also the start of
    // "Telkaart, Dag 10", so a prefix match could pick the wrong day.
    const struct {
      const char* name;
      std::optional<QString> marker;
    } lookups[] = {
        {"Telkaart, Dag 1", qs("first")},   {"Spanne & Pennommers", qs("second")},
        {"Telkaart, Dag 10", qs("third")},  {"telkaart, dag 1", std::nullopt},
        {"Telkaart, Dag 1 ", std::nullopt}, {"Telkaart,Dag 1", std::nullopt},
        {"Swaartste Spesie", std::nullopt},
    };
    for (const auto& lookup : lookups) {
      SCOPED_TRACE(lookup.name);
      const auto sheet = workbook.sheet(qs(lookup.name));
      // Stops here if one side is missing. When both are, the lookup was meant to fail and the
      // block below is skipped.
      ASSERT_EQ(sheet.has_value(), lookup.marker.has_value());
      if (sheet) {
        EXPECT_EQ(sheet->name(), qs(lookup.name));
        EXPECT_EQ(sheet->cell(u"A1"), CellValue(*lookup.marker));
      }
    }
  }
}

// Wraps the given elements in a complete relationships part. The body goes in as it is, so it must
// already be well-formed XML with its placeholders filled in.
QByteArray relationships(const QString& body) {
  return (qs("<?xml version=\"1.0\"?><Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
          body + qs("</Relationships>"))
      .toUtf8();
}

// Packages laid out differently from the usual, all of which hold the same readable sheet.
TEST(WorkbookSheets, FollowsRelationshipsHoweverTheyAreWritten) {
  const QString worksheetType =
      qs("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
  // `change` edits the list of parts before they are zipped, so a case alters only the one thing
  // it is about.
  struct Case {
    const char* name;
    std::function<void(std::vector<ZipEntry>&)> change;
  };
  const std::vector<Case> cases = {
      {"as written", [](auto&) {}},
      {"no package relationships",
       [](auto& parts) { setPart(parts, qs("_rels/.rels"), std::nullopt); }},
      {"absolute target",
       [&](auto& parts) {
         // A leading slash makes the target start at the root of the package instead of at xl/,
         // the folder of the workbook part.
         setPart(
             parts, qs("xl/_rels/workbook.xml.rels"),
             relationships(
                 qs("<Relationship Id=\"rId1\" Type=\"%1\" Target=\"/xl/worksheets/sheet1.xml\"/>")
                     .arg(worksheetType)));
       }},
      {"target through ..",
       [&](auto& parts) {
         // Resolved from xl/, the target climbs to the root, enters xl again and skips the dot,
         // which gives xl/worksheets/sheet1.xml.
         setPart(parts, qs("xl/_rels/workbook.xml.rels"),
                 relationships(qs("<Relationship Id=\"rId1\" Type=\"%1\" "
                                  "Target=\"../xl/./worksheets/sheet1.xml\"/>")
                                   .arg(worksheetType)));
       }},
      {"part name in other case",
       [&](auto& parts) {
         // Renames the part but leaves the relationships alone, so target and part name differ
         // only in the capital S. Part names in such packages are compared without regard to case.
         for (auto& part : parts) {
           if (part.name == qs("xl/worksheets/sheet1.xml"))
             part.name = qs("xl/worksheets/Sheet1.xml");
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that one change does not carry over into the next.
    auto parts = xlsxParts({{qs("Data"), {number(qs("B2"), 42)}}});
    c.change(parts);
    const auto sheet = Workbook::open(zipArchive(parts)).sheet(qs("Data"));
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->cell(u"B2"), CellValue(42.0));
  }
}

TEST(WorkbookSheets, ChartSheetHasNoCells) {
  // The relationship keeps the id rId1 but now has the chart sheet type. The sheet is still found
  // by name but reads as empty, although the worksheet part with 42 in B2 has not been taken out
  // of the package.
  auto parts = xlsxParts({{qs("Data"), {number(qs("B2"), 42)}}});
  setPart(parts, qs("xl/_rels/workbook.xml.rels"),
          relationships(qs(
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
              "2006/relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>")));
  const auto sheet = Workbook::open(zipArchive(parts)).sheet(qs("Data"));
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(sheet->cell(u"B2"), CellValue());
  EXPECT_EQ(sheet->lastRow(), 0);
}

}  // namespace
}  // namespace kelvora
