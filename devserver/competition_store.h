// The reference server's competitions: per competition, each key's latest value and the revision
// at which it last changed (removed keys are kept as removals), and one revision counter, as rows
// of the server's database. The rule-set library is kept the same way under the id "_library".
#pragma once

#include "core/model/json.h"
#include "devserver/accounts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::test {

class AccountUsage;
class ServerDatabase;

inline constexpr std::string_view kLibraryId = "_library";

class CompetitionStore {
 public:
  CompetitionStore(ServerDatabase& db, AccountUsage& usage) : m_db(db), m_usage(usage) {}

  // One `sync` request of a logged-in user: checks the body, the values and the user's right to
  // send its changes, applies them in order as one new revision in one transaction, and gives the
  // answer's JSON text {ok, rev, items}. Throws ApiFailure (400 for a malformed body or a value
  // its key cannot hold, 403 for changes the user may not make, 507 beyond the account's bound);
  // a refused or failed request changes nothing, and no revision is answered before it is stored.
  std::string sync(const ServerUser& user, const Json& body);

  // The `competitions` list: every competition (not the library), in the order of creation.
  Json list();

  // Marks a competition deleted as a new revision; false when there is no such competition.
  bool markDeleted(std::string_view id);
  // Forgets a competition entirely, as if it had never been uploaded.
  bool purge(std::string_view id);
  // While switched on, uploads of scorers to this competition are refused with 403.
  void refuseScorerUploads(const std::string& id, bool refuse);

  // The current revision, or nothing for an unknown id.
  std::optional<std::int64_t> revision(std::string_view id);
  // Every live key with its value, in the order the keys were first stored; null when unknown.
  Json values(std::string_view id);

 private:
  ServerDatabase& m_db;
  AccountUsage& m_usage;
};

// What an entry costs the account that stores it: its key and its value's JSON text.
inline std::int64_t storedBytes(std::string_view key, std::string_view valueText) {
  return static_cast<std::int64_t>(key.size() + valueText.size());
}

}  // namespace kelvora::test
