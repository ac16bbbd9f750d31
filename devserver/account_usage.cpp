/*
 * Keeps one running byte total per account in memory, read from the database once at construction
 * and then moved only by apply(). A write collects its changes in a Pending, is checked against
 * these totals before its commit and added to them after it.
 */
#include "devserver/account_usage.h"

#include "devserver/api_failure.h"

namespace kelvora::test {
namespace {
constexpr std::int64_t kMiB = 1024 * 1024;
}  // namespace

AccountUsage::AccountUsage(SqliteConnection& db, std::int64_t bound) : m_bound(bound) {
  // UNION ALL keeps equal rows: two entries of 100 bytes by one account count as 200, where a
  // plain UNION would merge them.
  Statement sums(db,
                 "SELECT stored_by, sum(size) FROM (SELECT stored_by, size FROM entries "
                 "UNION ALL SELECT stored_by, size FROM pages) GROUP BY stored_by");
  while (sums.step()) m_usage[sums.text(0)] = sums.integer(1);
}

void AccountUsage::check(const Pending& pending, const std::string& writer) const {
  const auto grown = pending.m_bytes.find(writer);
  // A write that does not grow the writer's total passes even when the total is above the bound,
  // so removing things stays possible.
  if (grown == pending.m_bytes.end() || grown->second <= 0) return;
  if (usage(writer) + grown->second > m_bound)
    throw ApiFailure(507, "This account has stored as much as it may (" +
                              (m_bound >= kMiB ? std::to_string(m_bound / kMiB) + " MiB"
                                               : std::to_string(m_bound) + " bytes") +
                              "); remove something first.");
}

void AccountUsage::apply(const Pending& pending) {
  for (const auto& [account, bytes] : pending.m_bytes) m_usage[account] += bytes;
}

std::int64_t AccountUsage::usage(const std::string& account) const {
  const auto it = m_usage.find(account);
  return it == m_usage.end() ? 0 : it->second;
}

}  // namespace kelvora::test
