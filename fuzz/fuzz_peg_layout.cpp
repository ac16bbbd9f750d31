// Damaged rule sets and records through the layout and the reserve changes: no crash, no unbounded
// growth, and a substitution or takeover never drops a catch or penalty entry.
#include "core/draw/day_layout.h"
#include "core/draw/substitutes.h"
#include "core/model/competition.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace kelvora;

std::size_t slotCount(const CompetitionDay& day) {
  std::size_t count = 0;
  for (const auto& subZone : day.subZones) count += subZone.slots.size();
  return count;
}

void checkNothingLost(const Competition& before, const Competition& after) {
  if (before.days.size() != after.days.size()) std::abort();
  for (std::size_t d = 0; d < before.days.size(); ++d) {
    if (before.days[d].catches.size() != after.days[d].catches.size()) std::abort();
    if (before.days[d].anglerPenalties.size() != after.days[d].anglerPenalties.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json input;
  try {
    input = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const JsonError&) {
    return 0;
  }
  if (!input.is_object()) return 0;
  const RuleSet rules = RuleSet::fromJson(input.value("rules", Json::object()));
  const Competition competition = Competition::fromJson(input.value("competition", Json::object()));

  const Competition laid = relayoutDays(rules, competition);
  for (const auto& day : laid.drawOrder ? laid.days : std::vector<CompetitionDay>()) {
    // Every peg of the order gives at most two slots, plus at most as many fillers.
    std::size_t pegs = 0;
    if (day.day >= 1 && static_cast<std::size_t>(day.day) <= laid.drawOrder->days.size())
      for (const auto& [zone, teams] : laid.drawOrder->days[static_cast<std::size_t>(day.day - 1)])
        pegs += teams.size();
    if (slotCount(day) > 4 * pegs) std::abort();
  }
  // A zone's order reaches its highest peg, its gaps open for the teams missing there; a peg
  // number beyond the slots and the teams is a typing slip and never stretches the order.
  const DrawOrder rebuilt = drawOrderFromLayout(competition);
  for (std::size_t d = 0; d < rebuilt.days.size(); ++d)
    for (const auto& [zone, teams] : rebuilt.days[d])
      if (teams.size() > slotCount(competition.days[d]) + competition.teams.size() + 1) std::abort();
  applyDrawOrder(rules, competition, rebuilt);
  teamsNotInDraw(competition);
  // The competition screen refits only with rules that pass validation; keep to plausible sizes.
  if (rules.structure.days <= 366) fitDaysToRules(rules, competition);

  // Every reserve change between the first few anglers of each day.
  const std::size_t n = std::min<std::size_t>(competition.anglers.size(), 4);
  for (const auto& day : competition.days) {
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t r = 0; r <= n; ++r) {
        const auto& anglerId = competition.anglers[a].id;
        const std::optional<std::string> reserve =
            r < n ? std::optional<std::string>(competition.anglers[r].id) : std::nullopt;
        const Competition substituted = setSubstitute(rules, competition, day.day, anglerId, reserve);
        checkNothingLost(competition, substituted);
        checkNothingLost(competition, setTakeover(rules, substituted, day.day, anglerId, reserve));
      }
    }
  }
  return 0;
}
