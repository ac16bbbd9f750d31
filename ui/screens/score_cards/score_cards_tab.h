// The score-cards tab: for one day and one zone, a card per sub-zone takes every angler's catch
// per score-card column, penalty and disqualification, and the team card takes the team
// penalties and bonuses. Values update in place on every keystroke; the cards are rebuilt only
// when the day's shape (pegs, columns, teams) changes.
#pragma once

#include "ui/screens/competition/competition_tab.h"
#include "ui/widgets/pdf_button.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kelvora {

class SegmentedButtons;
class SubZoneCard;
class TeamDayCard;
class WarningBlock;

// Takes the day by value, so that a change moves it rather than copying its catches again.
using DayChange = std::function<CompetitionDay(CompetitionDay)>;

// Applies `change` to the day numbered `dayNumber` through `update`; the other days stay as they
// are, and nothing happens when there is no such day.
void updateDay(const std::function<void(CompetitionChange)>& update, int dayNumber, DayChange change);

// The zones of a day's sub-zones in order of first appearance.
std::vector<std::string> zonesOfDay(const CompetitionDay& day);

class ScoreCardsTab : public CompetitionTab {
  Q_OBJECT
public:
  ScoreCardsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);
  ~ScoreCardsTab() override;

  void showRecord(const CompetitionView& view) override;
  void reset() override;
  bool fillsPage() const override { return true; }

  int chosenDay() const { return m_day; }
  // The zone whose cards show: the chosen one when the day has it, else the day's first.
  QString shownZone() const;
  void chooseDay(int day);
  void chooseZone(const QString& zone);

  // For tests and pictures: the shown sub-zone cards, in order.
  const std::vector<SubZoneCard*>& cards() const { return m_cards; }
  TeamDayCard* teamCard() const { return m_teamCard; }
  QScrollArea* scrollArea() const { return m_scroll; }

private:
  struct Shape;
  void render();
  void renderToolbar(const Competition& competition, const CompetitionDay* day);
  void renderCards(const CompetitionDay* day);
  void renderTeamCard(const CompetitionDay* day);
  void updatePdfButtons(const CompetitionDay* day);
  void orderTabs();
  PdfButton::ExportsProvider pdfExports(bool blank);
  void changeDay(DayChange change);
  const CompetitionDay* findDay() const;

  CompetitionView m_view;
  std::shared_ptr<const RuleSet> m_rules;  // a copy the changes compute with
  int m_day = 1;
  bool m_dayChosen = false;  // false until the first record or a reset: the first day then
  QString m_zone;

  SegmentedButtons* m_days;
  SegmentedButtons* m_zones;
  QCheckBox* m_cancelled;
  PdfButton* m_blankPdf = nullptr;
  PdfButton* m_filledPdf = nullptr;
  WarningBlock* m_cancelledNote;
  QLabel* m_noDraw;
  QScrollArea* m_scroll;
  QVBoxLayout* m_cardsLayout;
  std::vector<SubZoneCard*> m_cards;
  TeamDayCard* m_teamCard = nullptr;
  std::unique_ptr<Shape> m_shape;  // what the cards were built for
  QStringList m_dayOptions;
  QStringList m_zoneOptions;
};

}  // namespace kelvora
