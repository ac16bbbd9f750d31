#include "data/sync/edit_merge.h"

#include "data/sync/record_diff.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace kelvora {

namespace {

constexpr std::size_t kKnownRecords = 2;

// The positions the days at `days` (positions in record) take in a rebuilt record, whose days
// follow their numbers; ascending, as the days rebuildDays gives.
std::vector<std::size_t> rebuiltPositions(const CompetitionRecord& record,
                                          const std::vector<std::size_t>& days) {
  std::vector<int> all;
  all.reserve(record.competition.days.size());
  for (const CompetitionDay& day : record.competition.days) all.push_back(day.day);
  std::sort(all.begin(), all.end());
  std::vector<std::size_t> positions;
  positions.reserve(days.size());
  for (const std::size_t at : days) {
    const int n = record.competition.days[at].day;
    positions.push_back(
        static_cast<std::size_t>(std::lower_bound(all.begin(), all.end(), n) - all.begin()));
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Whether the days at the positions rebuild from their own keys as they are.
bool daysRebuildUnchanged(const CompetitionRecord& record,
                          const std::vector<std::size_t>& positions) {
  const auto map = flattenDays(record, positions);
  if (!map) return false;
  const std::vector<CompetitionDay> days = rebuildDays(*map);
  if (days.size() != positions.size()) return false;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (!(days[i] == record.competition.days[positions[i]])) return false;
  return true;
}

// The stored copy's map with the changes applied, rebuilt; the edited record when no record comes
// of it.
CompetitionRecord mergeOver(ChangeMap storedMap, const std::vector<ChangeItem>& changes,
                            const CompetitionRecord& edited) {
  auto rebuilt =
      rebuildRecord(edited.id, applyChanges(std::move(storedMap), changes), edited.updatedAt);
  return rebuilt ? std::move(*rebuilt) : edited;
}

}  // namespace

EditChanges editChanges(const CompetitionRecord& base, const CompetitionRecord& edited) {
  EditChanges edit;
  edit.baseMap = flattenRecord(base);
  edit.changes = diffRecords(base, edit.baseMap, edited);
  return edit;
}

CompetitionRecord mergeEdit(ChangeMap baseMap, const std::vector<ChangeItem>& changes,
                            const CompetitionRecord& base, const CompetitionRecord& edited,
                            const std::optional<CompetitionRecord>& stored) {
  if (!stored) return edited;
  // Only the keys this edit touched: whatever a sync merged into the stored copy since the screen
  // took its base stays. Mostly nothing arrived meanwhile, and the base's map is the copy's; else
  // the copy's pieces that still equal the base's take their values from the base's map.
  return mergeOver(*stored == base ? std::move(baseMap)
                                   : flattenRecordReusing(*stored, base, std::move(baseMap)),
                   changes, edited);
}

EditChanges EditMerger::changes(const CompetitionRecord& base,
                                const CompetitionRecord& edited) const {
  if (auto days = daysApart(base, edited)) {
    // Entries typed or cleared: only they are written.
    if (auto changes = diffDays(base, edited, *days))
      return EditChanges{ChangeMap(), std::move(*changes), std::move(*days)};
    if (auto dayMap = flattenDays(base, *days)) {
      // The other days, the head and the lists are equal and give no change: the keys of the
      // differing days are all the comparison looks up.
      if (auto changes = diffPieceByPiece(base, *dayMap, edited))
        return EditChanges{std::move(*dayMap), std::move(*changes), std::move(*days)};
    }
  }
  return editChanges(base, edited);
}

void EditMerger::writeBaseMap(EditChanges& edit, const CompetitionRecord& base) {
  if (!edit.days || !edit.baseMap.empty()) return;
  if (auto map = flattenDays(base, *edit.days)) edit.baseMap = std::move(*map);
}

bool EditMerger::sameAs(const Known& known, const CompetitionRecord& record) {
  if (record.id != known.id || record.updatedAt != known.updatedAt) return false;
  // The replaced days first: a record that merely shares the id and time mostly differs there.
  std::vector<std::size_t> replaced;
  replaced.reserve(known.days.size());
  for (const auto& [at, day] : known.days) {
    if (at >= record.competition.days.size() || !(record.competition.days[at] == *day)) return false;
    replaced.push_back(at);
  }
  // The other days must be the anchor's; the replaced ones were compared just now.
  const auto apart = daysApart(*known.anchor, record, replaced);
  return apart && apart->empty();
}

const EditMerger::Known* EditMerger::knownFor(const CompetitionRecord& base) {
  for (std::size_t i = 0; i < m_known.size(); ++i) {
    if (!sameAs(m_known[i], base)) continue;
    std::rotate(m_known.begin(), m_known.begin() + static_cast<std::ptrdiff_t>(i),
                m_known.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return &m_known.front();
  }
  auto rebuilt = rebuildRecord(base.id, flattenRecord(base), base.updatedAt);
  if (!rebuilt) return nullptr;
  Known known{std::make_shared<const CompetitionRecord>(base), nullptr, {}, base.id,
              base.updatedAt};
  if (!(*rebuilt == base))
    known.rebuilt = std::make_shared<const CompetitionRecord>(std::move(*rebuilt));
  remember(std::move(known));
  return &m_known.front();
}

void EditMerger::remember(Known known) {
  m_known.insert(m_known.begin(), std::move(known));
  if (m_known.size() > kKnownRecords) m_known.resize(kKnownRecords);
}

CompetitionRecord EditMerger::merge(EditChanges& edit, const CompetitionRecord& base,
                                    CompetitionRecord edited,
                                    const std::optional<CompetitionRecord>& stored) {
  if (!edit.days || !stored)
    return mergeEdit(std::move(edit.baseMap), edit.changes, base, edited, stored);
  // The days a sync changed since the base was taken, when it changed nothing else. The base
  // writes its map piece by piece here, so none with the same id and time is a copy equal to it.
  const auto synced = daysApart(base, *stored);
  if (synced && synced->empty() && stored->id == base.id && stored->updatedAt == base.updatedAt)
    return mergeOverBase(edit, base, std::move(edited));
  if (synced) {
    if (auto merged = mergeOverSynced(edit, base, edited, *stored, *synced))
      return std::move(*merged);
  }
  // The general way, from the stored copy's whole map: flattening the base as well to lend its
  // values would only write them twice.
  return mergeOver(flattenRecord(*stored), edit.changes, edited);
}

CompetitionRecord EditMerger::mergeOverBase(EditChanges& edit, const CompetitionRecord& base,
                                            CompetitionRecord edited) {
  const Known* known = knownFor(base);
  if (!known) return mergeOver(flattenRecord(base), edit.changes, edited);

  // A base that rebuilds as it is, with entries changed that read back as typed: the merge is
  // the edited record itself, which the next edit starts from.
  if (!known->rebuilt && daysRebuildAsEdited(base, edited, *edit.days)) {
    rememberMerged(*known, edited, *edit.days);
    return edited;
  }

  // Rebuilding is done piece by piece: the days untouched by the changes come out of the whole
  // map as they came out of the base's, and the changed ones from their own keys.
  const std::vector<std::size_t> positions = rebuiltPositions(base, *edit.days);
  writeBaseMap(edit, base);
  std::vector<CompetitionDay> days = rebuildDays(applyChanges(std::move(edit.baseMap), edit.changes));
  const CompetitionRecord& anchor = known->rebuilt ? *known->rebuilt : *known->anchor;
  if (days.size() != positions.size() ||
      anchor.competition.days.size() != base.competition.days.size())
    return mergeOver(flattenRecord(base), edit.changes, edited);

  // A base that rebuilds as it is has its untouched pieces in the edited record already.
  CompetitionRecord merged = std::move(edited);
  if (known->rebuilt) {
    std::string id = std::move(merged.id);
    std::string updatedAt = std::move(merged.updatedAt);
    merged = anchor;
    merged.id = std::move(id);
    merged.updatedAt = std::move(updatedAt);
  }
  for (std::size_t i = 0; i < positions.size(); ++i)
    merged.competition.days[positions[i]] = std::move(days[i]);
  // The next edit starts from this record: it is known to rebuild as it is when the base did and
  // the changed days do.
  if (!known->rebuilt && daysRebuildUnchanged(merged, positions))
    rememberMerged(*known, merged, positions);
  return merged;
}

std::optional<CompetitionRecord> EditMerger::mergeOverSynced(
    EditChanges& edit, const CompetitionRecord& base, CompetitionRecord& edited,
    const CompetitionRecord& stored, const std::vector<std::size_t>& synced) {
  // Only a base that rebuilds as it is vouches for the stored copy's pieces the sync left alone:
  // its days then follow their numbers, so positions are the rebuilt record's.
  const Known* known = knownFor(base);
  if (!known || known->rebuilt) return std::nullopt;
  const std::vector<std::size_t>& changed = *edit.days;
  std::vector<std::size_t> syncedOnly;
  std::set_difference(synced.begin(), synced.end(), changed.begin(), changed.end(),
                      std::back_inserter(syncedOnly));
  // The days only the sync changed are the stored copy's as they are, if they rebuild so.
  if (!daysRebuildUnchanged(stored, syncedOnly)) return std::nullopt;
  // The edited days from the stored copy's keys: what the sync changed in them stays where the
  // edit did not change it too. Days the sync left alone have the base's keys, which the edit
  // holds already.
  if (syncedOnly.size() == synced.size()) writeBaseMap(edit, base);
  auto storedDays = syncedOnly.size() == synced.size()
                        ? std::optional<ChangeMap>(std::move(edit.baseMap))
                        : flattenDays(stored, changed);
  if (!storedDays) return std::nullopt;
  std::vector<CompetitionDay> days =
      rebuildDays(applyChanges(std::move(*storedDays), edit.changes));
  if (days.size() != changed.size()) return std::nullopt;

  // The head, the lists and the days neither changed are the base's in the edited record.
  CompetitionRecord merged = std::move(edited);
  for (const std::size_t at : syncedOnly)
    merged.competition.days[at] = stored.competition.days[at];
  for (std::size_t i = 0; i < changed.size(); ++i)
    merged.competition.days[changed[i]] = std::move(days[i]);
  if (daysRebuildUnchanged(merged, changed)) {
    std::vector<std::size_t> replaced = syncedOnly;
    replaced.insert(replaced.end(), changed.begin(), changed.end());
    std::sort(replaced.begin(), replaced.end());
    rememberMerged(*known, merged, replaced);
  }
  return merged;
}

void EditMerger::rememberMerged(const Known& known, const CompetitionRecord& merged,
                                const std::vector<std::size_t>& days) {
  Known next{known.anchor, nullptr, known.days, merged.id, merged.updatedAt};
  for (const std::size_t at : days) {
    auto it = std::find_if(next.days.begin(), next.days.end(),
                           [at](const auto& day) { return day.first >= at; });
    auto day = std::make_shared<const CompetitionDay>(merged.competition.days[at]);
    if (it != next.days.end() && it->first == at)
      it->second = std::move(day);
    else
      next.days.emplace(it, at, std::move(day));
  }
  remember(std::move(next));
}

}  // namespace kelvora
