/*
 * Filters the text items out of a page; the pointers refer into items, so changing that vector can
 * invalidate them.
 */
#include "ui/reports/report_page.h"

namespace kelvora {

std::vector<const PageText*> ReportPage::texts() const {
  std::vector<const PageText*> out;
  for (const PageItem& item : items) {
    if (const auto* text = std::get_if<PageText>(&item)) out.push_back(text);
  }
  return out;
}

}  // namespace kelvora
