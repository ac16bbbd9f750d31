/*
 * Keeps each competition as entries of key and JSON text, marked with the revision that last wrote
 * them, and answers a sync with what changed since the revision the client names. sync() reads the
 * whole request, checks the user's rights, writes the changes in one transaction and builds the
 * answer from the stored rows. Writes go through EntryWriter, whose costs reach the shared m_usage
 * only after the commit. The rule-set library lives in the same tables under kLibraryId, with its
 * own rules for keys and rights.
 */
#include "devserver/competition_store.h"

#include "devserver/account_usage.h"
#include "devserver/api_failure.h"
#include "devserver/change_values.h"
#include "devserver/server_database.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelvora::test {
namespace {

// Far beyond the generated ids and keys of the program; what is stored stays within reason.
constexpr std::size_t kMaxIdBytes = 256;
constexpr std::size_t kMaxKeyBytes = 1024;

struct SyncRequest {
  std::string id;
  std::int64_t since = 0;
  std::vector<std::pair<std::string, Json>> changes;
};

// Checks the whole request before anything is written, so one bad change refuses all of them.
SyncRequest readSyncRequest(const Json& body) {
  if (!body.is_object()) throw ApiFailure(400, "The sync request is not a JSON object.");
  SyncRequest request;
  auto id = body.find("competition");
  if (id == body.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
      id->get_ref<const std::string&>().size() > kMaxIdBytes)
    throw ApiFailure(400, "The sync request needs the competition id as text.");
  request.id = id->get<std::string>();

  auto since = body.find("since");
  // The JSON library holds non-negative numbers it parses as unsigned, so these are compared as
  // such: 9223372036854775808 is one above INT64_MAX and would turn negative if it were read as
  // signed first.
  if (since == body.end() || !since->is_number_integer() ||
      (since->is_number_unsigned() ? since->get<std::uint64_t>() > INT64_MAX
                                   : since->get<std::int64_t>() < 0))
    throw ApiFailure(400, "since must be a whole number, 0 or more.");
  request.since = since->get<std::int64_t>();

  auto changes = body.find("changes");
  if (changes == body.end() || !changes->is_array())
    throw ApiFailure(400, "changes must be a list.");
  const bool library = request.id == kLibraryId;
  for (const Json& change : *changes) {
    if (!change.is_object()) throw ApiFailure(400, "Each change must be a JSON object.");
    auto key = change.find("key");
    if (key == change.end() || !key->is_string() || key->get_ref<const std::string&>().empty() ||
        key->get_ref<const std::string&>().size() > kMaxKeyBytes)
      throw ApiFailure(400, "Each change needs its key as text.");
    const std::string& keyText = key->get_ref<const std::string&>();
    // A change without a value counts as null, which removes the key.
    Json value = change.value("value", Json());
    if (library) {
      // The bare prefix "rs:" is refused too; at least one character of id must follow it.
      if (keyText.size() <= 3 || keyText.compare(0, 3, "rs:") != 0)
        throw ApiFailure(400, "Library changes need keys of the form rs:<id>.");
      if (!value.is_null() && !value.is_object())
        throw ApiFailure(400, "A library rule set must be a JSON object, or null to remove it.");
    } else if (auto refusal = refuseChangeValue(keyText, value)) {
      throw ApiFailure(400, *refusal);
    }
    request.changes.emplace_back(keyText, std::move(value));
  }
  return request;
}

// `creator` is the id of the user who created the competition, empty for a new one.
void checkMayChange(const ServerUser& user, const SyncRequest& request, bool scorerRefused,
                    const std::string& creator) {
  // A request without changes only reads, which is open to every role.
  if (request.changes.empty()) return;
  if (request.id == kLibraryId) {
    if (user.role != Role::Admin)
      throw ApiFailure(403, "Only an admin can change the rule-set library.");
    return;
  }
  if (user.role == Role::Viewer) throw ApiFailure(403, "Viewers cannot change competitions.");
  if (user.role == Role::Scorer && scorerRefused)
    throw ApiFailure(403, "This competition takes no more changes from scorers.");
  // The key alone counts, whatever its value, so setting deleted to false or null needs the same
  // right as deleting.
  const bool deletes = std::any_of(request.changes.begin(), request.changes.end(),
                                   [](const auto& change) { return change.first == "deleted"; });
  // The creator is empty while the competition does not exist yet, so a scorer may send the key
  // with the first upload. Later, a scorer with the id user-3 is refused on a competition created
  // by user-2.
  if (deletes && user.role != Role::Admin && !creator.empty() && creator != user.id)
    throw ApiFailure(403, "Only an admin or the user who created a competition can delete it.");
}

struct CompetitionRow {
  std::int64_t number = 0;
  std::int64_t rev = 0;
  std::string createdBy;
  bool deleted = false;
};

// The left join still gives a row when there is no deleted entry; only a stored value of true
// marks the competition as deleted, not null or false.
std::optional<CompetitionRow> findCompetition(SqliteConnection& db, std::string_view id) {
  Statement find(db,
                 "SELECT c.number, c.rev, c.created_by, d.value FROM competitions c LEFT JOIN "
                 "entries d ON d.competition = c.number AND d.key = 'deleted' WHERE c.id = ?1");
  find.bind(1, id);
  if (!find.step()) return std::nullopt;
  return CompetitionRow{find.integer(0), find.integer(1), find.text(2), find.view(3) == "true"};
}

// Writes entries of one competition at one revision, and keeps count of what they cost.
class EntryWriter {
 public:
  EntryWriter(SqliteConnection& db, std::int64_t competition, std::int64_t rev)
      : m_old(db, "SELECT stored_by, size FROM entries WHERE competition = ?1 AND key = ?2"),
        m_put(db,
              "INSERT INTO entries(competition, key, value, rev, stored_by, size) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(competition, key) DO UPDATE SET "
              "value = excluded.value, rev = excluded.rev, stored_by = excluded.stored_by, "
              "size = excluded.size"),
        m_competition(competition),
        m_rev(rev) {}

