// Records for store tests and benchmarks: a competition laid out over its days, with catches.
#pragma once

#include "core/model/competition.h"

#include <string>

namespace kelvora::test {

struct RecordShape {
  int teams = 24;
  int days = 4;
  bool withCatches = true;
  bool withDrawOrder = true;
};

// Teams T1..Tn with one angler per zone of the default rules, every day laid out zone by zone in
// sub-zones of the rules' size, weighed catches for every angler; `seed` varies names and weights.
CompetitionRecord laidOutRecord(const std::string& id, int seed = 0, RecordShape shape = {});

}  // namespace kelvora::test
