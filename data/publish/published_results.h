// The results document that publishing sends to the makers' web server, and the slug of the
// competition's public page.
#pragma once

#include "core/model/json.h"

#include <string>
#include <string_view>

namespace kelvora {

// Declared only: the document is built in the source file.
struct CompetitionRecord;
struct CompetitionResults;

// The document ("format" "kelvora-results", version 1) in its key order; optional keys are left
// out rather than sent empty.
using PublishedResults = Json;

// A URL-safe form of a name: accents dropped, lower case, runs of anything but a-z and 0-9 one
// "-", no hyphen at either end, at most 60 characters; "kompetisie" when nothing is left.
std::string slugify(std::string_view text);

// The stored slug once published; before that slugify(name) + "-" + the id's first 8 characters
// without hyphens.
std::string publishSlug(const CompetitionRecord& record);

// Standings, day points and the draw with names instead of ids, from the record and the results
// computed from it. Weights and points go out rounded to 3 decimals, halves upwards.
PublishedResults buildPublishedResults(const CompetitionRecord& record,
                                       const CompetitionResults& results);

}  // namespace kelvora
