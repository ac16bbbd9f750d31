// Qt's `slots` keyword macro (from the precompiled header) would rewrite the record's fields.
#undef slots

#include "data/publish/published_results.h"

#include "core/model/competition.h"
#include "core/model/numbers.h"
#include "core/scoring/competition_results.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace kelvora {

namespace {

// Cutting at this length cannot split a character, since a finished slug holds only ASCII.
// publishSlug adds its hyphen and up to 8 id characters after the cut, so a public slug can reach
// 60 + 1 + 8 = 69 characters.
constexpr std::size_t kSlugLength = 60;

// Applied to the weights and points alike, whatever the rules' weightDecimals says; that setting
// only travels along in the document.
double rounded(double value) { return roundHalfUp(value, 3); }

// An absent id, an empty id and an id that matches no team all give an empty text, so "name" and
// "team" are never null.
std::string teamName(const Competition& competition, const std::optional<std::string>& teamId) {
  if (!teamId || teamId->empty()) return {};
  const Team* team = competition.findTeam(*teamId);
  return team ? team->name : std::string();
}

std::string anglerName(const Competition& competition, const std::string& anglerId) {
  const Angler* angler = competition.findAngler(anglerId);
  return angler ? angler->name : std::string();
}

// Indices of the list by ascending position; equal positions keep the results' order.
template <typename Result>
std::vector<const Result*> byPosition(const std::vector<Result>& list) {
  // The pointers lead into the caller's list, which must outlive them; passing a temporary list
  // would leave them dangling. Positions 2, 1, 1 come out as the second, third and first entry.
  std::vector<const Result*> ordered;
  ordered.reserve(list.size());
  for (const Result& entry : list) ordered.push_back(&entry);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Result* a, const Result* b) { return a->position < b->position; });
  return ordered;
}

// One entry with fish or weight is enough. A day on which every entry is zero still appears under
// "days" but not under "daysWithResults".
bool hasResults(const CompetitionDay& day) {
  for (const auto& [anglerId, entry] : day.catches) {
    if (entry.fish != 0 || entry.weightKg != 0) return true;
  }
  return false;
}

Json teamEntry(const Competition& competition, const TeamResult& team) {
  Json days = Json::array();
  for (const TeamDayResult& day : team.days) {
    days.push_back(Json{{"points", rounded(day.points)}, {"position", day.position}});
  }
  return Json{{"position", team.position},
              {"name", teamName(competition, team.teamId)},
              {"days", std::move(days)},
              {"fish", team.totalFish},
              {"weightKg", rounded(team.totalWeightKg)},
              {"points", rounded(team.totalPoints)}};
}

Json anglerDay(const AnglerDayResult& day) {
  // Tested before the peg, because an averaged day has points to show even though its peg goes out
  // as null.
  if (day.averaged) {
    return Json{{"peg", nullptr}, {"points", rounded(day.points)}, {"averaged", true}};
  }
  // Without a peg the points are null, which keeps a day not fished apart from a day fished for 0
  // points.
  if (!day.peg) return Json{{"peg", nullptr}, {"points", nullptr}};
  return Json{{"peg", *day.peg}, {"points", rounded(day.points)}};
}

Json anglerEntry(const Competition& competition, const AnglerResult& angler) {
  Json entry{{"position", angler.position},
             {"name", anglerName(competition, angler.anglerId)},
             {"team", teamName(competition, angler.teamId)}};
  // The key is present only when true; a reader must take its absence as false.
  if (angler.averaged) entry["averaged"] = true;
  Json days = Json::array();
  for (const AnglerDayResult& day : angler.days) days.push_back(anglerDay(day));
  entry["days"] = std::move(days);
  entry["fish"] = angler.totalFish;
  entry["weightKg"] = rounded(angler.totalWeightKg);
  entry["points"] = rounded(angler.totalPoints);
  return entry;
}

Json drawPeg(const Competition& competition, const SubZone& subZone, const Slot& slot) {
  switch (slot.kind) {
    case SlotKind::Angler: {
      // A missing or unknown angler id does not drop the slot: the peg still goes out, with empty
      // names. The team is looked up through the angler, as the slot itself is not asked for one.
      const Angler* angler = slot.anglerId ? competition.findAngler(*slot.anglerId) : nullptr;
      return Json{{"peg", slot.peg},
                  {"subZone", subZone.index},
                  {"team", angler ? teamName(competition, angler->teamId.get()) : std::string()},
                  {"angler", angler ? angler->name : std::string()}};
    }
    case SlotKind::Filler:
      // A filler is labelled by the peg it comes from, not by its own: source peg "A5" gives "x
      // (A5)", and no source peg gives "x ()".
      return Json{{"peg", "x (" + slot.sourcePeg.value_or(std::string()) + ")"},
                  {"subZone", subZone.index},
                  {"team", ""},
                  {"angler", ""},
                  {"filler", true}};
    case SlotKind::Empty:
      break;
  }
  return Json{{"peg", slot.peg}, {"subZone", subZone.index}, {"team", ""}, {"angler", ""}};
}

