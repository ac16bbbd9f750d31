/*
 * Exercises LocalRecordStore over an in-memory storage that can be told to refuse chosen keys. The
 * tests send batches through BlockingStore, which waits for each answer, and then compare the
 * store's answers with the raw text of the entries in the same storage. Some go round the store:
 * they plant damaged text directly in an entry, or build a second store over it to see what a
 * first read gives. The last two tests call the store without the waiting wrapper, because they
 * check when callbacks run.
 */
#include "data/store/local_record_store.h"

#include "core/model/built_in_rule_sets.h"
#include "support/await_store.h"
#include "support/store_records.h"

#include <QCoreApplication>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace kelvora {
namespace {

using test::BlockingStore;
using test::laidOutRecord;

// Local storage that refuses to keep the keys it is told to, as a full browser storage does.
class RefusingStorage : public MemoryKeyValueStorage {
public:
  // A refused key keeps the value it had, since the base class is never reached; false is the only
  // sign of the refusal.
  bool setItem(const QString& key, const QString& value) override {
    if (refused.contains(key)) return false;
    return MemoryKeyValueStorage::setItem(key, value);
  }
  QSet<QString> refused;
};

QString key(const char* name) { return QString::fromLatin1(name); }

RuleSet ruleSetNamed(const std::string& id, const std::string& name) {
  RuleSet rules = defaultRuleSet();
  rules.id = id;
  rules.name = name;
  return rules;
}

class LocalRecordStoreTest : public ::testing::Test {
protected:
  // Each member refers to the one above it, so the order of declaration matters: storage is built
  // first and destroyed last.
  RefusingStorage storage;
  LocalRecordStore local{storage};
  BlockingStore store{local};
};

TEST_F(LocalRecordStoreTest, RefusedWriteLeavesEveryEntryAsItWas) {
  ASSERT_TRUE(store.write(StoreBatch().save(laidOutRecord("c1", 1, {2, 1})).addOutbox(
                  "c1", {{"meta", Json{{"name", "x"}}, "2025-03-01T08:00:00.000Z"}}))
                  .ok());
  // Raw text is kept rather than parsed records, so even a harmless-looking rewrite of an entry
  // counts as a change.
  const auto records = storage.getItem(key(kCompetitionsKey));
  const auto outbox = storage.getItem(key(kOutboxKey));

  // Whichever of the two entries the storage refuses, neither changes.
  for (const char* refusedKey : {kCompetitionsKey, kOutboxKey}) {
    // Assigning replaces the whole set, so just one key is refused per round. The batch below
    // touches both entries; whichever the store writes first, a refusal of the other has to leave
    // that first one with its old text too.
    storage.refused = {key(refusedKey)};
    CompetitionRecord changed = laidOutRecord("c1", 2, {2, 1});
    const auto written = store.write(StoreBatch().save(changed).addOutbox(
        "c1", {{"meta", Json{{"name", "y"}}, "2025-03-02T08:00:00.000Z"}}));
    ASSERT_FALSE(written.ok()) << refusedKey;
    EXPECT_TRUE(written.error().contains(key(refusedKey))) << written.error().toStdString();
    EXPECT_EQ(storage.getItem(key(kCompetitionsKey)), records) << refusedKey;
    EXPECT_EQ(storage.getItem(key(kOutboxKey)), outbox) << refusedKey;
  }
}

TEST_F(LocalRecordStoreTest, TheListFollowsTheStoresWritesAsTheEntryHoldsThem) {
  auto saved = [](const char* id, const char* updatedAt) {
    CompetitionRecord record = laidOutRecord(id, 1, {2, 1});
    record.updatedAt = updatedAt;
    return StoreBatch().save(record);
  };
  // The list as a store that kept nothing reads it from the entry.
  auto listedAfresh = [this] {
    LocalRecordStore fresh(storage);
    return BlockingStore(fresh).list().value();
  };
  // All three share the time t1, so time alone cannot order them and a wrong position in the entry
  // can show up in the list.
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(store.write(saved(id, "t1")).ok());
  // Listing before the steps means that the first step too meets a store that has already answered
  // once, and so may hold a list that has to follow the write.
  ASSERT_EQ(store.list().value(), listedAfresh());

  struct Step {
    const char* name;
    StoreBatch batch;
    bool refused;
  };
  const Step steps[] = {
      {"saved again: moves to the end of the entry", saved("a", "t1"), false},
      {"one removed", StoreBatch().remove("b"), false},
      {"refused by the storage", saved("d", "t2"), true},
      {"a new one", saved("e", "t0"), false},
      {"only the outbox", StoreBatch().addOutbox("e", {{"meta", 1, "t"}}), false},
  };
  // The steps build on each other. By their names the entry goes from a, b, c to b, c, a, then c,
  // a, stays so when d is refused, and ends as c, a, e.
  for (const Step& step : steps) {
    storage.refused.clear();
    if (step.refused) storage.refused = {key(kCompetitionsKey)};
    EXPECT_EQ(store.write(step.batch).ok(), !step.refused) << step.name;
    storage.refused.clear();
    EXPECT_EQ(store.list().value(), listedAfresh()) << step.name;
  }
}

TEST_F(LocalRecordStoreTest, UnreadableEntryFailsItsReadersAndStaysAsItIs) {
  // A JSON array cut off in the middle, planted without the store so that no write of its own can
  // have produced it.
  const QString broken = QStringLiteral("[{\"id\":\"c1\",");
  storage.setItem(key(kCompetitionsKey), broken);
  ASSERT_TRUE(store.write(StoreBatch().saveRuleSet(ruleSetNamed("r1", "Bank"))).ok());

  const auto listed = store.list();
  ASSERT_FALSE(listed.ok());
  EXPECT_TRUE(listed.error().contains(key(kCompetitionsKey))) << listed.error().toStdString();
  EXPECT_FALSE(store.get("c1").ok());
  // Saving and removing would have to rewrite the entry. They fail instead of starting from an
  // empty list, which would overwrite the text that is there.
  EXPECT_FALSE(store.write(StoreBatch().save(laidOutRecord("c2"))).ok());
  EXPECT_FALSE(store.write(StoreBatch().remove("c1")).ok());
  EXPECT_EQ(storage.getItem(key(kCompetitionsKey)), broken);
  // The other entries are not taken down with it.
  EXPECT_EQ(store.listRuleSets().value().size(), 1u);
}

TEST_F(LocalRecordStoreTest, RecordWhoseRulesCannotBeReadFailsOnlyItsOwnGet) {
  CompetitionRecord good = laidOutRecord("good", 1, {2, 1});
  // Damaged as JSON and put straight into the storage, since the store is to meet these rules on
  // reading and not on saving.
  Json bad = laidOutRecord("bad", 2, {2, 1}).toJson();
  bad["rules"]["structure"].erase("rotation");
  bad["rules"]["structure"].erase("zones");
  storage.setItem(key(kCompetitionsKey),
                  QString::fromStdString(toJsonText(Json::array({good.toJson(), bad}))));

  const auto failed = store.get("bad");
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().contains(QStringLiteral("bad"))) << failed.error().toStdString();
  EXPECT_TRUE(store.get("good").ok());
  // The list still counts both records: a summary does not depend on rules that can be read.
  EXPECT_EQ(store.list().value().size(), 2u);
}

