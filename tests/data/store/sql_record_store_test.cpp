/*
 * Drives SqlRecordStore against a fake host and checks which statements it sends, in what order
 * and with what values. A batch of several statements runs inside a transaction, a failure within
 * it is rolled back, and calls made meanwhile wait until it has ended. A store whose database
 * could not be opened answers each call with the error of the opening. The remaining tests look at
 * the statements built for a batch without any host, and at the kind of store createRecordStore
 * picks.
 */
#include "data/store/sql_record_store.h"

#include "data/store/local_record_store.h"
#include "support/await_store.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"
#include "support/store_records.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::BlockingStore;
using test::laidOutRecord;

// Logs every statement by its first words and fails the one that contains failOn.
class StatementHost : public test::FakeHost {
public:
  void dbExecute(const QString& db, const QString& sql, const Json& values,
                 HostCallback<ExecuteResult> done) override {
    // Logged before it can fail, so a failing statement is in the log too. The first three words
    // are enough to tell statements apart, as in INSERT INTO outbox; shorter ones such as COMMIT
    // are logged whole.
    log.append(sql.section(QLatin1Char(' '), 0, 2));
    // The test for an empty failOn is needed because every string contains the empty one, and each
    // statement would fail.
    if (!failOn.isEmpty() && sql.contains(failOn)) {
      // The name stands in failing only during this one call, so the ROLLBACK that follows a
      // failure is not failed as well.
      failing.insert(QStringLiteral("dbExecute"));
      FakeHost::dbExecute(db, sql, values, std::move(done));
      failing.remove(QStringLiteral("dbExecute"));
      return;
    }
    FakeHost::dbExecute(db, sql, values, std::move(done));
  }
  void dbSelect(const QString& db, const QString& sql, const Json& values,
                HostCallback<Json> done) override {
    log.append(sql.section(QLatin1Char(' '), 0, 2));
    FakeHost::dbSelect(db, sql, values, std::move(done));
  }
  QStringList log;
  QString failOn;
};

// Makes three statements, one for the record and one for each change, so a failure can fall
// between the two tables.
StoreBatch saveWithChanges() {
  return StoreBatch()
      .save(laidOutRecord("c1", 0, {2, 1}))
      .addOutbox("c1", {{"team:T1", Json{{"name", "A"}}, "2025-03-01T08:00:00.000Z"},
                        {"team:T2", nullptr, "2025-03-01T08:00:00.000Z"}});
}

TEST(SqlRecordStoreQueue, BatchIsOneTransactionThatNoOtherCallInterleaves) {
  struct Case {
    const char* name;
    const char* failOn;
    QStringList expected;
    bool ok;
  };
  // What the waiting get and list send, in that order. In each case these come last in the log,
  // which shows both that they did not slip into the transaction and that a failed batch does not
  // block the queue.
  const QStringList read = {QStringLiteral("SELECT * FROM"), QStringLiteral("SELECT id, name,")};
  // When the first outbox insert fails, the second is never sent and ROLLBACK follows at once. A
  // failed COMMIT still needs a ROLLBACK, since the transaction may be open; after a failed BEGIN
  // there is none to end.
  const Case cases[] = {
      {"committed",
       "",
       QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("INSERT INTO competitions"),
                   QStringLiteral("INSERT INTO outbox"), QStringLiteral("INSERT INTO outbox"),
                   QStringLiteral("COMMIT")} +
           read,
       true},
      {"second half fails: rolled back",
       "INSERT INTO outbox",
       QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("INSERT INTO competitions"),
                   QStringLiteral("INSERT INTO outbox"), QStringLiteral("ROLLBACK")} +
           read,
       false},
      {"commit fails: rolled back",
       "COMMIT",
       QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("INSERT INTO competitions"),
                   QStringLiteral("INSERT INTO outbox"), QStringLiteral("INSERT INTO outbox"),
                   QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK")} +
           read,
       false},
      {"begin fails: nothing to roll back",
       "BEGIN",
       QStringList{QStringLiteral("BEGIN IMMEDIATE")} + read,
       false},
  };
  for (const Case& c : cases) {
    StatementHost host;
    host.failOn = QString::fromLatin1(c.failOn);
    test::ManualClock clock;
    SqlRecordStore sql(host, clock);
    std::optional<StoreResult<HostDone>> written;
    sql.write(saveWithChanges(), [&](StoreResult<HostDone> r) { written.emplace(std::move(r)); });
    // Called while the batch is under way: must wait until it has ended.
    sql.get("c1", [](auto) {});
    // Last in the queue, so when it returns the write and the get have been answered and the log
    // is complete.
    BlockingStore(sql).list();
    ASSERT_TRUE(written) << c.name;
    EXPECT_EQ(written->ok(), c.ok) << c.name;
    if (!c.ok) {
      // The caller gets the error of the statement that failed, also when a rollback came after
      // it.
      EXPECT_EQ(written->error(), QStringLiteral("dbExecute failed")) << c.name;
    }
    EXPECT_EQ(host.log, c.expected) << c.name;
  }
}

