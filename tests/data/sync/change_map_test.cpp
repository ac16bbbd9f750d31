/*
 * Splits a competition record into an ordered map of keyed JSON pieces, compares and edits such
 * maps, and puts a record together again, checking each step. Many tests take the same sample
 * record, change it or its map, and follow it through flattenRecord, diffChangeMaps, applyChanges
 * and rebuildRecord. The order number _o links these steps: flattening against a previous map
 * keeps the numbers already given, comparing sets them aside, and rebuilding sorts the lists by
 * them. In a list of changes a null value means removal. The last tests work on the map alone: its
 * size, lookups and key order after keys are erased or taken.
 */
#include "data/sync/change_map.h"

#include "support/sync_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

using test::sampleRecord;

std::vector<std::string> keysOf(const ChangeMap& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.key);
  return keys;
}

// Gives null when the key is absent or its value has no _o, so a comparison with a number then
// fails as a plain mismatch instead of dereferencing a null pointer.
Json orderIn(const ChangeMap& map, const std::string& key) {
  const Json* value = map.find(key);
  return value && value->contains("_o") ? (*value)["_o"] : Json();
}

// Pins the sequence of keys as well as their set: the pieces of a day follow its own key, before
// the next day starts. The id GP:A:1 holds colons itself and goes into the key unescaped.
TEST(ChangeMap, FlattensEveryPieceUnderItsKeyInOrder) {
  const ChangeMap map = flattenRecord(sampleRecord());
  const std::vector<std::string> expected = {
      "meta", "rules", "draw", "team:GP:A:1", "team:t2", "angler:a1", "angler:a2", "angler:a3",
      "angler:a4", "heavy:h1", "day:1", "catch:1:a1", "catch:1:a3", "pen:1:a2", "tpen:1:t2",
      "bonus:1:GP:A:1", "bonus:1:t2", "day:2", "catch:2:a2"};
  EXPECT_EQ(keysOf(map), expected);

  // Without a previous map each list counts from 0 on its own.
  EXPECT_EQ(orderIn(map, "team:t2"), 1);
  EXPECT_EQ(orderIn(map, "angler:a1"), 0);
  EXPECT_EQ(orderIn(map, "angler:a4"), 3);
  EXPECT_EQ(orderIn(map, "heavy:h1"), 0);

  // Compared as text, so the order of the fields counts too. The teams, anglers, days and draw are
  // left out of meta because each travels under a key of its own.
  const Json& meta = *map.find("meta");
  EXPECT_EQ(toJsonText(meta),
            R"({"name":"Vaal Masters","createdAt":"2025-04-01T08:00:00.000Z","competition":)"
            R"({"name":"Vaal Masters","level":"Interprovincial","dates":"05-06 April 2025"}})");
  // The day's piece holds its pegs and takeovers but no catches, penalties or bonuses. Weighing a
  // fish therefore changes one catch key and leaves the day's piece alone.
  EXPECT_EQ(toJsonText(*map.find("day:1")),
            R"({"day":1,"subZones":[{"zone":"A","index":1,"slots":[{"kind":"angler","peg":"A1",)"
            R"("anglerId":"a1"}]}],"takeovers":{"a1":"a2"}})");
  EXPECT_EQ(*map.find("pen:1:a2"), 5);
  // A switched-off bonus is a value of its own, not an absent one.
  EXPECT_EQ(*map.find("bonus:1:t2"), false);
}

