// Published results documents, each under its slug, as the public pages show them.
#pragma once

#include "core/model/json.h"
#include "devserver/accounts.h"

#include <map>
#include <string>
#include <string_view>

namespace kelvora::test {

// A slug the server accepts: 1 to 100 characters of a-z and 0-9 in runs joined by single "-".
bool isValidSlug(std::string_view slug);

class Publications {
 public:
  // Stores the document under its slug, replacing an earlier one; the page stays its first
  // publisher's. Throws ApiFailure 400 when it is not a results document ("format"
  // "kelvora-results", version 1, a valid slug).
  std::string publish(const Json& document, const ServerUser& by);
  // False when nothing was published under the slug. Throws ApiFailure 403 unless `by` is an
  // admin or the page's publisher.
  bool unpublish(std::string_view slug, const ServerUser& by);
  const Json* find(std::string_view slug) const;

  Json toJson() const;
  void loadJson(const Json& json);  // throws std::runtime_error for a malformed one

 private:
  struct Published {
    Json document;
    std::string publishedAt;
    std::string publishedBy;
  };
  std::map<std::string, Published, std::less<>> m_pages;
};

}  // namespace kelvora::test
