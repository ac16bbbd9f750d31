// The score card of one sub-zone on one day: a row per peg with the angler's catch per column,
// the points from the results, the penalty and the disqualification, and a row of its own for a
// reserve who took over. Built once for a shape of rows and columns, then updated in place.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/catch_arithmetic.h"
#include "core/scoring/day_index.h"
#include "core/scoring/slot_result.h"
#include "ui/texts/translate.h"
#include "ui/widgets/card.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace kelvora {

class NumberInput;

// One pair of fish and weight fields: a score-card column, or the whole catch (empty name).
struct CatchFieldPair {
  std::string id;
  QString name;                 // in the interface language
  std::optional<int> maxFish;  // the bag limit
  bool operator==(const CatchFieldPair&) const = default;
};

// The pairs the rule set's score card has: each column with two or more, else one for the whole
// catch with the first column's bag limit.
std::vector<CatchFieldPair> catchFieldPairs(const RuleSet& rules, Language lang);

// What a card's rows are built for; a change of any of it rebuilds the card.
struct ScoreCardRowShape {
  SlotKind kind = SlotKind::Empty;
  std::string peg;
  std::string anglerId;    // angler rows
  std::string sourcePeg;   // filler rows
  std::string takeoverId;  // the reserve who took over, when one did
  bool operator==(const ScoreCardRowShape&) const = default;
};

struct SubZoneCardShape {
  std::string zone;
  int index = 0;
  std::vector<ScoreCardRowShape> rows;  // the slots that have a result, in slot order
  bool operator==(const SubZoneCardShape&) const = default;
};

// The lines of the table of a card of that shape with that many column pairs: heads and rows.
int subZoneCardLines(const SubZoneCardShape& shape, std::size_t columns);

// Where a card's entries go.
struct SubZoneCardEdits {
  std::function<void(const std::string& entrantId, const std::string& columnId, CatchChange change)> catchEdited;
  std::function<void(const std::string& anglerId, double penalty)> penaltyEdited;
  std::function<void(const std::string& anglerId, bool disqualified)> disqualifiedEdited;
};

// What one showing reads; `results` runs parallel to the shape's rows.
struct SubZoneCardInput {
  const RuleSet& rules;
  const Competition& competition;
  const CompetitionIndex& index;  // of the competition's anglers and teams
  const CompetitionDay& day;
  const std::vector<const SlotResult*>& results;
  const Translate& t;
  bool readOnly = false;
};

class SubZoneCard : public Card {
  Q_OBJECT
public:
  SubZoneCard(SubZoneCardShape shape, std::vector<CatchFieldPair> columns, bool showHelper,
              const Translate& t, SubZoneCardEdits edits, QWidget* parent = nullptr);
  ~SubZoneCard() override;

  const SubZoneCardShape& shape() const { return m_shape; }
  void update(const SubZoneCardInput& input);

  // The fields in reading order, for the tab order and for tests.
  QList<QWidget*> fields() const;
  // The fish and weight fields of an angler's (or a take-over reserve's) row; null when none.
  NumberInput* fishField(const std::string& entrantId, std::size_t column) const;
  NumberInput* weightField(const std::string& entrantId, std::size_t column) const;
  NumberInput* penaltyField(const std::string& anglerId) const;
  QCheckBox* disqualifiedBox(const std::string& anglerId) const;
  // The label of the row's zone points (or any label of the row for the tests to read).
  QLabel* zonePointsLabel(const std::string& anglerId) const;
  QLabel* nameLabel(const std::string& entrantId) const;

private:
  struct Row;
  class Tints;
  void buildHeader(const Translate& t);
  void buildRow(const ScoreCardRowShape& shape, const Translate& t);
  void updateRow(Row& row, const SubZoneCardInput& input, const SlotResult* result);
  const Row* findRow(const std::string& entrantId) const;

  SubZoneCardShape m_shape;
  std::vector<CatchFieldPair> m_columns;
  bool m_showHelper;
  SubZoneCardEdits m_edits;
  QLabel* m_penaltyNote;
  QGridLayout* m_grid;
  Tints* m_tints;
  int m_nextRow = 0;
  std::vector<Row> m_rows;
};

}  // namespace kelvora
