// The report fonts (Liberation Sans regular and bold, compiled in) and text measurement in mm.
#pragma once

#include "ui/reports/report_style.h"

#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace kelvora {

inline constexpr double kMmPerPt = 25.4 / 72.0;
// Line spacing of multi-line text, as a multiple of the font size.
inline constexpr double kLineSpacing = 1.15;

// Distance between the baselines of two lines of wrapped text, in mm.
inline double lineHeightMm(double sizePt) { return sizePt * kLineSpacing * kMmPerPt; }

// One face with its unhinted advances looked up once, so measuring never shapes text.
class ReportFontFace {
public:
  // Reads the face's metrics and registers it with the application's fonts, which the PDF
  // writer needs in order to embed it.
  explicit ReportFontFace(const QByteArray& fontData, bool bold);

  bool isValid() const { return m_raw.isValid(); }
  // The registered face at an arbitrary size, for painting; its glyph numbers are its own.
  QRawFont paintFont(double pixelSize) const;
  // Advance width in ems.
  double advance(char32_t c) const;
  double ascent() const { return m_ascent; }
  double descent() const { return m_descent; }

private:
  QString m_family;
  bool m_bold = false;
  QRawFont m_raw;
  std::vector<float> m_advances;  // by BMP code unit
  double m_ascent = 0.9;
  double m_descent = 0.2;
};

// The embedded face; throws std::runtime_error when the resource is missing.
const ReportFontFace& reportFontFace(bool bold);

// Width of a text in mm, without kerning.
double textWidth(QStringView text, const ReportFont& font);

// Splits a text into lines no wider than maxWidth mm: line breaks in the text start a new line,
// words go on while they fit, and a word wider than the whole width is broken between letters.
// A word that is at most `slack` mm too wide stays whole on a line of its own.
QStringList wrapText(const QString& text, double maxWidth, const ReportFont& font,
                     double slack = 0);

// Calls f(codePoint) for every code point of the text, surrogate pairs joined.
template <typename F>
void forEachCodePoint(QStringView text, F&& f) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      f(QChar::surrogateToUcs4(c, text[i + 1]));
      ++i;
    } else {
      f(char32_t(c.unicode()));
    }
  }
}

}  // namespace kelvora
