// A small competition for the sync tests.
#pragma once

#include "core/model/built_in_rule_sets.h"
#include "core/model/competition.h"

namespace kelvora::test {

// Two teams (one id with colons), four anglers, two played days, a draw and a heavy fish.
inline CompetitionRecord sampleRecord() {
  // Optional parts differ on purpose between the entries: only a3 carries "poc", and only day 1
  // has "takeovers". On day 2, a2 has a catch of zero, which is an entry of its own, unlike an
  // angler with no entry at all. The draw names zone A alone, with the teams in reverse order on
  // the second day.
  Json competition = parseJson(R"({
    "name": "Vaal Masters", "level": "Interprovincial", "dates": "05-06 April 2025",
    "teams": [{"id": "GP:A:1", "name": "Gauteng A"}, {"id": "t2", "name": "Natal A"}],
    "anglers": [
      {"id": "a1", "name": "Piet", "teamId": "GP:A:1", "startZone": "A", "helperRating": null, "nominated": true},
      {"id": "a2", "name": "Jan", "teamId": "GP:A:1", "startZone": "B", "helperRating": null, "nominated": true},
      {"id": "a3", "name": "Sipho", "teamId": "t2", "startZone": "A", "helperRating": null, "nominated": true, "poc": true},
      {"id": "a4", "name": "Koos", "teamId": "t2", "startZone": "B", "helperRating": null, "nominated": false}],
    "days": [
      {"day": 1, "subZones": [{"zone": "A", "index": 1, "slots": [{"kind": "angler", "peg": "A1", "anglerId": "a1"}]}],
       "catches": {"a1": {"fish": 3, "weightKg": 2.345}, "a3": {"fish": 1, "weightKg": 0.5}},
       "anglerPenalties": {"a2": 5}, "teamPenalties": {"t2": 2},
       "teamBonus": {"GP:A:1": true, "t2": false}, "takeovers": {"a1": "a2"}},
      {"day": 2, "subZones": [], "catches": {"a2": {"fish": 0, "weightKg": 0}},
       "anglerPenalties": {}, "teamPenalties": {}, "teamBonus": {}}],
    "drawOrder": [{"A": ["GP:A:1", "t2"]}, {"A": ["t2", "GP:A:1"]}],
    "heavyFish": [{"id": "h1", "anglerId": "a3", "species": "Karp", "weightKg": 9.1}]
  })");
  Json record = Json::object();
  // The id is fixed, so a test that needs two records side by side must change one of them.
  record["id"] = "rec-1";
  record["name"] = "Vaal Masters";
  record["createdAt"] = "2025-04-01T08:00:00.000Z";
  record["updatedAt"] = "2025-04-06T16:00:00.000Z";
  // Takes whichever rule set stands first in the built-in list, so reordering that list changes
  // the rules of this record.
  record["rules"] = builtInRuleSets().front().toJson();
  record["competition"] = competition;
  // The record is read from JSON instead of being filled field by field, so renaming a JSON key
  // means changing the text above as well.
  return CompetitionRecord::fromJson(record);
}

}  // namespace kelvora::test
