/*
 * Checks the lenient readers that turn any cell into a number or a text, and the small text tests
 * for peg names, fillers and yes marks. A one-sheet workbook is built in memory, opened through
 * the real reader and read cell by cell against a table. A reader that finds nothing usable gives
 * 0 or an empty text rather than failing.
 */
#include "data/workbook/cell_readers.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using namespace kelvora::test;

using test::qs;

// Only real numbers and cached numeric formula results count as numbers. The text "12", the
// boolean and the date in A12 all read as 0, though each still has a text.
TEST(CellReaders, NumbersAndTextsWhateverTheCellHolds) {
  const auto workbook =
      Workbook::open(buildXlsx({{qs("Data"),
                                 {
                                     number(qs("A1"), 12),
                                     number(qs("A2"), 1.5),
                                     number(qs("A3"), 0.1 + 0.2),
                                     number(qs("A4"), 1e21),
                                     number(qs("A5"), -0.0),
                                     text(qs("A6"), qs("  Vaal Dam \t")),
                                     text(qs("A7"), qs("12")),
                                     boolean(qs("A8"), true),
                                     errorCell(qs("A9"), qs("#N/A")),
                                     formula(qs("A10"), qs("B1*2"), 7.25),
                                     formula(qs("A11"), qs("B1*2")),
                                     formatted(qs("A12"), 45000, 14),
                                     richText(qs("A13"), {qs(" Noord"), qs("wes ")}),
                                     formula(qs("A14"), qs("\"a\""), qs(" a ")),
                                 }}}));
  const auto sheet = *workbook.sheet(qs("Data"));
  const struct {
    const char* address;
    double number;
    const char* text;
  } cases[] = {
      {"A1", 12, "12"},
      {"A2", 1.5, "1.5"},
      {"A3", 0.1 + 0.2, "0.30000000000000004"},
      {"A4", 1e21, "1e+21"},
      {"A5", 0, "0"},
      {"A6", 0, "Vaal Dam"},
      {"A7", 0, "12"},  // a number typed as text
      {"A8", 0, "true"},
      {"A9", 0, ""},
      {"A10", 7.25, "7.25"},
      {"A11", 0, ""},
      {"A12", 0, "2023-03-15"},
      {"A13", 0, "Noordwes"},
      {"A14", 0, "a"},
      {"B1", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Compares with ==, which treats -0.0 and 0 as equal, so for A5 it is the text "0" that shows
    // the minus sign is dropped.
    EXPECT_EQ(cellNumber(sheet, qs(c.address)), c.number);
    EXPECT_EQ(cellText(sheet, qs(c.address)), qs(c.text));
    // The raw value stays as stored: A6 keeps its surrounding blanks here, while its text above is
    // trimmed.
    EXPECT_EQ(cellValue(sheet, qs(c.address)), sheet.cell(qs(c.address)));
  }
}

// A peg is exactly one letter, in either case, followed by digits, and the whole text must match:
// "AB7", "A7L" and "x@A2" all fail. A lone "x" is a filler, not a peg, because it has no digits.
TEST(CellReaders, PegFillerAndYesMarks) {
  const struct {
    const char* text;
    bool peg;
    bool filler;
    bool yes;
  } cases[] = {
      {"A7", true, false, false},   {"c12", true, false, false},   {"Z100", true, false, false},
      {"A", false, false, false},   {"7", false, false, false},    {"AB7", false, false, false},
      {"A7L", false, false, false}, {"x@A2", false, false, false}, {"x", false, true, false},
      {"X", false, true, false},    {"xx", false, false, false},   {"ja", false, false, true},
      {"JA", false, false, true},   {"Ja", false, false, true},    {"jaa", false, false, false},
      {"nee", false, false, false}, {"", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isPegCell(qs(c.text)), c.peg);
    EXPECT_EQ(isFillerCell(qs(c.text)), c.filler);
    EXPECT_EQ(readsYes(qs(c.text)), c.yes);
  }
}

}  // namespace
}  // namespace kelvora