// The kind decides how many colons split the key. For team and angler all that follows the first
// colon is the id, so angler:a:b gives a:b; for catch and bonus the second colon splits too, and
// later ones stay in the sub, so catch:2:A:17 gives 2 and A:17.
TEST(ChangeMap, ParsesKeysIntoKindIdAndSub) {
  struct Case {
    const char* key;
    ChangeKey parts;
  };
  const Case cases[] = {
      {"meta", {"meta", "", ""}},
      {"deleted", {"deleted", "", ""}},
      {"team:GP:A:1", {"team", "GP:A:1", ""}},
      {"angler:a:b", {"angler", "a:b", ""}},
      {"heavy:h1", {"heavy", "h1", ""}},
      {"day:3", {"day", "3", ""}},
      {"catch:2:A:17", {"catch", "2", "A:17"}},
      {"bonus:1:GP:A:1", {"bonus", "1", "GP:A:1"}},
      {"rs:bank-2025", {"rs", "bank-2025", ""}},
      {"catch:", {"catch", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseChangeKey(c.key), c.parts) << c.key;
}

// The rebuilt record is the one flattened, its teams, anglers and heavy fish carrying the order
// numbers the map gave them; flattened again it gives the same map.
TEST(ChangeMap, RebuildsTheRecordItWasFlattenedFrom) {
  const CompetitionRecord record = sampleRecord();
  const ChangeMap map = flattenRecord(record);
  const auto rebuilt = rebuildRecord(record.id, map, record.updatedAt);
  ASSERT_TRUE(rebuilt);
  // The rebuilt items keep their _o among their extra fields, which the sample lacks, so the
  // expected record needs the same numbers before the two can be equal.
  CompetitionRecord numbered = record;
  auto number = [](auto& items) {
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i].extra["_o"] = static_cast<std::int64_t>(i);
  };
  number(numbered.competition.teams);
  number(numbered.competition.anglers);
  number(*numbered.competition.heavyFish);
  // The text comparison also covers the order of fields in the JSON; the next one compares the
  // typed records.
  EXPECT_EQ(toJsonText(rebuilt->toJson()), toJsonText(numbered.toJson()));
  EXPECT_EQ(*rebuilt, numbered);
  EXPECT_EQ(flattenRecord(*rebuilt), map);
}

// The sample record with its JSON merge-patched, as a record read from a store or the server.
CompetitionRecord sampleWith(const char* patch) {
  // A merge patch joins objects member by member, replaces arrays whole and removes a member
  // patched with null. A patch of competition.teams thus keeps the anglers, while one of
  // competition.days drops both sample days for those it lists.
  Json json = sampleRecord().toJson();
  json.merge_patch(parseJson(patch));
  return CompetitionRecord::fromJson(json);
}

// There are two ways to flatten, from the typed record and from its JSON, and they must give the
// same text for each case, malformed records included. A change to one of them needs the same
// change in the other.
TEST(ChangeMap, TheTypedRecordFlattensAsItsJson) {
  struct Case {
    const char* name;
    CompetitionRecord record;
  };
  CompetitionRecord notANumber = sampleRecord();
  // JSON cannot express NaN, so this is a value on which the typed path and the JSON path could
  // easily part.
  notANumber.competition.days[0].anglerPenalties.set("a2", std::nan(""));
  notANumber.competition.days[1].teamBonus.set("t2", true);
  CompetitionRecord bare = sampleRecord();
  bare.competition.drawOrder.reset();
  bare.competition.heavyFish.reset();
  bare.competition.days.clear();
  const Case cases[] = {
      {"as loaded", sampleRecord()},
      {"penalty that is no number, later bonus", notANumber},
      {"no days, draw or heavy fish", bare},
      {"team id stored as a number",
       sampleWith(R"({"competition":{"teams":[{"id":7,"name":"Seven"},{"id":"t2"}]}})")},
      {"unknown fields", sampleWith(R"({"x":1,"competition":{"weather":"wind","days":[)"
                                    R"({"day":1,"subZones":[],"catches":{"a1":{"fish":1,"weightKg":1,"note":"n"}},"sky":"blue"}]}})")},
      {"day without its number",
       sampleWith(R"({"competition":{"days":[{"subZones":[],"catches":{"a1":{"fish":1,"weightKg":1}}}]}})")},
      {"teams not a list", sampleWith(R"({"competition":{"teams":{"x":1}}})")},
      {"catches not an object", sampleWith(R"({"competition":{"days":[{"day":1,"subZones":[],"catches":[1,2]}]}})")},
      {"penalty stored as text",
       sampleWith(R"({"competition":{"days":[{"day":1,"subZones":[],"anglerPenalties":{"a2":"5","a3":2}}]}})")},
      {"without a competition", sampleWith(R"({"competition":null})")},
      {"without rules", sampleWith(R"({"rules":null})")},
  };
  // Taken from the unedited sample, so some cases meet keys the previous map lacks and others lack
  // keys it has. That exercises the numbering against a previous map in both flatteners.
  const ChangeMap previous = flattenRecord(sampleRecord());
  for (const auto& c : cases) {
    // The cast gives both elements the same type; without it the type of the braced list could not
    // be deduced from nullptr and &previous.
    for (const ChangeMap* prev : {static_cast<const ChangeMap*>(nullptr), &previous}) {
      EXPECT_EQ(toJsonText(flattenRecord(c.record, prev).toJson()),
                toJsonText(flattenRecordJson(c.record.toJson(), prev).toJson()))
          << c.name << (prev ? " against a previous map" : "");
    }
  }
}

// What the server sends may not fit the record's types; it is kept as it came, as a stored value
// of the wrong shape is, and goes back out unchanged.
TEST(ChangeMap, OddValuesFromTheServerSurviveARebuild) {
  ChangeMap map = flattenRecord(sampleRecord());
  const std::pair<const char*, Json> odd[] = {
      {"pen:1:a2", "5"},
      {"bonus:1:t2", 1},
      {"catch:2:a2", 4},
      {"catch:2:a1", Json{{"fish", "two"}, {"weightKg", 1}}},
  };
  // These keys name their day and their angler or team, so even a value of the wrong type can be
  // stored under the same key when the record is flattened again.
  for (const auto& [key, value] : odd) map.set(key, value);
  // Values that are no objects carry no id of their own: they survive in their lists.
  map.set("team:t9", 7);
  map.set("heavy:h2", "big");

  const auto rebuilt = rebuildRecord("rec-1", map, "now");
  ASSERT_TRUE(rebuilt);
  const ChangeMap again = flattenRecord(*rebuilt);
  for (const auto& [key, value] : odd) {
    ASSERT_TRUE(again.find(key)) << key;
    EXPECT_EQ(*again.find(key), value) << key;
  }
  // Equal _o fall back on the ids: GP:A:1, then the odd t9, then t2.
  const Json competition = rebuilt->competition.toJson();
  // The size is asserted first because the lines below index into the array. The value 7 carries
  // no _o and sorts as if it had 0: level with GP:A:1, and ahead of t2, which has 1.
  ASSERT_EQ(competition["teams"].size(), 3u);
  EXPECT_EQ(competition["teams"][1], 7);
  ASSERT_EQ(competition["heavyFish"].size(), 2u);
  EXPECT_EQ(competition["heavyFish"][1], "big");
  // The days that only held fitting values read as they did.
  EXPECT_EQ(rebuilt->competition.days[0].catches, sampleRecord().competition.days[0].catches);
}

// Against a previous map, new entries of all lists draw on one counter that starts after the
// highest number found in any list. The highest here is 5, from the anglers, so the new team gets
// 6 and the new angler 7.
TEST(ChangeMap, NewEntriesAreNumberedAfterThePreviousMap) {
  CompetitionRecord record = sampleRecord();
  record.competition.heavyFish.reset();
  // Previous map: teams _o 0 and 1, anglers 0 to 5.
  for (const char* id : {"a5", "a6"}) {
    Angler extra = record.competition.anglers.back();
    extra.id = id;
    record.competition.anglers.push_back(extra);
  }
  const ChangeMap before = flattenRecord(record);
  ASSERT_EQ(orderIn(before, "angler:a6"), 5);

  CompetitionRecord edited = record;
  Team added;
  added.id = "t0";  // sorts before the others by id, so only _o can put it last
  added.name = "Vrystaat A";
  // Put at the front on purpose: numbering by position would give t0 the 0 that GP:A:1 already
  // holds.
  edited.competition.teams.insert(edited.competition.teams.begin(), added);
  Angler newAngler = edited.competition.anglers.front();
  newAngler.id = "a7";
  edited.competition.anglers.push_back(newAngler);

  const ChangeMap after = flattenRecord(edited, &before);
  EXPECT_EQ(orderIn(after, "team:t0"), 6);
  EXPECT_EQ(orderIn(after, "angler:a7"), 7);
  // GP:A:1 now stands second in its list but keeps its old number, since the previous map knows
  // its key.
  EXPECT_EQ(orderIn(after, "team:GP:A:1"), 0);

  // Rebuilding sorts by _o, so t0 with 6 comes after the teams with 0 and 1, although it was
  // inserted first.
  const auto rebuilt = rebuildRecord(record.id, after, "now");
  ASSERT_TRUE(rebuilt);
  ASSERT_EQ(rebuilt->competition.teams.size(), 3u);
  EXPECT_EQ(rebuilt->competition.teams.back().id, "t0");
  EXPECT_EQ(rebuilt->competition.anglers.back().id, "a7");
}

// An empty previous map must act like none at all. With one counter for all lists, the teams would
// take 0 and 1 and a2 would get 3 instead of 1.
TEST(ChangeMap, AnEmptyPreviousMapCountsFromEachListsStart) {
  const ChangeMap empty;
  const ChangeMap map = flattenRecord(sampleRecord(), &empty);
  EXPECT_EQ(orderIn(map, "team:t2"), 1);
  EXPECT_EQ(orderIn(map, "angler:a2"), 1);
}

TEST(ChangeMap, DiffFindsExactlyTheEditedKeys) {
  const CompetitionRecord base = sampleRecord();
  const ChangeMap baseMap = flattenRecord(base);

  struct Case {
    const char* name;
    void (*edit)(CompetitionRecord&);
    std::vector<ChangeItem> expected;  // values checked by key only when null
  };
  // Each edit touches one piece at most, so at most one key may come out. Moving a team gives
  // none, because it keeps its number from the base map and the comparison ignores _o anyway.
  const Case cases[] = {
      {"nothing", [](CompetitionRecord&) {}, {}},
      {"team moved in its list",
       [](CompetitionRecord& r) { std::swap(r.competition.teams[0], r.competition.teams[1]); },
       {}},
      {"team renamed", [](CompetitionRecord& r) { r.competition.teams[1].name = "Natal B"; },
       {{"team:t2", Json()}}},
      {"angler removed",
       [](CompetitionRecord& r) { r.competition.anglers.erase(r.competition.anglers.begin() + 3); },
       {{"angler:a4", Json()}}},
      {"bonus switched off",
       [](CompetitionRecord& r) { r.competition.days[0].teamBonus.set("GP:A:1", false); },
       {{"bonus:1:GP:A:1", Json()}}},
      {"catch weighed", [](CompetitionRecord& r) { r.competition.days[1].catches.find("a2")->fish = 2; },
       {{"catch:2:a2", Json()}}},
      {"penalty cleared", [](CompetitionRecord& r) { r.competition.days[0].anglerPenalties.erase("a2"); },
       {{"pen:1:a2", Json()}}},
      {"draw undone", [](CompetitionRecord& r) { r.competition.drawOrder.reset(); },
       {{"draw", Json()}}},
      {"venue set", [](CompetitionRecord& r) { r.competition.venue = "Vaal"; }, {{"meta", Json()}}},
  };
  for (const auto& c : cases) {
    CompetitionRecord edited = base;
    c.edit(edited);
    // The edited record is flattened against the base map, as for a save, so that existing entries
    // keep the numbers they had.
    const auto changes = diffChangeMaps(baseMap, flattenRecord(edited, &baseMap));
    // Asserted, not expected, because the loop below uses one index for both lists.
    ASSERT_EQ(changes.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i].key, c.expected[i].key) << c.name;
  }
}

