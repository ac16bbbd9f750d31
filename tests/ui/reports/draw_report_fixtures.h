// A small hand-made competition for the draw and score-card reports: three zones of which day 1
// draws two (stored B before A), a filler, an empty peg, a takeover, a disqualification, a
// penalty and an angler who is no longer in the competition.
#pragma once

#include "core/model/competition.h"
#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/report_fixtures.h"

#include <QRegularExpression>
#include <QStringList>

#include <string>

namespace kelvora::test {

inline Species makeSpecies(std::string name, bool weighed, std::optional<int> minLengthMm) {
  Species species;
  species.name = std::move(name);
  species.group = "other";
  species.weighed = weighed;
  species.minLengthMm = minLengthMm;
  return species;
}

// Bank rules over zones A-C with species rules; columns Geelvis (at most 10) and Ander spesies.
inline RuleSet cardRules() {
  RuleSet rules = bankRules();
  rules.name = "Bank rules 2026";
  rules.structure.zones = {"A", "B", "C"};
  rules.catchRules.species = {makeSpecies("Karp", true, 300), makeSpecies("Baber", true, 0),
                              makeSpecies("Paling", false, std::nullopt)};
  return rules;
}

inline Angler namedAngler(std::string id, std::string name, std::string teamId, std::string zone) {
  Angler angler = makeAngler(std::move(id), std::move(teamId), std::move(zone));
  angler.name = std::move(name);
  return angler;
}

inline CompetitionRecord cardRecord(RuleSet rules = cardRules()) {
  CompetitionRecord record;
  record.name = "Vaal Dam Open 2026";
  record.rules = std::move(rules);
  Competition& c = record.competition;
  c.teams = {makeTeam("t1"), makeTeam("t2")};
  c.teams[0].name = "Gauteng A";
  c.teams[1].name = "Vrystaat";
  c.anglers = {namedAngler("a1", "Jan Botha", "t1", "A"), namedAngler("a2", "Piet Nel", "t2", "A"),
               namedAngler("b1", "Anna Smit", "t1", "B"), namedAngler("b2", "Sipho Dlamini", "t2", "B")};
  c.anglers[0].affiliationNo = 4711;
  c.anglers[0].helperRating = 2;
  Angler reserve = makeReserve("r1", "t1");
  reserve.name = "Koos Reserwe";
  c.anglers.push_back(reserve);

  CompetitionDay day = makeDay(1, {makeSubZone("B", 1, {anglerSlot("B1", "b1"), anglerSlot("B2", "b2")}),
                                   makeSubZone("A", 1, {anglerSlot("A1", "a1"), anglerSlot("A2", "a2")}),
                                   makeSubZone("A", 2, {emptySlot("A3"), anglerSlot("A4", "gone"),
                                                        fillerSlot("x@A2", "A2")})});
  day.catches.set("a1", makeGroupedCatch({{"yellowfish", 3, 2.5}, {"other", 1, 0.75}}));
  day.catches.set("r1", makeGroupedCatch({{"yellowfish", 0, 0}, {"other", 2, 1.0}}));
  day.catches.set("a2", makeGroupedCatch({{"yellowfish", 4, 3.125}, {"other", 0, 0}}));
  day.catches.set("b1", makeGroupedCatch({{"yellowfish", 5, 4.0}, {"other", 0, 0}}));
  day.catches.set("b2", makeGroupedCatch({{"yellowfish", 1, 0.5}, {"other", 0, 0}}));
  day.takeovers.emplace();
  day.takeovers->set("a1", "r1");
  day.disqualified.emplace();
  day.disqualified->set("b1", true);
  day.anglerPenalties.set("a2", 2);
  c.days = {day, makeDay(2)};
  return record;
}

inline ReportTranslate englishTexts() { return reportTranslate(Translate(Language::en)); }
inline ReportTranslate afrikaansTexts() { return reportTranslate(Translate(Language::af)); }

// pdftotext -layout of a report, one entry per page.
inline QStringList layoutPages(const QByteArray& pdf) {
  QStringList pages = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf).split(u'\f');
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// Whether the pieces occur in the text in this order.
inline bool inOrder(const QString& text, const QStringList& pieces) {
  qsizetype at = 0;
  for (const QString& piece : pieces) {
    const qsizetype found = text.indexOf(piece, at);
    if (found < 0) return false;
    at = found + piece.size();
  }
  return true;
}

}  // namespace kelvora::test
