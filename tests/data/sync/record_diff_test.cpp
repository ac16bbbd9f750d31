#include "data/sync/record_diff.h"

#include "data/sync/edit_merge.h"

#include "support/scoring_fixtures.h"
#include "support/sync_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

using test::sampleRecord;

std::string describe(const std::vector<ChangeItem>& changes) {
  std::string out;
  for (const auto& change : changes) out += change.key + '=' + toJsonText(change.value) + '\n';
  return out;
}

CompetitionRecord diffSampleWith(const char* patch) {
  Json json = sampleRecord().toJson();
  json.merge_patch(parseJson(patch));
  return CompetitionRecord::fromJson(json);
}

Team team(const char* id, const char* name) {
  Team t;
  t.id = id;
  t.name = name;
  return t;
}

using Edit = void (*)(CompetitionRecord&);
struct Case {
  const char* name;
  Edit edit;
};

// Edits of the sample, from none to every kind of piece, and ones that repeat a key.
std::vector<Case> edits() {
  return {
      {"nothing", [](CompetitionRecord&) {}},
      {"time of the last change", [](CompetitionRecord& r) { r.updatedAt = "2026-01-01T00:00:00.000Z"; }},
      {"team moved in its list",
       [](CompetitionRecord& r) { std::swap(r.competition.teams[0], r.competition.teams[1]); }},
      {"team renamed after moving",
       [](CompetitionRecord& r) {
         std::swap(r.competition.teams[0], r.competition.teams[1]);
         r.competition.teams[0].name = "Natal B";
       }},
      {"teams, angler and heavy fish added: one count of order numbers",
       [](CompetitionRecord& r) {
         r.competition.teams.push_back(team("t3", "Free State A"));
         r.competition.teams.insert(r.competition.teams.begin(), team("t0", "Border A"));
         r.competition.anglers.push_back(r.competition.anglers[0]);
         r.competition.anglers.back().id = "a9";
         r.competition.heavyFish->push_back(r.competition.heavyFish->front());
         r.competition.heavyFish->back().id = "h2";
       }},
      {"angler and team removed",
       [](CompetitionRecord& r) {
         r.competition.anglers.erase(r.competition.anglers.begin() + 1);
         r.competition.teams.erase(r.competition.teams.begin());
       }},
      {"heavy fish all gone", [](CompetitionRecord& r) { r.competition.heavyFish.reset(); }},
      {"catch weighed", [](CompetitionRecord& r) { r.competition.days[1].catches.find("a2")->fish = 2; }},
      {"catch weighed to the same value",
       [](CompetitionRecord& r) { r.competition.days[0].catches.find("a1")->weightKg = 2.345; }},
      {"first catch of an angler", [](CompetitionRecord& r) { r.competition.days[1].catches.set("a4", Catch{1, 0.25, {}, Json::object(), {}}); }},
      {"catch put back at the end of its day",
       [](CompetitionRecord& r) {
         auto& catches = r.competition.days[0].catches;
         const Catch kept = *catches.find("a1");
         catches.erase("a1");
         catches.set("a1", kept);
       }},
      {"catch removed", [](CompetitionRecord& r) { r.competition.days[0].catches.erase("a1"); }},
      {"catch taken out and typed again",
       [](CompetitionRecord& r) {
         auto& catches = r.competition.days[0].catches;
         Catch typed = *catches.find("a1");
         typed.fish += 1;
         catches.erase("a1");
         catches.set("a1", typed);
       }},
      {"catch of an angler whose id is a number",
       [](CompetitionRecord& r) {
         r.competition.days[0].catches.set("40100", Catch{2, 1.5, {}, Json::object(), {}});
       }},
      {"penalty cleared and a team penalty set",
       [](CompetitionRecord& r) {
         r.competition.days[0].anglerPenalties.erase("a2");
         r.competition.days[1].teamPenalties.set("t2", 3);
       }},
      {"penalties that are no number",
       [](CompetitionRecord& r) {
         r.competition.days[0].anglerPenalties.set("a2", std::nan(""));
         r.competition.days[1].anglerPenalties.set("a1", INFINITY);
       }},
      {"bonus switched off", [](CompetitionRecord& r) { r.competition.days[0].teamBonus.set("GP:A:1", false); }},
      {"takeover undone", [](CompetitionRecord& r) { r.competition.days[0].takeovers.reset(); }},
      {"day added",
       [](CompetitionRecord& r) {
         CompetitionDay day = r.competition.days[0];
         day.day = 3;
         r.competition.days.push_back(day);
       }},
      {"day removed", [](CompetitionRecord& r) { r.competition.days.erase(r.competition.days.begin()); }},
      {"days swapped", [](CompetitionRecord& r) { std::swap(r.competition.days[0], r.competition.days[1]); }},
      {"day renumbered", [](CompetitionRecord& r) { r.competition.days[1].day = 7; }},
      {"draw undone", [](CompetitionRecord& r) { r.competition.drawOrder.reset(); }},
      {"draw changed", [](CompetitionRecord& r) { r.competition.drawOrder->days[0].set("A", {"t2"}); }},
      {"venue set", [](CompetitionRecord& r) { r.competition.venue = "Vaal"; }},
      {"rules changed", [](CompetitionRecord& r) { r.rules.name += " (own)"; }},
      {"venue set and draw undone",
       [](CompetitionRecord& r) {
         r.competition.venue = "Vaal";
         r.competition.drawOrder.reset();
       }},
      {"unknown field of a catch", [](CompetitionRecord& r) { r.competition.days[0].catches.find("a1")->extra["note"] = "n"; }},
      // Records whose map repeats a key or takes a key from elsewhere than the typed id.
      {"two teams with one id", [](CompetitionRecord& r) { r.competition.teams.push_back(team("t2", "Natal B")); }},
      {"two days with one number", [](CompetitionRecord& r) { r.competition.days[1].day = 1; }},
  };
}

