/*
 * Opens an SQLite file, brings its schema up to date and runs single parameterized statements,
 * with JSON values going in and coming out. open must succeed first: it builds a missing file
 * under a temporary name, connects, and applies the pending migrations, leaving the connection
 * closed if one of these steps fails. execute and select then share one path, in which a Statement
 * is prepared, bindValues fills its placeholders and runStatement steps through the rows. Failures
 * surface as SqlError. The connection in m_db carries an authorizer that blocks attaching other
 * files.
 */
#include "src/sql_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kelvora {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr char kBookkeepingTable[] = "_kelvora_migrations";
constexpr char kBookkeeping[] =
    "CREATE TABLE IF NOT EXISTS _kelvora_migrations (version INTEGER PRIMARY KEY, "
    "description TEXT NOT NULL, checksum TEXT NOT NULL, installed_on TEXT NOT NULL)";

// The connection's last error; a refusal of the authorizer below gets a sentence of its own, and
// a damaged file is named, so that whoever reads the message can find it.
[[noreturn]] void throwLastError(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  if (code == SQLITE_AUTH) {
    throw SqlError("Statements that attach other database files are not allowed.");
  }
  // The low byte of an extended code is the primary one: SQLITE_CORRUPT_INDEX is 779, and 779 &
  // 0xff is 11, SQLITE_CORRUPT.
  if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
    const char* file = sqlite3_db_filename(db, "main");
    const std::string path = file ? file : "";
    const std::string reason = sqlite3_errmsg(db);
    throw SqlError("The database file " + path + " is damaged: " + reason,
                   UserText{QStringLiteral("databaseDamaged"),
                            {{"path", QString::fromStdString(path)},
                             {"reason", QString::fromStdString(reason)}}});
  }
  throw SqlError(sqlite3_errmsg(db));
}

// Finalizes the statement however the scope ends.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_stmt, &tail) != SQLITE_OK) {
      throwLastError(db);
    }
    // Blank or comment-only text prepares without an error but yields no statement.
    if (!m_stmt) throw SqlError("The statement is empty.");
    // Anything after the first statement must be blank or a comment.
    sqlite3_stmt* next = nullptr;
    // "SELECT 1; -- done" gives no second statement and passes; "SELECT 1; DELETE FROM t" gives
    // one and is refused, as is a tail that does not parse.
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    sqlite3_finalize(next);
    if (rc != SQLITE_OK || next) {
      // The destructor does not run when the constructor throws, so the first statement is freed
      // by hand.
      sqlite3_finalize(m_stmt);
      throw SqlError("Only one statement may be given at a time.");
    }
  }
  ~Statement() { sqlite3_finalize(m_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return m_stmt; }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

std::string utf8(const QString& text) { return text.toStdString(); }

// The value number a placeholder stands for: $N and ?N by their number, a bare ? by position.
size_t placeholderNumber(sqlite3_stmt* stmt, int index) {
  // SQLite numbers $ names in order of first appearance: in "a = $2 AND b = $1" index 1 is $2. The
  // value therefore has to be picked by the digits in the name.
  const char* name = sqlite3_bind_parameter_name(stmt, index);
  if (!name) return size_t(index);
  const std::string_view text(name);
  size_t number = 0;
  if (text.size() > 1 && (text[0] == '$' || text[0] == '?')) {
    // The whole rest must be a number above zero, so "$0", "$1a", "$name" and ":id" end in the
    // error below.
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size() && number > 0) return number;
  }
  throw SqlError("The placeholder " + std::string(text) + " is not supported; use $1, $2, ...");
}

