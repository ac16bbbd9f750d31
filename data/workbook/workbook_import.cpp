#include "data/workbook/workbook_import.h"

#include "core/draw/day_layout.h"
#include "core/model/built_in_rule_sets.h"
#include "core/model/json.h"
#include "core/model/sections.h"
#include "data/workbook/cell_address.h"
#include "data/workbook/cell_readers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kelvora {

namespace {

// Letters are read as base-26 digits with A as 1, so "AA" is 26 + 1 = 27 and "CE" is 3 * 26 + 5 =
// 83. Only capital letters give a valid number.
constexpr int column(std::string_view letters) {
  int number = 0;
  for (const char c : letters) number = number * 26 + (c - 'A' + 1);
  return number;
}

// The values index requiredWorkbookSheets(), so both must keep the same order. The three days must
// also stay consecutive, since the import reaches them as Day1 + index.
enum SheetIndex { Details, Roster, AnglerStats, TeamResults, Day1, Day2, Day3 };
constexpr int kDays = 3;

// This sheet is optional and therefore not among the required ones.
QString heavyFishSheetName() { return QStringLiteral("Swaartste Spesie"); }

std::string utf8(const QString& text) { return text.toStdString(); }

// How the ids of the workbook are written: the number as a browser writes it (40100, 1.5).
std::string numberText(double number) { return formatJsNumber(number); }

std::string text(const Sheet& sheet, int row, int col) { return utf8(cellText(sheet, row, col)); }

// A map filled row by row (a later row replaces an earlier value in its place) in time linear in
// the rows, however many a damaged sheet holds.
template <class T>
class MapBuilder {
 public:
  void set(std::string key, T value) {
    // The key is passed as a copy because it is moved into the entries afterwards. The index
    // stored is the size before the append, which is where the new entry lands. Setting a=1, b=2,
    // a=3 leaves a=3 and b=2 in that order.
    const auto [found, added] = m_index.try_emplace(key, m_entries.size());
    if (added) {
      m_entries.emplace_back(std::move(key), std::move(value));
    } else {
      m_entries[found->second].second = std::move(value);
    }
  }
  // The index keeps the keys distinct, which fromDistinctEntries counts on. The entries are moved
  // out, so a builder is finished after this call; the && makes callers say so with std::move.
  ObjectMap<T> build() && { return ObjectMap<T>::fromDistinctEntries(std::move(m_entries)); }