struct Base {
  const char* name;
  CompetitionRecord record;
};

// Records as loaded, with unknown keys, values that do not read back, a missing required key.
std::vector<Base> bases() {
  return {
      {"as loaded", sampleRecord()},
      {"team id stored as a number",
       diffSampleWith(R"({"competition":{"teams":[{"id":7,"name":"Seven"},{"id":"t2"}]}})")},
      {"unknown fields",
       diffSampleWith(R"({"x":1,"competition":{"weather":"wind","days":[{"day":1,"subZones":[],)"
                  R"("catches":{"a1":{"fish":1,"weightKg":1,"note":"n"}},"sky":"blue"},{"day":2}]}})")},
      {"penalty stored as text",
       diffSampleWith(R"({"competition":{"days":[{"day":1,"subZones":[],"anglerPenalties":{"a2":"5","a3":2}},{"day":2}]}})")},
      {"day without its number", diffSampleWith(R"({"competition":{"days":[{"subZones":[]},{"day":2}]}})")},
      {"without rules", diffSampleWith(R"({"rules":null})")},
  };
}

// The record after the edit, or nullopt when the base lacks what the edit changes.
std::optional<CompetitionRecord> editedCopy(const Base& base, const Case& c) {
  CompetitionRecord edited = base.record;
  if (edited.competition.teams.size() < 2 || edited.competition.days.size() < 2 ||
      !edited.competition.heavyFish || !edited.competition.drawOrder) {
    ADD_FAILURE() << base.name << " lacks what the edits change";
    return std::nullopt;
  }
  if (!edited.competition.days[0].catches.contains("a1") ||
      !edited.competition.days[1].catches.contains("a2")) {
    if (std::string(c.name).find("catch") != std::string::npos) return std::nullopt;
  }
  c.edit(edited);
  return edited;
}

// Comparing the typed records must give exactly the changes, values and order included, that
// comparing their whole maps gives: the outbox and the merge are built from them.
TEST(RecordDiff, GivesTheChangesOfTheWholeMaps) {
  for (const auto& base : bases()) {
    const ChangeMap baseMap = flattenRecord(base.record);
    for (const auto& c : edits()) {
      const auto edited = editedCopy(base, c);
      if (!edited) continue;
      EXPECT_EQ(describe(diffRecords(base.record, baseMap, *edited)),
                describe(diffChangeMaps(baseMap, flattenRecord(*edited, &baseMap))))
          << base.name << ", " << c.name;
    }
  }
}

