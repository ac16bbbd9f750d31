// The keys an edit changed, found by comparing the typed records rather than their whole maps.
#pragma once

#include "core/model/competition.h"
#include "data/sync/change_map.h"

#include <vector>

namespace kelvora {

// diffChangeMaps(beforeMap, flattenRecord(after, &beforeMap)) where beforeMap is
// flattenRecord(before); pieces equal in both typed records are passed over without writing them.
std::vector<ChangeItem> diffRecords(const CompetitionRecord& before, const ChangeMap& beforeMap,
                                    const CompetitionRecord& after);

}  // namespace kelvora
