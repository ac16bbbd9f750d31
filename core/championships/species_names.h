// The English names of the default score-card columns, species and species notes, and the name
// every screen and report shows for a species in the user's language.
#pragma once

#include <string>
#include <string_view>

namespace kelvora {

struct SpeciesName {
  std::string_view af;
  std::string_view en;
};

inline constexpr SpeciesName kSpeciesNamesEnglish[] = {
    {"Geelvis", "Yellowfish"},
    {"Ander spesies", "Other species"},
    {"Kleinbekgeelvis", "Smallmouth yellowfish"},
    {"Grootbekgeelvis", "Largemouth yellowfish"},
    {"Karp", "Carp"},
    {"Graskarp", "Grass carp"},
    {"Koi", "Koi"},
    {"Moddervis", "Mudfish"},
    {"Baber", "Barbel"},
    {"Klipbaber", "Rock catfish"},
    {"Goudvis", "Goldfish"},
    {"Blou kurper", "Blue kurper"},
    {"Kanarie kurper", "Canary kurper"},
    {"Moggel", "Moggel"},
    {"Paling", "Eel"},
    {"Baars", "Bass"},
    {"Hoogstens 10 geelvis per dag geweeg", "At most 10 yellowfish weighed per day"},
    {"Hoogstens 10 geelvis per dag; lengte volgens die provinsie se ordonnansie",
     "At most 10 yellowfish per day; length as the province's ordinance"},
    {"Beskermd (TOPS): dadelik vrylaat, nie weeg nie",
     "Protected (TOPS): release immediately, do not weigh"},
};

// In English the table's text for the name trimmed (exact in letter case); otherwise, and for
// names the table does not hold, the name unchanged. For display only.
std::string speciesDisplayName(std::string_view name, std::string_view language);

}  // namespace kelvora
