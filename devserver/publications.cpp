#include "devserver/publications.h"

#include "devserver/api_failure.h"

namespace kelvora::test {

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
  const std::string& text = slug.get_ref<const std::string&>();
  auto earlier = m_pages.find(text);
  const std::string owner = earlier == m_pages.end() ? by.id : earlier->second.publishedBy;
  m_pages[text] = {document, isoTimestampNow(), owner};
  return text;
}

bool Publications::unpublish(std::string_view slug, const ServerUser& by) {
  auto it = m_pages.find(slug);
  if (it == m_pages.end()) return false;
  if (by.role != Role::Admin && it->second.publishedBy != by.id)
    throw ApiFailure(403, "Only an admin or the user who published a page can remove it.");
  m_pages.erase(it);
  return true;
}

const Json* Publications::find(std::string_view slug) const {
  auto it = m_pages.find(slug);
  return it == m_pages.end() ? nullptr : &it->second.document;
}

Json Publications::toJson() const {
  Json list = Json::array();
  for (const auto& [slug, page] : m_pages)
    list.push_back({{"slug", slug},
                    {"publishedAt", page.publishedAt},
                    {"publishedBy", page.publishedBy},
                    {"document", page.document}});
  return list;
}

void Publications::loadJson(const Json& json) {
  if (!json.is_array()) throw std::runtime_error("published pages: not a list");
  std::map<std::string, Published, std::less<>> pages;
  for (const Json& entry : json) {
    const Json slug = entry.is_object() ? entry.value("slug", Json()) : Json();
    if (!slug.is_string() || !isValidSlug(slug.get_ref<const std::string&>()) ||
        !entry.value("document", Json()).is_object())
      throw std::runtime_error("published pages: an entry without a valid slug and document");
    pages[slug.get<std::string>()] = {entry["document"], entry.value("publishedAt", ""),
                                      entry.value("publishedBy", "")};
  }
  m_pages = std::move(pages);
}

}  // namespace kelvora::test
