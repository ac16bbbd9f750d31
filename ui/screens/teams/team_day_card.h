// The team card of a score-card day: each team's zone points, bonus, penalty, points and
// position for the day, with the team penalty and the bonus (by hand or automatic) to enter.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "core/scoring/day_index.h"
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
class QPushButton;

namespace kelvora {

class NumberInput;

// What the card's rows and columns are built for; a change of any of it rebuilds the card.
struct TeamDayCardShape {
  std::vector<std::string> teamIds;  // in the results' team order
  bool bonusColumn = false;          // the rule set's bonus points are not 0
  QString bonusLabel;
  bool pocCount = false;  // the rule set asks a number of PoC anglers above 0
  bool operator==(const TeamDayCardShape&) const = default;
};

struct TeamDayCardEdits {
  std::function<void(const std::string& teamId, double penalty)> penaltyEdited;
  std::function<void(const std::string& teamId, bool bonus)> bonusEdited;
  // Back to the automatic rule: the manual flag goes.
  std::function<void(const std::string& teamId)> bonusAutomatic;
};

struct TeamDayCardInput {
  const RuleSet& rules;
  const Competition& competition;
  const CompetitionIndex& index;  // of the competition's anglers and teams
  const CompetitionDay& day;
  const CompetitionResults& results;
  std::optional<int> requiredPoc;
  const Translate& t;
  bool readOnly = false;
};

class TeamDayCard : public Card {
  Q_OBJECT
public:
  TeamDayCard(TeamDayCardShape shape, const Translate& t, TeamDayCardEdits edits, QWidget* parent = nullptr);
  ~TeamDayCard() override;

  const TeamDayCardShape& shape() const { return m_shape; }
  void update(const TeamDayCardInput& input);

  QList<QWidget*> fields() const;
  NumberInput* penaltyField(const std::string& teamId) const;
  QCheckBox* bonusBox(const std::string& teamId) const;
  QPushButton* automaticButton(const std::string& teamId) const;
  QLabel* pointsLabel(const std::string& teamId) const;
  QLabel* positionLabel(const std::string& teamId) const;
  QLabel* bonusPointsLabel(const std::string& teamId) const;
  QLabel* pocCountLabel(const std::string& teamId) const;

private:
  struct Row;
  const Row* findRow(const std::string& teamId) const;

  TeamDayCardShape m_shape;
  TeamDayCardEdits m_edits;
  QGridLayout* m_grid;
  std::vector<Row> m_rows;
};

}  // namespace kelvora
