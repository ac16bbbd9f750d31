#include "core/draw/substitutes.h"

#include "core/draw/day_layout.h"

#include <algorithm>
#include <utility>

namespace kelvora {

std::vector<const Angler*> teamReserves(const RuleSet& rules, const Competition& competition,
                                        const std::string& teamId) {
  std::vector<const Angler*> out;
  for (const auto& angler : competition.anglers)
    if (angler.teamId && *angler.teamId == teamId && !hasStartZone(rules, angler))
      out.push_back(&angler);
  return out;
}

namespace {

using IdMap = ObjectMap<std::string>;

CompetitionDay* findDay(Competition& competition, int day) {
  for (auto& entry : competition.days)
    if (entry.day == day) return &entry;
  return nullptr;
}

// A reserve named for a change: none, the angler himself (both clear), or a real reserve.
bool isNamedReserve(const std::string& anglerId, const std::optional<std::string>& reserveId) {
  return reserveId && *reserveId != anglerId;
}

// Only an existing angler without a slot of his own may step in; anyone else would lose the
// slot's catch to an id no slot shows, or be counted on two slots.
bool canStepIn(const RuleSet& rules, const Competition& competition, const std::string& id) {
  const Angler* angler = competition.findAngler(id);
  return angler && !hasStartZone(rules, *angler);
}

// Moves `from`'s entry to `to`; an entry `to` already had goes to `from`, so nothing is lost and
// the reverse move restores both.
template <class T>
void exchangeEntries(ObjectMap<T>& map, const std::string& from, const std::string& to) {
  T* a = map.find(from);
  T* b = map.find(to);
  if (a && b) {
    std::swap(*a, *b);
  } else if (a || b) {
    const std::string& holder = a ? from : to;
    T value = std::move(a ? *a : *b);
    map.erase(holder);
    map.set(a ? to : from, std::move(value));
  }
}

void moveSlotEntries(CompetitionDay& day, const std::string& from, const std::string& to) {
  if (from == to) return;
  exchangeEntries(day.catches, from, to);
  exchangeEntries(day.anglerPenalties, from, to);
}

void eraseNaming(IdMap& map, const std::string& reserveId) {
  std::vector<std::string> keys;
  for (const auto& [angler, reserve] : map)
    if (reserve == reserveId) keys.push_back(angler);
  for (const auto& key : keys) map.erase(key);
}

std::string occupant(const IdMap& substitutes, const std::string& anglerId) {
  const std::string* substitute = substitutes.find(anglerId);
  return substitute ? *substitute : anglerId;
}

}  // namespace

Competition setSubstitute(const RuleSet& rules, const Competition& competition, int day,
                          const std::string& anglerId, const std::optional<std::string>& reserveId) {
  const bool naming = isNamedReserve(anglerId, reserveId);
  if (naming && !canStepIn(rules, competition, *reserveId)) return competition;
  Competition out = competition;
  CompetitionDay* target = findDay(out, day);
  if (!target) return competition;

  IdMap substitutes = target->substitutes.value_or(IdMap());
  IdMap takeovers = target->takeovers.value_or(IdMap());
  if (reserveId) {
    takeovers.erase(anglerId);
    eraseNaming(takeovers, *reserveId);
  }
  const std::string oldOccupant = occupant(substitutes, anglerId);
  if (reserveId) {
    // The reserve leaves any other angler's slot; that angler gets his catch back.
    std::vector<std::string> left;
    for (const auto& [angler, reserve] : substitutes)
      if (reserve == *reserveId && angler != anglerId) left.push_back(angler);
    for (const auto& angler : left) {
      substitutes.erase(angler);
      moveSlotEntries(*target, *reserveId, angler);
    }
  }
  if (naming) {
    substitutes.set(anglerId, *reserveId);
  } else {
    substitutes.erase(anglerId);
  }
  moveSlotEntries(*target, oldOccupant, occupant(substitutes, anglerId));
  target->substitutes = std::move(substitutes);
  target->takeovers = std::move(takeovers);
  return relayoutDays(rules, out);
}

Competition setTakeover(const RuleSet& rules, const Competition& competition, int day,
                        const std::string& anglerId, const std::optional<std::string>& reserveId) {
  const bool naming = isNamedReserve(anglerId, reserveId);
  if (naming && !canStepIn(rules, competition, *reserveId)) return competition;
  Competition out = setSubstitute(rules, competition, day, anglerId, std::nullopt);
  CompetitionDay* target = findDay(out, day);
  if (!target) return competition;

  // A reserve who substitutes someone else leaves that slot first, his catch going back to it.
  while (naming) {
    const IdMap substitutes = target->substitutes.value_or(IdMap());
    const auto served = std::find_if(substitutes.begin(), substitutes.end(),
                                     [&](const auto& entry) { return entry.second == *reserveId; });
    if (served == substitutes.end()) break;
    out = setSubstitute(rules, out, day, served->first, std::nullopt);
    target = findDay(out, day);
  }
  IdMap takeovers = target->takeovers.value_or(IdMap());
  if (reserveId) eraseNaming(takeovers, *reserveId);
  if (naming) {
    takeovers.set(anglerId, *reserveId);
  } else {
    takeovers.erase(anglerId);
  }
  target->takeovers = std::move(takeovers);
  return out;
}

}  // namespace kelvora
