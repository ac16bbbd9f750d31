/*
 * Measures and wraps report text from advance widths that are tabulated once per face, in ems.
 * reportFontFace builds both faces on first use and keeps them for the life of the program.
 * textWidth adds up their advances and scales the sum to millimetres, and wrapText chooses line
 * breaks by comparing such widths. Building a face uses QFontDatabase, so the GUI application
 * object must exist before the first measurement.
 */
#include "ui/reports/report_fonts.h"

#include "ui/reports/embedded_font.h"

#include <QFontDatabase>

#include <algorithm>
#include <stdexcept>

namespace kelvora {

namespace {

// Pixel size at which advances are read: large enough that rounding never shows.
constexpr double kReferenceSize = 2048.0;
constexpr qsizetype kBmpSize = 0x10000;

QByteArray loadFontResource(const QString& name) {
  QByteArray data = embeddedFont(name);
  if (data.isEmpty()) throw std::runtime_error("report font resource is missing: " + name.toStdString());
  return data;
}

}  // namespace

// An invalid font returns early, leaving the family and the advance table empty and the header's
// default ascent and descent in place; isValid() tells the caller.
ReportFontFace::ReportFontFace(const QByteArray& fontData, bool bold)
    : m_bold(bold), m_raw(fontData, kReferenceSize, QFont::PreferNoHinting) {
  if (!m_raw.isValid()) return;
  const int id = QFontDatabase::addApplicationFontFromData(fontData);
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  m_family = families.isEmpty() ? m_raw.familyName() : families.front();
  m_ascent = m_raw.ascent() / kReferenceSize;
  m_descent = m_raw.descent() / kReferenceSize;

  // Every BMP character at once; surrogate code units stand in as spaces so none pair up.
  QString all(kBmpSize, QChar(u' '));
  for (qsizetype i = 0; i < kBmpSize; ++i) {
    if (!QChar::isSurrogate(char32_t(i))) all[i] = QChar(char16_t(i));
  }
  // count goes in as the buffer's capacity and comes back as the number of glyphs. Unless it is
  // one glyph per character, index i no longer means character i, so every entry falls back to
  // glyph 0.
  std::vector<quint32> glyphs(kBmpSize, 0);
  int count = int(kBmpSize);
  if (!m_raw.glyphIndexesForChars(all.constData(), int(kBmpSize), glyphs.data(), &count) ||
      count != kBmpSize) {
    glyphs.assign(kBmpSize, 0);
  }
  std::vector<QPointF> advances(kBmpSize);
  m_raw.advancesForGlyphIndexes(glyphs.data(), advances.data(), int(kBmpSize),
                                QRawFont::UseDesignMetrics);
  m_advances.resize(kBmpSize);
  for (qsizetype i = 0; i < kBmpSize; ++i) {
    // Dividing by the reference size gives ems: an advance of 1024 becomes 0.5.
    m_advances[i] = float(advances[i].x() / kReferenceSize);
  }
}

// Looks the face up by family name, so the result comes from the registered font and not from
// m_raw. Font merging and kerning are off to match the plain sums of advances used for measuring.
QRawFont ReportFontFace::paintFont(double pixelSize) const {
  QFont font(m_family);
  font.setBold(m_bold);
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  QRawFont raw = QRawFont::fromFont(font);
  raw.setPixelSize(pixelSize);
  return raw;
}

// Characters beyond the BMP, or all of them while the table is empty, are looked up in m_raw on
// each call.
double ReportFontFace::advance(char32_t c) const {
  if (c < kBmpSize && !m_advances.empty()) return m_advances[c];
  const char32_t text[] = {c};
  const QList<quint32> glyphs = m_raw.glyphIndexesForString(QString::fromUcs4(text, 1));
  const quint32 glyph = glyphs.isEmpty() ? 0 : glyphs.front();
  QPointF adv;
  m_raw.advancesForGlyphIndexes(&glyph, &adv, 1, QRawFont::UseDesignMetrics);
  return adv.x() / kReferenceSize;
}

// Any call builds both faces, whichever is asked for. If loading throws, that static stays unbuilt
// and the next call tries again.
const ReportFontFace& reportFontFace(bool bold) {
  static const ReportFontFace regular(
      loadFontResource(QStringLiteral("LiberationSans-Regular.ttf")), false);
  static const ReportFontFace boldFace(
      loadFontResource(QStringLiteral("LiberationSans-Bold.ttf")), true);
  return bold ? boldFace : regular;
}

double textWidth(QStringView text, const ReportFont& font) {
  const ReportFontFace& face = reportFontFace(font.bold);
  double ems = 0;
  forEachCodePoint(text, [&](char32_t c) { ems += face.advance(c); });
  return ems * font.sizePt * kMmPerPt;
}

namespace {

// Breaks one word wider than the line into pieces that fit, at least one character each.
void breakWord(QStringView word, double maxWidth, const ReportFont& font, QStringList& out,
               QString& rest, double& restWidth) {
  // Full pieces go to out, but the last one is handed back so that the next word can follow it.
  // With 2 mm letters and 5 mm of room, "ABCDE" gives "AB" and "CD", and "E" returns with width 2.
  QString piece;
  double pieceWidth = 0;
  forEachCodePoint(word, [&](char32_t c) {
    const double w = textWidth(QString::fromUcs4(&c, 1), font);
    if (!piece.isEmpty() && pieceWidth + w > maxWidth) {
      out.append(piece);
      piece.clear();
      pieceWidth = 0;
    }
    piece.append(QString::fromUcs4(&c, 1));
    pieceWidth += w;
  });
  rest = piece;
  restWidth = pieceWidth;
}

void wrapParagraph(QStringView paragraph, double maxWidth, const ReportFont& font, double slack,
                   QStringList& out) {
  const double spaceWidth = textWidth(u" ", font);
  QString line;
  double lineWidth = 0;
  bool lineStarted = false;
  for (QStringView word : paragraph.split(u' ')) {
    const double wordWidth = textWidth(word, font);
    // A separate flag is needed because a leading space yields an empty first word: line is still
    // empty then, yet the next word must get its space.
    if (!lineStarted) {
      lineStarted = true;
    } else if (lineWidth + spaceWidth + wordWidth <= maxWidth) {
      line.append(u' ');
      lineWidth += spaceWidth;
    } else {
      out.append(line);
      line.clear();
      lineWidth = 0;
    }
    if (line.isEmpty() && wordWidth > maxWidth + slack) {
      breakWord(word, maxWidth, font, out, line, lineWidth);
      continue;
    }
    line.append(word);
    lineWidth += wordWidth;
  }
  out.append(line);
}

}  // namespace

QStringList wrapText(const QString& text, double maxWidth, const ReportFont& font,
                     double slack) {
  QStringList lines;
  QString normalised = text;
  // Replacing "\r\n" first keeps it one break; the other order would turn it into two and add an
  // empty line.
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalised.replace(u'\r', u'\n');
  for (QStringView paragraph : QStringView(normalised).split(u'\n')) {
    wrapParagraph(paragraph, maxWidth, font, std::max(slack, 0.0), lines);
  }
  return lines;
}

}  // namespace kelvora