std::string describe(const ChangeMap& map) { return toJsonText(map.toJson()); }

// A record's map built with the values of another record's map must be the map flattening gives,
// keys, order numbers and key order included, whichever of the two records donates.
TEST(RecordDiff, FlatteningWithAnotherRecordsMapGivesTheRecordsOwnMap) {
  for (const auto& base : bases()) {
    for (const auto& c : edits()) {
      const auto edited = editedCopy(base, c);
      if (!edited) continue;
      EXPECT_EQ(describe(flattenRecordReusing(*edited, base.record, flattenRecord(base.record))),
                describe(flattenRecord(*edited)))
          << base.name << ", " << c.name;
      EXPECT_EQ(describe(flattenRecordReusing(base.record, *edited, flattenRecord(*edited))),
                describe(flattenRecord(base.record)))
          << base.name << ", " << c.name << ", reversed";
    }
  }
}

// The record saved and the changes queued, as text: what the store and the outbox receive.
std::string describe(const CompetitionRecord& merged, const std::vector<ChangeItem>& changes) {
  return toJsonText(merged.toJson()) + '\n' + describe(changes);
}

// Merges the edit both ways, expects the same record and changes, and gives the record saved.
CompetitionRecord expectSameMerge(EditMerger& merger, const CompetitionRecord& base,
                                  const CompetitionRecord& edited,
                                  const std::optional<CompetitionRecord>& stored,
                                  const std::string& what) {
  EditChanges whole = editChanges(base, edited);
  const std::vector<ChangeItem> wholeChanges = whole.changes;
  CompetitionRecord expected =
      mergeEdit(std::move(whole.baseMap), wholeChanges, base, edited, stored);
  EditChanges byDay = merger.changes(base, edited);
  const CompetitionRecord merged = merger.merge(byDay, base, edited, stored);
  EXPECT_EQ(describe(merged, byDay.changes), describe(expected, wholeChanges)) << what;
  // A record holding a number that is no number is not equal to itself; its text tells.
  EXPECT_TRUE(merged == expected || !(expected == expected)) << what;
  return expected;
}

CompetitionDay& day(CompetitionRecord& r, std::size_t at) { return r.competition.days.at(at); }

// The catch of the day at that place in its map, weighed again; nothing when there is none.
void weighAgain(CompetitionRecord& r, std::size_t at, std::size_t nth) {
  if (r.competition.days.size() <= at || day(r, at).catches.size() <= nth) return;
  auto entry = std::next(day(r, at).catches.begin(), static_cast<std::ptrdiff_t>(nth));
  Catch weighed = entry->second;
  weighed.weightKg += 7;
  day(r, at).catches.set(entry->first, weighed);
}

// What a sync may bring into the stored copy after the screen took its base: in the days the
// scorer edits or in others, in the entries edited or beside them, and beyond the days.
std::vector<Case> syncs() {
  return {
      {"another scorer's catch on the second day",
       [](CompetitionRecord& r) { day(r, 1).catches.set("a4", Catch{2, 1.5, {}, Json::object(), {}}); }},
      {"catch of the first day weighed", [](CompetitionRecord& r) { weighAgain(r, 0, 0); }},
      {"second catch of the first day weighed", [](CompetitionRecord& r) { weighAgain(r, 0, 1); }},
      {"penalty and bonus of the first day",
       [](CompetitionRecord& r) {
         day(r, 0).anglerPenalties.set("a3", 4);
         day(r, 0).teamBonus.set(r.competition.teams.front().id, true);
       }},
      {"second day cancelled", [](CompetitionRecord& r) { day(r, 1).cancelled = true; }},
      {"day added",
       [](CompetitionRecord& r) {
         CompetitionDay added = r.competition.days.back();
         added.day = r.competition.days.back().day + 1;
         r.competition.days.push_back(added);
       }},
      {"venue set", [](CompetitionRecord& r) { r.competition.venue = "Synced"; }},
  };
}

