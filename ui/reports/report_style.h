// The house style of the A4 reports: colours, fonts, alignment and cell styles.
#pragma once

#include <QColor>

#include <optional>

namespace kelvora {

// Report titles, the header rule and the fill of table heads.
inline QColor accentColour() { return QColor(31, 111, 74); }
// The grey RGB n, n, n.
inline QColor grey(int n) { return QColor(n, n, n); }
// A fill that paints nothing.
inline QColor noFill() { return QColor(0, 0, 0, 0); }

// Left and right margin; also the inset of the header and the footer.
inline constexpr double pageMargin = 12.0;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct ReportFont {
  bool bold = false;
  double sizePt = 10.0;
  friend bool operator==(const ReportFont&, const ReportFont&) = default;
};

struct Padding {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
  static Padding all(double mm) { return {mm, mm, mm, mm}; }
  friend bool operator==(const Padding&, const Padding&) = default;
};

// A cell style where only the fields that are set count; later styles are merged over earlier ones.
struct CellStyle {
  std::optional<double> width = std::nullopt;  // column styles only: a fixed column width in mm
  std::optional<HAlign> halign = std::nullopt;
  std::optional<bool> bold = std::nullopt;
  std::optional<double> fontSize = std::nullopt;
  std::optional<VAlign> valign = std::nullopt;
  std::optional<QColor> fill = std::nullopt;  // noFill() leaves the cell unfilled
  std::optional<QColor> textColour = std::nullopt;
  std::optional<Padding> padding = std::nullopt;
  std::optional<double> lineWidth = std::nullopt;  // 0 draws no cell lines
  std::optional<QColor> lineColour = std::nullopt;
  std::optional<double> minHeight = std::nullopt;

  // Sets every field that `over` sets.
  void mergeFrom(const CellStyle& over);
};

// Column style of numeric columns.
inline CellStyle alignRight() { return CellStyle{.halign = HAlign::Right}; }
// Column style of short code columns.
inline CellStyle alignCenter() { return CellStyle{.halign = HAlign::Center}; }
// Column style of a column with a fixed width in mm, aligned as given (the house style when not).
inline CellStyle fixedColumn(double width, std::optional<HAlign> align = std::nullopt) {
  return CellStyle{.width = width, .halign = align};
}

// A cell's style once every layer is merged: what is painted.
struct ResolvedCellStyle {
  double fontSize = 8;
  bool bold = false;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Middle;
  QColor fill = noFill();
  QColor textColour = grey(20);
  Padding padding = Padding::all(1.2);
  double lineWidth = 0.1;
  QColor lineColour = grey(200);
  double minHeight = 0;

  void apply(const CellStyle& style);
  ReportFont font() const { return {bold, fontSize}; }
};

}  // namespace kelvora
