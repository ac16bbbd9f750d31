/*
 * Translates a species name by a linear search of the table; a name without a match comes back
 * with its spaces untouched.
 */
#include "core/championships/species_names.h"

#include "core/model/text_util.h"

namespace kelvora {

std::string speciesDisplayName(std::string_view name, std::string_view language) {
  if (language == "en") {
    const std::string_view trimmed = trimText(name);
    for (const SpeciesName& entry : kSpeciesNamesEnglish)
      if (entry.af == trimmed) return std::string(entry.en);
  }
  return std::string(name);
}

}  // namespace kelvora
