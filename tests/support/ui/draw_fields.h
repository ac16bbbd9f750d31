// Hand-made fields for the draw tab's tests and pictures: named teams with an angler for every
// side of a peg in every zone of the built-in bank rules, reserves on request, drawn with a fixed
// random sequence.
#pragma once

#include "core/model/competition.h"

#include <cstdint>
#include <string>

namespace kelvora::test {

struct DrawField {
  int teams = 4;
  int reserves = 0;  // per team
  bool drawn = true;
  std::uint32_t seed = 11;
};

// Teams t1.. (named from a list of provinces), anglers a<team><zone> (the right side's with "-2"),
// reserves r<team>-<n>.
CompetitionRecord drawFieldRecord(const DrawField& field);

}  // namespace kelvora::test
