// A1 cell addresses.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kelvora {

inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;  // column XFD

struct CellAddress {
  int row = 0;     // from 1
  int column = 0;  // from 1
  bool operator==(const CellAddress&) const = default;
};

// "B7" (letters in either case, no $ marks) within the sheet's bounds; nullopt otherwise.
std::optional<CellAddress> parseCellAddress(QStringView text);

// 1 gives "A", 27 gives "AA".
QString columnLetters(int column);

}  // namespace kelvora