TEST_F(LocalRecordStoreTest, OrdersAsAReaderWouldAndReplacesTheWholeRecord) {
  // The saved order is Zulu, alpha, Bravo and a comparison by character code gives Bravo, Zulu,
  // alpha. Only an order that ignores case gives the expected alpha, Bravo, Zulu.
  for (const auto& [id, name] : {std::pair{"1", "Zulu"}, {"2", "alpha"}, {"3", "Bravo"}}) {
    ASSERT_TRUE(store.write(StoreBatch().saveRuleSet(ruleSetNamed(id, name))).ok());
  }
  std::vector<std::string> names;
  const std::vector<RuleSet> library = store.listRuleSets().value();
  for (const RuleSet& rules : library) names.push_back(rules.name);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Bravo", "Zulu"}));

  CompetitionRecord record = laidOutRecord("c1", 0, {2, 1});
  ASSERT_TRUE(store.write(StoreBatch().save(record)).ok());
  // Even the creation time comes from the second save; nothing of the first one is merged in.
  record.createdAt = "2030-01-01T00:00:00.000Z";
  ASSERT_TRUE(store.write(StoreBatch().save(record)).ok());
  EXPECT_EQ(store.get("c1").value()->createdAt, "2030-01-01T00:00:00.000Z");
}

TEST_F(LocalRecordStoreTest, AnswersAfterTheCallInTheOrderOfTheCalls) {
  std::vector<std::string> answered;
  // Calls local directly, because the blocking wrapper would wait for the first answer before the
  // second call is made.
  local.write(StoreBatch().save(laidOutRecord("c1", 0, {2, 1})),
              [&](StoreResult<HostDone> r) { answered.push_back(r.ok() ? "save" : "save failed"); });
  local.get("c1", [&](StoreResult<std::optional<CompetitionRecord>> r) {
    answered.push_back(r.ok() && r.value() ? "get" : "get failed");
  });
  // No callback may run inside the call that was given it.
  EXPECT_TRUE(answered.empty());
  // This call is queued behind the other two, so once it returns both of them have been answered.
  ASSERT_TRUE(store.list().ok());
  EXPECT_EQ(answered, (std::vector<std::string>{"save", "get"}));
}

// A caller whose store went away meanwhile (the run's services torn down) must not be answered
// with what the store left behind.
TEST_F(LocalRecordStoreTest, AnAnswerOnItsWayIsDroppedWithTheStore) {
  auto gone = std::make_unique<LocalRecordStore>(storage);
  bool answered = false;
  gone->list([&](StoreResult<std::vector<RecordSummary>>) { answered = true; });
  gone.reset();
  // Gives an answer still in the event queue its chance to arrive; without this the check below
  // would hold even for a store that answers late.
  QCoreApplication::processEvents();
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace kelvora
