// The public page of a published competition, rendered from its results document.
#pragma once

#include "core/model/json.h"

#include <string>
#include <string_view>

namespace kelvora::test {

// Text made safe inside HTML elements and attribute values.
std::string escapeHtml(std::string_view text);

// The page: standings of teams and anglers and the draw. The document comes from outside, so
// every field is read defensively and every text is escaped.
std::string renderPublicPage(const Json& document);

// The page shown for a slug under which nothing is published.
std::string renderMissingPage(std::string_view slug);

}  // namespace kelvora::test