  // `by` empty: stored by the server itself, at no account's cost.
  void put(const std::string& key, const Json& value, const std::string& by) {
    // SQLite takes no new bindings on a statement that has been stepped and not reset, and both
    // statements serve every put of this writer.
    m_old.reset();
    m_old.bindAll(m_competition, key);
    // Gives the old cost back to whoever stored the entry: if user-2 replaces 100 bytes of user-1
    // with 120, the pending changes are -100 and +120. A key that comes twice in one request is
    // handled the same way, as the second put finds the row of the first.
    if (m_old.step()) m_pending.add(m_old.text(0), -m_old.integer(1));
    m_old.reset();
    m_put.reset();
    m_put.bindAll(m_competition, key);
    std::string text;
    if (value.is_null()) {
      // The row stays, with no value and the new revision, so that clients asking for changes
      // since an older revision learn of the removal.
      m_put.bindNull(3);
    } else {
      text = toJsonText(value);
      m_put.bind(3, text);
    }
    const std::int64_t size = storedBytes(key, text);
    m_put.bind(4, m_rev).bind(5, by).bind(6, size).run();
    // Pending ignores an empty account, so what the server stores itself costs nobody.
    m_pending.add(by, size);
  }

  const AccountUsage::Pending& pending() const { return m_pending; }

 private:
  Statement m_old;
  Statement m_put;
  std::int64_t m_competition;
  std::int64_t m_rev;
  AccountUsage::Pending m_pending;
};

void finishRevision(SqliteConnection& db, std::int64_t competition, std::int64_t rev,
                    const std::string* byName) {
  Statement update(db,
                   "UPDATE competitions SET rev = ?2, updated_at = ?3, "
                   "updated_by_name = coalesce(?4, updated_by_name) WHERE number = ?1");
  update.bindAll(competition, rev, isoTimestampNow());
  // Left unbound, the parameter is NULL in SQLite, and coalesce keeps the name of the last user
  // who made a change.
  if (byName) update.bind(4, *byName);
  update.run();
}

void appendAnswerStart(std::string& out, std::int64_t rev) {
  out += R"({"ok":true,"rev":)";
  out += std::to_string(rev);
  out += R"(,"items":[)";
}

void appendItem(std::string& out, bool first, std::string_view key, std::string_view valueText) {
  if (!first) out += ',';
  out += R"({"key":)";
  // The key is quoted and escaped here, while valueText goes in as it is and must already be JSON
  // text, as the stored values are.
  out += toJsonText(Json(std::string(key)));
  out += R"(,"value":)";
  out += valueText;
  out += '}';
}

// The whole answer for a deleted competition, whatever revision the client asked from; its other
// entries are not sent.
std::string deletedAnswer(std::int64_t rev) {
  std::string out;
  appendAnswerStart(out, rev);
  appendItem(out, true, "deleted", "true");
  return out + "]}";
}

}  // namespace

