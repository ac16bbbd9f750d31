// commitEdit's merge for the usual edit, a few entries of a day or two: only the days that differ
// are flattened and rebuilt, and the rest of the record comes from a record already rebuilt from
// the same base, also when a sync changed some days of the stored copy meanwhile. The outcome is
// exactly editChanges' and mergeEdit's.
#pragma once

#include "core/model/competition.h"
#include "data/sync/change_map.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora {

// The two halves of commitEdit's merge, apart from the store.
struct EditChanges {
  ChangeMap baseMap;                // the base record's map
  std::vector<ChangeItem> changes;  // the keys the user changed, added or removed since the base
  // Set when the records differ in these days only (positions in the base); baseMap then holds
  // only their keys, and is written only when a merge needs it (empty until then).
  std::optional<std::vector<std::size_t>> days;
};
EditChanges editChanges(const CompetitionRecord& base, const CompetitionRecord& edited);

// The record commitEdit saves: the stored copy with only the changed keys replaced, or the edited
// record when nothing is stored or the merge cannot be rebuilt. The base map stands for the
// stored copy's while the copy still equals the base.
CompetitionRecord mergeEdit(ChangeMap baseMap, const std::vector<ChangeItem>& changes,
                            const CompetitionRecord& base, const CompetitionRecord& edited,
                            const std::optional<CompetitionRecord>& stored);

class EditMerger {
 public:
  // editChanges(base, edited); baseMap holds only the differing days' keys where it can.
  EditChanges changes(const CompetitionRecord& base, const CompetitionRecord& edited) const;
  // mergeEdit(flattenRecord(base), edit.changes, base, edited, stored). Takes edit.baseMap; the
  // changes stay for the outbox.
  CompetitionRecord merge(EditChanges& edit, const CompetitionRecord& base,
                          CompetitionRecord edited, const std::optional<CompetitionRecord>& stored);

 private:
  // A record seen before: the one first seen (the anchor) with its id, time and some days
  // replaced since. Copying whole records would cost what the merge saves.
  struct Known {
    std::shared_ptr<const CompetitionRecord> anchor;
    // The anchor rebuilt from its own map; null when that gives the anchor itself, and only then
    // are days replaced.
    std::shared_ptr<const CompetitionRecord> rebuilt;
    // By position, ascending; shared by the entries that remember them, as copying days would
    // cost what the merge saves.
    std::vector<std::pair<std::size_t, std::shared_ptr<const CompetitionDay>>> days;
    std::string id;
    std::string updatedAt;
  };
  // Whether the known record equals the record.
  static bool sameAs(const Known& known, const CompetitionRecord& record);
  // The base's entry, moved to the front; built when the base is new. Null when the base's map
  // rebuilds no record.
  const Known* knownFor(const CompetitionRecord& base);
  void remember(Known known);
  // Remembers the merged record as the known one with the days at those positions (ascending)
  // replaced, each known to rebuild as it is.
  void rememberMerged(const Known& known, const CompetitionRecord& merged,
                      const std::vector<std::size_t>& days);

  // The base map of a days-only edit, written when first needed.
  static void writeBaseMap(EditChanges& edit, const CompetitionRecord& base);
  // The merge over a stored copy equal to the base.
  CompetitionRecord mergeOverBase(EditChanges& edit, const CompetitionRecord& base,
                                  CompetitionRecord edited);
  // The merge over a stored copy a sync changed in the days at `synced` only; nullopt, with the
  // edited record untouched, where only the whole-record merge can tell the outcome.
  std::optional<CompetitionRecord> mergeOverSynced(EditChanges& edit,
                                                   const CompetitionRecord& base,
                                                   CompetitionRecord& edited,
                                                   const CompetitionRecord& stored,
                                                   const std::vector<std::size_t>& synced);

  // The last merge's result and the base it came from: the next edit's base is mostly one of them.
  std::vector<Known> m_known;
};

}  // namespace kelvora
