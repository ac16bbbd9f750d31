// Bringing a stored record up to date as it is read.
#pragma once

#include "core/model/competition.h"

namespace kelvora {

// The record with its rules migrated and, when it has laid-out days but no draw order, the start
// zones of its anglers (those without one) and the draw order read from day 1's layout. Throws
// RuleFileError when the rules cannot be migrated.
CompetitionRecord normalizeRecord(const CompetitionRecord& record);

}  // namespace kelvora
