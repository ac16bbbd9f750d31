/*
 * Runs the real host runtime on a temporary folder and checks what it leaves on disk. Its database
 * appears at the first load, and a file that holds only the first migration is brought up to date
 * without losing rows. Loads and queries go through the runtime's host and are awaited by helpers,
 * while the older file is prepared directly with the database class.
 */
#include "src/host_runtime.h"

#include "data/store/migrations.h"
#include "src/native_host.h"
#include "src/sql_database.h"
#include "support/await_host.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace kelvora {
namespace {

using test::awaitHost;

// Puts every application folder below the given root and names a test service for credentials, so
// a run does not work in the user's own folders.
HostRuntime::Options optionsBelow(const QString& root) {
  HostRuntime::Options options;
  options.folders = appFoldersBelow(root, QStringLiteral("org.example.app"));
  options.credentialService = QStringLiteral("kelvora-test-runtime");
  return options;
}

// A failed query is recorded as a test failure and gives a null Json, so the caller's comparison
// with its expected rows fails as well.
Json select(Host& host, const QString& sql) {
  const auto rows = awaitHost<Json>([&](HostCallback<Json> done) {
    host.dbSelect(QString::fromLatin1(kDatabaseId), sql, Json(), done);
  });
  EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
  return rows.ok() ? rows.value() : Json();
}

TEST(StartupTables, BuiltOnTheirThreadWithTheConfiguration) {
  const StartupTables tables = buildStartupTables();
  EXPECT_EQ(tables.config.productName, QStringLiteral("Kelvora"));
  EXPECT_EQ(tables.capability.windows, QStringList{QStringLiteral("main")});
}

TEST(HostRuntime, FirstRunCreatesTheDatabaseOnlyAtTheFirstLoad) {
  QTemporaryDir dir;
  HostRuntime runtime(optionsBelow(dir.path()));
  const QString file = runtime.folders().config + QStringLiteral("/kelvora.db");
  // Building the runtime must not create the file; only the dbLoad below may.
  EXPECT_FALSE(QFile::exists(file));

  const auto handle = awaitHost<QString>([&](HostCallback<QString> done) {
    runtime.host().dbLoad(QString::fromLatin1(kDatabaseId), done);
  });
  ASSERT_TRUE(handle.ok()) << handle.error().toStdString();
  EXPECT_EQ(handle.value(), QString::fromLatin1(kDatabaseId));
  EXPECT_TRUE(QFile::exists(file));
  // sqlite_master lists indexes as well as tables, so one count covers all five names.
  EXPECT_EQ(select(runtime.host(), QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE "
                                                  "name IN ('competitions', 'rule_sets', 'outbox', "
                                                  "'sync_state', 'outbox_competition')")),
            Json::parse(R"([{"n":5}])"));
  EXPECT_EQ(runtime.localStorage().getItem(QStringLiteral("kelvora.lang")), std::nullopt);
}

TEST(HostRuntime, FileWithOnlyTheFirstMigrationIsUpgradedAndKeepsItsData) {
  QTemporaryDir dir;
  const AppFolders folders = *optionsBelow(dir.path()).folders;
  {
    // The block closes this connection before the runtime opens the same file.
    SqlDatabase old;
    // Only the first migration is given, which leaves the file as a program that knew no later one
    // would.
    old.open(folders.config + QStringLiteral("/kelvora.db"), {databaseMigrations().front()});
    old.execute(
        QStringLiteral("INSERT INTO competitions VALUES ('c1', 'Vaal 2025', 'a', 'b', '{}', '{}')"),
        Json());
  }
  // The first round applies the second migration; the second finds both recorded and must not
  // apply or record either again. Each round destroys its runtime before the next one opens the
  // file.
  for (int run = 0; run < 2; ++run) {
    HostRuntime runtime(optionsBelow(dir.path()));
    ASSERT_TRUE(awaitHost<QString>([&](HostCallback<QString> done) {
                  runtime.host().dbLoad(QString::fromLatin1(kDatabaseId), done);
                }).ok());
    EXPECT_EQ(select(runtime.host(), QStringLiteral("SELECT id, name FROM competitions")),
              Json::parse(R"([{"id":"c1","name":"Vaal 2025"}])"));
    EXPECT_EQ(select(runtime.host(), QStringLiteral("SELECT version FROM _kelvora_migrations")),
              Json::parse(R"([{"version":1},{"version":2}])"));
  }
}

}  // namespace
}  // namespace kelvora
