// Finding a competition day by its number, as the per-day reports are asked for them.
#pragma once

#include "core/model/competition.h"

namespace kelvora {

// The first day with that number; null when the competition has none.
inline const CompetitionDay* dayByNumber(const Competition& competition, int number) {
  for (const CompetitionDay& day : competition.days) {
    if (day.day == number) return &day;
  }
  return nullptr;
}

}  // namespace kelvora
