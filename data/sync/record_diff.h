// The keys an edit changed, and a record's map, found by comparing typed records rather than
// writing and comparing their whole maps.
#pragma once

#include "core/model/competition.h"
#include "data/sync/change_map.h"

#include <cstddef>
#include <optional>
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

// diffRecords' result when the typed comparison applies; nullopt where only the whole maps tell.
// beforeMap may then hold only the keys of the pieces that differ.
std::optional<std::vector<ChangeItem>> diffPieceByPiece(const CompetitionRecord& before,
                                                        const ChangeMap& beforeMap,
                                                        const CompetitionRecord& after);

// The positions of the days that differ, when the two records differ in nothing else and both
// write their maps piece by piece with the same day keys in the same order; nullopt otherwise.
// The days at the positions in passOver (ascending), whose answer the caller knows, are not
// compared and never counted as differing.
std::optional<std::vector<std::size_t>> daysApart(const CompetitionRecord& a,
                                                  const CompetitionRecord& b,
                                                  const std::vector<std::size_t>& passOver = {});

// diffRecords' result for records that differ in the days at those positions only (as daysApart
// gives them), entry by entry, writing only the entries that differ; nullopt when a day's own
// fields (its `day:<n>`) differ.
std::optional<std::vector<ChangeItem>> diffDays(const CompetitionRecord& before,
                                                const CompetitionRecord& after,
                                                const std::vector<std::size_t>& days);

// Whether the base's map with the changes diffDays gives rebuilds those days exactly as the
// edited record holds them, for a base whose own map rebuilds it as it is.
bool daysRebuildAsEdited(const CompetitionRecord& base, const CompetitionRecord& edited,
                         const std::vector<std::size_t>& days);

// The keys flattenRecord(record) gives for the days at those positions, in its order; nullopt
// when the record's map is not written piece by piece.
std::optional<ChangeMap> flattenDays(const CompetitionRecord& record,
                                     const std::vector<std::size_t>& days);

}  // namespace kelvora
