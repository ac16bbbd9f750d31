/*
 * Drives LocalEdits through its callback interface and checks the four things an edit can leave
 * behind: the stored record or rule set, the outbox entries, the sync revision and the request for
 * a later sync. Calls go through a WriteQueue and answer by callback, so the tests wait for the
 * answer before they look at the store. Most tests run on a shared fixture whose in-memory store
 * can be seeded and read directly. The last one follows one record from its first save through an
 * edit to its deletion on LocalRecordStore.
 */
#include "data/sync/local_edits.h"

#include "data/store/local_record_store.h"
#include "support/manual_clock.h"
#include "support/memory_record_store.h"
#include "support/sync_fixtures.h"

#include "support/await_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

using test::sampleRecord;
using test::waitFor;

// Every reading is a millisecond later, so a step that read the clock twice would show.
class TickingClock : public test::ManualClock {
 public:
  std::chrono::system_clock::time_point now() const override {
    // The first reading is 100 ms past the manual time, the second 101 ms, so two readings within
    // one edit give different times.
    return ManualClock::now() + std::chrono::milliseconds(100 + m_readings++);
  }

 private:
  // Mutable because now() is const and still has to count its calls.
  mutable int m_readings = 0;
};

// GoogleTest builds a new fixture for each test, so the store, the outboxes and syncDelays start
// empty every time. Within one test they accumulate, which is why the tests that loop over cases
// clear what they reuse.
class LocalEditsTest : public ::testing::Test {
 protected:
  test::MemoryRecordStore store;
  WriteQueue queue;
  std::vector<int> syncDelays;
  TickingClock clock;
  // Declared last because it is built from the members above, so they exist before it and are
  // destroyed after it. The wiring only records the requested delay; no sync runs here.
  LocalEdits edits{store, queue, clock,
                   {[] { return false; }, [this](int ms) { syncDelays.push_back(ms); }}};

  // Turns a callback call into a plain return value. T has to be named by the caller, as in
  // await<HostDone>, since it cannot be deduced from a lambda. Without an answer the expectation
  // fails and an error result is returned, so the caller's ok() check fails instead of an empty
  // optional being read.
  template <typename T>
  StoreResult<T> await(std::function<void(StoreCallback<T>)> call) {
    std::optional<StoreResult<T>> answer;
    call([&](StoreResult<T> result) { answer.emplace(std::move(result)); });
    EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
    return answer ? *answer : StoreResult<T>(HostError{QStringLiteral("no answer")});
  }

  StoreResult<CompetitionRecord> commit(const CompetitionRecord& base, const CompetitionRecord& edited) {
    return await<CompetitionRecord>([&](auto done) { edits.commitEdit(base, edited, done); });
  }

  // Keeps the order and the duplicates of the entries, so comparing with a whole vector also
  // checks the order of queueing and that nothing extra was queued.
  std::vector<std::string> outboxKeys(const std::string& id) const {
    std::vector<std::string> keys;
    for (const auto& entry : store.entriesOf(id)) keys.push_back(entry.key);
    return keys;
  }
};

// Takes the record by value, so the caller's base stays unchanged and can still serve as the other
// side of the comparison. The day counts from 1 and must exist: day 2 writes to days[1], without a
// bounds check.
CompetitionRecord withCatch(CompetitionRecord record, int day, const std::string& angler, double kg) {
  Catch c;
  c.fish = 1;
  c.weightKg = kg;
  record.competition.days[day - 1].catches.set(angler, c);
  return record;
}