TEST(ChangeMap, ChangedAndRemovedEntriesCarryTheirValues) {
  const CompetitionRecord base = sampleRecord();
  const ChangeMap baseMap = flattenRecord(base);
  CompetitionRecord edited = base;
  // The swap alone must not be reported: GP:A:1 moves as well, yet only the renamed t2 and the
  // removed a1 show up below.
  std::swap(edited.competition.teams[0], edited.competition.teams[1]);
  edited.competition.teams[0].name = "Natal B";  // t2, now first in the list
  edited.competition.anglers.erase(edited.competition.anglers.begin());

  const auto changes = diffChangeMaps(baseMap, flattenRecord(edited, &baseMap));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].key, "team:t2");
  EXPECT_EQ(changes[0].value["name"], "Natal B");
  EXPECT_EQ(changes[0].value["_o"], 1);  // the place it had, not the one it moved to
  EXPECT_EQ(changes[1], (ChangeItem{"angler:a1", Json()}));

  // Applying the changes to the base map must lead to the edited content: the null for a1 erases
  // its entry, which leaves three of the four anglers.
  const auto rebuilt = rebuildRecord(base.id, applyChanges(baseMap, changes), "now");
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->competition.findAngler("a1"), nullptr);
  EXPECT_EQ(rebuilt->competition.anglers.size(), 3u);
}

