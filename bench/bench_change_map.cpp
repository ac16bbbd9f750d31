// Change maps of a large competition: 100 teams of three, 300 anglers, 5 days with a full peg
// layout, a catch in two score-card columns, a penalty for every angler, team penalties and
// bonuses, 50 heavy fish: about 4,500 keys. One edit of the score card goes through all of it.
#include "core/model/built_in_rule_sets.h"
#include "data/sync/change_map.h"
#include "data/sync/edit_merge.h"
#include "save_steps.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>

namespace kelvora {
namespace {

constexpr int kTeams = 100;
constexpr int kAnglersPerTeam = 3;
constexpr int kDays = 5;
constexpr int kHeavyFish = 50;

CompetitionRecord largeRecord() {
  CompetitionRecord record;
  record.id = "big-one";
  record.name = "National Bank Angling Championship";
  record.createdAt = "2025-04-01T08:00:00.000Z";
  record.updatedAt = "2025-04-06T16:00:00.000Z";
  record.rules = builtInRuleSets().front();
  Competition& k = record.competition;
  k.name = record.name;
  k.level = "National championship";
  k.dates = "01-05 April 2025";
  k.venue = "Vaal Dam";
  const char zones[] = {'A', 'B', 'C'};
  for (int t = 0; t < kTeams; ++t) {
    Team team;
    team.id = "team-" + std::to_string(t);
    team.name = "Province " + std::to_string(t / 2) + (t % 2 ? " B" : " A");
    k.teams.push_back(team);
    for (int a = 0; a < kAnglersPerTeam; ++a) {
      Angler angler;
      angler.id = "angler-" + std::to_string(t) + "-" + std::to_string(a);
      angler.name = "Angler " + std::to_string(t * kAnglersPerTeam + a) + " van der Merwe";
      angler.teamId = team.id;
      angler.startZone = std::string(1, zones[a]);
      angler.helperRating = nullptr;
      angler.nominated = true;
      angler.affiliationNo = 100000 + t * kAnglersPerTeam + a;
      k.anglers.push_back(angler);
    }
  }
  for (int d = 1; d <= kDays; ++d) {
    CompetitionDay day;
    day.day = d;
    for (int z = 0; z < 3; ++z) {
      for (int s = 0; s < 10; ++s) {
        SubZone sub;
        sub.zone = std::string(1, zones[z]);
        sub.index = s + 1;
        for (int p = 0; p < kTeams / 10; ++p) {
          const int t = (s * (kTeams / 10) + p + d) % kTeams;
          Slot slot;
          slot.kind = SlotKind::Angler;
          slot.peg = sub.zone + std::to_string(s * (kTeams / 10) + p + 1);
          slot.anglerId = "angler-" + std::to_string(t) + "-" + std::to_string(z);
          sub.slots.push_back(slot);
        }
        day.subZones.push_back(sub);
      }
    }
    for (const auto& angler : k.anglers) {
      Catch c;
      c.fish = (d * 7 + angler.name.size()) % 13;
      c.weightKg = c.fish * 0.731;
      ObjectMap<GroupCatch> groups;
      groups.set("yellowfish", GroupCatch{1, 0.5, Json::object(), {}});
      groups.set("other", GroupCatch{c.fish - 1, c.weightKg - 0.5, Json::object(), {}});
      c.groups = groups;
      day.catches.set(angler.id, c);
      day.anglerPenalties.set(angler.id, d % 2);
    }
    for (const auto& team : k.teams) {
      day.teamPenalties.set(team.id, 0);
      day.teamBonus.set(team.id, d % 2 == 0);
    }
    k.days.push_back(day);
  }
  DrawOrder draw;
  for (int d = 0; d < kDays; ++d) {
    DrawDay day;
    for (char zone : zones) {
      std::vector<std::string> teams;
      for (int t = 0; t < kTeams; ++t) teams.push_back("team-" + std::to_string((t + d) % kTeams));
      day.set(std::string(1, zone), teams);
    }
    draw.days.push_back(day);
  }
  k.drawOrder = draw;
  std::vector<HeavyFish> heavy;
  for (int h = 0; h < kHeavyFish; ++h) {
    HeavyFish fish;
    fish.id = "heavy-" + std::to_string(h);
    fish.anglerId = k.anglers[h * 5].id;
    fish.species = "Karp";
    fish.weightKg = 5 + h * 0.1;
    fish.day = h % kDays + 1;
    heavy.push_back(fish);
  }
  k.heavyFish = heavy;
  return record;
}

// The score-card edit of one catch.
CompetitionRecord edited(CompetitionRecord record) {
  record.competition.days[2].catches.find("angler-40-1")->weightKg += 1.25;
  return record;
}

void BM_Flatten(benchmark::State& state) {
  const CompetitionRecord record = largeRecord();
  std::size_t keys = 0;
  for (auto _ : state) {
    const ChangeMap map = flattenRecord(record);
    keys = map.size();
    benchmark::DoNotOptimize(keys);
  }
  state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);

void BM_FlattenAgainstPrevious(benchmark::State& state) {
  const CompetitionRecord record = largeRecord();
  const ChangeMap previous = flattenRecord(record);
  const CompetitionRecord after = edited(record);
  for (auto _ : state) benchmark::DoNotOptimize(flattenRecord(after, &previous));
}
BENCHMARK(BM_FlattenAgainstPrevious)->Unit(benchmark::kMillisecond);

void BM_Compare(benchmark::State& state) {
  const CompetitionRecord record = largeRecord();
  const ChangeMap before = flattenRecord(record);
  const ChangeMap after = flattenRecord(edited(record), &before);
  std::size_t changes = 0;
  for (auto _ : state) {
    changes = diffChangeMaps(before, after).size();
    benchmark::DoNotOptimize(changes);
  }
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_Compare)->Unit(benchmark::kMillisecond);

// Every value differs in field order only: each comparison falls back to the canonical text.
void BM_CompareReordered(benchmark::State& state) {
  const ChangeMap before = flattenRecord(largeRecord());
  ChangeMap after;
  for (const auto& entry : before) {
    Json reversed = Json::object();
    if (entry.value.is_object()) {
      for (auto it = entry.value.rbegin(); it != entry.value.rend(); ++it)
        reversed[it.key()] = it.value();
    } else {
      reversed = entry.value;
    }
    after.set(entry.key, reversed);
  }
  for (auto _ : state) benchmark::DoNotOptimize(diffChangeMaps(before, after));
}
BENCHMARK(BM_CompareReordered)->Unit(benchmark::kMillisecond);

void BM_Rebuild(benchmark::State& state) {
  const CompetitionRecord record = largeRecord();
  const ChangeMap map = flattenRecord(record);
  for (auto _ : state) benchmark::DoNotOptimize(rebuildRecord(record.id, map, record.updatedAt));
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);

// commitEdit's merge of the edit over the stored copy, again and again from the same base.
void mergeOverAndOver(benchmark::State& state, const CompetitionRecord& base,
                      const std::optional<CompetitionRecord>& stored) {
  const CompetitionRecord after = edited(base);
  EditMerger merger;
  for (auto _ : state) {
    EditChanges edit = merger.changes(base, after);
    benchmark::DoNotOptimize(merger.merge(edit, base, bench::handedOver(state, after), stored));
  }
}

// What one saved edit costs before the store is reached, when a sync changed a catch of another day
// of the stored copy since the base was taken: compare, then flatten and rebuild the edited day
// over the stored copy, and check that the synced day rebuilds as it is.
void BM_MergeOneEdit(benchmark::State& state) {
  const CompetitionRecord base = largeRecord();
  std::optional<CompetitionRecord> stored = base;
  stored->competition.days[0].catches.find("angler-7-2")->fish += 1;
  mergeOverAndOver(state, base, stored);
}
BENCHMARK(BM_MergeOneEdit)->Unit(benchmark::kMillisecond);

// The same in commitEdit's usual case: nothing arrived since the base was taken, so only the
// edited day is flattened and rebuilt.
void BM_MergeOneEditStoredUnchanged(benchmark::State& state) {
  const CompetitionRecord base = largeRecord();
  mergeOverAndOver(state, base, base);
}
BENCHMARK(BM_MergeOneEditStoredUnchanged)->Unit(benchmark::kMillisecond);

// The whole-record merge of that edit, which the day-by-day one stands in for: the whole base
// flattened, the whole record rebuilt.
void BM_MergeOneEditWholeRecord(benchmark::State& state) {
  const CompetitionRecord base = largeRecord();
  const CompetitionRecord after = edited(base);
  const std::optional<CompetitionRecord> stored = base;
  for (auto _ : state) {
    EditChanges edit = editChanges(base, after);
    benchmark::DoNotOptimize(mergeEdit(std::move(edit.baseMap), edit.changes, base, after, stored));
  }
}
BENCHMARK(BM_MergeOneEditWholeRecord)->Unit(benchmark::kMillisecond);

// The record's own JSON writing and reading, which flattening and rebuilding contain: the floor
// under their figures.
void BM_RecordToJson(benchmark::State& state) {
  const CompetitionRecord record = largeRecord();
  for (auto _ : state) benchmark::DoNotOptimize(record.toJson());
}
BENCHMARK(BM_RecordToJson)->Unit(benchmark::kMillisecond);

void BM_RecordFromJson(benchmark::State& state) {
  const Json json = largeRecord().toJson();
  for (auto _ : state) benchmark::DoNotOptimize(CompetitionRecord::fromJson(json));
}
BENCHMARK(BM_RecordFromJson)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora
