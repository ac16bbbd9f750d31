/*
 * Opens the server's SQLite database, refuses files it cannot use, and creates the tables in an
 * empty one. The constructor reads and checks before it writes, then sets up the connection, and
 * creates the schema last. Small helpers read and store integer settings and tell whether the
 * database holds any content yet.
 */
#include "devserver/server_database.h"

#include <stdexcept>

namespace kelvora::test {
namespace {

// "KvS1" in the file's header: a database of this server and no other program.
constexpr std::int64_t kApplicationId = 0x4B765331;
// Stored as user_version when the tables are created; a file with a higher number is refused.
constexpr std::int64_t kSchemaVersion = 1;

// Entry values are JSON text, null for a removed key. `size` is what the entry costs the account
// that stored it (key and value), so the account's bound needs no scan of its rows.
constexpr const char* kSchema = R"sql(
CREATE TABLE settings(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE users(number INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, username TEXT NOT NULL,
  folded TEXT NOT NULL UNIQUE, name TEXT NOT NULL, role TEXT NOT NULL,
  password_hash TEXT NOT NULL);
CREATE TABLE sessions(digest TEXT PRIMARY KEY, user_id TEXT NOT NULL,
  last_used INTEGER NOT NULL);
CREATE INDEX sessions_by_user ON sessions(user_id, last_used);
CREATE TABLE upload_tokens(digest TEXT PRIMARY KEY, user_id TEXT NOT NULL);
CREATE TABLE competitions(number INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE,
  rev INTEGER NOT NULL, created_by TEXT NOT NULL, updated_by_name TEXT NOT NULL,
  updated_at TEXT NOT NULL);
CREATE TABLE entries(number INTEGER PRIMARY KEY,
  competition INTEGER NOT NULL REFERENCES competitions(number) ON DELETE CASCADE,
  key TEXT NOT NULL, value TEXT, rev INTEGER NOT NULL, stored_by TEXT NOT NULL,
  size INTEGER NOT NULL, UNIQUE(competition, key));
CREATE INDEX entries_by_rev ON entries(competition, rev);
CREATE INDEX entries_by_account ON entries(stored_by);
CREATE TABLE scorer_refused(id TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE pages(slug TEXT PRIMARY KEY, document TEXT NOT NULL, published_at TEXT NOT NULL,
  published_by TEXT NOT NULL, stored_by TEXT NOT NULL, size INTEGER NOT NULL);
)sql";

// Throws a plain runtime_error, which the constructor's handler for SqliteError does not catch, so
// a refusal made inside the try block keeps its own text.
[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw std::runtime_error("the data file " + path + " cannot be used: " + why);
}

}  // namespace

ServerDatabase::ServerDatabase(const ServerDatabaseOptions& options)
    : m_path(options.path), m_db(options.path) {
  try {
    // Reading the header first: a file that is no database fails here, before anything is written.
    const std::int64_t application = queryInteger(m_db, "PRAGMA application_id");
    const std::int64_t version = queryInteger(m_db, "PRAGMA user_version");
    // No tables means a new database, whose application id is still 0. That is why the id is only
    // compared when there are tables.
    const std::int64_t tables = queryInteger(m_db, "SELECT count(*) FROM sqlite_schema");
    if (tables > 0 && application != kApplicationId)
      refuse(m_path, "not a data file of this server");
    if (version > kSchemaVersion) refuse(m_path, "a data file version this server does not know");
    if (tables > 0) {
      // SQLite answers with the single row "ok", or with a row for each problem; the first problem
      // ends the opening.
      Statement check(m_db, "PRAGMA integrity_check");
      while (check.step())
        if (check.view(0) != "ok") refuse(m_path, "it is damaged: " + check.text(0));
    }
    // An empty path is a database without a lasting file, for which a write-ahead log and disk
    // syncs have no use.
    if (!m_path.empty()) {
      m_db.exec("PRAGMA journal_mode=WAL");
      // Every commit reaches the disk before it is answered.
      m_db.exec("PRAGMA synchronous=FULL");
    }
    // SQLite keeps this setting per connection and ignores a change inside a transaction, so it
    // comes before the one below. Without it, deleting a competition would leave its entries
    // behind.
    m_db.exec("PRAGMA foreign_keys=ON");
    // The limit belongs to the connection and is not kept in the file, so it is set at each
    // opening. With pages of 4 KiB, 100 allows 409600 bytes.
    if (options.maxPages > 0)
      m_db.exec("PRAGMA max_page_count=" + std::to_string(options.maxPages));
    if (tables == 0) {
      // The tables and both header numbers are committed together, so a stop halfway does not
      // leave tables without the id that the next opening checks.
      Transaction create(m_db);
      m_db.exec(kSchema);
      m_db.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
      m_db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
      create.commit();
    }
  } catch (const SqliteError& error) {
    refuse(m_path, error.what());
  }
}

// Users, competitions and pages count as content; settings alone do not.
bool ServerDatabase::holdsNothing() {
  return queryInteger(m_db,
                      "SELECT (SELECT count(*) FROM users) + (SELECT count(*) FROM competitions) + "
                      "(SELECT count(*) FROM pages)") == 0;
}

// The fallback stands for a missing row only; a stored 0 is returned as 0.
std::int64_t ServerDatabase::setting(std::string_view name, std::int64_t fallback) {
  Statement query(m_db, "SELECT value FROM settings WHERE name = ?1");
  query.bind(1, name);
  return query.step() ? query.integer(0) : fallback;
}

// Inserts the setting or overwrites the one of that name, in a single statement.
void ServerDatabase::setSetting(std::string_view name, std::int64_t value) {
  Statement update(m_db,
                   "INSERT INTO settings(name, value) VALUES(?1, ?2) "
                   "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  update.bindAll(name, value).run();
}

}  // namespace kelvora::test