std::string CompetitionStore::sync(const ServerUser& user, const Json& body) {
  SyncRequest request = readSyncRequest(body);
  const bool library = request.id == kLibraryId;
  SqliteConnection& db = m_db.connection();
  std::optional<CompetitionRow> row = findCompetition(db, request.id);
  bool refused = false;
  if (!library) {
    // Looked up by id whether or not the competition exists, so a refusal also stops a scorer from
    // creating it.
    Statement find(db, "SELECT 1 FROM scorer_refused WHERE id = ?1");
    refused = find.bind(1, request.id).step();
  }
  // Comes before the answer for deleted competitions, so a viewer who sends changes to one gets
  // 403 and not that answer.
  checkMayChange(user, request, refused, row ? row->createdBy : std::string());
  // A deleted competition stays deleted: late changes to it are not kept.
  if (row && !library && row->deleted) return deletedAnswer(row->rev);

  // Reading creates nothing: an unknown id without changes is answered with revision 0 and no
  // items.
  if (!request.changes.empty()) {
    Transaction transaction(db);
    if (!row) {
      Statement create(db,
                       "INSERT INTO competitions(id, rev, created_by, updated_by_name, updated_at) "
                       "VALUES(?1, 0, ?2, '', '')");
      create.bindAll(request.id, user.id).run();
      row = CompetitionRow{db.lastInsertId(), 0, user.id, false};
    }
    // All changes of a request share one revision. Three changes to a competition at 7 are stored
    // at 8: a client asking since 7 gets all three, one asking since 8 gets none. A new
    // competition starts at 0, so its first changes get 1.
    const std::int64_t rev = row->rev + 1;
    EntryWriter writer(db, row->number, rev);
    for (const auto& [key, value] : request.changes) {
      writer.put(key, value, user.id);
      if (key == "deleted") row->deleted = value.is_boolean() && value.get<bool>();
    }
    // Checked after the puts, because only they know what the replaced entries give back, and
    // before the commit, so that a refusal leaves the changes uncommitted.
    m_usage.check(writer.pending(), user.id);
    finishRevision(db, row->number, rev, &user.name);
    transaction.commit();
    m_usage.apply(writer.pending());
    row->rev = rev;
    if (!library && row->deleted) return deletedAnswer(rev);
  }

  // Read back after the write, so a client that asks since its old revision also gets its own
  // changes.
  std::string out;
  appendAnswerStart(out, row ? row->rev : 0);
  if (row) {
    // A revision this server never gave (its data were reset) counts as none: send everything.
    const std::int64_t since = request.since > row->rev ? 0 : request.since;
    // A client starting from 0 has nothing to remove, so removed keys are left out for it. Others
    // get them as null: a key removed at revision 5 is sent to a client asking since 3.
    Statement items(db, since == 0 ? "SELECT key, value FROM entries WHERE competition = ?1 AND "
                                     "value IS NOT NULL ORDER BY number"
                                   : "SELECT key, coalesce(value, 'null') FROM entries WHERE "
                                     "competition = ?1 AND rev > ?2 ORDER BY number");
    items.bind(1, row->number);
    // Only the second query has a ?2; binding it on the first would fail.
    if (since > 0) items.bind(2, since);
    for (bool first = true; items.step(); first = false)
      appendItem(out, first, items.view(0), items.view(1));
  }
  return out + "]}";
}

