/*
 * Builds one fixed competition record in which only the anglers vary, one for each given name and
 * in the same order; an empty list gives a competition without anglers, and fields not set here
 * keep their defaults.
 */
#include "support/ui/trials_records.h"

#include "support/scoring_fixtures.h"

namespace kelvora::test {

CompetitionRecord trialsRecord(const std::vector<std::string>& names) {
  CompetitionRecord record;
  record.id = "trials-1";
  record.name = "Keuringsproewe";
  record.rules = bankRules();
  Competition& c = record.competition;
  c.name = record.name;
  c.level = "Selection trials";
  c.section = "seniors";
  c.division = "A";
  c.dates = "2025-03-14 to 2025-03-15";
  for (std::size_t i = 0; i < names.size(); ++i) {
    Angler angler;
    angler.id = "t" + std::to_string(i + 1);
    angler.name = names[i];
    angler.teamId = nullptr;
    c.anglers.push_back(angler);
  }
  return record;
}

}  // namespace kelvora::test
