// The database store against real SQLite files in a temporary folder.
#include "core/model/built_in_rule_sets.h"
#include "data/store/migrations.h"
#include "data/store/normalize_record.h"
#include "data/store/sql_record_store.h"
#include "data/store_sql/store_host.h"
#include "src/sql_database.h"
#include "support/await_store.h"
#include "support/manual_clock.h"
#include "support/store_records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace kelvora {
namespace {

using test::BlockingStore;
using test::laidOutRecord;

// A statement as SQLite keeps it in sqlite_master: its lines joined by line feeds, every line
// after the first indented as given, without the final semicolon.
std::string statement(std::initializer_list<std::pair<int, const char*>> lines) {
  // An empty `text` stands for "no line yet", so the first line given must not be empty, or the
  // second would get no line feed before it. The pairs {0, "a ("} and {14, ")"} give "a (", a line
  // feed, fourteen spaces and ")".
  std::string text;
  for (const auto& [indent, line] : lines) {
    if (!text.empty()) text += '\n';
    text += std::string(size_t(indent), ' ') + line;
  }
  return text;
}

// Fixture with two ways into one database: `store` goes through SqlRecordStore and waits for its
// answers, while select() and execute() hand SQL straight to the host. The tests use the second
// way to see what was really stored, and to plant rows and triggers behind the store's back.
class SqlStoreFiles : public ::testing::Test {
protected:
  SqlStoreFiles() {
    using namespace std::chrono;
    // Rule sets are stamped from this clock when they are saved, so the tests can expect exactly
    // 2025-03-09T12:00:00.000Z.
    clock.setNow(sys_days(year{2025} / March / 9) + hours(12));
  }

  // A failed query is reported with EXPECT, because ASSERT cannot be used in a function that
  // returns a value. The null Json returned then keeps value() from being taken out of a failed
  // result.
  Json select(const char* sql) {
    const auto rows = test::awaitHost<Json>([&](HostCallback<Json> done) {
      runtime->host().dbSelect(QString::fromLatin1(kDatabaseId), QString::fromUtf8(sql), Json(),
                               done);
    });
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
    return rows.ok() ? rows.value() : Json();
  }
  // ASSERT leaves only this function: after a refused statement the calling test counts as failed
  // but still runs on.
  void execute(const std::string& sql, Json values = Json::array()) {
    const auto done = test::awaitHost<ExecuteResult>([&](HostCallback<ExecuteResult> answer) {
      runtime->host().dbExecute(QString::fromLatin1(kDatabaseId), QString::fromStdString(sql),
                                values, answer);
    });
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
  }

