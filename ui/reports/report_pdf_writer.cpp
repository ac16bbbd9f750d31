/*
 * Paints laid-out pages into a PDF held in memory. writeReportPdf walks the pages and their items
 * in order, so later items cover earlier ones, and converts millimetres to device units. Texts go
 * through one TextPainter, which places glyphs by the advances used in layout and shares its font
 * cache across all pages. Nothing is measured for wrapping or moved here: positions are taken as
 * the layout set them.
 */
#include "ui/reports/report_pdf_writer.h"

#include "ui/reports/report_fonts.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <map>

namespace kelvora {

namespace {

constexpr int kResolution = 1200;  // device units per inch
// About 47.24 units per mm, so the 210 mm width of A4 is roughly 9921 units.
constexpr double kUnitsPerMm = kResolution / 25.4;

// Glyphs are placed from the same advances that measured the text, so what is painted is
// exactly as wide as what was laid out.
class TextPainter {
public:
  explicit TextPainter(QPainter& painter) : m_painter(painter) {}

  void draw(const PageText& text) {
    const ReportFontFace& face = reportFontFace(text.font.bold);
    // A point is 1/72 inch: 10 pt becomes about 166.7 device units.
    const double pixelSize = text.font.sizePt * kResolution / 72.0;
    const QRawFont& font = paintFont(face, text.font.bold, pixelSize);
    const QList<quint32> glyphs = font.glyphIndexesForString(text.text);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    double x = 0;
    forEachCodePoint(text.text, [&](char32_t c) {
      positions.append(QPointF(x, 0));
      x += face.advance(c) * pixelSize;
    });
    if (positions.size() != glyphs.size()) {
      // Characters and glyphs do not pair up: place the glyphs by their own advances.
      QList<QPointF> advances(glyphs.size());
      font.advancesForGlyphIndexes(glyphs.constData(), advances.data(), int(glyphs.size()),
                                   QRawFont::UseDesignMetrics);
      positions.clear();
      x = 0;
      // These advances are already in pixels at the painting size, so unlike the em values above
      // they are not scaled.
      for (const QPointF& advance : advances) {
        positions.append(QPointF(x, 0));
        x += advance.x();
      }
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    m_painter.setPen(text.colour);
    m_painter.drawGlyphRun(QPointF(text.x * kUnitsPerMm, text.y * kUnitsPerMm), run);
  }

private:
  // Exact comparison of the double works as a key because equal point sizes go through the same
  // formula. The returned reference stays valid, since inserting into a std::map does not move its
  // entries.
  const QRawFont& paintFont(const ReportFontFace& face, bool bold, double pixelSize) {
    auto key = std::pair(bold, pixelSize);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) it = m_fonts.emplace(key, face.paintFont(pixelSize)).first;
    return it->second;
  }

  QPainter& m_painter;
  std::map<std::pair<bool, double>, QRawFont> m_fonts;
};

QRectF toDevice(const QRectF& mm) {
  return {mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm,
          mm.height() * kUnitsPerMm};
}

// Flat caps end a line exactly at its coordinates, and mitre joins keep the corners of frames
// square.
QPen linePen(double widthMm, const QColor& colour) {
  QPen pen(colour);
  pen.setWidthF(widthMm * kUnitsPerMm);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

QByteArray writeReportPdf(const std::vector<ReportPage>& pages, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The writer outlives the painter, and both are gone before the bytes are returned; ending the
    // painter completes the PDF.
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    // Zero margins put the painter's origin at the page corner, from which the items are measured.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setCreator(QString());
    writer.setTitle(title);
    QPainter painter(&writer);
    TextPainter texts(painter);
    for (size_t i = 0; i < pages.size(); ++i) {
      // The painter has already opened the first page, so a new one is needed only between pages;
      // an empty list still gives one blank page.
      if (i > 0) writer.newPage();
      for (const PageItem& item : pages[i].items) {
        if (const auto* text = std::get_if<PageText>(&item)) {
          texts.draw(*text);
        } else if (const auto* line = std::get_if<PageLine>(&item)) {
          painter.setPen(linePen(line->width, line->colour));
          painter.drawLine(QPointF(line->x1 * kUnitsPerMm, line->y1 * kUnitsPerMm),
                           QPointF(line->x2 * kUnitsPerMm, line->y2 * kUnitsPerMm));
        } else if (const auto* rect = std::get_if<PageRect>(&item)) {
          const QRectF r = toDevice(rect->rect);
          if (rect->fill.alpha() > 0) painter.fillRect(r, rect->fill);
          // The frame follows the fill so that the fill cannot cover it. The pen is centred on the
          // edge, so half its width lies outside the rectangle.
          if (rect->lineWidth > 0) {
            painter.setPen(linePen(rect->lineWidth, rect->lineColour));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
          }
        }
      }
    }
    painter.end();
  }
  return bytes;
}

}  // namespace kelvora
