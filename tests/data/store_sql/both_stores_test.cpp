// The same calls against the database store (real SQLite through the native host) and the
// local-storage store: both must give the same answers.
#include "core/model/rules_file.h"
#include "data/store/local_record_store.h"
#include "data/store/normalize_record.h"
#include "data/store/sql_record_store.h"
#include "data/store_sql/store_host.h"
#include "support/await_store.h"
#include "support/manual_clock.h"
#include "support/store_records.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kelvora {
namespace {

using test::BlockingStore;
using test::laidOutRecord;

// Throws rather than asserts, because the helpers and table rows return values and a fatal gtest
// assertion only works in a void function. The exception ends the whole test, so later rows do not
// run. The value is returned by copy or move, which lets a loop run straight over ok(...).
template <typename T>
T ok(StoreResult<T> result) {
  if (!result.ok()) throw std::runtime_error("store call failed: " + result.error().toStdString());
  return std::move(result.value());
}

void write(BlockingStore& store, StoreBatch batch) { ok(store.write(std::move(batch))); }

// Writes dates only when it is set, so that no dates and empty dates stay distinct: nullopt gives
// no key, "" gives "dates":"".
Json summariesJson(BlockingStore& store) {
  Json out = Json::array();
  for (const RecordSummary& s : ok(store.list())) {
    Json line{{"id", s.id}, {"name", s.name}, {"updatedAt", s.updatedAt}};
    if (s.dates) line["dates"] = *s.dates;
    out.push_back(line);
  }
  return out;
}

// The entries are taken in the order the store gives them, so the comparison covers the order as
// well.
Json outboxJson(BlockingStore& store, const std::string& id) {
  Json out = Json::array();
  for (const OutboxEntry& e : ok(store.outbox(id))) {
    out.push_back({{"seq", e.seq}, {"key", e.key}, {"value", e.value}, {"time", e.time}});
  }
  return out;
}

Json revisionsJson(BlockingStore& store) {
  Json out = Json::object();
  for (const auto& [id, rev] : ok(store.syncStates())) out[id] = rev;
  return out;
}

// Sorted because only the set of ids is compared here; the two stores may list them in different
// orders.
Json sortedIds(BlockingStore& store) {
  std::vector<std::string> ids = ok(store.outboxIds());
  std::sort(ids.begin(), ids.end());
  return ids;
}

CompetitionRecord small(const std::string& id, const std::string& updatedAt,
                        std::optional<std::string> dates) {
  CompetitionRecord record = laidOutRecord(id, 1, {2, 1});
  record.name = "Kompetisie " + id;
  record.updatedAt = updatedAt;
  record.competition.dates = std::move(dates);
  return record;
}

// One fixed time for each change, so the expected JSON can spell it out.
Change change(const std::string& key, Json value) {
  return {key, std::move(value), "2025-03-01T10:00:00.000Z"};
}

// A row makes its calls on an empty store and returns all it saw as one JSON value, so both kinds
// of store are held to the same expected answer.
struct Case {
  const char* name;
  std::function<Json(BlockingStore&)> run;
  Json expected;
};

// Built before main starts: the expected texts are parsed then, while the calls run only once a
// test invokes run.
const Case kCases[] = {
    {"an empty store",
     [](BlockingStore& s) {
       // Asking for an id that was never saved succeeds without a value. If it were an error, ok()
       // would throw here.
       return Json::array({summariesJson(s), ok(s.get("x")).has_value(),
                           ok(s.listRuleSets()).size(), revisionsJson(s), sortedIds(s),
                           outboxJson(s, "x")});
     },
     Json::parse(R"([[], false, 0, {}, [], []])")},
    {"the list: newest first, dates only where the competition has them",
     [](BlockingStore& s) {
       // The times are 1, 3 and 2 March for a, b and c, so newest first gives b, c, a, which
       // neither the order of saving nor that of the ids would give.
       write(s, StoreBatch().save(small("a", "2025-03-01T08:00:00.000Z", "1-4 Maart 2025")));
       write(s, StoreBatch().save(small("b", "2025-03-03T08:00:00.000Z", std::nullopt)));
       write(s, StoreBatch().save(small("c", "2025-03-02T08:00:00.000Z", "")));
       return summariesJson(s);
     },
     Json::parse(R"([{"id":"b","name":"Kompetisie b","updatedAt":"2025-03-03T08:00:00.000Z"},
                     {"id":"c","name":"Kompetisie c","updatedAt":"2025-03-02T08:00:00.000Z","dates":""},
                     {"id":"a","name":"Kompetisie a","updatedAt":"2025-03-01T08:00:00.000Z","dates":"1-4 Maart 2025"}])")},
    {"a second save replaces name, time and data",
     [](BlockingStore& s) {
       write(s, StoreBatch().save(small("a", "2025-03-01T08:00:00.000Z", "1 Maart")));
       CompetitionRecord again = small("a", "2025-03-05T08:00:00.000Z", "5 Maart");
       again.name = "Hernoem";
       write(s, StoreBatch().save(again));
       // Reads both ways on purpose: the database keeps name and time in columns of their own
       // beside the competition text, and a save has to replace all of them.
       return Json::array({summariesJson(s), ok(s.get("a"))->competition.dates.value_or("")});
     },
     Json::parse(R"([[{"id":"a","name":"Hernoem","updatedAt":"2025-03-05T08:00:00.000Z","dates":"5 Maart"}], "5 Maart"])")},
    {"remove leaves the outbox and the revision",
     [](BlockingStore& s) {
       write(s, StoreBatch().save(small("a", "2025-03-01T08:00:00.000Z", std::nullopt))
                    .addOutbox("a", {change("meta", Json{{"name", "x"}})})
                    .setSyncState("a", 5));
       // A batch of its own, sent after the change and the revision 5 are stored, so that it has
       // something it could wrongly take along.
       write(s, StoreBatch().remove("a"));
       return Json::array({ok(s.get("a")).has_value(), summariesJson(s), outboxJson(s, "a"),
                           revisionsJson(s)});
     },
     Json::parse(R"([false, [], [{"seq":1,"key":"meta","value":{"name":"x"},"time":"2025-03-01T10:00:00.000Z"}], {"a":5}])")},
    {"revisions are set, replaced and forgotten",
     [](BlockingStore& s) {
       // Forgetting a revision that was never set is no error and leaves no trace: nobody does not
       // appear in the result.
       write(s, StoreBatch().setSyncState("nobody", std::nullopt));
       write(s, StoreBatch().setSyncState("a", 3).setSyncState("_library", 9));
       write(s, StoreBatch().setSyncState("a", 4));
       Json before = revisionsJson(s);
       write(s, StoreBatch().setSyncState("_library", std::nullopt));
       return Json::array({before, revisionsJson(s)});
     },
     Json::parse(R"([{"_library":9,"a":4}, {"a":4}])")},
    {"outbox numbers keep growing and are never given out twice",
     [](BlockingStore& s) {
       // Numbers run across all competitions: k1 and k2 get 1 and 2, k3 of b gets 3, the empty
       // addition takes none, and k4 gets 4. So a holds three entries and its last number is 4.
       write(s, StoreBatch().addOutbox("a", {change("k1", 1), change("k2", 2)}));
       write(s, StoreBatch().addOutbox("b", {change("k3", 3)}).addOutbox("a", {}));
       write(s, StoreBatch().addOutbox("a", {change("k4", 4)}));
       Json first = Json::array({outboxJson(s, "a").size(), outboxJson(s, "a").back()["seq"],
                                 sortedIds(s)});
       // Removal goes up to and including the given number. Numbers begin at 1, so 0 removes
       // nothing and a still has three entries.
       write(s, StoreBatch().removeOutbox("a", 0));
       Json afterZero = outboxJson(s, "a").size();
       // Takes 1 and 2 away; the first one left for a is 4, since 3 belongs to b.
       write(s, StoreBatch().removeOutbox("a", 2));
       Json afterTwo = outboxJson(s, "a")[0]["seq"];
       // Empties the outbox of a alone: the entry of b stays and b is the only id still listed.
       write(s, StoreBatch().removeOutbox("a", kWholeOutbox));
       Json afterAll =
           Json::array({outboxJson(s, "a").size(), outboxJson(s, "b").size(), sortedIds(s)});
       // With this the outbox is empty for every competition. The next entry must still get 5 and
       // not 1, so the last number has to be kept apart from the entries.
       write(s, StoreBatch().removeOutbox("b", kWholeOutbox));
       write(s, StoreBatch().addOutbox("a", {change("k5", 5)}));
       return Json::array({first, afterZero, afterTwo, afterAll, outboxJson(s, "a")[0]["seq"]});
     },
     Json::parse(R"([[3, 4, ["a","b"]], 3, 4, [0, 1, ["b"]], 5])")},
    {"values of every kind come back, an absent one as null",
     [](BlockingStore& s) {
       // Covers an explicit null as well as a default-built Json, which is null too; after
       // storing, the two cannot be told apart.
       write(s, StoreBatch().addOutbox(
                    "a", {change("null", nullptr), change("true", true), change("n", 2.5),
                          change("s", "Vaal"), change("list", Json::array({1, "x"})),
                          change("obj", Json{{"b", 1}, {"a", Json::array()}}),
                          Change{"absent", Json(), "t"}}));
       Json values = Json::array();
       for (const Json& e : outboxJson(s, "a")) values.push_back(e["value"]);
       return values;
     },
     Json::parse(R"([null, true, 2.5, "Vaal", [1,"x"], {"b":1,"a":[]}, null])")},
};

enum class Kind { Sql, Local };

class BothStores : public ::testing::TestWithParam<Kind> {
protected:
  void SetUp() override { fresh(); }