// The merge that flattens and rebuilds only the days an edit changed must save and queue exactly
// what the whole-record merge does, with the stored copy equal to the base, moved on since, or
// absent, and again for the next edits, which start from the saved record.
TEST(RecordDiff, TheDayByDayMergeGivesTheWholeRecordMerge) {
  const std::vector<Case> allSyncs = syncs();
  std::size_t turn = 0;
  for (const auto& base : bases()) {
    for (const auto& c : edits()) {
      const auto edited = editedCopy(base, c);
      if (!edited) continue;
      std::vector<std::pair<std::string, std::optional<CompetitionRecord>>> storedCopies = {
          {"stored as the base", base.record}, {"nothing stored", std::nullopt}};
      // Every edit over another scorer's catch, and over the other syncs in turn.
      for (const Case* s : {&allSyncs.front(), &allSyncs[1 + turn++ % (allSyncs.size() - 1)]}) {
        CompetitionRecord movedOn = base.record;
        s->edit(movedOn);
        storedCopies.emplace_back(std::string("synced: ") + s->name, std::move(movedOn));
      }
      for (const auto& [storedName, stored] : storedCopies) {
        EditMerger merger;
        const std::string what = std::string(base.name) + ", " + c.name + ", " + storedName;
        CompetitionRecord saved = expectSameMerge(merger, base.record, *edited, stored, what);
        // The next edits of the saved record weigh a catch of the first day once more.
        for (int round = 1; round <= 2; ++round) {
          CompetitionRecord next = saved;
          next.updatedAt = "2026-02-0" + std::to_string(round) + "T00:00:00.000Z";
          if (!next.competition.days.empty() && !next.competition.days[0].catches.empty()) {
            auto& catches = next.competition.days[0].catches;
            Catch weighed = catches.begin()->second;
            weighed.weightKg += 0.5;
            catches.set(catches.begin()->first, weighed);
          }
          saved = expectSameMerge(merger, saved, next, saved,
                                  what + ", next edit " + std::to_string(round));
        }
      }
    }
  }
}

// The days the caller already knows are passed over, whatever they hold; every other day, and
// every piece beyond the days, is still compared.
TEST(RecordDiff, DaysApartPassesOverOnlyTheDaysItIsTold) {
  const CompetitionRecord base = sampleRecord();
  CompetitionRecord other = base;
  weighAgain(other, 0, 0);
  weighAgain(other, 1, 0);
  CompetitionRecord renamed = other;
  renamed.competition.venue = "Elsewhere";
  struct {
    std::vector<std::size_t> passOver;
    std::vector<std::size_t> apart;
  } const cases[] = {{{}, {0, 1}}, {{0}, {1}}, {{1}, {0}}, {{0, 1}, {}}};
  for (const auto& c : cases) {
    const auto apart = daysApart(base, other, c.passOver);
    ASSERT_TRUE(apart) << c.passOver.size();
    EXPECT_EQ(*apart, c.apart) << c.passOver.size();
    EXPECT_FALSE(daysApart(base, renamed, c.passOver)) << c.passOver.size();
  }
}

// The first angler with a catch on the day, and that catch.
std::pair<std::string, Catch> firstCatch(const CompetitionDay& d) {
  return {d.catches.begin()->first, d.catches.begin()->second};
}

using StepEdit = void (*)(CompetitionRecord&, int step);
struct StepCase {
  const char* name;
  StepEdit edit;
};

