// The import of the federation's scoring workbook (.xlsx or .xlsm) into a new competition: the
// details, teams, anglers, the three days' pegs and catches, penalties, bonus flags and heavy
// fish, and beside them the workbook's own computed figures, which nothing keeps.
#pragma once

#include "core/model/competition.h"
#include "core/model/object_map.h"
#include "data/workbook/workbook.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;
// Declared only; a caller that waits for the import includes <QFuture>.
template <typename T>
class QFuture;

namespace kelvora {

// One angler's line of "Span Statistieke & Strafpunte".
struct WorkbookAnglerFigures {
  double points = 0;    // AA
  double fish = 0;      // Y
  double weightKg = 0;  // Z
  double position = 0;  // AB
  bool operator==(const WorkbookAnglerFigures&) const = default;
};

// One team's line of "Spanuitslae".
struct WorkbookTeamFigures {
  std::array<double, 3> dayPoints{};     // Z, AY, BZ
  std::array<double, 3> dayPositions{};  // AA, AZ, CA
  double points = 0;                     // CD
  double fish = 0;                       // CB
  double weightKg = 0;                   // CC
  double position = 0;                   // CE
  bool operator==(const WorkbookTeamFigures&) const = default;
};

// The workbook's own results; returned for inspection, never stored.
struct WorkbookResults {
  std::map<int, ObjectMap<double>> zonePoints;  // day 1 to 3: peg label (fillers too) to column N
  ObjectMap<WorkbookAnglerFigures> anglers;     // by federation number as text
  ObjectMap<WorkbookTeamFigures> teams;         // by team name
  bool operator==(const WorkbookResults&) const = default;
};

// A team or angler row left out because an earlier row already gave its id; the screen warns.
struct WorkbookDuplicate {
  enum class Kind {
    Team,    // a team name repeated on "Kompetisie Besonderhede"
    Angler,  // a federation number repeated on "Spanne & Pennommers"
  };
  Kind kind = Kind::Team;
  std::string id;    // the team name or the federation number as text
  std::string name;  // the left-out row's name (the team's or the angler's)
  int row = 0;       // the left-out row
  bool operator==(const WorkbookDuplicate&) const = default;
};

struct WorkbookImport {
  Competition competition;  // a new competition, stored nowhere yet
  WorkbookResults results;
  std::vector<WorkbookDuplicate> duplicates;  // in sheet and row order
};

// The most peg and filler rows one score card may lay out: far beyond the federation's largest
// competition, far below what would make the new record slow to store.
inline constexpr int kMaxWorkbookPegsPerDay = 5000;

// The sheets the import needs, in the order they are looked for.
const std::array<QString, 7>& requiredWorkbookSheets();

// Reads the scoring workbook into a competition. Throws WorkbookError: the reader's own error for
// a file it cannot read, (kind SheetMissing) "Werkblad ontbreek / sheet missing: " + the first
// required sheet that is missing, or (TooManyPegs) a score card with over kMaxWorkbookPegsPerDay
// peg and filler rows.
WorkbookImport importTrevanWorkbook(const Workbook& workbook);
WorkbookImport importTrevanWorkbook(const QByteArray& bytes);

// The outcome of loadTrevanWorkbook: the import, or why there is none.
struct WorkbookLoad {
  std::optional<WorkbookImport> imported;
  std::optional<WorkbookError> failure;  // set when imported is empty
};

// importTrevanWorkbook on a worker thread of `pool` (the global pool when null), so the window
// keeps answering; the future never holds an exception.
QFuture<WorkbookLoad> loadTrevanWorkbook(QByteArray bytes, QThreadPool* pool = nullptr);

}  // namespace kelvora