TEST_F(LocalEditsTest, AnEditKeepsWhatTheServerMergedMeanwhile) {
  const CompetitionRecord base = sampleRecord();
  // Another scorer's catch on another angler arrived after the screen took its base.
  store.records[base.id] = withCatch(base, 2, "a4", 3.5);

  // Built from the base, not from the stored copy, so it knows nothing of the 3.5 kg catch. Saving
  // it as it stands would wipe out that catch.
  CompetitionRecord edited = withCatch(base, 1, "a1", 4.25);
  edited.updatedAt = "2025-04-06T10:00:00.000Z";
  const auto saved = commit(base, edited);
  ASSERT_TRUE(saved.ok());

  const CompetitionRecord& stored = store.records.at(base.id);
  // The answer carries the merged record, not the one handed in, so a caller can go on from what
  // was really stored.
  EXPECT_EQ(stored, saved.value());
  EXPECT_EQ(stored.competition.days[0].catches.find("a1")->weightKg, 4.25);
  ASSERT_TRUE(stored.competition.days[1].catches.find("a4"));
  EXPECT_EQ(stored.competition.days[1].catches.find("a4")->weightKg, 3.5);
  EXPECT_EQ(stored.updatedAt, "2025-04-06T10:00:00.000Z");
  // Changes are taken against the base, so a4's catch, which came from elsewhere, is not queued
  // again as a local change. The key holds the day number and the angler id.
  EXPECT_EQ(outboxKeys(base.id), std::vector<std::string>{"catch:1:a1"});
  EXPECT_EQ(syncDelays, std::vector<int>{1500});
}

TEST_F(LocalEditsTest, OneEditsChangesShareOneTime) {
  const CompetitionRecord base = sampleRecord();
  store.records[base.id] = base;
  CompetitionRecord edited = withCatch(base, 1, "a1", 1);
  edited = withCatch(edited, 2, "a3", 2);
  edited.competition.anglers[3].name = "Koos Botha";
  ASSERT_TRUE(commit(base, edited).ok());
  const auto entries = store.entriesOf(base.id);
  // The count matters for the loop below, which would pass without checking anything on an empty
  // list: two catches and one angler's name make three entries.
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) EXPECT_EQ(entry.time, entries.front().time) << entry.key;
}

TEST_F(LocalEditsTest, TwoQueuedEditsBuildOnEachOther) {
  const CompetitionRecord base = sampleRecord();
  store.records[base.id] = base;
  std::vector<StoreResult<CompetitionRecord>> results;
  // Both were taken from the same base: the second must not undo the first.
  edits.commitEdit(base, withCatch(base, 1, "a1", 1.5), [&](auto r) { results.push_back(r); });
  // Handed over before the first edit has answered, and its edited copy lacks a1's 1.5 kg. Both
  // catches survive only if this edit is merged with the record the first one stored.
  edits.commitEdit(base, withCatch(base, 2, "a3", 2.5), [&](auto r) { results.push_back(r); });
  ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
  const CompetitionRecord& stored = store.records.at(base.id);
  EXPECT_EQ(stored.competition.days[0].catches.find("a1")->weightKg, 1.5);
  EXPECT_EQ(stored.competition.days[1].catches.find("a3")->weightKg, 2.5);
  EXPECT_EQ(outboxKeys(base.id), (std::vector<std::string>{"catch:1:a1", "catch:2:a3"}));
}

TEST_F(LocalEditsTest, AnUnchangedEditSavesWithoutQueueingChanges) {
  const CompetitionRecord base = sampleRecord();
  store.records[base.id] = base;
  CompetitionRecord edited = base;
  edited.updatedAt = "2025-04-07T00:00:00.000Z";
  ASSERT_TRUE(commit(base, edited).ok());
  // The time of the last change reaches the store though it gives no outbox entry, and the save
  // still asks for a sync.
  EXPECT_EQ(store.records.at(base.id).updatedAt, "2025-04-07T00:00:00.000Z");
  EXPECT_TRUE(store.entriesOf(base.id).empty());
  EXPECT_EQ(syncDelays, std::vector<int>{1500});
}

TEST_F(LocalEditsTest, AnEditOfARecordNoLongerStoredSavesItWhole) {
  const CompetitionRecord base = sampleRecord();
  // Nothing was put in the store, so there is no stored copy to merge with. The edited record is
  // stored in full, while the outbox still gets only its difference from the base.
  CompetitionRecord edited = withCatch(base, 1, "a4", 2);
  const auto saved = commit(base, edited);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(store.records.at(base.id), edited);
  EXPECT_EQ(outboxKeys(base.id), std::vector<std::string>{"catch:1:a4"});
}

