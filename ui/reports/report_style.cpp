/*
 * Merges cell styles field by field: a field set in the incoming style replaces the present value,
 * and an unset one leaves it alone. The order of calls therefore decides which layer wins.
 */
#include "ui/reports/report_style.h"

namespace kelvora {

namespace {

template <typename T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

template <typename T>
void take(T& into, const std::optional<T>& from) {
  if (from) into = *from;
}

}  // namespace

void CellStyle::mergeFrom(const CellStyle& over) {
  take(fontSize, over.fontSize);
  take(bold, over.bold);
  take(halign, over.halign);
  take(valign, over.valign);
  take(fill, over.fill);
  take(textColour, over.textColour);
  take(padding, over.padding);
  take(lineWidth, over.lineWidth);
  take(lineColour, over.lineColour);
  take(minHeight, over.minHeight);
  take(width, over.width);
}

// The width is left out because a resolved style has no such field; the table reads it from the
// column styles.
void ResolvedCellStyle::apply(const CellStyle& style) {
  take(fontSize, style.fontSize);
  take(bold, style.bold);
  take(halign, style.halign);
  take(valign, style.valign);
  take(fill, style.fill);
  take(textColour, style.textColour);
  take(padding, style.padding);
  take(lineWidth, style.lineWidth);
  take(lineColour, style.lineColour);
  take(minHeight, style.minHeight);
}

}  // namespace kelvora
