/*
 * Stores, removes and finds published pages by slug, keeping each user's storage totals in step
 * with the rows. Both changing operations read the existing row, check the caller's right to it,
 * collect the size changes, write, commit, and only then apply those changes to the totals. An
 * exception on the way therefore leaves the totals untouched.
 */
#include "devserver/publications.h"

#include "devserver/account_usage.h"
#include "devserver/api_failure.h"
#include "devserver/competition_store.h"
#include "devserver/server_database.h"

namespace kelvora::test {

// Accepts 1 to 100 characters: "spring-cup-2" passes, while "Cup", "-cup", "cup-" and
// "spring--cup" fail.
bool isValidSlug(std::string_view slug) {
  if (slug.empty() || slug.size() > 100 || slug.front() == '-' || slug.back() == '-') return false;
  char previous = '\0';
  for (char c : slug) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word && (c != '-' || previous == '-')) return false;
    previous = c;
  }
  return true;
}

std::string Publications::publish(const Json& document, const ServerUser& by) {
  if (!document.is_object() || document.value("format", Json()) != Json("kelvora-results"))
    throw ApiFailure(400, "This is not a results document (format kelvora-results).");
  if (document.value("version", Json()) != Json(1))
    throw ApiFailure(400, "Only version 1 of the results document is understood.");
  const Json slug = document.value("slug", Json());
  if (!slug.is_string() || !isValidSlug(slug.get_ref<const std::string&>()))
    throw ApiFailure(400, "The slug must be lower-case letters and digits joined by hyphens.");
  // Refers into the local copy of the slug, which lives until the function returns.
  const std::string& text = slug.get_ref<const std::string&>();

  SqliteConnection& db = m_db.connection();
  Transaction transaction(db);
  AccountUsage::Pending pending;
  Statement earlier(db, "SELECT published_by, stored_by, size FROM pages WHERE slug = ?1");
  earlier.bind(1, text);
  // A new page belongs to the caller. An existing one keeps its first publisher, even when an
  // admin publishes over it, and the update below leaves that column out.
  std::string publisher = by.id;
  if (earlier.step()) {
    publisher = earlier.text(0);
    if (publisher != by.id && by.role != Role::Admin)
      throw ApiFailure(403, "Only an admin or the user who published a page can publish over it.");
    // The old size is given back to whoever stored it and the new one charged to the caller: if an
    // admin replaces a user's 500 bytes with 700, the user gets -500 and the admin +700.
    pending.add(earlier.text(1), -earlier.integer(2));
  }
  earlier.reset();
  const std::string documentText = toJsonText(document);
  const std::int64_t size = storedBytes(text, documentText);
  pending.add(by.id, size);
  // Checked with the old size already given back, and before the write, so a refusal changes
  // nothing.
  m_usage.check(pending, by.id);
  Statement put(db,
                "INSERT INTO pages(slug, document, published_at, published_by, stored_by, size) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(slug) DO UPDATE SET "
                "document = excluded.document, published_at = excluded.published_at, "
                "stored_by = excluded.stored_by, size = excluded.size");
  put.bindAll(text, documentText, isoTimestampNow(), publisher, by.id, size).run();
  transaction.commit();
  m_usage.apply(pending);
  return text;
}

bool Publications::unpublish(std::string_view slug, const ServerUser& by) {
  SqliteConnection& db = m_db.connection();
  Transaction transaction(db);
  Statement page(db, "SELECT published_by, stored_by, size FROM pages WHERE slug = ?1");
  page.bind(1, slug);
  // An unknown slug is reported as false and not as an error, before any question of rights.
  if (!page.step()) return false;
  if (by.role != Role::Admin && page.view(0) != by.id)
    throw ApiFailure(403, "Only an admin or the user who published a page can remove it.");
  AccountUsage::Pending freed;
  freed.add(page.text(1), -page.integer(2));
  // Ends the read before the row is deleted; the columns needed from it have been used by now.
  page.reset();
  Statement remove(db, "DELETE FROM pages WHERE slug = ?1");
  remove.bind(1, slug).run();
  transaction.commit();
  m_usage.apply(freed);
  return true;
}

std::optional<Json> Publications::find(std::string_view slug) {
  Statement page(m_db.connection(), "SELECT document FROM pages WHERE slug = ?1");
  page.bind(1, slug);
  if (!page.step()) return std::nullopt;
  return parseJson(page.view(0));
}

}  // namespace kelvora::test