 private:
  std::vector<typename ObjectMap<T>::Entry> m_entries;
  std::unordered_map<std::string, std::size_t> m_index;
};

// Holds the penalties between the two statistics sheets, which cover all days at once, and the
// days they belong to, which are built later.
struct DayPenalties {
  std::array<MapBuilder<double>, kDays> anglers;
  std::array<MapBuilder<double>, kDays> teams;
};

// Teams and their bonus flags per day, from every second row of 36 to 76.
std::vector<std::array<bool, kDays>> readTeams(const Sheet& sheet, WorkbookImport& out) {
  // Entry i belongs to competition.teams[i]. Empty and repeated rows add to neither list, which
  // keeps the two in step.
  std::vector<std::array<bool, kDays>> bonus;
  std::unordered_set<std::string> seen;
  for (int row = 36; row <= 76; row += 2) {
    std::string name = text(sheet, row, column("B"));
    if (name.empty()) continue;
    // Here the first row of a name wins and later ones are only reported, unlike in MapBuilder,
    // where the last one wins.
    if (!seen.insert(name).second) {
      out.duplicates.push_back({WorkbookDuplicate::Kind::Team, name, name, row});
      continue;
    }
    std::array<bool, kDays> flags{};
    const int flagColumns[kDays] = {column("G"), column("I"), column("K")};
    for (int day = 0; day < kDays; ++day)
      flags[day] = readsYes(cellText(sheet, row, flagColumns[day]));
    bonus.push_back(flags);
    Team team;
    // The name doubles as the id, because the other sheets refer to a team by its name. It is
    // copied here before the next line moves it.
    team.id = name;
    team.name = std::move(name);
    out.competition.teams.push_back(std::move(team));
  }
  return bonus;
}

// A federation number the record keeps: a whole number a browser holds exactly.
std::optional<std::int64_t> affiliationNumber(double number) {
  constexpr double limit = 9007199254740992.0;  // 2^53
  // The range is checked before the cast, since casting a double that does not fit is undefined.
  // 40100 passes and 1.5 does not; NaN fails the first test because it differs from itself, and
  // infinity fails the second.
  if (number != std::floor(number) || std::fabs(number) > limit) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

void readAnglers(const Sheet& sheet, WorkbookImport& out) {
  std::unordered_set<std::string> seen;
  for (int row = 10; row <= 259; ++row) {
    const double number = cellNumber(sheet, row, column("I"));
    std::string name = text(sheet, row, column("J"));
    // A row needs both a number and a name to count as an angler.
    if (number == 0 || name.empty()) continue;
    std::string id = numberText(number);
    if (!seen.insert(id).second) {
      out.duplicates.push_back({WorkbookDuplicate::Kind::Angler, id, name, row});
      continue;
    }
    Angler angler;
    angler.id = std::move(id);
    angler.name = std::move(name);
    std::string team = text(sheet, row, column("N"));
    // The team is kept as typed and is not checked against the team list here. An empty cell means
    // an angler without a team.
    angler.teamId = team.empty() ? Nullable<std::string>(nullptr) : Nullable(std::move(team));
    const CellValue rating = sheet.cell(row, column("L"));
    // The cell is read directly to tell a stored 0, which is a rating, from an empty or text cell,
    // which gives null.
    const double* ratingNumber = std::get_if<double>(&rating);
    angler.helperRating = ratingNumber ? Nullable(*ratingNumber) : Nullable<double>(nullptr);
    angler.nominated = readsYes(cellText(sheet, row, column("O")));
    // Taken from the number and not from the id: 1.5 gives the id "1.5" but no affiliation number.
    angler.affiliationNo = affiliationNumber(number);
    out.competition.anglers.push_back(std::move(angler));
  }
}

void readAnglerStats(const Sheet& sheet, DayPenalties& penalties, WorkbookResults& results) {
  const int penaltyColumns[kDays] = {column("M"), column("Q"), column("X")};
  MapBuilder<WorkbookAnglerFigures> figures;
  for (int row = 8; row <= 337; ++row) {
    const CellValue key = sheet.cell(row, column("C"));
    // Only a numeric cell can be a key, so headings and other text between the rows are passed
    // over.
    const double* number = std::get_if<double>(&key);
    if (number == nullptr || *number == 0) continue;
    const std::string id = numberText(*number);
    for (int day = 0; day < kDays; ++day) {
      const double points = cellNumber(sheet, row, penaltyColumns[day]);
      // Only penalties other than zero are stored; an angler missing from the map has none.
      if (points != 0) penalties.anglers[day].set(id, points);
    }
    // The values fill WorkbookAnglerFigures by position, which is why the columns are not in sheet
    // order. Changing the order of its fields means changing this line.
    figures.set(id, {cellNumber(sheet, row, column("AA")), cellNumber(sheet, row, column("Y")),
                     cellNumber(sheet, row, column("Z")), cellNumber(sheet, row, column("AB"))});
  }
  results.anglers = std::move(figures).build();
}

void readTeamResults(const Sheet& sheet, DayPenalties& penalties, WorkbookResults& results) {
  // Each day has its penalty, points and position in neighbouring columns: Y, Z, AA for day 1, AX,
  // AY, AZ for day 2 and BY, BZ, CA for day 3. The totals over all days follow from CB to CE.
  const int penaltyColumns[kDays] = {column("Y"), column("AX"), column("BY")};
  const int pointColumns[kDays] = {column("Z"), column("AY"), column("BZ")};
  const int positionColumns[kDays] = {column("AA"), column("AZ"), column("CA")};
  MapBuilder<WorkbookTeamFigures> figures;
  // These are 21 rows, as many as the team rows that readTeams visits.
  for (int row = 9; row <= 29; ++row) {
    const std::string name = text(sheet, row, column("B"));
    if (name.empty()) continue;
    WorkbookTeamFigures team;
    for (int day = 0; day < kDays; ++day) {
      const double points = cellNumber(sheet, row, penaltyColumns[day]);
      if (points != 0) penalties.teams[day].set(name, points);
      team.dayPoints[day] = cellNumber(sheet, row, pointColumns[day]);
      team.dayPositions[day] = cellNumber(sheet, row, positionColumns[day]);
    }
    team.points = cellNumber(sheet, row, column("CD"));
    team.fish = cellNumber(sheet, row, column("CB"));
    team.weightKg = cellNumber(sheet, row, column("CC"));
    team.position = cellNumber(sheet, row, column("CE"));
    figures.set(name, team);
  }
  results.teams = std::move(figures).build();
}

struct LayoutRow {
  int row = 0;
  std::string mark;  // the peg as typed, or the filler mark
  bool filler = false;
};

// Runs of consecutive peg and filler rows in column B from row 13 on. Throws WorkbookError
// (TooManyPegs) beyond kMaxWorkbookPegsPerDay rows, before anything is built from them.
std::vector<std::vector<LayoutRow>> layoutRuns(const Sheet& sheet) {
  std::vector<std::vector<LayoutRow>> runs;
  bool inRun = false;
  int pegRows = 0;
  // The end is the last row with a value, so the length of a score card is not fixed. Pegs in rows
  // 13 to 15, an empty row 16 and pegs from row 17 on give two runs.
  for (int row = 13; row <= sheet.lastRow(); ++row) {
    const QString mark = cellText(sheet, row, column("B"));
    const bool filler = isFillerCell(mark);
    if (!filler && !isPegCell(mark)) {
      inRun = false;
      continue;
    }
    // Filler rows count too, and the count goes on across runs. It is tested before the row is
    // stored, so the limit is never exceeded.
    if (++pegRows > kMaxWorkbookPegsPerDay) {
      throw WorkbookError(WorkbookError::Kind::TooManyPegs,
                          "The score card \"" + utf8(sheet.name()) + "\" lays out more than " +
                              std::to_string(kMaxWorkbookPegsPerDay) +
                              " pegs; no competition is that large.",
                          sheet.name());
    }
    // A run is opened only when a row for it exists, so no run is ever empty.
    if (!inRun) runs.emplace_back();
    inRun = true;
    runs.back().push_back({row, utf8(mark), filler});
  }
  return runs;
}

GroupCatch columnCatch(double fish, double weightKg) {
  GroupCatch entry;
  entry.fish = fish;
  entry.weightKg = weightKg;
  return entry;
}

Catch scoreCardCatch(const Sheet& sheet, int row) {
  const double yellowFish = cellNumber(sheet, row, column("G"));
  const double yellowKg = cellNumber(sheet, row, column("H"));
  const double otherFish = cellNumber(sheet, row, column("I"));
  const double otherKg = cellNumber(sheet, row, column("J"));
  Catch entry;
  entry.fish = yellowFish + otherFish;
  entry.weightKg = yellowKg + otherKg;
  ObjectMap<GroupCatch> groups;
  groups.set("yellowfish", columnCatch(yellowFish, yellowKg));
  groups.set("other", columnCatch(otherFish, otherKg));
  entry.groups = std::move(groups);
  return entry;
}

// One score-card sheet: its sub-zones, catches and zone points.
void readDaySheet(const Sheet& sheet, CompetitionDay& day, ObjectMap<double>& zonePoints) {
  MapBuilder<Catch> catches;
  MapBuilder<double> points;
  std::unordered_map<std::string, int> runsOfZone;
  struct KeptRun {
    std::string zone;
    std::optional<std::string> lastPeg;  // of its last non-filler slot
  };
  std::optional<KeptRun> previous;
  for (const auto& run : layoutRuns(sheet)) {
    // The first real peg names the zone. A run of fillers alone has none, so it is dropped and
    // leaves both the numbering and the previous run as they were.
    const auto first = std::find_if(run.begin(), run.end(), [](const auto& r) { return !r.filler; });
    if (first == run.end()) continue;
    SubZone subZone;
    subZone.zone = std::string(1, static_cast<char>(std::toupper(first->mark[0])));
    // A zone's counter starts at 0 when first used, so its sub-zones are numbered from 1 in sheet
    // order.
    subZone.index = ++runsOfZone[subZone.zone];
    // The second sub-zone of zone A labels its fillers "x@A2". They all share that label, so in
    // the points map the last filler row of the sub-zone stands for them.
    const std::string fillerLabel = "x@" + subZone.zone + std::to_string(subZone.index);
    // A filler refers to the last peg of the run just before it, if that run is in the same zone.
    // With runs A, A the second takes the first one's last peg; with A, B, A the third gets an
    // empty source.
    const std::string fillerSource =
        previous && previous->zone == subZone.zone ? previous->lastPeg.value_or("") : "";
    KeptRun kept{subZone.zone, std::nullopt};
    for (const auto& row : run) {
      Slot slot;
      if (row.filler) {
        slot.kind = SlotKind::Filler;
        slot.peg = fillerLabel;
        slot.sourcePeg = fillerSource;
      } else {
        slot.peg = row.mark;
        kept.lastPeg = row.mark;
        const double number = cellNumber(sheet, row.row, column("E"));
        // A peg without an angler number keeps the default kind of a Slot but still takes its
        // place in the sub-zone.
        if (number != 0) {
          slot.kind = SlotKind::Angler;
          slot.anglerId = numberText(number);
          // Catches are keyed by angler and not by peg, so a number that appears twice on a card
          // keeps the catch of its later row.
          catches.set(*slot.anglerId, scoreCardCatch(sheet, row.row));
        }
      }
      // Points are stored by peg, whether or not an angler sits there.
      points.set(slot.peg, cellNumber(sheet, row.row, column("N")));
      subZone.slots.push_back(std::move(slot));
    }
    // This has to wait until the run is finished, because fillerSource above still needed the run
    // before it.
    previous = std::move(kept);
    day.subZones.push_back(std::move(subZone));
  }
  day.catches = std::move(catches).build();
  zonePoints = std::move(points).build();
}

std::vector<HeavyFish> readHeavyFish(const Sheet& sheet, const Competition& competition) {
  std::unordered_set<std::string> anglerIds;
  for (const auto& angler : competition.anglers) anglerIds.insert(angler.id);
  const int firstColumn = column("E");
  const int lastColumn = column("K");
  std::vector<std::string> species;
  // The species names stand in row 7 above the weights. Empty ones are kept so that the position
  // still matches the column.
  for (int col = firstColumn; col <= lastColumn; ++col) species.push_back(text(sheet, 7, col));
  std::vector<HeavyFish> fish;
  for (int row = 9; row <= 25; ++row) {
    // The number goes through the same numberText as on the roster; otherwise the lookup by id
    // would miss.
    const std::string anglerId = numberText(cellNumber(sheet, row, column("B")));
    if (!anglerIds.contains(anglerId)) continue;
    for (int col = firstColumn; col <= lastColumn; ++col) {
      const std::string& name = species[static_cast<std::size_t>(col - firstColumn)];
      const double weight = cellNumber(sheet, row, col);
      // Written as a negation so that NaN is turned away along with zero and negative weights.
      if (name.empty() || !(weight > 0)) continue;
      HeavyFish entry;
      // Row and column together make the id unique and give the same id when the same workbook is
      // imported again.
      entry.id = "heavy-" + std::to_string(row) + "-" + utf8(columnLetters(col));
      entry.anglerId = anglerId;
      entry.species = name;
      entry.weightKg = weight;
      fish.push_back(std::move(entry));
    }
  }
  return fish;
}

// An empty value leaves the field unset, so "not filled in" does not turn into an empty text.
void setOptional(std::optional<std::string>& field, std::string value) {
  if (!value.empty()) field = std::move(value);
}

// Name, section, level, dates, venue, organisers and officials.
void readDetails(const Sheet& sheet, Competition& competition) {
  const std::string level = text(sheet, 5, column("C"));
  const std::string section = text(sheet, 7, column("C"));
  const std::string dates = text(sheet, 9, column("C"));
  for (const auto* part : {&level, &section, &dates}) {
    if (part->empty()) continue;
    if (!competition.name.empty()) competition.name += " \u00b7 ";
    competition.name += *part;
  }
  // A section name that is not recognised still appears in the competition's name, but section and
  // division stay as they were.
  if (const auto parsed = parseSectionName(section)) {
    competition.section = parsed->section;
    competition.division = parsed->division;
  }
  setOptional(competition.level, level);
  setOptional(competition.dates, dates);
  setOptional(competition.venue, text(sheet, 11, column("C")));

  std::vector<std::string> organisers;
  for (const int row : {14, 16, 18}) {
    std::string name = text(sheet, row, column("B"));
    if (!name.empty()) organisers.push_back(std::move(name));
  }
  if (!organisers.empty()) competition.organisers = std::move(organisers);

  // The row alone decides the role, as the sheet has one fixed line per office; the four zone
  // officials share one role and keep their sheet order.
  const std::pair<int, const char*> officialRows[] = {{21, "chief"}, {23, "control"}, {25, "zone"},
                                                      {27, "zone"},  {29, "zone"},    {31, "zone"},
                                                      {33, "computer"}};
  std::vector<Official> officials;
  for (const auto& [row, role] : officialRows) {
    std::string name = text(sheet, row, column("C"));
    if (name.empty()) continue;
    Official official;
    official.role = role;
    official.name = std::move(name);
    officials.push_back(std::move(official));
  }
  if (!officials.empty()) competition.officials = std::move(officials);
}

// Every angler on a day-1 peg starts in that peg's zone; the others stay reserves.
void setStartZones(Competition& competition) {
  std::unordered_map<std::string, std::string> zoneOf;
  // front() needs at least one day, so this may run only after the days have been added.
  for (const auto& subZone : competition.days.front().subZones)
    for (const auto& slot : subZone.slots)
      if (slot.kind == SlotKind::Angler && slot.anglerId) zoneOf[*slot.anglerId] = subZone.zone;
  for (auto& angler : competition.anglers) {
    const auto found = zoneOf.find(angler.id);
    if (found != zoneOf.end()) angler.startZone = found->second;
  }
}

// A team angler on a peg that rotation gives to a team-mate stands in for that team-mate.
void setSubstitutes(Competition& competition) {
  const RuleSet& rules = disabledRuleSet();
  std::unordered_map<std::string, const Angler*> anglerById;
  // The map points into competition.anglers, which must not grow or be reordered while it is in
  // use.
  for (const auto& angler : competition.anglers) anglerById.emplace(angler.id, &angler);
  std::vector<std::vector<std::pair<std::string, std::string>>> found(competition.days.size());
  for (std::size_t d = 0; d < competition.days.size(); ++d) {
    const auto& day = competition.days[d];
    std::map<std::pair<std::string, std::string>, const Angler*> expectedFor;
    for (const auto& subZone : day.subZones) {
      for (const auto& slot : subZone.slots) {
        if (slot.kind != SlotKind::Angler || !slot.anglerId) continue;
        const auto angler = anglerById.find(*slot.anglerId);
        // Numbers that are not on the roster and anglers without a team have no team-mate to stand
        // in for.
        if (angler == anglerById.end() || !angler->second->teamId) continue;
        const std::string& team = *angler->second->teamId;
        const auto key = std::make_pair(team, subZone.zone);
        // The answer is kept per team and zone within a day, a null one too, so the rotation is
        // worked out once for each pair however many pegs share it.
        auto expected = expectedFor.find(key);
        if (expected == expectedFor.end()) {
          expected = expectedFor
                         .emplace(key, teamAnglerInZone(rules, competition, team, subZone.zone,
                                                        day.day))
                         .first;
        }
        // If the rotation puts angler 101 in a zone and the card shows team-mate 205 there, the
        // pair (101, 205) is noted. Without an expected angler nothing is.
        if (expected->second && expected->second->id != *slot.anglerId)
          found[d].emplace_back(expected->second->id, *slot.anglerId);
      }
    }
  }
  for (std::size_t d = 0; d < competition.days.size(); ++d) {
    // A day on which everyone fished as rostered keeps its substitutes field untouched.
    if (found[d].empty()) continue;
    MapBuilder<std::string> substitutes;
    // The key is the rostered angler; if two team-mates were found for one, the later peg counts.
    for (auto& [rostered, standIn] : found[d]) substitutes.set(rostered, standIn);
    competition.days[d].substitutes = std::move(substitutes).build();
  }
}

[[noreturn]] void sheetMissing(const QString& name) {
  throw WorkbookError(WorkbookError::Kind::SheetMissing,
                      "Werkblad ontbreek / sheet missing: " + utf8(name), name);
}

}  // namespace

// The list is built once, so the reference stays valid for the life of the program. Its order is
// that of SheetIndex.
const std::array<QString, 7>& requiredWorkbookSheets() {
  static const std::array<QString, 7> names = {
      QStringLiteral("Kompetisie Besonderhede"),       QStringLiteral("Spanne & Pennommers"),
      QStringLiteral("Span Statistieke & Strafpunte"), QStringLiteral("Spanuitslae"),
      QStringLiteral("Telkaart, Dag 1"),               QStringLiteral("Telkaart, Dag 2"),
      QStringLiteral("Telkaart, Dag 3"),
  };
  return names;
}

WorkbookImport importTrevanWorkbook(const Workbook& workbook) {
  const QStringList present = workbook.sheetNames();
  // All names are checked before any sheet is parsed, so a missing sheet is reported ahead of
  // damage inside another one.
  for (const auto& name : requiredWorkbookSheets())
    if (!present.contains(name)) sheetMissing(name);
  // Each call parses the sheet's part again, so a sheet that is needed twice should be held in a
  // variable, as the details are below.
  const auto sheet = [&](int index) {
    const QString& name = requiredWorkbookSheets()[static_cast<std::size_t>(index)];
    auto found = workbook.sheet(name);
    if (!found) sheetMissing(name);
    return *std::move(found);
  };

  WorkbookImport out;
  Competition& competition = out.competition;
  const Sheet details = sheet(Details);
  readDetails(details, competition);
  const auto bonus = readTeams(details, out);
  // The roster and the sheets after it are passed as temporaries, so their cells are released as
  // soon as they have been read.
  readAnglers(sheet(Roster), out);
  DayPenalties penalties;
  readAnglerStats(sheet(AnglerStats), penalties, out.results);
  readTeamResults(sheet(TeamResults), penalties, out.results);

  for (int index = 0; index < kDays; ++index) {
    CompetitionDay day;
    day.day = index + 1;
    // The zone points are filed under the day number, 1 to 3, and not under the loop index.
    readDaySheet(sheet(Day1 + index), day, out.results.zonePoints[day.day]);
    // Building empties the collected penalties of this day, so each index may be used only once.
    day.anglerPenalties = std::move(penalties.anglers[index]).build();
    day.teamPenalties = std::move(penalties.teams[index]).build();
    MapBuilder<bool> teamBonus;
    // Every team gets an entry, including those without a bonus, in contrast to the penalties. The
    // index t fits both lists only while the teams are as readTeams left them.
    for (std::size_t t = 0; t < competition.teams.size(); ++t)
      teamBonus.set(competition.teams[t].id, bonus[t][index]);
    day.teamBonus = std::move(teamBonus).build();
    competition.days.push_back(std::move(day));
  }

  if (present.contains(heavyFishSheetName())) {
    if (const auto heavy = workbook.sheet(heavyFishSheetName())) {
      auto fish = readHeavyFish(*heavy, competition);
      // An empty sheet and a missing one give the same result: heavyFish is not set.
      if (!fish.empty()) competition.heavyFish = std::move(fish);
    }
  }

  // These steps work on the complete days. setSubstitutes comes last because it hands the whole
  // competition to the rotation, with start zones and draw order already filled in.
  setStartZones(competition);
  competition.drawOrder = drawOrderFromLayout(competition);
  setSubstitutes(competition);
  return out;
}

WorkbookImport importTrevanWorkbook(const QByteArray& bytes) {
  return importTrevanWorkbook(Workbook::open(bytes));
}

}  // namespace kelvora
