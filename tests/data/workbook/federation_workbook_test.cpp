// The federation's scoring workbook as written by another program (python3-xlsxwriter, from
// tests/fixtures/workbook/make_federation_workbook.py): every sheet the import reads, read here.
#include "data/workbook/cell_readers.h"
#include "support/xlsx_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::qs;

// Opens the file afresh on each call. The check is EXPECT rather than ASSERT because a fatal
// assertion needs a function that returns void.
Workbook federationWorkbook() {
  QFile file(QStringLiteral(KELVORA_FIXTURES_DIR "/workbook/federation_workbook.xlsx"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return Workbook::open(file.readAll());
}

// Names are compared whole and in order, with the comma and the ampersand decoded from the XML,
// since sheets are looked up by these exact names.
TEST(FederationWorkbook, ListsItsSheetsInOrder) {
  EXPECT_EQ(federationWorkbook().sheetNames(),
            (QStringList{qs("Kompetisie Besonderhede"), qs("Spanne & Pennommers"),
                         qs("Telkaart, Dag 1"), qs("Telkaart, Dag 2"), qs("Telkaart, Dag 3"),
                         qs("Span Statistieke & Strafpunte"), qs("Spanuitslae"),
                         qs("Swaartste Spesie"), qs("Notas")}));
}

// Compares raw cell values, so the type matters as well as the content: a date must arrive as a
// `CellDate`, a number as a double, and an empty cell as `std::monostate`. Blanks around "  Vaal
// Hengelklub " and the lower case of "c2" are kept, because tidying is left to the readers above
// this layer.
TEST(FederationWorkbook, ReadsTheCellsTheImportUses) {
  const auto workbook = federationWorkbook();
  // The fractions here are exact in binary, so plain equality holds. H14 and J14 on day 1, 1.625
  // and 0.5625, add up to the 2.1875 in L14 without rounding.
  const struct {
    const char* sheet;
    const char* address;
    CellValue value;
  } cases[] = {
      {"Kompetisie Besonderhede", "C5", qs("Nasionale Kampioenskap")},
      {"Kompetisie Besonderhede", "C7", qs("Gestremdes")},
      {"Kompetisie Besonderhede", "C9", qs("12-14 April 2025")},
      {"Kompetisie Besonderhede", "E9", CellDate{qs("2025-04-12")}},
      {"Kompetisie Besonderhede", "B16", qs("  Vaal Hengelklub ")},
      {"Kompetisie Besonderhede", "B18", std::monostate{}},
      {"Kompetisie Besonderhede", "C29", std::monostate{}},
      {"Kompetisie Besonderhede", "B36", qs("Gauteng A")},
      {"Kompetisie Besonderhede", "G38", qs("Ja")},
      {"Kompetisie Besonderhede", "I42", qs("ja")},
      {"Kompetisie Besonderhede", "K44", qs("Nee")},
      {"Spanne & Pennommers", "I10", 40100.0},
      {"Spanne & Pennommers", "J10", qs("Jan van der Merwe")},
      {"Spanne & Pennommers", "L10", 1.0},
      {"Spanne & Pennommers", "L14", qs("geen")},
      {"Spanne & Pennommers", "N10", qs("Gauteng A")},
      {"Spanne & Pennommers", "O10", qs("Ja")},
      {"Spanne & Pennommers", "O16", std::monostate{}},
      {"Spanne & Pennommers", "I41", 40145.0},
      {"Telkaart, Dag 1", "B13", qs("Sone A")},
      {"Telkaart, Dag 1", "B14", qs("A1")},
      {"Telkaart, Dag 1", "E14", 40120.0},
      {"Telkaart, Dag 1", "G14", 1.0},
      {"Telkaart, Dag 1", "H14", 1.625},
      {"Telkaart, Dag 1", "J14", 0.5625},
      {"Telkaart, Dag 1", "L14", 2.1875},
      {"Telkaart, Dag 1", "N14", 1.0},
      {"Telkaart, Dag 1", "B55", qs("x")},
      {"Telkaart, Dag 1", "E55", std::monostate{}},
      {"Telkaart, Dag 2", "E23", 40125.0},
      {"Telkaart, Dag 2", "H55", 2.75},
      {"Telkaart, Dag 3", "B29", qs("c2")},
      {"Telkaart, Dag 3", "N55", 3.0},
      {"Span Statistieke & Strafpunte", "C8", 40100.0},
      {"Span Statistieke & Strafpunte", "Y8", 18.0},
      {"Span Statistieke & Strafpunte", "Z8", 18.9375},
      {"Span Statistieke & Strafpunte", "AA8", 14.0},
      {"Span Statistieke & Strafpunte", "AB8", 1.0},
      {"Span Statistieke & Strafpunte", "C41", std::monostate{}},
      {"Spanuitslae", "B9", qs("Gauteng A")},
      {"Spanuitslae", "AY10", 15.0},
      {"Spanuitslae", "CC9", 75.0625},
      {"Spanuitslae", "CD9", 56.0},
      {"Spanuitslae", "CE9", 1.0},
      {"Swaartste Spesie", "E7", qs("Geelvis")},
      {"Swaartste Spesie", "K7", std::monostate{}},
      {"Swaartste Spesie", "B11", 99999.0},
      {"Swaartste Spesie", "F10", 6.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + "!" + c.address);
    const auto sheet = workbook.sheet(qs(c.sheet));
    // Stops the test at a missing sheet, since the next line dereferences the optional.
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->cell(qs(c.address)), c.value);
  }
}

TEST(FederationWorkbook, LastRowsAndCellReaders) {
  const auto workbook = federationWorkbook();
  for (const char* day : {"Telkaart, Dag 1", "Telkaart, Dag 2", "Telkaart, Dag 3"}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(workbook.sheet(qs(day))->lastRow(), 58);  // the signature line under the last zone
  }
  EXPECT_EQ(workbook.sheet(qs("Spanne & Pennommers"))->lastRow(), 41);
  // C41 on this sheet reads as empty in the test above, yet row 41 still counts: the last row is
  // taken over every column, not from the angler numbers alone.
  EXPECT_EQ(workbook.sheet(qs("Span Statistieke & Strafpunte"))->lastRow(), 41);

  const auto details = *workbook.sheet(qs("Kompetisie Besonderhede"));
  // The same cell is read raw with its blanks in the test above; here `cellText` trims them.
  EXPECT_EQ(cellText(details, u"B16"), qs("Vaal Hengelklub"));
  EXPECT_EQ(cellText(details, u"E9"), qs("2025-04-12"));
  const auto roster = *workbook.sheet(qs("Spanne & Pennommers"));
  // L14 holds the word "geen", so a text where a number is expected counts as 0.
  EXPECT_EQ(cellNumber(roster, u"L14"), 0);
  // Stored as the double 40100.0, but its text has no decimal part, so it can serve as an
  // identifier.
  EXPECT_EQ(cellText(roster, u"I10"), qs("40100"));
}

}  // namespace
}  // namespace kelvora