Json CompetitionStore::list() {
  Statement rows(m_db.connection(),
                 "SELECT c.id, c.rev, c.updated_at, c.created_by, c.updated_by_name, m.value, "
                 "d.value FROM competitions c "
                 "LEFT JOIN entries m ON m.competition = c.number AND m.key = 'meta' "
                 "LEFT JOIN entries d ON d.competition = c.number AND d.key = 'deleted' "
                 "WHERE c.id <> ?1 ORDER BY c.number");
  rows.bind(1, kLibraryId);
  Json list = Json::array();
  while (rows.step()) {
    Json entry{
        {"id", rows.text(0)}, {"name", ""}, {"rev", rows.integer(1)}, {"updatedAt", rows.text(2)}};
    // Without a meta value, because it was never stored or was removed, the competition is still
    // listed, with an empty name.
    const Json meta = rows.isNull(5) ? Json() : parseJson(rows.view(5));
    if (meta.is_object()) {
      if (auto name = meta.find("name"); name != meta.end() && name->is_string())
        entry["name"] = *name;
      auto details = meta.find("competition");
      if (details != meta.end() && details->is_object()) {
        auto dates = details->find("dates");
        if (dates != details->end() && dates->is_string() &&
            !dates->get_ref<const std::string&>().empty())
          entry["dates"] = *dates;
      }
    }
    // Deleted competitions stay in the list; the member is present only for them.
    if (rows.view(6) == "true") entry["deleted"] = true;
    entry["createdBy"] = rows.text(3);
    entry["updatedByName"] = rows.text(4);
    list.push_back(std::move(entry));
  }
  return list;
}

bool CompetitionStore::markDeleted(std::string_view id) {
  SqliteConnection& db = m_db.connection();
  // The library counts as not found here, so it cannot be marked deleted.
  std::optional<CompetitionRow> row = id == kLibraryId ? std::nullopt : findCompetition(db, id);
  if (!row) return false;
  // Already deleted is a success without a new revision, so repeated calls change nothing.
  if (row->deleted) return true;
  Transaction transaction(db);
  EntryWriter writer(db, row->number, row->rev + 1);
  // Stored at no account's cost, so this can only lower a total and needs no check against the
  // bound.
  writer.put("deleted", true, {});
  finishRevision(db, row->number, row->rev + 1, nullptr);
  transaction.commit();
  m_usage.apply(writer.pending());
  return true;
}

// Unlike markDeleted, this leaves no trace of the id, and a later upload creates it anew from
// revision 1. A client that still names revision 40 is then ahead of the server, and sync sends it
// everything.
bool CompetitionStore::purge(std::string_view id) {
  SqliteConnection& db = m_db.connection();
  std::optional<CompetitionRow> row = findCompetition(db, id);
  if (!row) return false;
  // The costs are summed per account before the delete and taken off the totals only once it is
  // committed.
  AccountUsage::Pending freed;
  Transaction transaction(db);
  Statement costs(db,
                  "SELECT stored_by, sum(size) FROM entries WHERE competition = ?1 GROUP BY "
                  "stored_by");
  costs.bind(1, row->number);
  while (costs.step()) freed.add(costs.text(0), -costs.integer(1));
  costs.reset();
  Statement remove(db, "DELETE FROM competitions WHERE number = ?1");
  remove.bind(1, row->number).run();
  transaction.commit();
  m_usage.apply(freed);
  return true;
}

void CompetitionStore::refuseScorerUploads(const std::string& id, bool refuse) {
  // Both statements may be repeated: refusing twice keeps one row, and allowing an id that was not
  // refused deletes none.
  Statement change(m_db.connection(), refuse ? "INSERT OR IGNORE INTO scorer_refused(id) VALUES(?1)"
                                             : "DELETE FROM scorer_refused WHERE id = ?1");
  change.bind(1, id).run();
}

std::optional<std::int64_t> CompetitionStore::revision(std::string_view id) {
  Statement find(m_db.connection(), "SELECT rev FROM competitions WHERE id = ?1");
  find.bind(1, id);
  if (!find.step()) return std::nullopt;
  return find.integer(0);
}

Json CompetitionStore::values(std::string_view id) {
  const std::optional<CompetitionRow> row = findCompetition(m_db.connection(), id);
  // An unknown id gives JSON null, while a competition whose keys are all removed gives an empty
  // object.
  if (!row) return Json();
  Statement entries(m_db.connection(),
                    "SELECT key, value FROM entries WHERE competition = ?1 AND value IS NOT NULL "
                    "ORDER BY number");
  entries.bind(1, row->number);
  Json values = Json::object();
  while (entries.step()) values[entries.text(0)] = parseJson(entries.view(1));
  return values;
}

}  // namespace kelvora::test
