/*
 * Ties SQLite handles and transactions to C++ scopes and turns failures into SqliteError. A
 * Statement is prepared, bound, stepped and then read by column. Its failures go through the
 * connection's fail(), which reads the last error recorded there, so no other SQLite call may come
 * in between.
 */
#include "devserver/sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvora::test {

SqliteConnection::SqliteConnection(const std::string& path) {
  // An existing file keeps its content and permissions; 0600 counts only on creation.
  if (!path.empty()) {
    // Created here so that the file (and the journal files SQLite gives its permissions) is the
    // owner's alone from its first byte: it holds password hashes.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
      throw SqliteError(SQLITE_CANTOPEN, "cannot open " + path + ": " + std::strerror(errno));
    ::close(fd);
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  const int rc = sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still gives a handle, which holds the message and must be closed. The
    // destructor does not run when a constructor throws, so that happens here, after the message
    // is copied.
    const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    sqlite3_close(m_db);
    m_db = nullptr;
    throw SqliteError(rc, "cannot open " + path + ": " + message);
  }
  sqlite3_extended_result_codes(m_db, 0);
}

// The v2 close waits for statements not yet finalized.
SqliteConnection::~SqliteConnection() { sqlite3_close_v2(m_db); }

void SqliteConnection::exec(const std::string& sql) {
  if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

std::int64_t SqliteConnection::changes() const { return sqlite3_changes64(m_db); }

std::int64_t SqliteConnection::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

void SqliteConnection::fail() const {
  // The mask keeps the primary code: 266 (SQLITE_IOERR_READ) becomes 10 (SQLITE_IOERR).
  throw SqliteError(sqlite3_errcode(m_db) & 0xff, sqlite3_errmsg(m_db));
}

Statement::Statement(SqliteConnection& db, std::string_view sql) : m_db(db) {
  if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_statement,
                         nullptr) != SQLITE_OK)
    db.fail();
}

Statement::~Statement() { sqlite3_finalize(m_statement); }

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's may go away before step().
  if (sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK)
    m_db.fail();
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  if (sqlite3_bind_int64(m_statement, index, number) != SQLITE_OK) m_db.fail();
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(m_statement, index) != SQLITE_OK) m_db.fail();
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  m_db.fail();
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // sqlite3_reset keeps the bound values, so they are cleared separately. Its result repeats an
  // error step() has already thrown.
  sqlite3_reset(m_statement);
  sqlite3_clear_bindings(m_statement);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(m_statement, column);
}

std::string_view Statement::view(int column) const {
  // The text must be fetched before its length, since fetching may convert the value. Null and
  // empty text both give an empty view; optionalText tells them apart.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
}

std::string Statement::text(int column) const { return std::string(view(column)); }

std::optional<std::string> Statement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

// IMMEDIATE takes the write lock now, not at the first write.
Transaction::Transaction(SqliteConnection& db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  // SQLite may already have rolled back by itself. The plain call below ignores errors, because a
  // destructor must not throw.
  if (m_done || !m_db.inTransaction()) return;
  sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  m_db.exec("COMMIT");
  // Set only after COMMIT succeeds, so a failed one is still rolled back.
  m_done = true;
}

std::int64_t queryInteger(SqliteConnection& db, std::string_view sql, std::int64_t fallback) {
  Statement statement(db, sql);
  // An aggregate such as SUM over no rows gives one row holding null, hence both tests.
  if (!statement.step() || statement.isNull(0)) return fallback;
  return statement.integer(0);
}

}  // namespace kelvora::test
