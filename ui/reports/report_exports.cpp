#include "ui/reports/report_fonts.h"
#include "ui/reports/reports.h"

namespace kelvora {

const ReportExports& reportExports() {
  // The fonts are read once, on the first report, so nothing of the reports costs at start-up.
  static const ReportExports exports = [] {
    reportFontFace(false);
    reportFontFace(true);
    ReportExports e;
    e.allResultsPdf = allResultsPdf;
    e.catchSummaryPdf = catchSummaryPdf;
    e.drawPdf = drawPdf;
    e.individualPdf = individualPdf;
    e.medalsPdf = medalsPdf;
    e.recordCertificatePdf = recordCertificatePdf;
    e.scoreCardsPdf = scoreCardsPdf;
    e.speciesRuleLines = speciesRuleLines;
    e.teamResultsPdf = teamResultsPdf;
    e.teamStatsPdf = teamStatsPdf;
    e.trialsDrawPdf = trialsDrawPdf;
    e.trialsScoreCardsPdf = trialsScoreCardsPdf;
    e.trophyListPdf = trophyListPdf;
    return e;
  }();
  return exports;
}

}  // namespace kelvora