TEST_F(LocalEditsTest, AFailedSaveLeavesNeitherRecordNorChangesAndTheQueueGoesOn) {
  const CompetitionRecord base = sampleRecord();
  store.records[base.id] = base;
  // The store refuses the write that carries outbox entries: saving the record alone first would
  // leave a saved edit that never reaches the server.
  store.refuseWrite = [](const StoreBatch& batch) {
    // Looks at the steps of the whole batch, so a single outbox entry refuses the record save
    // beside it too. A batch without such entries passes, as the rule set save below must.
    for (const auto& step : batch.steps())
      if (std::holds_alternative<StoreBatch::AddOutbox>(step)) return true;
    return false;
  };
  std::optional<StoreResult<CompetitionRecord>> failed;
  std::optional<StoreResult<HostDone>> next;
  edits.commitEdit(base, withCatch(base, 1, "a1", 9), [&](auto r) { failed.emplace(r); });
  RuleSet rules = base.rules;
  rules.id = "lib-1";
  // Queued without waiting for the failing edit, to show that a refused write does not hold up the
  // step behind it.
  edits.saveLibraryRuleSet(rules, [&](auto r) { next.emplace(r); });
  ASSERT_TRUE(waitFor([&] { return failed && next; }));

  ASSERT_FALSE(failed->ok());
  EXPECT_EQ(failed->error(), QStringLiteral("disk full"));
  EXPECT_EQ(store.records.at(base.id), base);
  EXPECT_TRUE(store.entriesOf(base.id).empty());
  EXPECT_TRUE(next->ok());
  EXPECT_TRUE(store.ruleSets.contains("lib-1"));
  // Only the step that succeeded asked for a sync.
  EXPECT_EQ(syncDelays, std::vector<int>{1500});
}

// Runs both cases on one store. A stored revision is what makes a record count as synchronised.
TEST_F(LocalEditsTest, DeletingLeavesADeletionMarkOnlyForASynchronisedRecord) {
  struct Case {
    const char* name;
    bool synchronised;
    std::vector<std::string> outboxAfter;
  };
  const Case cases[] = {
      {"never synchronised", false, {}},
      {"synchronised", true, {"catch:1:a1", "deleted"}},
  };
  for (const auto& c : cases) {
    const CompetitionRecord record = sampleRecord();
    store.records[record.id] = record;
    store.outboxes.clear();
    store.revisions.clear();
    if (c.synchronised) store.revisions[record.id] = 7;
    // A change still waiting when the record is deleted. It must vanish with a record that was
    // never synchronised, but stay ahead of the deletion mark for a synchronised one.
    store.outboxes[record.id].push_back({++store.lastSeq, "catch:1:a1", Json::object(), "t"});

    const auto done = await<HostDone>([&](auto cb) { edits.deleteRecord(record.id, cb); });
    ASSERT_TRUE(done.ok()) << c.name;
    EXPECT_FALSE(store.records.contains(record.id)) << c.name;
    EXPECT_EQ(outboxKeys(record.id), c.outboxAfter) << c.name;
    EXPECT_EQ(store.revisions.contains(record.id), c.synchronised) << c.name;
    if (c.synchronised) {
      EXPECT_EQ(store.entriesOf(record.id).back().value, true);
    }
  }
  // The delays are not cleared between the cases, so the two entries show that each deletion asked
  // for a sync, with or without a mark.
  EXPECT_EQ(syncDelays, (std::vector<int>{1500, 1500}));
}

TEST_F(LocalEditsTest, OnlyAnAdminsLibraryChangesGoToTheServer) {
  MemoryKeyValueStorage storage;
  SessionState sessions(nullptr, storage);
  // Shares the fixture's store, queue and clock but takes its wiring from the session state, so
  // changing the session between rounds changes what gets queued.
  LocalEdits library(store, queue, clock, sessionWiring(sessions, [](int) {}));
  RuleSet rules = sampleRecord().rules;
  rules.id = "lib-7";
  // The null role stands for nobody signed in and leaves the session empty.
  const char* roles[] = {nullptr, "viewer", "scorer", "admin"};
  for (const char* role : roles) {
    std::optional<Session> session;
    if (role) {
      session = sessionFromJson(Json{{"token", "t"},
                                     {"user", {{"id", 1}, {"name", "Jan"}, {"role", role}}},
                                     {"site", "http://127.0.0.1:1"}});
      ASSERT_TRUE(session);
    }
    sessions.setSession(session);
    store.outboxes.clear();
    ASSERT_TRUE(await<HostDone>([&](auto cb) { library.saveLibraryRuleSet(rules, cb); }).ok());
    EXPECT_TRUE(store.ruleSets.contains("lib-7"));
    ASSERT_TRUE(await<HostDone>([&](auto cb) { library.removeLibraryRuleSet("lib-7", cb); }).ok());
    EXPECT_FALSE(store.ruleSets.contains("lib-7"));
    const auto entries = store.entriesOf(kLibraryId);
    const std::string name = role ? role : "nobody";
    if (name != "admin") {
      EXPECT_TRUE(entries.empty()) << name;
      continue;
    }
    // Saving and then removing gives two entries under the same key, in that order; the removal is
    // the one with a null value. The earlier entry is not replaced.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "rs:lib-7");
    EXPECT_EQ(entries[0].value, rules.toJson());
    EXPECT_EQ(entries[1].key, "rs:lib-7");
    EXPECT_TRUE(entries[1].value.is_null());
  }
}

