// The score-cards tab: for one day and one zone, a card per sub-zone takes every angler's catch
// per score-card column, penalty and disqualification, and the team card takes the team
// penalties and bonuses. Values update in place on every keystroke; the cards are rebuilt only
// when the day's shape (pegs, columns, teams) changes. A zone of a large field holds thousands of
// fields: each card is made only while its place lies near the tab's own view.
#pragma once

#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/score_cards/sub_zone_card.h"
#include "ui/screens/teams/team_day_card.h"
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

class CardPlace;
class SegmentedButtons;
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

  // The sub-zone cards made so far, in order; a card is made while its place is near the view.
  std::vector<SubZoneCard*> cards() const;
  // The shown zone's sub-zone cards, made or not.
  std::size_t cardCount() const { return m_places.size(); }
  // Makes the sub-zone card at `index` and scrolls to it, as a user reaching it; null when none.
  SubZoneCard* revealCard(std::size_t index);
  // The team card, null while it is not made (or the day has none).
  TeamDayCard* teamCard() const;
  TeamDayCard* revealTeamCard();
  QScrollArea* scrollArea() const { return m_scroll; }

protected:
  bool focusNextPrevChild(bool next) override;

private:
  struct Shape;
  void makeEdits();
  void render();
  void renderToolbar(const Competition& competition, const CompetitionDay* day);
  void renderCards(const CompetitionDay* day);
  // Deletes the places with their cards and makes one per card of the shape.
  void placeCards();
  void cardMade(std::size_t index, SubZoneCard* card);
  void teamCardMade(TeamDayCard* card);
  void updateCard(std::size_t index, SubZoneCard& card);
  void updateTeamCard(TeamDayCard& card);
  // The height a not-made card's place takes, from the lines of its table.
  void estimateHeights();
  // Sub-zone places, then the team card's.
  std::vector<CardPlace*> allPlaces() const;
  // Before a Tab out of a card's last field (or a back-Tab out of its first): makes the card it
  // goes to, so that the focus reaches it.
  void makeCardTabbedTo(bool next);
  int viewHeight() const;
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
  SubZoneCardEdits m_edits;
  TeamDayCardEdits m_teamEdits;
  std::vector<CardPlace*> m_places;  // one per sub-zone card of the shape
  CardPlace* m_teamPlace = nullptr;
  // Of the shown record: the results of each card's rows, and the index its names are read by.
  std::vector<std::vector<const SlotResult*>> m_results;
  std::unique_ptr<CompetitionIndex> m_index;
  int m_lineHeight = 32;      // a sub-zone card's height per line of its table, learnt from a made card
  int m_teamLineHeight = 32;  // likewise for the team card
  bool m_measured = false;    // the sub-zone line height was learnt for the shape shown
  std::unique_ptr<Shape> m_shape;  // what the cards were built for
  QStringList m_dayOptions;
  QStringList m_zoneOptions;
};

}  // namespace kelvora
