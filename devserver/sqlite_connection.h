// One SQLite connection of the reference server, with statements whose values are always bound
// and transactions that roll back unless committed. Used only under the server's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvora::test {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
  int code() const { return m_code; }  // the primary result code (SQLITE_FULL, SQLITE_NOTADB...)

 private:
  int m_code;
};

class SqliteConnection {
 public:
  // Opens the file, creating it readable only by its owner; an empty path keeps everything in
  // memory. Throws SqliteError.
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Runs statements that take no values (schema, pragmas). Throws SqliteError.
  void exec(const std::string& sql);
  // Whether a transaction is open: SQLite ends one by itself after some failures (a full disk).
  bool inTransaction() const;
  std::int64_t changes() const;
  std::int64_t lastInsertId() const;
  sqlite3* handle() const { return m_db; }
  [[noreturn]] void fail() const;  // throws the connection's last error

 private:
  sqlite3* m_db = nullptr;
};

// A prepared statement; values are bound by position from 1, rows read by column from 0.
class Statement {
 public:
  Statement(SqliteConnection& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t number);
  Statement& bind(int index, int number) { return bind(index, std::int64_t{number}); }
  Statement& bindNull(int index);
  template <class... Values>
  Statement& bindAll(const Values&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }

  // The next row: true while there is one. Throws SqliteError.
  bool step();
  // Steps to the end, for statements that give no rows.
  void run();
  // Ready to be bound and stepped again.
  void reset();

  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;
  std::string_view view(int column) const;  // valid until the next step or reset
  std::optional<std::string> optionalText(int column) const;

 private:
  SqliteConnection& m_db;
  sqlite3_stmt* m_statement = nullptr;
};

// BEGIN IMMEDIATE; rolled back when the scope ends without commit().
class Transaction {
 public:
  explicit Transaction(SqliteConnection& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  SqliteConnection& m_db;
  bool m_done = false;
};

// The single integer a query gives; `fallback` when it gives no row or null.
std::int64_t queryInteger(SqliteConnection& db, std::string_view sql, std::int64_t fallback = 0);

}  // namespace kelvora::test
