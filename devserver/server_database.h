// The reference server's data file: an SQLite database of its own kind (accounts, sessions,
// competitions with one row per entry, published pages), checked whole when it is opened.
#pragma once

#include "devserver/sqlite_connection.h"

#include <cstdint>
#include <string>

namespace kelvora::test {

struct ServerDatabaseOptions {
  std::string path;  // empty: in memory
  // Above 0, the most pages of 4 KiB the file may grow to; writes beyond fail as on a full disk.
  std::int64_t maxPages = 0;
};

class ServerDatabase {
 public:
  // Opens or creates the file and checks that it is this server's, of a version it knows, and
  // whole. Throws std::runtime_error naming the file and the fault; the file is then not changed.
  explicit ServerDatabase(const ServerDatabaseOptions& options);

  SqliteConnection& connection() { return m_db; }
  const std::string& path() const { return m_path; }
  // Whether nothing was ever stored: no user, competition or page.
  bool holdsNothing();

  // A value of the server's own bookkeeping (the next user number, whether the old data file was
  // moved over); `fallback` when it was never set.
  std::int64_t setting(std::string_view name, std::int64_t fallback);
  void setSetting(std::string_view name, std::int64_t value);

 private:
  std::string m_path;
  SqliteConnection m_db;
};

}  // namespace kelvora::test
