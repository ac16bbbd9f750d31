/*
 * Runs SqlDatabase against real SQLite files, from opening with a list of migrations to binding
 * values and reading rows back as JSON. open() applies the migrations that are still pending and
 * records them in _kelvora_migrations; a later open compares its list with that table and throws
 * SqlError when they disagree. Tests that need an existing file write it in an inner block, so
 * that the first connection is closed before another object opens the same path. The fixture gives
 * each test its own temporary folder, so no data passes between them.
 */
#include "src/sql_database.h"

#include "data/store/migrations.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <regex>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// Two statements in one script, so applying it also shows that a migration may hold several. The
// seed row gets id 1, and later tests count on it being the single row at the start.
const Migration kPeople{1, QStringLiteral("people"),
                        QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, "
                                       "weight REAL, note TEXT);\n"
                                       "INSERT INTO people (name, weight) VALUES ('seed', 1.5);")};
const Migration kPlaces{2, QStringLiteral("places"),
                        QStringLiteral("CREATE TABLE places (id TEXT PRIMARY KEY);"
                                       "CREATE INDEX places_id ON places (id);")};

class SqlDatabaseTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The subfolder does not exist at first; open() has to create it, and every test here depends on
  // that.
  QString path() const { return dir.filePath(QStringLiteral("new folder/test.db")); }
  Json rows(SqlDatabase& db, const char* sql, const Json& values = Json()) {
    return db.select(QString::fromLatin1(sql), values);
  }
};

