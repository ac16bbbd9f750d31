/*
 * Converts between A1 addresses and row and column numbers from 1, reading column letters as base
 * 26 with digits 1 to 26 and no zero.
 */
#include "data/workbook/cell_address.h"

namespace kelvora {

std::optional<CellAddress> parseCellAddress(QStringView text) {
  qsizetype i = 0;
  long long column = 0;
  // Three letters reach past the last column, XFD; a fourth is taken for a row digit and refused
  // below. AA gives 1 * 26 + 1 = 27.
  while (i < text.size() && i < 3) {
    const char16_t c = text[i].unicode();
    if (c >= u'A' && c <= u'Z') {
      column = column * 26 + (c - u'A' + 1);
    } else if (c >= u'a' && c <= u'z') {
      column = column * 26 + (c - u'a' + 1);
    } else {
      break;
    }
    ++i;
  }
  // The size test must precede text[i]. Refusing a leading zero rules out B0 and B07.
  if (i == 0 || i == text.size() || column > kMaxSheetColumns || text[i] == u'0')
    return std::nullopt;
  long long row = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    row = row * 10 + (c - u'0');
    // Tested after each digit, so a long run of digits cannot overflow.
    if (row > kMaxSheetRows) return std::nullopt;
  }
  return CellAddress{static_cast<int>(row), static_cast<int>(column)};
}

QString columnLetters(int column) {
  QString letters;
  while (column > 0) {
    // With no zero digit, 1 is taken off first: 52 gives rest 25 (Z), then 51 / 26 = 1 (A), so AZ.
    const int rest = (column - 1) % 26;
    letters.prepend(QChar(static_cast<char16_t>(u'A' + rest)));
    column = (column - 1) / 26;
  }
  return letters;
}

}  // namespace kelvora
