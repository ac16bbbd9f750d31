// One SQLite connection: opens a file, applies its pending migrations, runs single statements
// with $1, $2, ... bound in order and gives rows as JSON objects. Used from one thread at a time.
#pragma once

#include "core/model/json.h"
#include "data/host/host.h"
#include "data/host/migration.h"
#include "data/host/user_text.h"

#include <QString>

#include <optional>
#include <stdexcept>

struct sqlite3;

namespace kelvora {

// Its message is the operation's error text in English; the text, where set, is the same for the
// user (SQLite's own words only as its detail).
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  SqlError(const std::string& english, UserText text)
      : std::runtime_error(english), m_text(std::move(text)) {}
  const std::optional<UserText>& text() const { return m_text; }

 private:
  std::optional<UserText> m_text;
};

class SqlDatabase {
 public:
  SqlDatabase() = default;
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  // Creates the folder and file when missing, then applies every migration the file has not had,
  // in version order, each with its bookkeeping in one transaction. Throws SqlError naming the
  // file; a failed migration leaves the file as the previous one left it, and the connection
  // closed. An empty file is refused, not taken for a new database: it once held one.
  void open(const QString& filePath, const MigrationList& migrations);
  bool isOpen() const { return m_db != nullptr; }
  void close();

  // values: a JSON array (or null for none) bound to $1, $2, ...; throws SqlError.
  ExecuteResult execute(const QString& sql, const Json& values);
  Json select(const QString& sql, const Json& values);

  // The versions recorded as applied, ascending (for tests and diagnostics).
  QList<int> appliedVersions();

 private:
  void connect(const QString& filePath, int flags);
  // A new database with every migration, made in full before it takes the file's name.
  void create(const QString& filePath, const MigrationList& migrations);
  void migrate(const MigrationList& migrations);

  sqlite3* m_db = nullptr;
};

}  // namespace kelvora