TEST(SqlRecordStoreQueue, SingleWritesAndEmptyBatchesNeedNoTransaction) {
  StatementHost host;
  test::ManualClock clock;
  SqlRecordStore sql(host, clock);
  BlockingStore store(sql);
  // A single statement is all or nothing by itself, so no BEGIN or COMMIT is sent around it.
  EXPECT_TRUE(store.write(StoreBatch().save(laidOutRecord("c1", 0, {2, 1}))).ok());
  // An entry without changes makes no statement, and a batch without statements succeeds without
  // reaching the database.
  EXPECT_TRUE(store.write(StoreBatch().addOutbox("c1", {})).ok());
  EXPECT_TRUE(store.write(StoreBatch()).ok());
  EXPECT_EQ(host.log, QStringList{QStringLiteral("INSERT INTO competitions")});
}

TEST(SqlRecordStoreQueue, FailedOpenFailsEveryCallWithItsErrorAndRunsNothing) {
  test::FakeHost host;
  host.failing.insert(QStringLiteral("dbLoad"));
  test::ManualClock clock;
  SqlRecordStore sql(host, clock);
  BlockingStore store(sql);
  const QString error = QStringLiteral("dbLoad failed");
  EXPECT_EQ(store.list().error(), error);
  EXPECT_EQ(store.get("c1").error(), error);
  EXPECT_EQ(store.listRuleSets().error(), error);
  EXPECT_EQ(store.syncStates().error(), error);
  EXPECT_EQ(store.outbox("c1").error(), error);
  EXPECT_EQ(store.outboxIds().error(), error);
  EXPECT_EQ(store.write(saveWithChanges()).error(), error);
  // An empty batch needs no database and succeeds on a working store, yet it too reports the
  // failed opening.
  EXPECT_EQ(store.write(StoreBatch()).error(), error);
  // A single dbLoad: the opening is not tried again for later calls, and no statement is sent
  // after it.
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("dbLoad")});
}

TEST(SqlRecordStoreStatements, BindsTheValuesAsTheTablesHoldThem) {
  CompetitionRecord record = laidOutRecord("c1", 0, {2, 1});
  RuleSet rules = record.rules;
  // The time in the last argument is for the rule set, which carries none of its own; the record
  // is bound with its own createdAt and updatedAt.
  const auto statements = batchStatements(StoreBatch()
                                              .save(record)
                                              .saveRuleSet(rules)
                                              .setSyncState("c1", 7)
                                              .setSyncState("c2", std::nullopt)
                                              .addOutbox("c1", {{"deleted", true, "t1"},
                                                                {"team:T1", nullptr, "t2"}})
                                              .removeOutbox("c1", kWholeOutbox),
                                          "2025-03-01T08:00:00.000Z");
  // One statement per change and not per call: the addOutbox with two changes counts twice, which
  // makes seven.
  ASSERT_EQ(statements.size(), 7u);
  EXPECT_EQ(statements[0].values,
            Json::array({"c1", record.name, record.createdAt, record.updatedAt,
                         toJsonText(record.rules.toJson()),
                         toJsonText(record.competition.toJson())}));
  EXPECT_EQ(statements[1].values, Json::array({rules.id, rules.name, "2025-03-01T08:00:00.000Z",
                                               toJsonText(rules.toJson())}));
  EXPECT_EQ(statements[2].values, Json::array({"c1", 7}));
  // A revision of nullopt deletes the row instead of storing a null in it.
  EXPECT_TRUE(statements[3].sql.startsWith(QStringLiteral("DELETE FROM sync_state")));
  // Outbox values are bound as JSON text, so true becomes the string "true".
  EXPECT_EQ(statements[4].values, Json::array({"c1", "deleted", "true", "t1"}));
  // A null value is bound as a database null and not as the text "null".
  EXPECT_EQ(statements[5].values, Json::array({"c1", "team:T1", nullptr, "t2"}));
  // Emptying the outbox is a removal up to a number, here 2^53 - 1, which lies above any number
  // the outbox will reach in practice.
  EXPECT_EQ(statements[6].values, Json::array({"c1", 9007199254740991}));
}

TEST(CreateRecordStore, DatabaseWithAHostLocalStorageWithout) {
  MemoryKeyValueStorage storage;
  test::ManualClock clock;
  {
    // The store is declared after the host it uses, so at the end of this block it is destroyed
    // first.
    test::FakeHost host;
    auto store = createRecordStore(&host, storage, clock);
    EXPECT_TRUE(dynamic_cast<SqlRecordStore*>(store.get()));
    // The database is opened when the store is created, before any call is made.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("dbLoad")});
  }
  auto store = createRecordStore(nullptr, storage, clock);
  EXPECT_TRUE(dynamic_cast<LocalRecordStore*>(store.get()));
  ASSERT_TRUE(BlockingStore(*store).write(StoreBatch().setSyncState("c1", 2)).ok());
  // Shows that the store writes to the storage it was handed and not to one of its own.
  EXPECT_TRUE(storage.getItem(QString::fromLatin1(kSyncStateKey)));
}

}  // namespace
}  // namespace kelvora