// What a scorer does on the score card and the day's sheets, step after step.
std::vector<StepCase> scorerEdits() {
  return {
      {"weight typed", [](CompetitionRecord& r, int step) {
         auto [angler, c] = firstCatch(day(r, 1));
         c.weightKg = 0.25 * step;
         day(r, 1).catches.set(angler, c);
       }},
      {"column of a catch typed", [](CompetitionRecord& r, int step) {
         auto [angler, c] = firstCatch(day(r, 0));
         if (!c.groups) c.groups.emplace();
         GroupCatch g;
         g.fish = step;
         g.weightKg = 1.5 + step;
         c.groups->set(c.groups->empty() ? std::string("other") : c.groups->begin()->first, g);
         day(r, 0).catches.set(angler, c);
       }},
      {"catches on two days", [](CompetitionRecord& r, int step) {
         for (std::size_t at : {std::size_t{0}, r.competition.days.size() - 1}) {
           auto [angler, c] = firstCatch(day(r, at));
           c.fish += step;
           day(r, at).catches.set(angler, c);
         }
       }},
      {"catch cleared and entered again", [](CompetitionRecord& r, int step) {
         auto [angler, c] = firstCatch(day(r, 1));
         day(r, 1).catches.erase(angler);
         if (step % 2 == 0) day(r, 1).catches.set(angler, c);
       }},
      {"catch of an angler not on the sheet", [](CompetitionRecord& r, int step) {
         day(r, 0).catches.set("new-" + std::to_string(step), Catch{1, 0.5, {}, Json::object(), {}});
       }},
      {"unknown field of a catch", [](CompetitionRecord& r, int step) {
         auto [angler, c] = firstCatch(day(r, 1));
         c.extra["note"] = step;
         day(r, 1).catches.set(angler, c);
       }},
      {"penalties, one no number", [](CompetitionRecord& r, int step) {
         auto [angler, c] = firstCatch(day(r, 0));
         day(r, 0).anglerPenalties.set(angler, step % 2 ? std::nan("") : 2.0 * step);
         day(r, 1).teamPenalties.set(r.competition.teams.front().id, step);
       }},
      {"bonus switched", [](CompetitionRecord& r, int step) {
         day(r, 0).teamBonus.set(r.competition.teams.back().id, step % 2 == 1);
       }},
      {"takeovers undone", [](CompetitionRecord& r, int) {
         for (CompetitionDay& d : r.competition.days) d.takeovers.reset();
       }},
      {"day cancelled", [](CompetitionRecord& r, int step) { day(r, 1).cancelled = step % 2 == 1; }},
      {"team renamed", [](CompetitionRecord& r, int step) {
         r.competition.teams.front().name = "Renamed " + std::to_string(step);
       }},
      {"venue set", [](CompetitionRecord& r, int step) { r.competition.venue = "Vaal " + std::to_string(step); }},
      {"nothing", [](CompetitionRecord&, int) {}},
  };
}

// Edit after edit on the benchmark fields, each saved over the last result as the screen does,
// with a sync now and then moving the stored copy on: the day-by-day merge must save and queue
// exactly what the whole-record merge does.
TEST(RecordDiff, TheDayByDayMergeOfTheScorersEditsGivesTheWholeRecordMerge) {
  // The stress field, whole-record merged on both paths, is the slow one: it takes the keystroke
  // only, a weight typed into a catch of columns, and four saves.
  const auto onStress = [](const StepCase& c) { return std::string(c.name) == "weight typed"; };
  const std::pair<test::Field, bool> fields[] = {
      {test::stressField(), false}, {test::premierField(), true}, {test::feederField(), true}};
  const std::vector<Case> allSyncs = syncs();
  std::size_t turn = 0;
  for (const auto& [field, everyEdit] : fields) {
    for (const StepCase& c : scorerEdits()) {
      if (!everyEdit && !onStress(c)) continue;
      // A catch of the first day weighed before the third save, and each sync in turn before the
      // fifth.
      const Case* syncBefore[] = {&allSyncs[1], &allSyncs[turn++ % allSyncs.size()]};
      EditMerger merger;
      CompetitionRecord base = test::fieldRecord(field);
      for (int step = 1; step <= (everyEdit ? 6 : 4); ++step) {
        CompetitionRecord edited = base;
        edited.updatedAt = "2026-03-0" + std::to_string(step) + "T00:00:00.000Z";
        c.edit(edited, step);
        std::optional<CompetitionRecord> stored = base;
        std::string what = field.name + ", " + c.name + ", step " + std::to_string(step);
        if (step == 3 || step == 5) {
          const Case& s = *syncBefore[step == 3 ? 0 : 1];
          s.edit(*stored);
          what += std::string(", synced: ") + s.name;
        }
        base = expectSameMerge(merger, base, edited, stored, what);
      }
    }
  }
}

}  // namespace
}  // namespace kelvora
