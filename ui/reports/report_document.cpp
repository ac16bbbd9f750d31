/*
 * Collects each page as a list of placed texts and lines, in millimetres from the top left, and
 * writes the PDF at the end. m_y is the running position: header sets it, notes and key-value rows
 * start there and move it down, and flowLines breaks the page when they run out of room. Font and
 * colour are shared state that a text takes on when it is placed, so they must be set before each
 * one. Footers come last, in finish, because they print the page count.
 */
#include "ui/reports/report_document.h"

#include "ui/reports/report_fonts.h"
#include "ui/reports/report_pdf_writer.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

constexpr double kNoteSize = 7.5;
// The height flowLines reckons for one note line; the lines of a block are themselves printed
// lineHeightMm apart.
constexpr double kNoteStep = 3.3;
constexpr double kKeyValueSize = 9;
constexpr double kKeyValueStep = 4.2;
constexpr double kLabelWidth = 39;
constexpr double kValueX = 54;
constexpr double kFooterSize = 7.5;

}  // namespace

ReportDocument::ReportDocument(ReportHeading heading, ReportTranslate t, QDateTime printedAt)
    : m_heading(std::move(heading)), m_t(std::move(t)), m_printedAt(std::move(printedAt)) {
  // There is a page from the start, so m_pages.back() is valid in every method.
  m_pages.emplace_back();
}

void ReportDocument::add(PageItem item) {
  m_pages.back().items.push_back(std::move(item));
  m_pageFresh = false;
}

// x is the left end, right end or middle, depending on the alignment: at x 100 a text 20 mm wide
// starts at 100, 80 or 90. m_pageFresh stays as it is, because finish also uses this for pages
// other than the current one.
void ReportDocument::addText(size_t page, const QString& text, double x, double y,
                             HAlign align) {
  if (text.isEmpty()) return;
  const double width = textWidth(text, m_font);
  double left = x;
  if (align == HAlign::Right) left = x - width;
  if (align == HAlign::Center) left = x - width / 2;
  m_pages[page].items.push_back(PageText{left, y, width, text, m_font, m_textColour});
}

void ReportDocument::placeText(const QString& text, double left, double y, double width) {
  if (text.isEmpty()) return;
  m_pages.back().items.push_back(PageText{left, y, width, text, m_font, m_textColour});
  m_pageFresh = false;
}

void ReportDocument::text(const QString& text, double x, double y, HAlign align) {
  addText(m_pages.size() - 1, text, x, y, align);
  m_pageFresh = false;
}

void ReportDocument::line(double x1, double y1, double x2, double y2, double width,
                          const QColor& colour) {
  add(PageLine{x1, y1, x2, y2, width, colour});
}

void ReportDocument::printLines(const QStringList& lines, double x, double y, double step) {
  for (const QString& l : lines) {
    text(l, x, y);
    y += step;
  }
}

QString ReportDocument::fit(const QString& text, double maxWidth) const {
  return fitText(text, maxWidth, m_font);
}

void ReportDocument::newPage() {
  m_pages.emplace_back();
  // A continued page starts at 16 mm and has no header of its own; a caller who wants one calls
  // header, which moves the position to 30.
  m_y = kTableTop;
  m_pageFresh = true;
}

void ReportDocument::header(const QString& title) {
  if (m_title.isEmpty()) {
    m_title = m_heading.recordName.isEmpty()
                  ? title
                  : title + QStringLiteral(" \u00b7 ") + m_heading.recordName;
  }
  const double right = kWidth - pageMargin;
  double reserved = 0;
  // The label goes first because its width, plus a gap of 4 mm, decides how much of the same line
  // is left for the title.
  if (!m_heading.sectionLabel.isEmpty()) {
    setFont({true, 9});
    setTextColour(grey(40));
    const QString label = fit(m_heading.sectionLabel, 0.38 * kContentWidth);
    text(label, right, 16, HAlign::Right);
    reserved = textWidth(label, m_font) + 4;
  }
  setFont({true, 15});
  setTextColour(accentColour());
  text(fit(title, kContentWidth - reserved), pageMargin, 16);

  setFont({false, 10});
  setTextColour(grey(40));
  // The two texts on this line get at most 60% and 38% of the width, so they can't meet in the
  // middle.
  text(fit(m_heading.recordName, 0.6 * kContentWidth), pageMargin, 22);

  setFont({false, 7.5});
  setTextColour(grey(110));
  text(fit(m_heading.ruleSetName, 0.38 * kContentWidth), right, 22, HAlign::Right);

  line(pageMargin, 25, right, 25, 0.5, accentColour());
  m_y = 30;
}

