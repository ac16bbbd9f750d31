#include "data/sync/edit_merge.h"

#include "data/sync/record_diff.h"

#include <algorithm>
#include <cstddef>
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
  ChangeMap storedMap = *stored == base ? std::move(baseMap)
                                        : flattenRecordReusing(*stored, base, std::move(baseMap));
  auto rebuilt =
      rebuildRecord(edited.id, applyChanges(std::move(storedMap), changes), edited.updatedAt);
  return rebuilt ? std::move(*rebuilt) : edited;
}

EditChanges EditMerger::changes(const CompetitionRecord& base,
                                const CompetitionRecord& edited) const {
  if (auto days = daysApart(base, edited)) {
    if (auto dayMap = flattenDays(base, *days)) {
      // The other days, the head and the lists are equal and give no change: the keys of the
      // differing days are all the comparison looks up.
      if (auto changes = diffPieceByPiece(base, *dayMap, edited))
        return EditChanges{std::move(*dayMap), std::move(*changes), std::move(*days)};
    }
  }
  return editChanges(base, edited);
}

bool EditMerger::sameAs(const Known& known, const CompetitionRecord& record) {
  if (record.id != known.id || record.updatedAt != known.updatedAt) return false;
  const auto apart = daysApart(*known.anchor, record);
  if (!apart) return false;
  // Every day that differs from the anchor's must be a replaced one, and equal to it.
  auto differing = apart->begin();
  for (const auto& [at, day] : known.days) {
    if (differing != apart->end() && *differing < at) return false;
    if (differing != apart->end() && *differing == at) ++differing;
    if (!(record.competition.days[at] == day)) return false;
  }
  return differing == apart->end();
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
  // A copy that moved on since the base is merged the general way, which takes the pieces it
  // shares with the base from the base's whole map.
  if (!(*stored == base)) return mergeEdit(flattenRecord(base), edit.changes, base, edited, stored);
  const Known* known = knownFor(base);
  if (!known) return mergeEdit(flattenRecord(base), edit.changes, base, edited, stored);

  // Rebuilding is done piece by piece: the days untouched by the changes come out of the whole
  // map as they came out of the base's, and the changed ones from their own keys.
  const std::vector<std::size_t> positions = rebuiltPositions(base, *edit.days);
  std::vector<CompetitionDay> days = rebuildDays(applyChanges(std::move(edit.baseMap), edit.changes));
  const CompetitionRecord& anchor = known->rebuilt ? *known->rebuilt : *known->anchor;
  if (days.size() != positions.size() ||
      anchor.competition.days.size() != base.competition.days.size())
    return mergeEdit(flattenRecord(base), edit.changes, base, edited, stored);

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
  if (!known->rebuilt && daysRebuildUnchanged(merged, positions)) {
    Known next{known->anchor, nullptr, known->days, merged.id, merged.updatedAt};
    for (const std::size_t at : positions) {
      auto it = std::find_if(next.days.begin(), next.days.end(),
                             [at](const auto& day) { return day.first >= at; });
      if (it != next.days.end() && it->first == at)
        it->second = merged.competition.days[at];
      else
        next.days.emplace(it, at, merged.competition.days[at]);
    }
    remember(std::move(next));
  }
  return merged;
}

}  // namespace kelvora