TEST_F(LocalEditsTest, ANewRecordIsSavedWholeWithoutOutboxEntries) {
  const CompetitionRecord record = sampleRecord();
  ASSERT_TRUE(await<HostDone>([&](auto cb) { edits.saveNewRecord(record, cb); }).ok());
  EXPECT_EQ(store.records.at(record.id), record);
  // Unlike an edit, a new record queues no piece-by-piece changes, yet it still asks for a sync.
  EXPECT_TRUE(store.outboxes.empty());
  EXPECT_EQ(syncDelays, std::vector<int>{1500});
}

// The same road through the store the application uses when it runs without a host.
TEST(LocalEditsWithLocalStore, AnEditOfASynchronisedRecordThenItsDeletion) {
  MemoryKeyValueStorage storage;
  LocalRecordStore store(storage);
  test::BlockingStore blocking(store);
  WriteQueue queue;
  int syncRequests = 0;
  test::ManualClock clock;
  LocalEdits edits(store, queue, clock, {{}, [&](int) { ++syncRequests; }});
  // Handles only HostDone answers, so the edit below, which answers with a record, is waited for
  // by hand. Gives false both for an error and for no answer.
  auto await = [](auto call) {
    std::optional<StoreResult<HostDone>> answer;
    call([&](StoreResult<HostDone> r) { answer.emplace(std::move(r)); });
    EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
    return answer && answer->ok();
  };

  const CompetitionRecord record = sampleRecord();
  ASSERT_TRUE(await([&](auto done) { edits.saveNewRecord(record, done); }));
  // Read back from the store, so the edit starts from the record as loaded rather than from the
  // one in memory.
  const CompetitionRecord base = *blocking.get(record.id).value();
  // A sync stored a revision and merged another scorer's catch after the screen loaded its base.
  ASSERT_TRUE(blocking.write(StoreBatch().setSyncState(record.id, 3).save(withCatch(base, 2, "a4", 3.5))).ok());

  std::optional<StoreResult<CompetitionRecord>> saved;
  edits.commitEdit(base, withCatch(base, 1, "a1", 4.25), [&](auto r) { saved.emplace(r); });
  ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
  ASSERT_TRUE(saved->ok());
  const CompetitionRecord stored = *blocking.get(record.id).value();
  EXPECT_EQ(stored.competition.days[0].catches.find("a1")->weightKg, 4.25);
  EXPECT_EQ(stored.competition.days[1].catches.find("a4")->weightKg, 3.5);
  auto outbox = blocking.outbox(record.id).value();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0].key, "catch:1:a1");

  ASSERT_TRUE(await([&](auto done) { edits.deleteRecord(record.id, done); }));
  EXPECT_FALSE(blocking.get(record.id).value());
  outbox = blocking.outbox(record.id).value();
  // The catch edit is still queued when the deletion mark is added behind it, and the revision 3
  // outlives the record.
  ASSERT_EQ(outbox.size(), 2u);
  EXPECT_EQ(outbox[1].key, "deleted");
  EXPECT_EQ(outbox[1].value, true);
  EXPECT_EQ(blocking.syncStates().value().at(record.id), 3);
  // The first save, the edit and the deletion make three. The write made directly through the
  // blocking store bypasses LocalEdits and asks for none.
  EXPECT_EQ(syncRequests, 3);
}

}  // namespace
}  // namespace kelvora
