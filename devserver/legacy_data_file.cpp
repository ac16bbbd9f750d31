/*
 * Brings a JSON data file into the SQLite database in two steps. The first reads and checks the
 * file, then runs the whole import into a throwaway database and hands back the parsed JSON. The
 * second runs the same import into the real database inside one transaction, records there that it
 * happened, and renames the file. The import helpers share one error style: they throw on
 * malformed data, and the trial run puts the file's path in front of the message. Call the steps
 * in that order, since the second does not check the format or version itself.
 */
#include "devserver/legacy_data_file.h"

#include "devserver/accounts.h"
#include "devserver/competition_store.h"
#include "devserver/publications.h"
#include "devserver/server_database.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace kelvora::test {
namespace {

// Written in the same transaction as the imported rows, so a value other than 0 means the data is
// already in and only the rename may be left to do.
constexpr const char* kMovedSetting = "json_data_file_moved";

[[noreturn]] void malformed(const std::string& what) { throw std::runtime_error(what); }

// An absent key counts as an empty list, but a key that is present with another type, null
// included, is refused. The empty list is static because the result is a reference that must
// outlive the call.
const Json& list(const Json& object, const char* key) {
  static const Json empty = Json::array();
  auto it = object.find(key);
  if (it == object.end()) return empty;
  if (!it->is_array()) malformed(std::string(key) + " is not a list");
  return *it;
}

// An empty string passes; only a missing field, a field of another type or an object that is no
// object at all is refused. The last argument serves the error message alone.
std::string text(const Json& object, const char* key, const char* what) {
  auto it = object.is_object() ? object.find(key) : object.end();
  if (it == object.end() || !it->is_string())
    malformed(std::string(what) + " without the text field \"" + key + "\"");
  return it->get<std::string>();
}

// Callers pass a null Json for an absent field, which fails here, so such fields are required. A
// number written as 3.0 is parsed as floating point and is refused too.
std::int64_t whole(const Json& value, const char* what) {
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
    malformed(std::string(what) + " is not a whole number, 0 or more");
  return value.get<std::int64_t>();
}

// Users are inserted plainly, so a row that breaks a database constraint fails the import, while
// for sessions and upload tokens a later row replaces the one it conflicts with.
void importAccounts(SqliteConnection& db, const Json& accounts, std::int64_t nowMs) {
  if (!accounts.is_object()) malformed("the accounts are not a JSON object");
  Statement user(db,
                 "INSERT INTO users(id, username, folded, name, role, password_hash) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  std::int64_t users = 0;
  for (const Json& entry : list(accounts, "users")) {
    const std::string username = text(entry, "username", "a user");
    const std::string role = text(entry, "role", "a user");
    // The role is parsed only to check it; the row keeps the file's own text.
    if (!parseRole(role)) malformed("the user " + username + " has an unknown role");
    // SQLite takes no new bindings on a statement that has run until it is reset, so each loop
    // resets before it binds.
    user.reset();
    user.bindAll(text(entry, "id", "a user"), username, foldCase(username),
                 text(entry, "name", "a user"), role, text(entry, "passwordHash", "a user"))
        .run();
    ++users;
  }
  Statement session(db,
                    "INSERT OR REPLACE INTO sessions(digest, user_id, last_used) "
                    "VALUES(?1, ?2, ?3)");
  for (const Json& entry : list(accounts, "sessions")) {
    // Sessions of files written before their use was kept count as used now.
    const Json lastUsed = entry.is_object() ? entry.value("lastUsed", Json(nowMs)) : Json();
    // An entry that is not an object became null above and is refused here, before its other
    // fields are read.
    if (!lastUsed.is_number_integer()) malformed("a session's lastUsed is not a whole number");
    session.reset();
    session
        .bindAll(text(entry, "digest", "a session"), text(entry, "userId", "a session"),
                 lastUsed.get<std::int64_t>())
        .run();
  }
  Statement token(db, "INSERT OR REPLACE INTO upload_tokens(digest, user_id) VALUES(?1, ?2)");
  for (const Json& entry : list(accounts, "uploadTokens")) {
    token.reset();
    token
        .bindAll(text(entry, "digest", "an upload token"), text(entry, "userId", "an upload token"))
        .run();
  }
  // An absent counter starts at 1, while a present one must be a whole number.
  const std::int64_t next = whole(accounts.value("nextUserNumber", Json(1)), "nextUserNumber");
  Statement setting(db, "INSERT INTO settings(name, value) VALUES('next_user_number', ?1)");
  // The counter ends up above the number of imported users even if the file's value lags: with 3
  // users and a stored 2, max(2, 3 + 1) gives 4.
  setting.bind(1, std::max(next, users + 1)).run();
}

// Each competition row goes in before its entries, because they refer to it by the row number the
// database gives it and not by its text id.
void importCompetitions(SqliteConnection& db, const Json& competitions) {
  if (!competitions.is_object()) malformed("the competition data are not a JSON object");
  Statement competition(
      db,
      "INSERT INTO competitions(id, rev, created_by, updated_by_name, updated_at) "
      "VALUES(?1, ?2, ?3, ?4, ?5)");
  Statement entry(db,
                  "INSERT INTO entries(competition, key, value, rev, stored_by, size) "
                  "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  for (const Json& stored : list(competitions, "competitions")) {
    const std::string id = text(stored, "id", "a competition");
    const std::string creator = text(stored, "createdBy", "a competition");
    competition.reset();
    competition
        .bindAll(id, whole(stored.value("rev", Json()), "a revision"), creator,
                 text(stored, "updatedByName", "a competition"),
                 text(stored, "updatedAt", "a competition"))
        .run();
    // Read this before any entry is inserted, since SQLite remembers only the connection's latest
    // inserted row.
    const std::int64_t number = db.lastInsertId();
    for (const Json& item : list(stored, "entries")) {
      const std::string key = text(item, "key", "an entry");
      // A missing value and a JSON null are treated alike: both are stored as SQL NULL and add an
      // empty text to the entry's size.
      const Json value = item.value("value", Json());
      const std::string valueText = value.is_null() ? std::string() : toJsonText(value);
      entry.reset();
      entry.bind(1, number).bind(2, key);
      if (value.is_null())
        entry.bindNull(3);
      else
        entry.bind(3, valueText);
      // Who stored each entry was never kept: it counts against the competition's creator.
      entry.bind(4, whole(item.value("rev", Json()), "a revision"))
          .bind(5, creator)
          .bind(6, storedBytes(key, valueText))
          .run();
    }
  }
  // An id listed twice is no fault here; the repeated row is skipped if it conflicts with the
  // first.
  Statement refused(db, "INSERT OR IGNORE INTO scorer_refused(id) VALUES(?1)");
  for (const Json& id : list(competitions, "scorerUploadsRefused")) {
    if (!id.is_string()) malformed("scorerUploadsRefused holds something other than text");
    refused.reset();
    refused.bind(1, id.get_ref<const std::string&>()).run();
  }
}

// The file names one user per page, so the fourth parameter fills both the publisher and the user
// whose storage the page counts against.
void importPages(SqliteConnection& db, const Json& pages) {
  if (!pages.is_array()) malformed("the published pages are not a list");
  Statement page(db,
                 "INSERT OR REPLACE INTO pages(slug, document, published_at, published_by, "
                 "stored_by, size) VALUES(?1, ?2, ?3, ?4, ?4, ?5)");
  for (const Json& entry : pages) {
    const Json slug = entry.is_object() ? entry.value("slug", Json()) : Json();
    // The order of the tests matters: an entry that is no object has a null slug and stops at the
    // first one, so its document is never looked up.
    if (!slug.is_string() || !isValidSlug(slug.get_ref<const std::string&>()) ||
        !entry.value("document", Json()).is_object())
      malformed("a published page without a valid slug and document");
    const std::string document = toJsonText(entry["document"]);
    page.reset();
    // A missing time or publisher becomes empty text, but one of another type makes the JSON
    // library throw.
    page.bindAll(slug.get_ref<const std::string&>(), document, entry.value("publishedAt", ""),
                 entry.value("publishedBy", ""),
                 storedBytes(slug.get_ref<const std::string&>(), document))
        .run();
  }
}

// Missing sections count as empty. The trial and the real import both come through here, so a
// check added to a helper applies to both.
void importData(SqliteConnection& db, const Json& data, std::int64_t nowMs) {
  importAccounts(db, data.value("accounts", Json::object()), nowMs);
  importCompetitions(db, data.value("competitions", Json::object()));
  importPages(db, data.value("published", Json::array()));
}

void renameAside(const std::string& path) {
  const std::string aside = path + ".imported";
  // For data.json the new name is data.json.imported. On POSIX, a file already there under that
  // name is replaced.
  if (std::rename(path.c_str(), aside.c_str()) != 0)
    throw std::runtime_error("cannot move " + path + " aside: " + std::strerror(errno));
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent path, and its folder is the current one.
  if (folder.empty()) folder = ".";
  // Syncing the folder makes the rename itself last through a power cut. It is best effort: the
  // rename has already happened, so a folder that cannot be opened is no error.
  if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::optional<Json> readDataFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the data file " + path);
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read the data file " + path);
  try {
    return parseJson(content.str());
  } catch (const JsonError& fault) {
    throw std::runtime_error("the data file " + path + " is not valid JSON: " + fault.what());
  }
}

std::optional<Json> readEarlierDataFile(const std::string& path, std::int64_t nowMs) {
  if (path.empty()) return std::nullopt;
  std::optional<Json> json = readDataFile(path);
  if (!json) return std::nullopt;
  // Throws every time, so the checks below need no return after calling it.
  auto fail = [&](const std::string& why) {
    throw std::runtime_error("the data file " + path + " cannot be used: " + why);
  };
  if (!json->is_object() || json->value("format", Json()) != Json("kelvora-reference-server"))
    fail("not a data file of this server");
  if (json->value("version", Json()) != Json(1))
    fail("a data file version this server does not know");
  // A trial run into a database in memory finds every fault before the real one is touched.
  try {
    ServerDatabase trial(ServerDatabaseOptions{});
    importData(trial.connection(), *json, nowMs);
  } catch (const nlohmann::json::exception& fault) {
    // An exception thrown inside one handler is not caught by the next one, so the path is put in
    // front of the message only once.
    fail(std::string("malformed data file: ") + fault.what());
  } catch (const std::runtime_error& fault) {
    fail(fault.what());
  }
  return json;
}

void moveDataFileOver(const std::string& path, const Json& data, ServerDatabase& db,
                      std::int64_t nowMs) {
  // Skipping the import when the setting is there lets a start that was cut off between commit and
  // rename finish with the rename alone, although the database is no longer empty.
  if (db.setting(kMovedSetting, 0) == 0) {
    if (!db.holdsNothing())
      throw std::runtime_error("the data file " + path + " cannot be moved into " + db.path() +
                               ", which already holds data; move one of the two away");
    Transaction transaction(db.connection());
    importData(db.connection(), data, nowMs);
    // Setting the mark before the commit ties it to the rows: a crash leaves either both or
    // neither.
    db.setSetting(kMovedSetting, 1);
    transaction.commit();
  }
  // The rename must come after the commit. The other way round, a crash in between would leave the
  // data in neither the database nor a file the next start looks for.
  renameAside(path);
}

}  // namespace kelvora::test