TEST(ChangeMap, ValuesEqualWhateverTheirFieldOrderAndOrderNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Field order does not count at any depth, but array order does, and null, false and an absent
  // field are three different values. The numbers 2 and 2.0 are equal, while the text "1" is not
  // the number 1.
  const Case cases[] = {
      {R"({"x":1,"y":{"p":[1,2],"q":null}})", R"({"y":{"q":null,"p":[1,2]},"x":1})", true},
      {R"({"id":"t","_o":0})", R"({"_o":4,"id":"t"})", true},
      {R"({"id":"t","_o":0})", R"({"id":"t"})", true},
      {R"({"w":2})", R"({"w":2.0})", true},
      {R"([1,2])", R"([2,1])", false},
      {R"({"y":{"_o":1}})", R"({"y":{"_o":2}})", false},  // only the entry's own _o is set aside
      {R"({"b":false})", R"({"b":null})", false},
      {R"({"b":false})", R"({})", false},
      {R"("1")", R"(1)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameChangeValue(parseJson(c.a), parseJson(c.b)), c.same) << c.a << " vs " << c.b;
    // Canonical text is a second route to the same verdict, so both are held to the same table. It
    // does not drop _o by itself; withoutOrder has to run first.
    EXPECT_EQ(canonicalJson(withoutOrder(parseJson(c.a))) == canonicalJson(withoutOrder(parseJson(c.b))),
              c.same)
        << c.a << " vs " << c.b;
  }
  // Object keys are sorted at each level, also inside arrays.
  EXPECT_EQ(canonicalJson(parseJson(R"({"b":[{"d":1,"c":2}],"a":"x"})")), R"({"a":"x","b":[{"c":2,"d":1}]})");

  ChangeMap before;
  before.set("team:t", parseJson(R"({"id":"t","name":"N","_o":0})"));
  ChangeMap after;
  after.set("team:t", parseJson(R"({"name":"N","_o":0,"id":"t"})"));
  EXPECT_TRUE(diffChangeMaps(before, after).empty());
}

TEST(ChangeMap, AbsentDrawAndHeavyFishStayAbsent) {
  CompetitionRecord record = sampleRecord();
  record.competition.drawOrder.reset();
  record.competition.heavyFish.reset();
  const ChangeMap map = flattenRecord(record);
  for (const auto& entry : map) {
    EXPECT_NE(entry.key, "draw");
    // rfind with position 0 can match only at the start of the key, so a result of 0 means that
    // the key begins with heavy:.
    EXPECT_NE(entry.key.rfind("heavy:", 0), 0u) << entry.key;
  }
  const auto rebuilt = rebuildRecord(record.id, map, record.updatedAt);
  ASSERT_TRUE(rebuilt);
  // The optionals must come back empty, not holding empty lists, so that the JSON below has no
  // such members either.
  EXPECT_FALSE(rebuilt->competition.drawOrder);
  EXPECT_FALSE(rebuilt->competition.heavyFish);
  const Json json = rebuilt->competition.toJson();
  EXPECT_FALSE(json.contains("drawOrder"));
  EXPECT_FALSE(json.contains("heavyFish"));
}

TEST(ChangeMap, RebuildsFromPiecesTheServerSent) {
  ChangeMap map = flattenRecord(sampleRecord());

  // A catch for a day that has no day key gives a day without pegs that holds the catch.
  map.set("catch:4:a1", parseJson(R"({"fish":1,"weightKg":1.25})"));
  // Two teams with equal _o come back in id order.
  map.set("team:t2", parseJson(R"({"id":"t2","name":"Natal A","_o":0})"));
  auto rebuilt = rebuildRecord("rec-1", map, "2025-04-07T00:00:00.000Z");
  ASSERT_TRUE(rebuilt);
  // The sample's two days and the new day 4 make three; no day 3 is invented to fill the gap.
  ASSERT_EQ(rebuilt->competition.days.size(), 3u);
  const CompetitionDay& day4 = rebuilt->competition.days.back();
  EXPECT_EQ(day4.day, 4);
  EXPECT_TRUE(day4.subZones.empty());
  ASSERT_TRUE(day4.catches.find("a1"));
  EXPECT_EQ(day4.catches.find("a1")->weightKg, 1.25);
  EXPECT_EQ(rebuilt->competition.teams[0].id, "GP:A:1");
  EXPECT_EQ(rebuilt->competition.teams[1].id, "t2");
  EXPECT_EQ(rebuilt->updatedAt, "2025-04-07T00:00:00.000Z");

  // Three teams now share the number 0. Ids compare by character code, so Aa comes before GP:A:1,
  // and that before t2.
  map.set("team:Aa", parseJson(R"({"id":"Aa","name":"X","_o":0})"));
  rebuilt = rebuildRecord("rec-1", map, "now");
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->competition.teams[0].id, "Aa");

  // Without meta or rules no record can be built, and the caller gets an empty result instead of a
  // partly filled record.
  ChangeMap noMeta = map;
  noMeta.erase("meta");
  EXPECT_FALSE(rebuildRecord("rec-1", noMeta, "now"));
  ChangeMap noRules = map;
  noRules.erase("rules");
  EXPECT_FALSE(rebuildRecord("rec-1", noRules, "now"));
}

