// The scoring workbook's import, sheet by sheet, on small workbooks written from tables of cells.
#include "data/workbook/workbook_import.h"

#include "core/model/json.h"
#include "support/xlsx_fixture.h"

#include <QFuture>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace kelvora {
namespace {

using namespace kelvora::test;

using test::qs;

const char* const kDetails = "Kompetisie Besonderhede";
const char* const kRoster = "Spanne & Pennommers";
const char* const kStats = "Span Statistieke & Strafpunte";
const char* const kTeams = "Spanuitslae";
const char* const kDay1 = "Telkaart, Dag 1";
const char* const kDay2 = "Telkaart, Dag 2";
const char* const kDay3 = "Telkaart, Dag 3";
const char* const kHeavy = "Swaartste Spesie";

// Every required sheet, empty unless given cells; "Swaartste Spesie" only when given.
QByteArray scoringWorkbook(const std::map<std::string, std::vector<XlsxCell>>& cells) {
  std::vector<XlsxSheet> sheets;
  for (const char* name : {kDetails, kRoster, kStats, kTeams, kDay1, kDay2, kDay3}) {
    const auto found = cells.find(name);
    sheets.push_back({qs(name), found == cells.end() ? std::vector<XlsxCell>{} : found->second});
  }
  if (const auto heavy = cells.find(kHeavy); heavy != cells.end())
    sheets.push_back({qs(kHeavy), heavy->second});
  return buildXlsx(sheets);
}

WorkbookImport importCells(const std::map<std::string, std::vector<XlsxCell>>& cells) {
  return importTrevanWorkbook(scoringWorkbook(cells));
}

std::string jsonOf(const Json& json) { return toJsonText(json); }

// A roster row: number, name, team.
std::vector<XlsxCell> rosterRow(int row, double affiliation, const char* name, const char* team) {
  const QString r = QString::number(row);
  std::vector<XlsxCell> cells{number(u'I' + r, affiliation), text(u'J' + r, qs(name))};
  if (*team) cells.push_back(text(u'N' + r, qs(team)));
  return cells;
}

std::vector<XlsxCell> joined(std::initializer_list<std::vector<XlsxCell>> parts) {
  std::vector<XlsxCell> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A score-card row: peg mark, federation number (0: none), yellowfish and other fish and kg.
std::vector<XlsxCell> pegRow(int row, const char* mark, double angler = 0,
                             std::array<double, 4> catchCells = {}, double points = 0) {
  const QString r = QString::number(row);
  std::vector<XlsxCell> cells{text(u'B' + r, qs(mark))};
  if (angler != 0) cells.push_back(number(u'E' + r, angler));
  const char16_t columns[] = {u'G', u'H', u'I', u'J'};
  for (int i = 0; i < 4; ++i)
    if (catchCells[i] != 0) cells.push_back(number(QChar(columns[i]) + r, catchCells[i]));
  if (points != 0) cells.push_back(number(u'N' + r, points));
  return cells;
}

TEST(WorkbookImport, TheFirstMissingSheetInLookUpOrderStopsTheImport) {
  const struct {
    std::vector<const char*> removed;
    const char* named;  // nullptr: the import succeeds
  } cases[] = {
      {{kTeams, kDay2, kDay3}, kTeams},
      {{kDay3, kDetails}, kDetails},
      {{kDay3}, kDay3},
      {{kStats, kRoster}, kRoster},
      {{kHeavy}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named ? c.named : "none");
    std::vector<XlsxSheet> sheets;
    for (const char* name : {kDetails, kRoster, kStats, kTeams, kDay1, kDay2, kDay3, kHeavy}) {
      if (std::find(c.removed.begin(), c.removed.end(), std::string_view(name)) == c.removed.end())
        sheets.push_back({qs(name), {}});
    }
    // A sheet named like a required one in another case does not stand in for it.
    sheets.push_back({qs("spanuitslae "), {}});
    const QByteArray bytes = buildXlsx(sheets);
    if (c.named == nullptr) {
      EXPECT_NO_THROW(importTrevanWorkbook(bytes));
      continue;
    }
    try {
      importTrevanWorkbook(bytes);
      ADD_FAILURE() << "imported";
    } catch (const WorkbookError& error) {
      EXPECT_EQ(error.kind(), WorkbookError::Kind::SheetMissing);
      EXPECT_EQ(error.message(), qs("Werkblad ontbreek / sheet missing: ") + qs(c.named));
    }
  }
}

TEST(WorkbookImport, AFileTheReaderCannotOpenFailsWithTheReadersError) {
  try {
    importTrevanWorkbook(QByteArray("not a workbook at all"));
    ADD_FAILURE() << "imported";
  } catch (const WorkbookError& error) {
    EXPECT_EQ(error.kind(), WorkbookError::Kind::NotWorkbook);
    EXPECT_FALSE(error.message().isEmpty());
  }
}

TEST(WorkbookImport, DetailsGiveTheNameSectionAndOptionalFields) {
  const struct {
    const char* label;
    std::vector<XlsxCell> cells;
    const char* expected;  // the competition's fields before teams
  } cases[] = {
      {"all filled",
       {text(qs("C5"), qs("Premier")), text(qs("C7"), qs(" Meesters A&B ")),
        text(qs("C9"), qs("1-3 Mei 2025")), text(qs("C11"), qs("Bloemhof")),
        text(qs("B14"), qs("Noordwes")), text(qs("B18"), qs("Klub")),
        text(qs("C21"), qs("Hoof")), text(qs("C23"), qs("Kontrole")), text(qs("C27"), qs("Sone 2")),
        text(qs("C31"), qs("Sone 4")), text(qs("C33"), qs("Rekenaar"))},
       R"({"name":"Premier · Meesters A&B · 1-3 Mei 2025","section":"masters","division":"A&B",)"
       R"("level":"Premier","dates":"1-3 Mei 2025","venue":"Bloemhof","organisers":["Noordwes","Klub"],)"
       R"("officials":[{"role":"chief","name":"Hoof"},{"role":"control","name":"Kontrole"},)"
       R"({"role":"zone","name":"Sone 2"},{"role":"zone","name":"Sone 4"},{"role":"computer","name":"Rekenaar"}]})"},
      {"a section text that names no section, a date cell, a number level",
       {number(qs("C5"), 2025), text(qs("C7"), qs("Klubkampioenskap")),
        formatted(qs("C9"), 45759, 14), text(qs("C25"), qs("Sone 1"))},
       R"({"name":"2025 · Klubkampioenskap · 2025-04-12","level":"2025","dates":"2025-04-12",)"
       R"("officials":[{"role":"zone","name":"Sone 1"}]})"},
      {"a section without a division", {text(qs("C7"), qs("Gestremdes"))},
       R"({"name":"Gestremdes","section":"disabled"})"},
      {"nothing filled", {}, R"({"name":""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Json json = importCells({{kDetails, c.cells}}).competition.toJson();
    for (const char* later : {"teams", "anglers", "days", "drawOrder"}) json.erase(later);
    EXPECT_EQ(jsonOf(json), c.expected);
  }
}

TEST(WorkbookImport, TeamsAndTheirBonusFlagsOnEveryDay) {
  const auto imported = importCells(
      {{kDetails,
        {text(qs("B36"), qs("Gauteng A")), text(qs("G36"), qs("Ja")), text(qs("K36"), qs(" JA ")),
         text(qs("B38"), qs("Vrystaat")), text(qs("I38"), qs("nee")),
         text(qs("B39"), qs("Odd row")),  // only every second row is read
         text(qs("B42"), qs("Gauteng A")), text(qs("I42"), qs("ja")),  // a repeated name
         number(qs("B44"), 12), text(qs("I44"), qs("ja")),
         text(qs("B76"), qs("Laaste")), text(qs("B78"), qs("Beyond"))}}});
  const auto& competition = imported.competition;
  Json teams = Json::array();
  for (const auto& team : competition.teams) teams.push_back(team.toJson());
  EXPECT_EQ(jsonOf(teams),
            R"([{"id":"Gauteng A","name":"Gauteng A"},{"id":"Vrystaat","name":"Vrystaat"},)"
            R"({"id":"12","name":"12"},{"id":"Laaste","name":"Laaste"}])");
  const char* const bonus[] = {
      R"({"12":false,"Gauteng A":true,"Vrystaat":false,"Laaste":false})",
      R"({"12":true,"Gauteng A":false,"Vrystaat":false,"Laaste":false})",
      R"({"12":false,"Gauteng A":true,"Vrystaat":false,"Laaste":false})",
  };
  ASSERT_EQ(competition.days.size(), 3U);
  for (int day = 0; day < 3; ++day) {
    SCOPED_TRACE(day + 1);
    EXPECT_EQ(competition.days[day].day, day + 1);
    EXPECT_EQ(jsonOf(competition.days[day].toJson()["teamBonus"]), bonus[day]);
  }
  EXPECT_EQ(imported.duplicates,
            (std::vector<WorkbookDuplicate>{
                {WorkbookDuplicate::Kind::Team, "Gauteng A", "Gauteng A", 42}}));
}

TEST(WorkbookImport, AnglersFromTheRoster) {
  const auto imported = importCells(
      {{kRoster,
        joined({rosterRow(10, 40100, "Jan", "Gauteng A"),
                {number(qs("L10"), 3), text(qs("O10"), qs("JA"))},
                rosterRow(11, 40101, " Piet ", "Onbekende span"),
                {text(qs("L11"), qs("geen")), text(qs("O11"), qs("nee"))},
                rosterRow(12, 40102, "", "Gauteng A"),  // no name
                {text(qs("I13"), qs("40103")), text(qs("J13"), qs("Teks nommer"))},
                rosterRow(14, 0, "Nul", ""),
                rosterRow(15, 401.5, "Breuk", ""),
                rosterRow(16, 40100, "Dubbel", "Vrystaat"),  // a repeated number
                rosterRow(259, 40199, "Laaste", ""),
                rosterRow(260, 40200, "Verby", "")})}});
  Json anglers = Json::array();
  for (const auto& angler : imported.competition.anglers) anglers.push_back(angler.toJson());
  EXPECT_EQ(
      jsonOf(anglers),
      R"([{"id":"40100","name":"Jan","teamId":"Gauteng A","helperRating":3,"nominated":true,"affiliationNo":40100},)"
      R"({"id":"40101","name":"Piet","teamId":"Onbekende span","helperRating":null,"nominated":false,"affiliationNo":40101},)"
      R"({"id":"401.5","name":"Breuk","teamId":null,"helperRating":null,"nominated":false},)"
      R"({"id":"40199","name":"Laaste","teamId":null,"helperRating":null,"nominated":false,"affiliationNo":40199}])");
  EXPECT_EQ(imported.duplicates,
            (std::vector<WorkbookDuplicate>{
                {WorkbookDuplicate::Kind::Angler, "40100", "Dubbel", 16}}));
}

TEST(WorkbookImport, PenaltiesAndTheWorkbooksOwnFigures) {
  const auto imported = importCells(
      {{kStats,
        {number(qs("C8"), 40100), number(qs("M8"), 2), number(qs("X8"), 1.5),
         number(qs("Y8"), 7), number(qs("Z8"), 8.25), number(qs("AA8"), 12), number(qs("AB8"), 3),
         text(qs("C9"), qs("40101")), number(qs("M9"), 4),  // a number typed as text: skipped
         number(qs("C10"), 40102), number(qs("Q10"), 5), number(qs("M10"), 0),
         number(qs("C337"), 40103), number(qs("X337"), 1), number(qs("C338"), 40104),
         number(qs("M338"), 9)}},
       {kTeams,
        {text(qs("B9"), qs("Gauteng A")), number(qs("Y9"), 1), number(qs("BY9"), 2),
         number(qs("Z9"), 10), number(qs("AY9"), 11), number(qs("BZ9"), 12), number(qs("AA9"), 1),
         number(qs("AZ9"), 2), number(qs("CA9"), 3), number(qs("CB9"), 20), number(qs("CC9"), 30.5),
         number(qs("CD9"), 33), number(qs("CE9"), 1), number(qs("AX10"), 4),  // no name: skipped
         text(qs("B29"), qs("Laaste")), number(qs("AX29"), 3), text(qs("B30"), qs("Verby")),
         number(qs("Y30"), 9)}}});
  const auto& days = imported.competition.days;
  const char* const anglerPenalties[] = {R"({"40100":2})", R"({"40102":5})",
                                         R"({"40100":1.5,"40103":1})"};
  const char* const teamPenalties[] = {R"({"Gauteng A":1})", R"({"Laaste":3})",
                                       R"({"Gauteng A":2})"};
  for (int day = 0; day < 3; ++day) {
    SCOPED_TRACE(day + 1);
    const Json json = days[day].toJson();
    EXPECT_EQ(jsonOf(json["anglerPenalties"]), anglerPenalties[day]);
    EXPECT_EQ(jsonOf(json["teamPenalties"]), teamPenalties[day]);
  }
  const auto& results = imported.results;
  EXPECT_EQ(results.anglers.size(), 3U);
  EXPECT_EQ(*results.anglers.find("40100"), (WorkbookAnglerFigures{12, 7, 8.25, 3}));
  EXPECT_EQ(*results.anglers.find("40102"), (WorkbookAnglerFigures{}));
  ASSERT_EQ(results.teams.size(), 2U);
  EXPECT_EQ(*results.teams.find("Gauteng A"),
            (WorkbookTeamFigures{{10, 11, 12}, {1, 2, 3}, 33, 20, 30.5, 1}));
  EXPECT_EQ(*results.teams.find("Laaste"), (WorkbookTeamFigures{}));
}

TEST(WorkbookImport, ScoreCardRunsBecomeSubZones) {
  // Zone A: A1-A2; a heading; a second run a8, A9, x; a run of only x. Then B, B and C runs.
  const auto day1 = joined({
      {text(qs("B12"), qs("A1"))},  // above row 13: not read
      pegRow(13, "A1", 40100, {1, 1.5, 2, 0.25}, 1),
      pegRow(14, "A2", 0, {3, 3, 3, 3}, 2),  // an empty peg: its catch cells are ignored
      {text(qs("B15"), qs("Subsone 2"))},
      pegRow(16, "a8", 40101, {}, 1),
      pegRow(17, "A9", 40102, {0, 0, 1, 0.5}, 2),
      pegRow(18, "x", 0, {}, 3),
      {text(qs("B19"), qs("Sone B"))},
      pegRow(20, "X", 0, {}, 4),
      {text(qs("B21"), qs("Sone B"))},
      pegRow(22, "B1", 40103),
      pegRow(23, "c4", 40104),  // a run takes the zone of its first peg
      {text(qs("B24"), qs("---"))},
      pegRow(25, "x", 0, {}, 5),
      pegRow(26, "B5", 40105),
      {text(qs("B27"), qs("Sone C"))},
      pegRow(28, "x", 0, {}, 6),
      pegRow(29, "C1", 40100, {2, 2, 0, 0}),  // the same angler again: this catch stands
  });
  const auto imported = importCells({{kDay1, day1}});
  const auto& day = imported.competition.days[0];
  Json subZones = Json::array();
  for (const auto& subZone : day.subZones) subZones.push_back(subZone.toJson());
  EXPECT_EQ(
      jsonOf(subZones),
      R"([{"zone":"A","index":1,"slots":[{"kind":"angler","peg":"A1","anglerId":"40100"},{"kind":"empty","peg":"A2"}]},)"
      R"({"zone":"A","index":2,"slots":[{"kind":"angler","peg":"a8","anglerId":"40101"},)"
      R"({"kind":"angler","peg":"A9","anglerId":"40102"},{"kind":"filler","peg":"x@A2","sourcePeg":"A2"}]},)"
      R"({"zone":"B","index":1,"slots":[{"kind":"angler","peg":"B1","anglerId":"40103"},{"kind":"angler","peg":"c4","anglerId":"40104"}]},)"
      R"({"zone":"B","index":2,"slots":[{"kind":"filler","peg":"x@B2","sourcePeg":"c4"},{"kind":"angler","peg":"B5","anglerId":"40105"}]},)"
      R"({"zone":"C","index":1,"slots":[{"kind":"filler","peg":"x@C1","sourcePeg":""},{"kind":"angler","peg":"C1","anglerId":"40100"}]}])");
  EXPECT_EQ(
      jsonOf(day.toJson()["catches"]),
      R"({"40100":{"fish":2,"weightKg":2,"groups":{"yellowfish":{"fish":2,"weightKg":2},"other":{"fish":0,"weightKg":0}}},)"
      R"("40101":{"fish":0,"weightKg":0,"groups":{"yellowfish":{"fish":0,"weightKg":0},"other":{"fish":0,"weightKg":0}}},)"
      R"("40102":{"fish":1,"weightKg":0.5,"groups":{"yellowfish":{"fish":0,"weightKg":0},"other":{"fish":1,"weightKg":0.5}}},)"
      R"("40103":{"fish":0,"weightKg":0,"groups":{"yellowfish":{"fish":0,"weightKg":0},"other":{"fish":0,"weightKg":0}}},)"
      R"("40104":{"fish":0,"weightKg":0,"groups":{"yellowfish":{"fish":0,"weightKg":0},"other":{"fish":0,"weightKg":0}}},)"
      R"("40105":{"fish":0,"weightKg":0,"groups":{"yellowfish":{"fish":0,"weightKg":0},"other":{"fish":0,"weightKg":0}}}})");
  Json points = Json::object();
  for (const auto& [peg, value] : imported.results.zonePoints.at(1)) points[peg] = value;
  EXPECT_EQ(jsonOf(points),
            R"({"A1":1,"A2":2,"a8":1,"A9":2,"x@A2":3,"B1":0,"c4":0,"x@B2":5,"B5":0,"x@C1":6,"C1":0})");
  EXPECT_TRUE(imported.results.zonePoints.at(2).empty());
}

TEST(WorkbookImport, ACatchAddsItsColumnsAsTheyStand) {
  const auto imported = importCells({{kDay2, pegRow(13, "D3", 40100, {1, 0.1, 2, 0.2})}});
  const Catch& entry = *imported.competition.days[1].catches.find("40100");
  EXPECT_EQ(entry.fish, 3);
  EXPECT_EQ(entry.weightKg, 0.1 + 0.2);  // the plain sum, unrounded
}

// Six teams' rosters over zones A to F: anglers 1..6 of team T start in A..F.
std::vector<XlsxCell> twoTeamRoster() {
  std::vector<XlsxCell> cells;
  int row = 10;
  for (const char* team : {"T1", "T2"}) {
    for (int member = 1; member <= 7; ++member) {  // member 7 is the reserve
      const double number = (team[1] - '0') * 100 + member;
      const auto line = rosterRow(row++, number, "Naam", team);
      cells.insert(cells.end(), line.begin(), line.end());
    }
  }
  return cells;
}

TEST(WorkbookImport, StartZonesFromDayOneAndSubstitutesFromRotation) {
  // Day 1: T1's anglers 101-106 in A-F, T2's 201-206 likewise. Day 2 (rotation 2): zone C holds
  // the day-1 A anglers. T1's reserve 107 fishes 101's peg on day 2; on day 3 (rotation 4, zone E
  // holds the A anglers) T2's 206 fishes zone E in place of 201, and 201 fishes 206's zone C.
  std::vector<XlsxCell> day1, day2, day3;
  const char* zones = "ABCDEF";
  int row = 13;
  for (int start = 0; start < 6; ++start) {
    const std::string peg1 = std::string(1, zones[start]) + "1";
    const std::string peg2 = std::string(1, zones[start]) + "2";
    const auto first = joined(
        {pegRow(row, peg1.c_str(), 101 + start), pegRow(row + 1, peg2.c_str(), 201 + start)});
    day1.insert(day1.end(), first.begin(), first.end());
    const std::string zone2 = std::string(1, zones[(start + 2) % 6]);
    const std::string zone3 = std::string(1, zones[(start + 4) % 6]);
    const double t1day2 = start == 0 ? 107 : 101 + start;
    const double t2day3 = start == 0 ? 206 : start == 5 ? 201 : 201 + start;
    auto a = pegRow(row, (zone2 + "1").c_str(), t1day2);
    auto b = pegRow(row + 1, (zone2 + "2").c_str(), 201 + start);
    auto c = pegRow(row, (zone3 + "1").c_str(), 101 + start);
    auto d = pegRow(row + 1, (zone3 + "2").c_str(), t2day3);
    day2.insert(day2.end(), a.begin(), a.end());
    day2.insert(day2.end(), b.begin(), b.end());
    day3.insert(day3.end(), c.begin(), c.end());
    day3.insert(day3.end(), d.begin(), d.end());
    day1.push_back(text(u'B' + QString::number(row + 2), qs("Sone")));
    day2.push_back(text(u'B' + QString::number(row + 2), qs("Sone")));
    day3.push_back(text(u'B' + QString::number(row + 2), qs("Sone")));
    row += 3;
  }
  // A team-less angler and one unknown to the roster stand on extra pegs of day 2.
  auto extra = joined({pegRow(row, "A9", 999), pegRow(row + 1, "A10", 300)});
  day2.insert(day2.end(), extra.begin(), extra.end());
  auto roster = twoTeamRoster();
  auto loner = rosterRow(30, 300, "Alleen", "");
  roster.insert(roster.end(), loner.begin(), loner.end());

  const auto imported = importCells({{kDetails, {text(qs("B36"), qs("T1")), text(qs("B38"), qs("T2"))}},
                                     {kRoster, roster},
                                     {kDay1, day1},
                                     {kDay2, day2},
                                     {kDay3, day3}});
  const auto& competition = imported.competition;
  std::string zonesRead;
  for (const auto& angler : competition.anglers)
    zonesRead += angler.startZone ? *angler.startZone : angler.startZone.isAbsent() ? "-" : "?";
  EXPECT_EQ(zonesRead, "ABCDEF-ABCDEF--");
  EXPECT_FALSE(competition.days[0].substitutes.has_value());
  EXPECT_EQ(jsonOf(competition.days[1].toJson()["substitutes"]), R"({"101":"107"})");
  EXPECT_EQ(jsonOf(competition.days[2].toJson()["substitutes"]), R"({"201":"206","206":"201"})");
  // The draw follows the teams on the pegs: each zone has T1 on peg 1 and T2 on peg 2.
  const Json draw = competition.drawOrder->toJson();
  EXPECT_EQ(jsonOf(draw[0]["A"]), R"(["T1","T2"])");
  EXPECT_EQ(jsonOf(draw[2]["A"]), R"(["T1","T2"])");
  EXPECT_EQ(draw.size(), 3U);
}

TEST(WorkbookImport, HeavyFishOfKnownAnglers) {
  const auto imported = importCells(
      {{kRoster, joined({rosterRow(10, 40100, "Jan", ""), rosterRow(11, 40101, "Piet", "")})},
       {kHeavy,
        {text(qs("E7"), qs("Geelvis")), text(qs("F7"), qs("Karp")), text(qs("K7"), qs("Paling")),
         number(qs("B9"), 40100), number(qs("E9"), 2.5), number(qs("F9"), 0),
         number(qs("G9"), 4),  // a weight under no species
         number(qs("K9"), 1.25), number(qs("L9"), 9),  // beyond column K
         number(qs("B10"), 99999), number(qs("E10"), 7),  // not an angler of the roster
         text(qs("B11"), qs("40101")), number(qs("E11"), 7),  // the number typed as text
         number(qs("B25"), 40101), number(qs("F25"), 3), number(qs("E25"), -1),
         number(qs("B26"), 40101), number(qs("F26"), 8)}}});
  Json heavy = Json::array();
  for (const auto& fish : *imported.competition.heavyFish) heavy.push_back(fish.toJson());
  EXPECT_EQ(jsonOf(heavy),
            R"([{"id":"heavy-9-E","anglerId":"40100","species":"Geelvis","weightKg":2.5},)"
            R"({"id":"heavy-9-K","anglerId":"40100","species":"Paling","weightKg":1.25},)"
            R"({"id":"heavy-25-F","anglerId":"40101","species":"Karp","weightKg":3}])");

  const auto none = importCells({{kHeavy, {text(qs("E7"), qs("Geelvis"))}}});
  EXPECT_FALSE(none.competition.toJson().contains("heavyFish"));
  EXPECT_FALSE(importCells({}).competition.toJson().contains("heavyFish"));
}

// Score card rows from 13 on holding `rows` peg and filler marks in runs of 1000, each run
// followed by a row that ends it.
std::vector<XlsxCell> pegMarks(int rows) {
  std::vector<XlsxCell> cells;
  int row = 13;
  for (int i = 0; i < rows; ++i) {
    if (i > 0 && i % 1000 == 0) cells.push_back(text(QStringLiteral("B%1").arg(row++), qs("Sone")));
    const QString mark = i % 10 == 9 ? QStringLiteral("x") : QStringLiteral("A%1").arg(i + 1);
    cells.push_back(text(QStringLiteral("B%1").arg(row++), mark));
  }
  return cells;
}

TEST(WorkbookImport, ScoreCardsBeyondAnyCompetitionAreRefused) {
  const WorkbookImport largest = importCells({{kDay2, pegMarks(kMaxWorkbookPegsPerDay)}});
  std::size_t slots = 0;
  for (const auto& subZone : largest.competition.days[1].subZones) slots += subZone.slots.size();
  EXPECT_EQ(slots, std::size_t(kMaxWorkbookPegsPerDay));

  const QByteArray tooMany = scoringWorkbook({{kDay2, pegMarks(kMaxWorkbookPegsPerDay + 1)}});
  try {
    importTrevanWorkbook(tooMany);
    ADD_FAILURE() << "a score card beyond the limit was imported";
  } catch (const WorkbookError& error) {
    EXPECT_EQ(error.kind(), WorkbookError::Kind::TooManyPegs);
    EXPECT_TRUE(error.message().contains(qs(kDay2))) << error.message().toStdString();
  }
  QFuture<WorkbookLoad> future = loadTrevanWorkbook(tooMany);
  future.waitForFinished();
  EXPECT_FALSE(future.result().imported.has_value());
  ASSERT_TRUE(future.result().failure.has_value());
  EXPECT_EQ(future.result().failure->textKey(), QStringLiteral("workbookTooManyPegs"));
}

TEST(WorkbookImport, LoadsWithoutBlockingTheCaller) {
  const struct {
    const char* label;
    QByteArray bytes;
    const char* key;  // nullptr: imported
    const char* subject;
  } cases[] = {
      {"a scoring workbook", scoringWorkbook({{kDetails, {text(qs("C5"), qs("Premier"))}}}),
       nullptr, ""},
      {"a sheet missing", buildXlsx({{qs(kDetails), {}}}), "workbookSheetMissing",
       "Spanne & Pennommers"},
      {"not a workbook", QByteArray("PK\x03\x04 broken"), "workbookNotWorkbook", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QFuture<WorkbookLoad> future = loadTrevanWorkbook(c.bytes);
    future.waitForFinished();
    const WorkbookLoad load = future.result();
    if (c.key == nullptr) {
      ASSERT_TRUE(load.imported.has_value());
      EXPECT_EQ(load.imported->competition.name, "Premier");
      EXPECT_FALSE(load.failure.has_value());
    } else {
      EXPECT_FALSE(load.imported.has_value());
      ASSERT_TRUE(load.failure.has_value());
      EXPECT_EQ(load.failure->textKey(), qs(c.key));
      EXPECT_EQ(load.failure->subject(), qs(c.subject));
    }
  }
}

}  // namespace
}  // namespace kelvora
