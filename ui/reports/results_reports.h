// The results reports' two tables, written into a report at its current position: the team
// results and the merit list. The report files themselves are declared in reports.h.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "ui/reports/report_document.h"
#include "ui/reports/report_text.h"

namespace kelvora {

// Teams by position with their day points and places, totals, and the Halvard Cup points at a
// national championship; the bonus note follows on one line.
void teamResultsTable(ReportDocument& doc, const CompetitionRecord& record, const CompetitionResults& results,
                      const ReportTranslate& t);

// The anglers who fished, by position, with their points per day and totals; a note explains
// the averaged days when the list holds any.
void meritListTable(ReportDocument& doc, const CompetitionRecord& record, const CompetitionResults& results,
                    const ReportTranslate& t);

}  // namespace kelvora