  // A new, empty store of the kind under test.
  void fresh() {
    // The order matters: the store uses the host of the runtime, and the runtime works in the
    // temporary directory, which is deleted when dir is replaced. On the first call all of them
    // are still null and the resets do nothing.
    store.reset();
    runtime.reset();
    dir = std::make_unique<QTemporaryDir>();
    storage = std::make_unique<MemoryKeyValueStorage>();
    if (GetParam() == Kind::Sql) {
      // Only the database needs a runtime; for local storage it stays null.
      runtime = test::hostBelow(dir->path());
      store = std::make_unique<SqlRecordStore>(runtime->host(), clock);
    } else {
      store = std::make_unique<LocalRecordStore>(*storage);
    }
  }

  test::ManualClock clock;
  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<HostRuntime> runtime;
  std::unique_ptr<MemoryKeyValueStorage> storage;
  // Declared last and so destroyed first, before the storage, runtime, directory and clock it may
  // depend on, in keeping with the order in fresh().
  std::unique_ptr<RecordStore> store;
};

TEST_P(BothStores, TableOfCalls) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row expects an empty store and numbers beginning at 1, so none may inherit from the row
    // before. The wrapper is made afterwards because it refers to the new store.
    fresh();
    BlockingStore blocking(*store);
    EXPECT_EQ(c.run(blocking), c.expected);
  }
}

