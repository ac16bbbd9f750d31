// The trophy list: the prize-giving sheet of a competition, and the place texts it prints.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "ui/reports/report_text.h"

#include <QByteArray>
#include <QString>

namespace kelvora {

// The place text of a position in the report language ("en" or "af"): 1st, 2nd, 11th, 2.5th;
// 1ste, 2de, 8ste, 20ste, 2.5de.
QString ordinals(double place, const QString& language);

}  // namespace kelvora