// A block of lines `step` mm apart moves whole to a new page when it would reach below the
// bottom; one taller than a page is split over as many pages as it needs, losing nothing.
void ReportDocument::flowLines(int count, double step,
                               const std::function<void(int, int, double)>& print) {
  // Without newPageHelps a block taller than a page would leave an untouched page blank and be no
  // better off on the next.
  if (m_y + count * step > kBottom && newPageHelps()) newPage();
  int first = 0;
  while (first < count) {
    // For example, 80 note lines at 30 mm would reach 294, below the bottom at 279, so they move
    // to a new page at 16. There 263 / 3.3 gives 79 lines, and the last one goes to a further
    // page. The tiny addend keeps rounding from costing a line that fits exactly.
    const int room = int(std::floor((kBottom - m_y) / step + 1e-9));
    // At least one line is printed each time, even with no room left, or the loop would never end.
    const int n = std::clamp(room, 1, count - first);
    print(first, n, m_y);
    m_y += n * step;
    first += n;
    if (first < count) newPage();
  }
}

void ReportDocument::note(const QString& text) {
  const ReportFont font{false, kNoteSize};
  // Wrapping must use the font the lines are printed in, or they could run past the margin.
  const QStringList lines = wrapText(pdfText(text), kContentWidth, font);
  flowLines(int(lines.size()), kNoteStep, [&](int first, int n, double y) {
    setFont(font);
    setTextColour(grey(60));
    printLines(lines.mid(first, n), pageMargin, y, lineHeightMm(kNoteSize));
  });
  m_y += 2;
}

void ReportDocument::keyValues(const std::vector<std::pair<QString, QString>>& rows) {
  const ReportFont labelFont{true, kKeyValueSize};
  const ReportFont valueFont{false, kKeyValueSize};
  for (const auto& [label, value] : rows) {
    const QStringList values = wrapText(pdfText(value), kContentWidth - 42, valueFont);
    const QStringList labels = wrapText(pdfText(label), kLabelWidth, labelFont);
    // The taller side sets the height of the row. The shorter one simply has no lines left in the
    // later part of a split row, so label and value stay side by side.
    const int count = int(std::max(values.size(), labels.size()));
    flowLines(count, kKeyValueStep, [&](int first, int n, double y) {
      setFont(labelFont);
      setTextColour(grey(60));
      printLines(labels.mid(first, n), pageMargin, y, lineHeightMm(kKeyValueSize));
      setFont(valueFont);
      setTextColour(grey(20));
      printLines(values.mid(first, n), kValueX, y, lineHeightMm(kKeyValueSize));
    });
    m_y += 0.8;
  }
  m_y += 3;
}

QByteArray ReportDocument::finish() {
  // The flag keeps a second call from printing the footers twice; it writes the same pages again.
  if (!m_finished) {
    m_finished = true;
    const int pages = int(m_pages.size());
    const QString stamp = pdfText(QStringLiteral("Kelvora \u00b7 ") + footerTimestamp(m_printedAt));
    setFont({false, kFooterSize});
    setTextColour(grey(120));
    for (int i = 0; i < pages; ++i) {
      const QVariantMap params{{QStringLiteral("page"), i + 1}, {QStringLiteral("pages"), pages}};
      // A document made without a text function falls back to English here.
      const QString pageOf =
          m_t ? reportText(m_t, TextKey::pageOf, params) : QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages);
      // The footer sits at 291 mm, below the 279 where notes and rows end.
      addText(size_t(i), stamp, pageMargin, kHeight - 6, HAlign::Left);
      addText(size_t(i), pdfText(pageOf), kWidth - pageMargin, kHeight - 6, HAlign::Right);
    }
  }
  return writeReportPdf(m_pages, m_title);
}

}  // namespace kelvora
