// The reference server's competitions: per competition, each key's latest value and the revision
// at which it last changed (removed keys are kept as removals), and one revision counter. The
// rule-set library is kept the same way under the id "_library".
#pragma once

#include "core/model/json.h"
#include "devserver/accounts.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvora::test {

inline constexpr std::string_view kLibraryId = "_library";

class CompetitionStore {
 public:
  // One `sync` request of a logged-in user: checks the body and the user's right to send its
  // changes, applies them in order as one new revision, and gives the answer {ok, rev, items}.
  // Throws ApiFailure (400 for a malformed body, 403 for changes the user may not make); a
  // refused request changes nothing.
  Json sync(const ServerUser& user, const Json& body);

  // The `competitions` list: every competition (not the library), in the order of creation.
  Json list() const;

  // Marks a competition deleted as a new revision; false when there is no such competition.
  bool markDeleted(std::string_view id);
  // Forgets a competition entirely, as if it had never been uploaded.
  bool purge(std::string_view id);
  // While switched on, uploads of scorers to this competition are refused with 403.
  void refuseScorerUploads(const std::string& id, bool refuse);

  // The current revision, or nothing for an unknown id.
  std::optional<std::int64_t> revision(std::string_view id) const;
  // Every live key with its value, in the order the keys were first stored; null when unknown.
  Json values(std::string_view id) const;

  // The data file's form, and back; loadJson throws std::runtime_error for a malformed one.
  Json toJson() const;
  void loadJson(const Json& json);

 private:
  struct Entry {
    std::string key;
    Json value;  // null: removed
    std::int64_t rev = 0;
  };
  struct Competition {
    std::string id;
    std::int64_t rev = 0;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
    std::string createdBy;
    std::string updatedByName;
    std::string updatedAt;

    const Json* value(const std::string& key) const;
    void put(const std::string& key, Json value);
    bool deleted() const;
  };

  Competition* find(std::string_view id);
  const Competition* find(std::string_view id) const;

  std::vector<Competition> m_competitions;
  std::set<std::string, std::less<>> m_scorerRefused;
};

}  // namespace kelvora::test
