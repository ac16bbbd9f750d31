// The one A4 portrait page layout behind every PDF report: laid out top to bottom into pages,
// painted into a PDF by finish() once the page count is known.
#pragma once

#include "ui/reports/report_page.h"
#include "ui/reports/report_style.h"
#include "ui/reports/report_table.h"
#include "ui/reports/report_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelvora {

// What the page header names: the record, its rule set, and the section label already in the
// report's language (empty for none).
struct ReportHeading {
  QString recordName;
  QString ruleSetName;
  QString sectionLabel;
};

class ReportDocument {
public:
  static constexpr double kWidth = 210;
  static constexpr double kHeight = 297;
  static constexpr double kContentWidth = kWidth - 2 * pageMargin;
  static constexpr double kBottom = kHeight - 12 - 6;  // lowest reach of a note or key-value row
  static constexpr double kTableTop = 16;               // where a continued table starts
  static constexpr double kTableBottomMargin = 18;

  // Every page's footer prints printedAt, in the zone it is given in.
  ReportDocument(ReportHeading heading, ReportTranslate t, QDateTime printedAt);

  // The first header's title, with the record's name, is also the PDF's own title.
  void header(const QString& title);
  void note(const QString& text);
  void keyValues(const std::vector<std::pair<QString, QString>>& rows);
  TableLayout table(const QStringList& heads, const std::vector<TableRow>& rows,
                    const TableOptions& options = {}, const std::optional<QString>& title = {},
                    const std::optional<TableRow>& groupHead = {});
  // The text fitted to maxWidth mm in the current font.
  QString fit(const QString& text, double maxWidth) const;
  void newPage();
  // Lays out the footer of every page and returns the PDF file.
  QByteArray finish();

  // Drawing at a position, for the reports' own lines; text is printed as given.
  void setFont(const ReportFont& font) { m_font = font; }
  const ReportFont& font() const { return m_font; }
  void setTextColour(const QColor& colour) { m_textColour = colour; }
  void text(const QString& text, double x, double y, HAlign align = HAlign::Left);
  void line(double x1, double y1, double x2, double y2, double width, const QColor& colour);

  double y() const { return m_y; }
  void setY(double y) { m_y = y; }
  const ReportTranslate& translate() const { return m_t; }
  const std::vector<ReportPage>& pages() const { return m_pages; }
  int currentPage() const { return int(m_pages.size()) - 1; }

private:
  class TableBuilder;
  friend class TableBuilder;
  void add(PageItem item);
  void addText(size_t page, const QString& text, double x, double y, HAlign align);
  // A text whose left end and width are already known, in the current font and colour.
  void placeText(const QString& text, double left, double y, double width);
  void printLines(const QStringList& lines, double x, double y, double step);
  // Whether a new page would give more room: the current one holds something or starts lower.
  bool newPageHelps() const { return !m_pageFresh || m_y > kTableTop; }
  void flowLines(int count, double step, const std::function<void(int, int, double)>& print);

  ReportHeading m_heading;
  QString m_title;  // of the first header
  ReportTranslate m_t;
  QDateTime m_printedAt;
  std::vector<ReportPage> m_pages;
  double m_y = 12;
  // True until something is put on the current page below where it starts.
  bool m_pageFresh = true;
  ReportFont m_font;
  QColor m_textColour = grey(0);
  bool m_finished = false;
};

}  // namespace kelvora