TEST_F(SqlDatabaseTest, CreatesFolderAndAppliesEachMigrationOnce) {
  {
    SqlDatabase db;
    db.open(path(), {kPlaces, kPeople});  // given out of order, applied in version order
    EXPECT_EQ(db.appliedVersions(), (QList<int>{1, 2}));
  }
  SqlDatabase again;
  // With both versions on record nothing is left to apply. Running migration 1 again would fail,
  // as the table people already exists.
  again.open(path(), {kPeople, kPlaces});
  EXPECT_EQ(again.appliedVersions(), (QList<int>{1, 2}));
  // The seed row of migration 1 exists once: the migration did not run a second time.
  EXPECT_EQ(rows(again, "SELECT count(*) AS n FROM people")[0]["n"], 1);
  // Each is stamped in the form of every stored time.
  const std::regex stamp(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  for (const Json& row : rows(again, "SELECT installed_on FROM _kelvora_migrations")) {
    EXPECT_TRUE(std::regex_match(row["installed_on"].get<std::string>(), stamp)) << row.dump();
  }
}

TEST_F(SqlDatabaseTest, RealMigrationsUpgradeAFileThatHasOnlyTheFirst) {
  const MigrationList real = databaseMigrations();
  {
    SqlDatabase db;
    // Opening with the first migration alone gives a file that still lacks the second; the rows
    // added next must survive the upgrade.
    db.open(path(), {real[0]});
    // Six columns are filled from five values, because $3 is used twice.
    db.execute(
        QStringLiteral("INSERT INTO competitions VALUES ($1, $2, $3, $3, $4, $5)"),
        Json::array({"c1", "SA Champs", "2026-01-02T03:04:05.000Z", "{}", "{\"dates\":\"x\"}"}));
    db.execute(QStringLiteral("INSERT INTO rule_sets VALUES ('r1', 'Bank', 't', '{}')"), Json());
  }
  SqlDatabase db;
  db.open(path(), real);
  // Tied to the number of real migrations: a third one in databaseMigrations() has to be added
  // here as well.
  EXPECT_EQ(db.appliedVersions(), (QList<int>{1, 2}));
  EXPECT_EQ(rows(db, "SELECT id, name, json_extract(data, '$.dates') AS dates FROM competitions"),
            Json::parse(R"([{"id":"c1","name":"SA Champs","dates":"x"}])"));
  EXPECT_EQ(rows(db, "SELECT id FROM rule_sets"), Json::parse(R"([{"id":"r1"}])"));
  const auto result = db.execute(
      QStringLiteral(
          "INSERT INTO outbox (competition_id, key, value, time) VALUES ($1, $2, NULL, $3)"),
      Json::array({"c1", "deleted", "t"}));
  // An id of 1 shows that the outbox held no rows before this insert, so the upgrade did not queue
  // the rows already stored.
  EXPECT_EQ(result.lastInsertId, 1);
  EXPECT_EQ(
      rows(db,
           "SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'outbox_competition'")
          .size(),
      1u);
}

TEST_F(SqlDatabaseTest, FailedMigrationLeavesTheFileAsTheLastGoodOne) {
  {
    SqlDatabase db;
    db.open(path(), {kPeople});
  }
  // The first statement is valid and the second is not, so the failure comes after the table half
  // was created. Only undoing the migration as a whole removes it again, which the last check of
  // this test looks for.
  const Migration broken{2, QStringLiteral("broken"),
                         QStringLiteral("CREATE TABLE half (x);\nTHIS IS NOT SQL;")};
  SqlDatabase db;
  try {
    db.open(path(), {kPeople, broken});
    FAIL() << "the broken migration was accepted";
  } catch (const SqlError& error) {
    EXPECT_NE(std::string(error.what()).find("Migration 2 (broken) failed"), std::string::npos);
  }
  // A failed open leaves the object closed, and the same object can then be opened with a good
  // list.
  EXPECT_FALSE(db.isOpen());
  db.open(path(), {kPeople});
  EXPECT_EQ(db.appliedVersions(), (QList<int>{1}));
  EXPECT_TRUE(rows(db, "SELECT name FROM sqlite_master WHERE name = 'half'").empty());
}

TEST_F(SqlDatabaseTest, RefusesAChangedOrUnknownAppliedMigration) {
  {
    SqlDatabase db;
    db.open(path(), {kPeople, kPlaces});
  }
  Migration changed = kPeople;
  // One trailing space is enough to be refused: the checksum covers the exact text of the script,
  // without trimming.
  changed.sql += QStringLiteral(" ");
  SqlDatabase db;
  EXPECT_THROW(db.open(path(), {changed, kPlaces}), SqlError);
  EXPECT_THROW(db.open(path(), {kPeople}), SqlError);  // written by a newer program
  EXPECT_THROW(db.open(path(), {kPeople, kPeople}), SqlError);
}

// Gives the whole content for a byte by byte comparison; a file that cannot be opened reads as
// empty.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SqlDatabaseTest, DamagedBookkeepingFailsTheOpenByNameAndChangesNothing) {
  // The columns have no types, key or constraints, so SQLite stores the null, text, blob and
  // repeated values below just as they are given.
  const char* kBare =
      "CREATE TABLE _kelvora_migrations (version, description, checksum, installed_on)";
  struct Case {
    const char* name;
    std::vector<const char*> damage;  // run after the bookkeeping table was dropped
    const char* message;
  };
  // Blobs are reported as lists of byte values, which is why x'00' appears as [0] in the expected
  // message.
  const Case cases[] = {
      {"null checksum", {kBare, "INSERT INTO _kelvora_migrations VALUES (1, 'people', NULL, 't')"},
       "the checksum of migration 1 is null"},
      {"blob checksum", {kBare, "INSERT INTO _kelvora_migrations VALUES (1, 'people', x'00', 't')"},
       "the checksum of migration 1 is [0]"},
      {"null version", {kBare, "INSERT INTO _kelvora_migrations VALUES (NULL, 'p', 'c', 't')"},
       "a version is null"},
      {"text version", {kBare, "INSERT INTO _kelvora_migrations VALUES ('one', 'p', 'c', 't')"},
       "a version is \"one\""},
      {"recorded twice",
       {kBare, "INSERT INTO _kelvora_migrations VALUES (1, 'p', 'c', 't')",
        "INSERT INTO _kelvora_migrations VALUES (1, 'p', 'd', 't')"},
       "migration 1 is recorded twice"},
      {"no checksum column", {"CREATE TABLE _kelvora_migrations (version INTEGER PRIMARY KEY)"},
       "no such column: checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh file; in the first round there is nothing to remove and the
    // result is ignored.
    QFile::remove(path());
    {
      SqlDatabase db;
      db.open(path(), {kPeople});
      db.execute(QStringLiteral("DROP TABLE _kelvora_migrations"), Json());
      for (const char* sql : c.damage) db.execute(QString::fromLatin1(sql), Json());
    }
    // Read after the block above has closed its connection, so that its writes have reached the
    // file.
    const QByteArray before = fileBytes(path());
    SqlDatabase db;
    try {
      // kPlaces is still pending here. The bookkeeping has to be checked before any migration is
      // applied, or the bytes compared below would differ.
      db.open(path(), {kPeople, kPlaces});
      ADD_FAILURE() << "the damaged table was accepted";
    } catch (const SqlError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find("_kelvora_migrations"), std::string::npos) << text;
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(fileBytes(path()), before);
  }
}

TEST_F(SqlDatabaseTest, RefusesStatementsThatWriteOtherDatabaseFiles) {
  SqlDatabase db;
  db.open(path(), {kPeople});
  const QString outside = dir.filePath(QStringLiteral("outside.db"));
  // The variant with $1 carries the path in a bound value, so the refusal cannot depend on finding
  // a path in the statement text.
  for (const QString& sql : {QStringLiteral("ATTACH DATABASE '%1' AS other").arg(outside),
                             QStringLiteral("ATTACH DATABASE $1 AS other"),
                             QStringLiteral("VACUUM INTO '%1'").arg(outside),
                             QStringLiteral("DETACH DATABASE main")}) {
    // Only the statement with a placeholder gets a value; a wrong count would be refused with a
    // different message.
    const Json values = sql.contains(QLatin1Char('$')) ? Json::array({outside.toStdString()})
                                                       : Json::array();
    try {
      db.execute(sql, values);
      ADD_FAILURE() << "accepted: " << sql.toStdString();
    } catch (const SqlError& error) {
      EXPECT_NE(std::string(error.what()).find("attach other database files"), std::string::npos)
          << sql.toStdString() << " gave " << error.what();
    }
    EXPECT_FALSE(QFile::exists(outside)) << sql.toStdString();
  }
  // The connection still works after the refusals and its own data is untouched.
  EXPECT_EQ(rows(db, "SELECT count(*) AS n FROM people")[0]["n"], 1);
}

// Values are chosen by the number in the placeholder. SQLite treats $2 as a name and numbers names
// by first appearance, so in "SELECT $2 AS a, $1 AS b" it gives $2 the index 1; binding by that
// index would swap the results, while the values 1 and 2 must give a = 2 and b = 1.
TEST_F(SqlDatabaseTest, BindsNumberedPlaceholdersInOrder) {
  SqlDatabase db;
  db.open(path(), {kPeople});
  struct Case {
    const char* sql;
    Json values;
    Json expected;
  };
  // Null and an empty list both mean no values. Booleans come back as 1 or 0, and a list or object
  // is bound as its JSON text. A plain ? takes the number after the highest one so far, so it
  // follows ?1 as the second value. The large integer is 2^53 + 1, which a double cannot hold, so
  // it must stay an integer all the way.
  const Case cases[] = {
      {"SELECT 1 AS one", Json(), Json::parse(R"([{"one":1}])")},
      {"SELECT 1 AS one", Json::array(), Json::parse(R"([{"one":1}])")},
      {"SELECT $1 AS a, $1 AS b", Json::array({"x"}), Json::parse(R"([{"a":"x","b":"x"}])")},
      {"SELECT $2 AS a, $1 AS b", Json::array({1, 2}), Json::parse(R"([{"a":2,"b":1}])")},
      {"SELECT $1 AS t, $2 AS f, $3 AS n", Json::array({true, 2.5, nullptr}),
       Json::parse(R"([{"t":1,"f":2.5,"n":null}])")},
      {"SELECT $1 AS doc", Json::array({Json::parse(R"({"a":[1,"b"]})")}),
       Json::parse(R"([{"doc":"{\"a\":[1,\"b\"]}"}])")},
      {"SELECT ?1 AS a, ? AS b", Json::array({"p", "q"}), Json::parse(R"([{"a":"p","b":"q"}])")},
      {"SELECT $1 AS big", Json::array({9007199254740993LL}),
       Json::parse(R"([{"big":9007199254740993}])")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows(db, c.sql, c.values), c.expected) << c.sql;
  }
}

TEST_F(SqlDatabaseTest, RefusesStatementsItCannotBindFaithfully) {
  SqlDatabase db;
  db.open(path(), {kPeople});
  struct Case {
    const char* sql;
    Json values;
    const char* message;
  };
  // A count that does not fit is refused in both directions, so no placeholder silently becomes
  // NULL and no value is silently dropped. An object is refused as well, even with a single
  // placeholder.
  const Case cases[] = {
      {"SELECT $1, $2", Json::array({1}), "No value was given for $2."},
      {"SELECT $1", Json::array({1, 2}), "2 values were given for 1 placeholders."},
      {"SELECT 1", Json::array({1}), "1 values were given for 0 placeholders."},
      {"SELECT :name", Json::array({1}), "The placeholder :name is not supported"},
      {"SELECT $1", Json::object(), "The values must be a list."},
      {"SELECT 1; DROP TABLE people", Json(), "Only one statement may be given at a time."},
      {"   ", Json(), "The statement is empty."},
      {"SELEC 1", Json(), "syntax error"},
      {"SELECT * FROM nowhere", Json(), "no such table: nowhere"},
  };
  for (const Case& c : cases) {
    try {
      rows(db, c.sql, c.values);
      ADD_FAILURE() << "accepted: " << c.sql;
    } catch (const SqlError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.sql << " gave " << error.what();
    }
  }
  // This would throw if the DROP TABLE behind the semicolon had run.
  EXPECT_EQ(rows(db, "SELECT count(*) AS n FROM people")[0]["n"], 1);
  // A comment after the semicolon does not count as a second statement.
  EXPECT_EQ(rows(db, "SELECT 1 AS x; -- a trailing comment")[0]["x"], 1);
}

TEST_F(SqlDatabaseTest, RowsKeepEveryColumnWithItsType) {
  SqlDatabase db;
  db.open(path(), {kPeople});
  const Json result = rows(db,
                           "SELECT id, name, weight, note, weight * 2 AS doubled, x'0102' AS raw "
                           "FROM people");
  // Comparing text also fixes the column order and the spelling of numbers: 1.5 * 2 is the real
  // number 3.0 and is written as 3, and the blob becomes a list of its bytes.
  EXPECT_EQ(toJsonText(result),
            R"([{"id":1,"name":"seed","weight":1.5,"note":null,"doubled":3,"raw":[1,2]}])");
  // A NULL column stays in the row as a key with a null value.
  EXPECT_TRUE(result[0].contains("note"));
  EXPECT_TRUE(rows(db, "SELECT * FROM people WHERE id = $1", Json::array({99})).empty());
}

TEST_F(SqlDatabaseTest, ExecuteGivesRowsAffectedAndLastInsertId) {
  SqlDatabase db;
  db.open(path(), {kPeople});
  const char* insert = "INSERT INTO people (name, weight) VALUES ($1, $2)";
  ExecuteResult result = db.execute(QString::fromLatin1(insert), Json::array({"Ré", 2}));
  EXPECT_EQ(result.rowsAffected, 1);
  // The seed row has id 1, so the first added row gets 2.
  EXPECT_EQ(result.lastInsertId, 2);
  result = db.execute(QStringLiteral("UPDATE people SET note = 'n'"), Json());
  // Without a WHERE clause the update reaches both rows, the seed and the new one.
  EXPECT_EQ(result.rowsAffected, 2);
  result = db.execute(QStringLiteral("CREATE TABLE other (x)"), Json());
  // SQLite's own change count is not reset by CREATE TABLE and would still give the 2 of the
  // update, so execute() has to report 0 for statements that change no rows.
  EXPECT_EQ(result.rowsAffected, 0);
  EXPECT_EQ(rows(db, "SELECT name FROM people WHERE id = 2")[0]["name"], "Ré");
}

}  // namespace
}  // namespace kelvora
