// The selection-trials competition the trials tab's tests, pictures and walks start from.
#pragma once

#include "core/model/competition.h"

#include <string>
#include <vector>

namespace kelvora::test {

// Seniors A trials on 14 and 15 March 2025 under the bank rules, not drawn, with one trialist per
// name (ids t1, t2, ... in order, no team).
CompetitionRecord trialsRecord(const std::vector<std::string>& names);

}  // namespace kelvora::test
