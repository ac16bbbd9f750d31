// Published results documents, each under its slug, as the public pages show them; kept in the
// server's database. A page belongs to its first publisher.
#pragma once

#include "core/model/json.h"
#include "devserver/accounts.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvora::test {

class AccountUsage;
class ServerDatabase;

// A slug the server accepts: 1 to 100 characters of a-z and 0-9 in runs joined by single "-".
bool isValidSlug(std::string_view slug);

class Publications {
 public:
  Publications(ServerDatabase& db, AccountUsage& usage) : m_db(db), m_usage(usage) {}

  // Stores the document under its slug, replacing an earlier one. Throws ApiFailure 400 when it
  // is not a results document ("format" "kelvora-results", version 1, a valid slug), 403 when the
  // page is another user's and `by` is no admin, 507 beyond the account's bound.
  std::string publish(const Json& document, const ServerUser& by);
  // False when nothing was published under the slug. Throws ApiFailure 403 unless `by` is an
  // admin or the page's publisher.
  bool unpublish(std::string_view slug, const ServerUser& by);
  std::optional<Json> find(std::string_view slug);

 private:
  ServerDatabase& m_db;
  AccountUsage& m_usage;
};

}  // namespace kelvora::test