  // The order of these members matters. The runtime needs the folder's path, the record store
  // needs the host and the clock, and the blocking store wraps the record store. Destruction runs
  // the other way round, so the folder is removed after the runtime has gone.
  QTemporaryDir dir;
  std::unique_ptr<HostRuntime> runtime = test::hostBelow(dir.path());
  test::ManualClock clock;
  SqlRecordStore sql{runtime->host(), clock};
  BlockingStore store{sql};
};

TEST_F(SqlStoreFiles, SchemaIsTheFixedStatements) {
  // A list that succeeds has read the tables, so the schema is in place before sqlite_master is
  // queried.
  ASSERT_TRUE(store.list().ok());
  // The rows stand in the order of the query's ORDER BY name, which puts "outbox" before the
  // longer "outbox_competition".
  const Json expected = Json::array({
      Json{{"name", "competitions"},
           {"sql", statement({{0, "CREATE TABLE competitions ("},
                              {16, "id TEXT PRIMARY KEY,"},
                              {16, "name TEXT NOT NULL,"},
                              {16, "created_at TEXT NOT NULL,"},
                              {16, "updated_at TEXT NOT NULL,"},
                              {16, "rules TEXT NOT NULL,"},
                              {16, "data TEXT NOT NULL"},
                              {14, ")"}})}},
      Json{{"name", "outbox"},
           {"sql", statement({{0, "CREATE TABLE outbox ("},
                              {16, "seq INTEGER PRIMARY KEY AUTOINCREMENT,"},
                              {16, "competition_id TEXT NOT NULL,"},
                              {16, "key TEXT NOT NULL,"},
                              {16, "value TEXT,"},
                              {16, "time TEXT NOT NULL"},
                              {14, ")"}})}},
      Json{{"name", "outbox_competition"},
           {"sql", "CREATE INDEX outbox_competition ON outbox (competition_id, seq)"}},
      Json{{"name", "rule_sets"},
           {"sql", statement({{0, "CREATE TABLE rule_sets ("},
                              {16, "id TEXT PRIMARY KEY,"},
                              {16, "name TEXT NOT NULL,"},
                              {16, "updated_at TEXT NOT NULL,"},
                              {16, "data TEXT NOT NULL"},
                              {14, ")"}})}},
      Json{{"name", "sync_state"},
           {"sql", statement({{0, "CREATE TABLE sync_state ("},
                              {16, "competition_id TEXT PRIMARY KEY,"},
                              {16, "rev INTEGER NOT NULL"},
                              {14, ")"}})}},
  });
  // Indexes that SQLite makes itself for the TEXT primary keys have a NULL sql and drop out. The
  // escaped pattern drops names that begin with an underscore, and sqlite_sequence is the table
  // SQLite adds for AUTOINCREMENT.
  EXPECT_EQ(select("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE "
                   "'\\_%' ESCAPE '\\' AND name <> 'sqlite_sequence' ORDER BY name"),
            expected);
  const MigrationList migrations = databaseMigrations();
  // The sizes count UTF-8 bytes of the whole migration text, so they also notice changes that
  // sqlite_master does not keep, such as semicolons or the space between two statements.
  EXPECT_EQ(migrations[0].sql.toUtf8().size(), 479);
  EXPECT_EQ(migrations[1].sql.toUtf8().size(), 459);
}

TEST_F(SqlStoreFiles, SaveKeepsTheFirstCreationTimeAndStampsRuleSets) {
  CompetitionRecord record = laidOutRecord("c1", 0, {2, 1});
  ASSERT_TRUE(store.write(StoreBatch().save(record)).ok());
  // Copied before the record is changed, because this first time is what the second save must
  // leave in place.
  const std::string created = record.createdAt;
  // The second save has the same id but a later creation time. Its name and update time must
  // replace the old ones, while created_at must stay as the first save wrote it.
  record.createdAt = "2030-01-01T00:00:00.000Z";
  record.updatedAt = "2030-01-02T00:00:00.000Z";
  record.name = "Tweede";
  ASSERT_TRUE(store.write(StoreBatch().save(record).saveRuleSet(defaultRuleSet())).ok());
  EXPECT_EQ(select("SELECT name, created_at, updated_at FROM competitions"),
            Json::array({Json{{"name", "Tweede"},
                              {"created_at", created},
                              {"updated_at", "2030-01-02T00:00:00.000Z"}}}));
  EXPECT_EQ(store.get("c1").value()->createdAt, created);
  // The rule set's time comes from the fixture's clock, not from the record saved in the same
  // batch.
  EXPECT_EQ(select("SELECT updated_at FROM rule_sets"),
            Json::parse(R"([{"updated_at":"2025-03-09T12:00:00.000Z"}])"));
}

TEST_F(SqlStoreFiles, RuleSetsListInByteOrderOfTheirNames) {
  // By bytes, "A" (0x41) comes before "Z" (0x5A), "b" (0x62) and the 0xC3 that starts the accented
  // capital. An order that ignored case would put "beta" before "Zulu". The rule sets are saved in
  // another order than the expected one, so the order of insertion cannot pass for it.
  for (const auto& [id, name] : {std::pair{"1", "beta"}, {"2", "Alpha"}, {"3", "Zulu"},
                                 {"4", "\xc3\x89lan"}}) {
    RuleSet rules = defaultRuleSet();
    rules.id = id;
    rules.name = name;
    ASSERT_TRUE(store.write(StoreBatch().saveRuleSet(rules)).ok());
  }
  std::vector<std::string> names;
  const std::vector<RuleSet> library = store.listRuleSets().value();
  for (const RuleSet& rules : library) names.push_back(rules.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Zulu", "beta", "\xc3\x89lan"}));
}

TEST_F(SqlStoreFiles, FailedBatchLeavesNeitherHalf) {
  // This batch takes outbox number 1 and is the state that the refused batch must fall back to.
  CompetitionRecord first = laidOutRecord("c1", 1, {2, 1});
  ASSERT_TRUE(store.write(StoreBatch().save(first).addOutbox("c1", {{"meta", 1, "t"}})).ok());
  // The database refuses the second outbox row of the next batch.
  execute("CREATE TRIGGER refuse BEFORE INSERT ON outbox WHEN NEW.key = 'refused' "
          "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");

  CompetitionRecord second = laidOutRecord("c1", 2, {3, 2});
  // The refused row comes last, after the record, the revision and a good outbox row, so there is
  // work to undo. RAISE(ABORT) takes back just the failing statement and leaves the transaction
  // open, so the earlier steps disappear only if the whole transaction is rolled back.
  const auto failed = store.write(StoreBatch()
                                      .save(second)
                                      .setSyncState("c1", 4)
                                      .addOutbox("c1", {{"meta", 2, "t"}, {"refused", 3, "t"}}));
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().contains(QStringLiteral("refused by the test")))
      << failed.error().toStdString();
  EXPECT_EQ(store.get("c1").value()->toJson(), normalizeRecord(first).toJson());
  EXPECT_EQ(store.outbox("c1").value().size(), 1u);
  EXPECT_TRUE(store.syncStates().value().empty());
  // The store goes on: the next batch is its own transaction.
  EXPECT_TRUE(store.write(StoreBatch().save(second).addOutbox("c1", {{"meta", 2, "t"}})).ok());
  EXPECT_EQ(store.get("c1").value()->toJson(), normalizeRecord(second).toJson());
  // The rolled-back rows gave out no number.
  EXPECT_EQ(store.outbox("c1").value().back().seq, 2);
}

TEST_F(SqlStoreFiles, UnreadableTextFailsOnlyTheCallThatReadsItAndNamesIt) {
  ASSERT_TRUE(store.write(StoreBatch().save(laidOutRecord("good", 1, {2, 1}))).ok());
  // Both rows are planted past the store, with JSON that breaks off in the middle. The values go
  // by column position, so 'b' is the updated_at that the list shows below.
  execute("INSERT INTO competitions VALUES ('broken', 'Stukkend', 'a', 'b', '{}', '{\"dates\":')");
  execute("INSERT INTO outbox (competition_id, key, value, time) VALUES ('broken', 'k', '[1', 't')");

  const auto get = store.get("broken");
  ASSERT_FALSE(get.ok());
  EXPECT_TRUE(get.error().contains(QStringLiteral("broken"))) << get.error().toStdString();
  const auto outbox = store.outbox("broken");
  ASSERT_FALSE(outbox.ok());
  EXPECT_TRUE(outbox.error().contains(QStringLiteral("broken"))) << outbox.error().toStdString();
  EXPECT_TRUE(store.get("good").value());
  // The list still shows both; the unreadable one without dates.
  const auto list = store.list();
  ASSERT_TRUE(list.ok()) << list.error().toStdString();
  ASSERT_EQ(list.value().size(), 2u);
  // The list sorts by updated_at as text, newest first, and that puts 'b' ahead of the good
  // record's time.
  EXPECT_EQ(list.value()[0], (RecordSummary{"broken", "Stukkend", "b", std::nullopt}));

  // Unlike the list of records, the rule set list has no partial answer: one unreadable row fails
  // the whole call, with the row's id in the error.
  execute("INSERT INTO rule_sets VALUES ('lib-broken', 'B', 't', 'nie json nie')");
  const auto library = store.listRuleSets();
  ASSERT_FALSE(library.ok());
  EXPECT_TRUE(library.error().contains(QStringLiteral("lib-broken")))
      << library.error().toStdString();
}

TEST_F(SqlStoreFiles, TheListFollowsTheStoresWritesAsTheTableOrdersThem) {
  // Makes a batch of one record whose time is a short label such as "t4". Times are compared as
  // text, so "t5" counts as later than "t4".
  auto saved = [](const char* id, const char* updatedAt, std::optional<std::string> dates) {
    CompetitionRecord record = laidOutRecord(id, 1, {2, 1});
    record.updatedAt = updatedAt;
    record.competition.dates = std::move(dates);
    return StoreBatch().save(record);
  };
  // The list as the table gives it now, read past the store.
  auto table = [this] {
    std::vector<RecordSummary> lines;
    // The query has no second sort key, so for records that share a time the store has to give the
    // same order as SQLite does here. json_extract gives NULL where there are no dates, which
    // leaves the optional empty.
    for (const Json& row : select("SELECT id, name, updated_at, json_extract(data, '$.dates') AS "
                                  "dates FROM competitions ORDER BY updated_at DESC")) {
      RecordSummary line{row["id"], row["name"], row["updated_at"], std::nullopt};
      if (row["dates"].is_string()) line.dates = row["dates"].get<std::string>();
      lines.push_back(line);
    }
    return lines;
  };
  execute("CREATE TRIGGER refuse BEFORE INSERT ON outbox WHEN NEW.key = 'refused' "
          "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  // With "a" at t1, "b" at t2 and "c" at t3, the list starts out as c, b, a.
  for (const char* id : {"a", "b", "c"})
    ASSERT_TRUE(store.write(saved(id, id[0] == 'a' ? "t1" : id[0] == 'b' ? "t2" : "t3", "1 Mei")).ok());
  ASSERT_EQ(store.list().value(), table());

  struct Step {
    const char* name;
    StoreBatch batch;
    bool ok;
  };
  // The steps build on each other, so their order matters. After the first the list is d, c, b, a;
  // after the second b, d, c, a; after the third b, d, a. The fourth gives "a" the time t5 that
  // "b" already has, the first tie. In the refused batch "g" has the latest time, so it would head
  // the list if it leaked in.
  const Step steps[] = {
      {"a new record", saved("d", "t4", "2 Mei"), true},
      {"one saved again, newest now and without dates", saved("b", "t5", std::nullopt), true},
      {"one removed", StoreBatch().remove("c"), true},
      {"two records read at different times now share one", saved("a", "t5", "3 Mei"), true},
      {"two new ones at one time", saved("e", "t6", "4 Mei").save(laidOutRecord("f", 2, {2, 1})),
       true},
      {"the second of them moved to that time", saved("f", "t6", std::nullopt), true},
      {"a refused batch", saved("g", "t9", "5 Mei").addOutbox("g", {{"refused", 1, "t"}}), false},
      {"removed and saved again", StoreBatch().remove("d").save(laidOutRecord("d", 3, {2, 1})),
       true},
      {"then at the time of two others", saved("d", "t6", "6 Mei"), true},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(store.write(step.batch).ok(), step.ok) << step.name;
    // Compared after the refused batch as well, where both sides must still show the state before
    // it.
    EXPECT_EQ(store.list().value(), table()) << step.name;
  }
}

// The store over the database below a folder, as a run of the program opens it.
struct StoreBelow {
  // The clock is missing from this list but is ready in time: members are built in the order of
  // their declaration, and it is declared before the record store that uses it.
  explicit StoreBelow(const QString& root)
      : runtime(test::hostBelow(root)), sql(runtime->host(), clock), store(sql) {}
  std::unique_ptr<HostRuntime> runtime;
  test::ManualClock clock;
  SqlRecordStore sql;
  BlockingStore store;
};

TEST(SqlStoreOpen, FailedOpenFailsEveryCallWithTheSameError) {
  QTemporaryDir dir;
  // A folder where the database file belongs makes the open fail.
  ASSERT_TRUE(QDir().mkpath(test::databaseFileBelow(dir.path())));
  // Opening the store does not report the failure itself; it comes out in the answers to the calls
  // below.
  StoreBelow below(dir.path());
  BlockingStore& store = below.store;
  const auto list = store.list();
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(store.get("c1").error(), list.error());
  EXPECT_EQ(store.write(StoreBatch().save(laidOutRecord("c1", 0, {2, 1}))).error(), list.error());
  EXPECT_EQ(store.outboxIds().error(), list.error());
}

QByteArray fileBytes(const QString& path) {
  // An empty array stands both for an empty file and for one that cannot be opened.
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SqlStoreDamage, ADamagedFileIsNamedAndLeftAsItIs) {
  struct Case {
    const char* name;
    // Gets the bytes of a good database and returns those to put in their place.
    std::function<QByteArray(QByteArray)> damage;
    const char* textKey;  // the catalogue sentence the user is shown
  };
  const Case cases[] = {
      {"emptied", [](const QByteArray&) { return QByteArray(); }, "databaseEmpty"},
      {"cut in half", [](const QByteArray& b) { return b.left(b.size() / 2); },
       "databaseUnopenable"},
      {"overwritten with text", [](const QByteArray& b) { return QByteArray(b.size(), 'k'); },
       "databaseUnopenable"},
      {"header overwritten", [](QByteArray b) { return b.replace(0, 100, QByteArray(100, '\0')); },
       "databaseUnopenable"},
      {"every page after the first overwritten",
       [](QByteArray b) {
         // 4096 bytes is SQLite's default page size. The first page holds the header and the
         // schema, so the file still looks like a database and the damage shows up only when its
         // contents are read. The length stays the same.
         return b.replace(4096, b.size() - 4096, QByteArray(b.size() - 4096, 'k'));
       },
       "databaseDamaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = test::databaseFileBelow(dir.path());
    {
      // The inner scope closes the store and its runtime before the file's bytes are taken.
      StoreBelow below(dir.path());
      for (int n = 0; n < 6; ++n) ASSERT_TRUE(below.store.write(test::streamedWrite(n)).ok());
    }
    const QByteArray damaged = c.damage(fileBytes(file));
    {
      QFile out(file);
      // Truncating matters for the cases that shorten the file, since the old tail would otherwise
      // remain behind the new bytes. The scope closes the file before the store opens it.
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(out.write(damaged), damaged.size());
    }

    StoreBelow below(dir.path());
    BlockingStore& store = below.store;
    const auto list = store.list();
    ASSERT_FALSE(list.ok());
    EXPECT_TRUE(list.error().contains(QDir::toNativeSeparators(file)))
        << list.error().toStdString();
    const std::optional<UserText>& text = list.failure().text;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->key, QString::fromLatin1(c.textKey));
    // front() on an empty container is undefined, so this check has to stop the test.
    ASSERT_FALSE(text->params.empty());
    EXPECT_EQ(text->params.front(),
              (std::pair<std::string, QString>("path", QDir::toNativeSeparators(file))));
    // Nothing is written over what could not be read, nor made beside it.
    EXPECT_FALSE(store.write(test::streamedWrite(7)).ok());
    // The bytes are compared after both a failed read and a refused write.
    EXPECT_EQ(fileBytes(file), damaged);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".new")));
  }
}