Json drawDay(const Competition& competition, const RuleSet& rules, const CompetitionDay& day) {
  Json zones = Json::array();
  // The rules decide the order of the zones, while sub-zones and slots keep the day's order within
  // each zone. A zone that ends up with no pegs is left out.
  for (const std::string& zone : rules.structure.zones) {
    Json pegs = Json::array();
    for (const SubZone& subZone : day.subZones) {
      if (subZone.zone != zone) continue;
      for (const Slot& slot : subZone.slots) pegs.push_back(drawPeg(competition, subZone, slot));
    }
    if (!pegs.empty()) zones.push_back(Json{{"zone", zone}, {"pegs", std::move(pegs)}});
  }
  return Json{{"day", day.day}, {"zones", std::move(zones)}};
}

}  // namespace

std::string slugify(std::string_view text) {
  // Decomposition splits an accented letter into its base and a combining mark, "é" into "e" and
  // U+0301, so that the loop below can drop the mark and keep the letter. A letter that has no
  // such split, like "ø", later counts as a separator.
  const QString decomposed =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
          .normalized(QString::NormalizationForm_D);
  QString bare;
  bare.reserve(decomposed.size());
  for (const QChar ch : decomposed) {
    if (ch.unicode() < 0x0300 || ch.unicode() > 0x036F) bare.append(ch);
  }
  std::string slug;
  bool inRun = false;
  for (const QChar ch : bare.toLower()) {
    const char16_t code = ch.unicode();
    if ((code >= u'a' && code <= u'z') || (code >= u'0' && code <= u'9')) {
      // The hyphen waits until a kept character follows the run, and is skipped while the slug is
      // empty: " Vaal -- Dam!" becomes "vaal-dam".
      if (inRun && !slug.empty()) slug += '-';
      inRun = false;
      slug += static_cast<char>(code);
    } else {
      inRun = true;
    }
  }
  // Leading runs were never written and trailing ones are still pending, so only the cut can
  // leave a hyphen at the end.
  if (slug.size() > kSlugLength) slug.resize(kSlugLength);
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? std::string("kompetisie") : slug;
}

std::string publishSlug(const CompetitionRecord& record) {
  // The stored slug wins over the current name, so renaming a published competition does not
  // change the address of its page.
  if (record.competition.publish) return record.competition.publish->slug;
  std::string idPart;
  for (const char ch : record.id) {
    if (ch == '-') continue;
    // Hyphens are skipped before counting, so "ab12-cd34-ef56" gives "ab12cd34"; a shorter id is
    // used whole.
    if (idPart.size() == 8) break;
    idPart += ch;
  }
  return slugify(record.name) + "-" + idPart;
}

PublishedResults buildPublishedResults(const CompetitionRecord& record,
                                       const CompetitionResults& results) {
  const Competition& competition = record.competition;
  const RuleSet& rules = record.rules;
  Json document{{"format", "kelvora-results"},
                {"version", 1},
                {"slug", publishSlug(record)},
                {"name", record.name}};
  if (competition.venue && !competition.venue->empty()) document["venue"] = *competition.venue;
  if (competition.dates && !competition.dates->empty()) document["dates"] = *competition.dates;
  document["rulesName"] = rules.name;
  document["bonusLabel"] = rules.team.bonus.label;
  document["weightDecimals"] = rules.catchRules.weightDecimals;
  document["updatedAt"] = record.updatedAt;

  Json days = Json::array();
  Json daysWithResults = Json::array();
  Json draw = Json::array();
  for (const CompetitionDay& day : competition.days) {
    days.push_back(day.day);
    if (hasResults(day)) daysWithResults.push_back(day.day);
    // A day without a layout has no entry in "draw", so its entries must be matched by their "day"
    // value and not by their index in "days".
    if (!day.subZones.empty()) draw.push_back(drawDay(competition, rules, day));
  }
  document["days"] = std::move(days);
  document["daysWithResults"] = std::move(daysWithResults);

  Json teams = Json::array();
  for (const TeamResult* team : byPosition(results.teams)) {
    teams.push_back(teamEntry(competition, *team));
  }
  document["teams"] = std::move(teams);
  Json anglers = Json::array();
  for (const AnglerResult* angler : byPosition(results.anglers)) {
    // Anglers who did not fish are dropped after sorting and the rest keep their computed
    // positions, so the published numbers may have gaps.
    if (angler->fished) anglers.push_back(anglerEntry(competition, *angler));
  }
  document["anglers"] = std::move(anglers);
  document["draw"] = std::move(draw);
  return document;
}

}  // namespace kelvora
