// What a laid-out report page holds, in mm from the page's top-left corner, in painting order.
#pragma once

#include "ui/reports/report_style.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

namespace kelvora {

// One line of text; x is its left end, y its baseline.
struct PageText {
  double x = 0;
  double y = 0;
  double width = 0;
  QString text;
  ReportFont font;
  QColor colour;
};

struct PageLine {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double width = 0;
  QColor colour;
};

// A rectangle: filled unless fill is transparent, framed when lineWidth > 0.
struct PageRect {
  QRectF rect;
  QColor fill;
  double lineWidth = 0;
  QColor lineColour;
};

using PageItem = std::variant<PageText, PageLine, PageRect>;

struct ReportPage {
  std::vector<PageItem> items;

  // The page's text lines in painting order (tests and checks read pages through this).
  std::vector<const PageText*> texts() const;
};

}  // namespace kelvora