// The seed a streamed record was saved with, from its name.
int seedOf(const CompetitionRecord& record) {
  // The number in the name is 2000 plus the seed, so "Nasionale Kampioenskap 2007" gives 7. A name
  // without a number after the prefix makes std::stoi throw.
  const std::string prefix = "Nasionale Kampioenskap ";
  return std::stoi(record.name.substr(prefix.size())) - 2000;
}

TEST(SqlStoreCrash, KilledWriterLeavesADatabaseOfWholeRecords) {
  QTemporaryDir dir;
  // The rounds number their batches from 0, 1000 and 2000, so a record's seed also tells which
  // round wrote it.
  int first = 0;
  for (int round = 0; round < 3; ++round) {
    QProcess writer;
    writer.start(QStringLiteral(KELVORA_STORE_WRITER),
                 {dir.path(), QString::number(first)});
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray written;
    // The rounds wait for 15, 26 and 37 stored batches. The ids repeat after 12 batches, so the
    // first round already creates every record that the list is expected to hold.
    const int wanted = 15 + 11 * round;
    // The loop also ends when no output comes for 30 seconds or the writer exits, and the check
    // after it then prints what the writer wrote to stderr.
    while (written.count('\n') < wanted && writer.waitForReadyRead(30000)) {
      written += writer.readAllStandardOutput();
    }
    ASSERT_GE(written.count('\n'), wanted) << writer.readAllStandardError().toStdString();
    writer.kill();  // SIGKILL: no clean-up of any kind
    ASSERT_TRUE(writer.waitForFinished());
    // A writer that stopped by itself, for instance after a failed write, would have ended with a
    // normal exit.
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    written += writer.readAllStandardOutput();
    first += 1000;

    // A new runtime opens the files just as the killed process left them, so any recovery by
    // SQLite happens here.
    auto runtime = test::hostBelow(dir.path());
    test::ManualClock clock;
    SqlRecordStore sql(runtime->host(), clock);
    BlockingStore store(sql);
    const auto integrity = test::awaitHost<Json>([&](HostCallback<Json> done) {
      runtime->host().dbSelect(QString::fromLatin1(kDatabaseId),
                               QStringLiteral("PRAGMA integrity_check"), Json(), done);
    });
    ASSERT_TRUE(integrity.ok()) << integrity.error().toStdString();
    EXPECT_EQ(integrity.value(), Json::parse(R"([{"integrity_check":"ok"}])"));

    const auto list = store.list();
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    EXPECT_EQ(list.value().size(), 12u);
    const RevisionMap revisions = store.syncStates().value();
    for (const RecordSummary& summary : list.value()) {
      SCOPED_TRACE(summary.id);
      const auto record = store.get(summary.id);
      ASSERT_TRUE(record.ok() && record.value()) << record.error().toStdString();
      // The seed is read from the record, as the test cannot know which write came last before the
      // kill. Record "c3", for example, may hold seed 3, 15 or 1011, all of which leave 3 when
      // divided by 12.
      const int seed = seedOf(*record.value());
      // The record is the whole one of its write, and the rest of that write is there too.
      const CompetitionRecord expected = std::get<StoreBatch::SaveRecord>(
          test::streamedWrite(seed).steps()[0]).record;
      EXPECT_EQ(record.value()->toJson(), normalizeRecord(expected).toJson());
      EXPECT_EQ(revisions.at(summary.id), seed);
      const auto outbox = store.outbox(summary.id).value();
      ASSERT_FALSE(outbox.empty());
      // streamedWrite() adds the "meta" entry last. Had only part of the batch been kept, the last
      // entry could be the "save" one, whose value is the bare number.
      EXPECT_EQ(outbox.back().value, (Json{{"seed", seed}}));
    }
  }
}

}  // namespace
}  // namespace kelvora