TEST_P(BothStores, RecordsAndRuleSetsComeBackAsSavedAfterNormalisation) {
  BlockingStore s(*store);
  CompetitionRecord full = laidOutRecord("full", 3);
  CompetitionRecord undrawn = laidOutRecord("undrawn", 4, {6, 2, true, false});
  for (Angler& angler : undrawn.competition.anglers) angler.startZone = Nullable<std::string>();
  RuleSet rules = full.rules;
  rules.id = "lib-1";
  rules.name = "Biblioteek";
  Json oldRules = rules.toJson();
  oldRules["id"] = "lib-old";
  oldRules["name"] = "Ou reels";
  // Makes the second rule set an older one, which the store has to bring up to date when it is
  // read.
  oldRules["structure"].erase("maxSubZoneSize");
  write(s, StoreBatch().save(full).save(undrawn).saveRuleSet(rules).saveRuleSet(
               RuleSet::fromJson(oldRules)));

  // Compared with the normalised record and not with the one saved, because get completes what it
  // reads.
  EXPECT_EQ(ok(s.get("full"))->toJson(), normalizeRecord(full).toJson());
  const CompetitionRecord readUndrawn = *ok(s.get("undrawn"));
  EXPECT_EQ(readUndrawn.toJson(), normalizeRecord(undrawn).toJson());
  // Equal JSON would also hold if both sides lacked a draw order, so its presence is checked
  // separately.
  EXPECT_TRUE(readUndrawn.competition.drawOrder);
  const std::vector<RuleSet> library = ok(s.listRuleSets());
  ASSERT_EQ(library.size(), 2u);
  // The library is ordered by name, so Biblioteek comes before Ou reels and the older set is the
  // second one.
  EXPECT_EQ(library[0].toJson(), rules.toJson());
  EXPECT_EQ(library[1].toJson(), migrateRuleSet(RuleSet::fromJson(oldRules)).toJson());
  EXPECT_EQ(library[1].structure.maxSubZoneSize, 7);
}

INSTANTIATE_TEST_SUITE_P(Stores, BothStores, ::testing::Values(Kind::Sql, Kind::Local),
                         [](const auto& info) {
                           // Names the runs by store, so a failure reads TableOfCalls/Database
                           // instead of TableOfCalls/0.
                           return info.param == Kind::Sql ? "Database" : "LocalStorage";
                         });

}  // namespace
}  // namespace kelvora
