/*
 * Builds a competition under the built-in bank rules, adds each team with its anglers and
 * reserves, and draws it if asked. The draw comes last because it works on the complete field, and
 * its seed makes the layout repeatable. The result is wrapped in a record with a fixed id and
 * time.
 */
#include "support/ui/draw_fields.h"

#include "core/draw/bank_draw.h"
#include "core/draw/peg_layout.h"
#include "core/model/built_in_rule_sets.h"
#include "support/fixed_random.h"
#include "support/scoring_builders.h"

#include <array>

namespace kelvora::test {
namespace {

constexpr std::array<const char*, 10> kNames = {
    "Gauteng A", "Boland", "Vrystaat Noord", "KwaZulu-Natal A", "Oos-Kaap",
    "Noord-Kaap B", "Limpopo", "Suid-Kaap", "Mpumalanga", "Wes-Kaap Sentraal"};

}  // namespace

CompetitionRecord drawFieldRecord(const DrawField& field) {
  const RuleSet rules = *findBuiltInRuleSet(kBankRuleSetId);
  Competition competition = newCompetition("SA Kampioenskappe 2026", rules, {});
  for (int t = 1; t <= field.teams; ++t) {
    const std::string id = "t" + std::to_string(t);
    Team team = makeTeam(id);
    team.name = kNames[static_cast<std::size_t>(t - 1) % kNames.size()];
    // The names repeat after ten teams, so later ones get their number: team 11 becomes "Gauteng A
    // 11".
    if (t > static_cast<int>(kNames.size())) team.name += " " + std::to_string(t);
    competition.teams.push_back(team);
    for (const auto& zone : rules.structure.zones) {
      for (int side = 1; side <= anglersPerPeg(rules); ++side) {
        // The first side has no suffix: team 1 in zone A gets "a1A" and, with two anglers a peg,
        // "a1A-2".
        const std::string suffix = side == 1 ? "" : "-" + std::to_string(side);
        Angler angler = makeAngler("a" + std::to_string(t) + zone + suffix, id, zone);
        angler.name = "Hengelaar " + std::to_string(t) + zone + suffix;
        competition.anglers.push_back(angler);
      }
    }
    for (int r = 1; r <= field.reserves; ++r) {
      Angler reserve = makeReserve("r" + std::to_string(t) + "-" + std::to_string(r), id);
      reserve.name = "Reserwe " + std::to_string(t) + "." + std::to_string(r);
      competition.anglers.push_back(reserve);
    }
  }
  if (field.drawn) competition = drawAndApply(rules, competition, FixedRandom::lcg(field.seed).source());
  return newRecord(competition.name, rules, competition, "draw-test", "2026-03-01T08:00:00.000Z");
}

}  // namespace kelvora::test
