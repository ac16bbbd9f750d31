// Numbers as shown and typed (a comma is a decimal point), and the engines' rounding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

// A whole number plainly; otherwise rounded to `decimals` with trailing zeros dropped.
std::string formatNumber(double value, int decimals = 2);

// Exactly `decimals` digits after the point (clamped to 0..20); ties away from zero on the
// exact binary value, as the browser's toFixed.
std::string formatFixed(double value, int decimals);

// The typed text as a number, or nullopt when it is not one acceptable number.
std::optional<double> parseDecimal(std::string_view text, bool allowNegative = false);

// Halves upwards at the given decimals: floor(x * 10^d + 0.5) / 10^d.
double roundHalfUp(double value, int decimals);
inline double round4(double value) { return roundHalfUp(value, 4); }
inline double round2(double value) { return roundHalfUp(value, 2); }

}  // namespace kelvora
