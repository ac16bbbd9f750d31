// The texts of the draw tab's warnings: why a draw cannot be made, PoC anglers replaced, broken
// draw rules and teams missing from the draw.
#pragma once

#include "core/draw/draw_issue.h"
#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "ui/texts/translate.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kelvora {

// The text of one of drawProblems' findings. A duplicate zone is read from its end, so a team
// name holding the separator shows whole; an unknown finding shows as it is.
QString drawProblemText(const Translate& t, const std::string& problem);

// The text of a broken draw rule; the team by name, "?" when unknown.
QString drawIssueText(const Translate& t, const DrawIssue& issue, const Competition& competition);

// Every warning in the order shown: the problems, the PoC anglers replaced, the broken rules (when
// there is a draw order) and the teams not in the draw.
QStringList drawWarningTexts(const Translate& t, const RuleSet& rules,
                             const Competition& competition,
                             const std::vector<std::string>& problems);

}  // namespace kelvora