void bindValue(sqlite3_stmt* stmt, int index, const Json& value) {
  int rc = SQLITE_OK;
  switch (value.type()) {
    case Json::value_t::null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case Json::value_t::boolean:
      rc = sqlite3_bind_int64(stmt, index, value.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      rc = sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      // SQLite integers are signed 64-bit. 9223372036854775807 still fits; anything larger is
      // bound as a double, which may lose low digits.
      rc = number <= std::uint64_t(std::numeric_limits<std::int64_t>::max())
               ? sqlite3_bind_int64(stmt, index, std::int64_t(number))
               : sqlite3_bind_double(stmt, index, double(number));
      break;
    }
    case Json::value_t::number_float:
      rc = sqlite3_bind_double(stmt, index, value.get<double>());
      break;
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      rc =
          sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    default: {
      // Lists and objects travel as their JSON text.
      const std::string text = toJsonText(value);
      rc =
          sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) throw SqlError(sqlite3_errstr(rc));
}

// Null stands for no values. A repeated placeholder is one parameter in SQLite, so a statement
// using $1 twice needs one value.
void bindValues(sqlite3_stmt* stmt, const Json& values) {
  if (!values.is_null() && !values.is_array()) throw SqlError("The values must be a list.");
  const size_t given = values.is_array() ? values.size() : 0;
  const int count = sqlite3_bind_parameter_count(stmt);
  size_t highest = 0;
  for (int index = 1; index <= count; ++index) {
    const size_t number = placeholderNumber(stmt, index);
    if (number > given) {
      throw SqlError("No value was given for $" + std::to_string(number) + ".");
    }
    highest = std::max(highest, number);
    bindValue(stmt, index, values[number - 1]);
  }
  if (given > highest) {
    throw SqlError(std::to_string(given) + " values were given for " + std::to_string(highest) +
                   " placeholders.");
  }
}

Json columnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return Json(std::int64_t(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
      return Json(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // Asked for after sqlite3_column_text, so that it counts the UTF-8 bytes; the length keeps
      // text containing a zero byte whole.
      const int size = sqlite3_column_bytes(stmt, column);
      if (!text) throw SqlError("Out of memory while reading a text value.");
      return Json(std::string(text, size_t(size)));
    }
    case SQLITE_BLOB: {
      // A blob becomes a list of numbers: the bytes 01 ff give [1, 255]. A list bound by bindValue
      // is stored as text, so the two do not mirror each other.
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      const int size = sqlite3_column_bytes(stmt, column);
      Json list = Json::array();
      // An empty blob comes back as a null pointer.
      for (int i = 0; bytes && i < size; ++i) list.push_back(bytes[i]);
      return list;
    }
    default:
      return Json(nullptr);
  }
}

// Steps through every row; onRow sees each one.
template <typename OnRow>
void runStatement(sqlite3* db, sqlite3_stmt* stmt, OnRow&& onRow) {
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) throwLastError(db);
    onRow(stmt);
  }
}

// Runs several statements from one text, which a migration may hold and Statement refuses.
void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw SqlError(text);
  }
}

// Refuses ATTACH and DETACH, and with them VACUUM INTO: each would let a statement create and
// fill a database file anywhere the process may write, outside the permitted folders.
int refuseAttaching(void*, int action, const char*, const char*, const char*, const char*) {
  // SQLite asks while it prepares a statement, so a refused one never starts; the prepare fails
  // with SQLITE_AUTH, which throwLastError puts into words.
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

[[noreturn]] void damagedBookkeeping(const std::string& what) {
  throw SqlError(std::string("The table ") + kBookkeepingTable +
                 ", which records the applied migrations, is damaged: " + what);
}

// version -> checksum of every migration the file records as applied. Any row that is not a whole
// version with a text checksum makes the table damaged; nothing is written.
std::map<int, std::string> readApplied(sqlite3* db) {
  // Held by pointer so that the try covers the prepare alone; errors while reading rows keep their
  // own message.
  std::unique_ptr<Statement> stmt;
  try {
    std::string sql = "SELECT version, checksum FROM ";
    sql += kBookkeepingTable;
    stmt = std::make_unique<Statement>(db, sql);
  } catch (const SqlError& error) {
    damagedBookkeeping(error.what());  // a column is missing
  }
  std::map<int, std::string> applied;
  runStatement(db, stmt->get(), [&](sqlite3_stmt* row) {
    const Json version = columnValue(row, 0);
    const Json checksum = columnValue(row, 1);
    // The range is checked in 64 bits first, so that get<int> below cannot cut a larger number
    // down to a valid one.
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1 ||
        version.get<std::int64_t>() > std::numeric_limits<int>::max()) {
      damagedBookkeeping("a version is " + toJsonText(version) + ".");
    }
    if (!checksum.is_string()) {
      damagedBookkeeping("the checksum of migration " + toJsonText(version) + " is " +
                         toJsonText(checksum) + ".");
    }
    // CREATE TABLE IF NOT EXISTS accepts a table made without the primary key, where one version
    // can stand twice.
    if (!applied.emplace(version.get<int>(), checksum.get<std::string>()).second) {
      damagedBookkeeping("migration " + toJsonText(version) + " is recorded twice.");
    }
  });
  return applied;
}