TEST(ChangeMap, ApplyingChangesLeavesTheOriginalAlone) {
  ChangeMap map;
  map.set("meta", Json{{"name", "A"}});
  map.set("team:t", Json{{"id", "t"}});
  const ChangeMap original = map;
  // Changes apply in list order, so the later of two values for catch:1:a wins. The team is erased
  // first and set again afterwards, which puts its key at the end rather than back in its old
  // place.
  const ChangeMap changed = applyChanges(map, {{"team:t", Json()},
                                               {"catch:1:a", Json{{"fish", 1}}},
                                               {"catch:1:a", Json{{"fish", 2}}},
                                               {"team:t", Json{{"id", "t"}, {"name", "back"}}}});
  EXPECT_EQ(map, original);
  EXPECT_EQ(toJsonText(changed.toJson()),
            R"({"meta":{"name":"A"},"catch:1:a":{"fish":2},"team:t":{"id":"t","name":"back"}})");
}

TEST(ChangeMap, DeletedMarkIsTheLastDeletedItem) {
  struct Case {
    std::vector<ChangeItem> items;
    bool marked;
  };
  // Only the boolean true marks a deletion; 1 and the text "true" do not. The last item with the
  // key decides, so a later false or null cancels an earlier true, while items with other keys
  // after it change nothing.
  const Case cases[] = {
      {{}, false},
      {{{"meta", Json::object()}}, false},
      {{{"deleted", true}}, true},
      {{{"deleted", true}, {"deleted", false}}, false},
      {{{"deleted", false}, {"deleted", true}, {"meta", Json::object()}}, true},
      {{{"deleted", 1}}, false},
      {{{"deleted", "true"}}, false},
      {{{"deleted", true}, {"deleted", Json()}}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(hasDeletedMark(cases[i].items), cases[i].marked) << "case " << i;
}

TEST(ChangeMap, ManyRemovalsKeepOrderAndLookups) {
  ChangeMap map;
  for (int i = 0; i < 200; ++i) map.set("k" + std::to_string(i), i);
  for (int i = 0; i < 200; i += 2) map.erase("k" + std::to_string(i));
  // k0 was erased in the loop, so setting it again appends it: 100 odd keys and k0 make 101, with
  // k1 first and k0 last.
  map.set("k0", 0);
  ASSERT_EQ(map.size(), 101u);
  EXPECT_EQ(map.begin()->key, "k1");
  EXPECT_EQ(*map.find("k199"), 199);
  EXPECT_FALSE(map.contains("k198"));
  std::string last;
  for (const auto& entry : map) last = entry.key;
  EXPECT_EQ(last, "k0");
}

// A taken key is gone at once though its slot waits for a later erase to reclaim it: counting,
// look-ups and order must not see it, before that erase or after.
TEST(ChangeMap, TakenKeysAreGoneAndTheirValuesHandedOver) {
  ChangeMap map;
  for (int i = 0; i < 200; ++i) map.set("k" + std::to_string(i), i);
  for (int i = 0; i < 200; i += 2) EXPECT_EQ(map.take("k" + std::to_string(i)), i);
  // Taking a key that is already gone gives null and does no harm to the count checked next.
  EXPECT_TRUE(map.take("k0").is_null());
  EXPECT_EQ(map.size(), 100u);
  // This erase may reclaim the slots the takes left behind. It leaves 99 keys, the new k0 makes
  // 100 again, and the first key is now k3.
  map.erase("k1");
  map.set("k0", 0);
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.key);
  // Walking the map must meet as many entries as size() counts, so no taken slot may show up in
  // the loop.
  EXPECT_EQ(keys.size(), map.size());
  EXPECT_EQ(keys.front(), "k3");
  EXPECT_EQ(keys.back(), "k0");
  EXPECT_EQ(*map.find("k199"), 199);
  EXPECT_FALSE(map.contains("k198"));
}

}  // namespace
}  // namespace kelvora
