// What each account has stored (entries and published pages, counted in bytes of key and JSON
// text), and the bound a write must stay within. Entries count against the account that stored
// them last; overwriting another's entry moves its cost to the writer.
#pragma once

#include "devserver/sqlite_connection.h"

#include <cstdint>
#include <map>
#include <string>

namespace kelvora::test {

class AccountUsage {
 public:
  // Sums what the database holds per account.
  AccountUsage(SqliteConnection& db, std::int64_t bound);

  // The changes of one write, kept apart until it is committed.
  class Pending {
   public:
    void add(const std::string& account, std::int64_t bytes) {
      if (!account.empty()) m_bytes[account] += bytes;
    }

   private:
    friend class AccountUsage;
    std::map<std::string, std::int64_t> m_bytes;
  };

  // Throws ApiFailure 507 when the write makes the writer's usage grow beyond the bound.
  void check(const Pending& pending, const std::string& writer) const;
  // After the commit.
  void apply(const Pending& pending);
  std::int64_t usage(const std::string& account) const;

 private:
  std::int64_t m_bound;
  std::map<std::string, std::int64_t> m_usage;
};

}  // namespace kelvora::test
