// Typed and pasted text through the number and date readers: no crash, and every result sane.
#include "core/model/dates.h"
#include "core/model/numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace kelvora;

  for (bool allowNegative : {false, true}) {
    if (const auto value = parseDecimal(text, allowNegative)) {
      // A reader that accepts text must give a finite number, and one below zero only when
      // negatives are allowed.
      if (!std::isfinite(*value) || (!allowNegative && *value < 0)) std::abort();
      if (formatFixed(*value, 20).empty() || formatNumber(*value).empty()) std::abort();
    }
  }
  if (const auto range = parseDateRange(text)) {
    if (!isValidIsoDate(range->first) || !isValidIsoDate(range->last)) std::abort();
    formatDateRange(range->first, range->last, "af-ZA");
    // The input's length picks the shift, so both directions occur: 0 bytes would give -64 days,
    // 100 bytes give 36.
    addDays(range->first, static_cast<int>(size) - 64);
  }
  // Bytes 0 to 9 and 10 to 19 serve as the two dates, valid or not.
  if (size >= 20) ageOn(text.substr(0, 10), text.substr(10, 10));
  return 0;
}