std::string checksumOf(const QString& sql) {
  // Hashes the exact UTF-8 text: even a changed space or comment in an applied migration makes the
  // next open fail.
  return QCryptographicHash::hash(sql.toUtf8(), QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace

SqlDatabase::~SqlDatabase() { close(); }

void SqlDatabase::close() {
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

void SqlDatabase::open(const QString& filePath, const MigrationList& migrations) {
  close();
  const QString folder = QFileInfo(filePath).absolutePath();
  if (!QDir().mkpath(folder)) {
    throw SqlError("Could not create the folder " + utf8(QDir::toNativeSeparators(folder)) + ".");
  }
  const std::string shown = utf8(QDir::toNativeSeparators(filePath));
  const QFileInfo file(filePath);
  if (file.exists() && file.isFile() && file.size() == 0) {
    // SQLite would take it for a new database; a file this program made never lies empty.
    throw SqlError(
        "The database file " + shown + " is empty: what it held is gone. It was left as it is.",
        UserText{QStringLiteral("databaseEmpty"), {{"path", QString::fromStdString(shown)}}});
  }
  try {
    if (!file.exists()) create(filePath, migrations);
    // Without SQLITE_OPEN_CREATE a file that vanishes in between gives an error, not a new empty
    // database.
    connect(filePath, SQLITE_OPEN_READWRITE);
    // After create this finds the migrations recorded and just verifies them.
    migrate(migrations);
  } catch (const SqlError& error) {
    close();
    // A message that already names the file goes on unchanged with its UserText; others are
    // wrapped.
    if (std::string_view(error.what()).find(shown) != std::string_view::npos) throw;
    throw SqlError("The database file " + shown + " could not be opened: " + error.what(),
                   UserText{QStringLiteral("databaseUnopenable"),
                            {{"path", QString::fromStdString(shown)},
                             {"reason", QString::fromUtf8(error.what())}}});
  }
}

void SqlDatabase::connect(const QString& filePath, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(utf8(filePath).c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // SQLite can hand back a handle even when opening fails; it must be closed, after its message
    // has been read.
    sqlite3_close_v2(db);
    throw SqlError(message);
  }
  m_db = db;
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_set_authorizer(m_db, refuseAttaching, nullptr);
}

void SqlDatabase::create(const QString& filePath, const MigrationList& migrations) {
  // Made whole beside its place and then moved there, so that an interrupted first start leaves
  // no file behind that a later one would take for a database.
  const QString fresh = filePath + QStringLiteral(".new");
  // A journal left by an interrupted run could be rolled back into the new file of the same name.
  for (const QString& stale : {fresh, fresh + QStringLiteral("-journal")}) QFile::remove(stale);
  connect(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  migrate(migrations);
  close();
  // QFile::rename does not overwrite, so a database that appeared meanwhile stays.
  if (!QFile::rename(fresh, filePath)) {
    QFile::remove(fresh);
    throw SqlError("the new database could not be put in place");
  }
}

void SqlDatabase::migrate(const MigrationList& migrations) {
  // Ordered by version, so pending migrations run in ascending order however the list is sorted.
  // Holds pointers into migrations.
  std::map<int, const Migration*> known;
  for (const Migration& migration : migrations) {
    if (migration.version < 1 || !known.emplace(migration.version, &migration).second) {
      throw SqlError("Migration version " + std::to_string(migration.version) +
                     " is not valid or given twice.");
    }
  }
  exec(m_db, kBookkeeping);
  const std::map<int, std::string> applied = readApplied(m_db);
  // The recorded migrations are checked before a pending one starts, so a mismatch leaves the rest
  // of the schema as it was.
  for (const auto& [version, checksum] : applied) {
    const auto it = known.find(version);
    if (it == known.end()) {
      throw SqlError("The database has migration " + std::to_string(version) +
                     ", which this version of the program does not know.");
    }
    if (checksumOf(it->second->sql) != checksum) {
      throw SqlError("Migration " + std::to_string(version) +
                     " was changed after it had been applied to the database.");
    }
  }
  for (const auto& [version, migration] : known) {
    // Membership counts, not the highest version: with 1 and 3 recorded, a known 2 still runs.
    if (applied.count(version)) continue;
    try {
      // One transaction holds a migration and its record, so both land or neither does; earlier
      // migrations stay when a later one fails. IMMEDIATE takes the write lock up front. The
      // migration's SQL must not begin or end transactions itself.
      exec(m_db, "BEGIN IMMEDIATE");
      exec(m_db, utf8(migration->sql).c_str());
      // When the file's schema changed is the file's own bookkeeping, not a time of the run:
      // SQLite stamps it, in UTC with milliseconds like every stored time.
      Statement record(m_db,
                       "INSERT INTO _kelvora_migrations (version, description, checksum, "
                       "installed_on) VALUES ($1, $2, $3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
      bindValues(record.get(), Json::array({version, utf8(migration->description),
                                            checksumOf(migration->sql)}));
      runStatement(m_db, record.get(), [](sqlite3_stmt*) {});
      exec(m_db, "COMMIT");
    } catch (const SqlError& error) {
      // Autocommit is off only while a transaction is open; BEGIN may have failed, or SQLite may
      // have rolled back already. The raw sqlite3_exec keeps a failing rollback from replacing the
      // first error.
      if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw SqlError("Migration " + std::to_string(version) + " (" + utf8(migration->description) +
                     ") failed: " + error.what());
    }
  }
}

ExecuteResult SqlDatabase::execute(const QString& sql, const Json& values) {
  if (!m_db) throw SqlError("The database is not open.");
  Statement stmt(m_db, utf8(sql));
  bindValues(stmt.get(), values);
  // After an INSERT of three rows, a CREATE TABLE leaves sqlite3_changes64 at 3; the total does
  // not move, so 0 is reported.
  const sqlite3_int64 before = sqlite3_total_changes64(m_db);
  runStatement(m_db, stmt.get(), [](sqlite3_stmt*) {});
  // sqlite3_changes64 keeps the count of an earlier statement when this one changed nothing.
  const bool changed = sqlite3_total_changes64(m_db) != before;
  // The row id is that of the connection's last insert, so it may stem from an earlier call.
  return {changed ? qint64(sqlite3_changes64(m_db)) : 0, qint64(sqlite3_last_insert_rowid(m_db))};
}

Json SqlDatabase::select(const QString& sql, const Json& values) {
  if (!m_db) throw SqlError("The database is not open.");
  Statement stmt(m_db, utf8(sql));
  bindValues(stmt.get(), values);
  Json rows = Json::array();
  runStatement(m_db, stmt.get(), [&rows](sqlite3_stmt* row) {
    Json object = Json::object();
    for (int column = 0, n = sqlite3_column_count(row); column < n; ++column) {
      const char* name = sqlite3_column_name(row, column);
      if (!name) throw SqlError("Out of memory while reading a column name.");
      // Keyed by column name: when two columns share one, as in "SELECT a.id, b.id", the later
      // value wins, so such columns need aliases.
      object[name] = columnValue(row, column);
    }
    rows.push_back(std::move(object));
  });
  return rows;
}

QList<int> SqlDatabase::appliedVersions() {
  QList<int> versions;
  if (!m_db) throw SqlError("The database is not open.");
  // The map yields the versions in ascending order.
  for (const auto& entry : readApplied(m_db)) versions.append(entry.first);
  return versions;
}

}  // namespace kelvora
