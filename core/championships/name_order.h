// Names as the championship tables compare them: the angler key that matches one angler across
// records, and the alphabetical order in which tables list equal lines.
#pragma once

#include "core/model/team.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Lower case as a script's toLowerCase gives it for the Latin, Greek and Cyrillic letters that
// names use; every other character is kept.
std::string lowerCaseText(std::string_view text);

// The key that matches an angler across records: "#" and his federation number when he has one
// (not 0), else his name trimmed and in lower case.
std::string anglerRankingKey(const Angler& angler);

// A sort key of a name in the user interface's alphabetical order: letters compare without
// regard to accents and case first, then accents, then case (lower case first); spaces and
// punctuation come before digits, digits before letters.
struct AlphabeticalKey {
  std::vector<std::uint32_t> primary;
  std::vector<std::uint32_t> accents;
  std::vector<std::uint8_t> cases;

  bool operator==(const AlphabeticalKey&) const = default;
};

AlphabeticalKey alphabeticalKey(std::string_view text);

// Negative when a comes before b, 0 when they are equal, positive otherwise.
int compareAlphabetical(const AlphabeticalKey& a, const AlphabeticalKey& b);
int compareAlphabetical(std::string_view a, std::string_view b);

}  // namespace kelvora
