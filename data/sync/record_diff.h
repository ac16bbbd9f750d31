// The keys an edit changed, and a record's map, found by comparing typed records rather than
// writing and comparing their whole maps.
#pragma once

#include "core/model/competition.h"
#include "data/sync/change_map.h"

#include <vector>

namespace kelvora {

// flattenRecord(record), with the values of the pieces equal in `base` moved out of baseMap
// (flattenRecord(base)) instead of written again; baseMap is left with what was not taken.
ChangeMap flattenRecordReusing(const CompetitionRecord& record, const CompetitionRecord& base,
                               ChangeMap&& baseMap);

// diffChangeMaps(beforeMap, flattenRecord(after, &beforeMap)) where beforeMap is
// flattenRecord(before); pieces equal in both typed records are passed over without writing them.
std::vector<ChangeItem> diffRecords(const CompetitionRecord& before, const ChangeMap& beforeMap,
                                    const CompetitionRecord& after);

}  // namespace kelvora
