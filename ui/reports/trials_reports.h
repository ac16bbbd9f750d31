// Texts of the selection-trials reports that the trials draw and the score cards share.
#pragma once

#include "ui/reports/report_text.h"

#include <QString>

#include <optional>

namespace kelvora {

// A session 0 to 3 as printed: "D1 S1", "D1 S2", "D2 S1", "D2 S2".
QString trialSessionText(const ReportTranslate& t, int session);

// Where a trialist fishes in one session, "Zone 1.2 · 9" (".2" only with a sub-zone); empty
// unless both the zone and a peg other than 0 are known.
QString trialPlaceLabel(const ReportTranslate& t, std::optional<int> zone, std::optional<int> sub,
                        std::optional<double> peg);

}  // namespace kelvora
