// The teams tab of the competition screen: section, division, level and the cancelled mark, the
// folded details, adding teams, the entry and eligibility warnings and one card per team.
#pragma once

#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/teams/team_card.h"
#include "ui/texts/text_key.h"

#include <QList>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class CardPlace;
class CompetitionDetailsCard;
class SuggestField;
class TeamCard;
class ValueCombo;
class WarningBlock;

class TeamsTab : public CompetitionTab {
  Q_OBJECT
public:
  TeamsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);

  void showRecord(const CompetitionView& view) override;
  void reset() override;

  ValueCombo* sectionChoice() const { return m_section; }
  ValueCombo* divisionChoice() const { return m_division; }
  SuggestField* levelField() const { return m_level; }
  QCheckBox* cancelledBox() const { return m_cancelled; }
  CompetitionDetailsCard* detailsCard() const { return m_details; }
  QLineEdit* newTeamField() const { return m_newTeam; }
  QPushButton* addTeamButton() const { return m_addTeam; }
  QLabel* noTeamsLabel() const { return m_noTeams; }
  // The shown warnings' texts: entry findings first, then eligibility findings.
  QStringList warningTexts() const;
  // The cards in the competition's team order.
  QList<TeamCard*> teamCards() const;
  // The cards made so far: a card is made while its place lies near the view.
  TeamCard* cardOf(const std::string& teamId) const;
  // The team's card, made and scrolled into view; null for a team the tab does not show.
  TeamCard* revealCard(const std::string& teamId);

private:
  // Through relayoutDays: teams and anglers.
  void changeTeams(std::function<void(Competition&)> edit);
  // Straight to the competition: toolbar fields, regions, details.
  void changeDirect(std::function<void(Competition&)> edit);
  void askDelete(TextKey message, const QString& name, std::function<void()> confirmed);
  void addTeam();
  // The level takes effect: the field was left, Enter pressed or a suggestion taken.
  void commitLevel(const QString& text);
  void retranslate();
  void showToolbar(const Competition& competition);
  void showWarnings(const QStringList& texts);
  void showCards(const CompetitionRecord& record);
  // Puts the places into the grid in this order; places left out are deleted with their cards.
  void placeCards(const std::vector<CardPlace*>& ordered);
  TeamCard* makeCard(const std::string& teamId, QWidget* place);
  // A card was made in its place: it shows the record, and teaches the places their heights.
  void cardMade(TeamCard* card);
  void fitColumns();

  CompetitionRecord m_record;
  bool m_hasRecord = false;
  bool m_readOnly = false;
  ValueCombo* m_section;
  ValueCombo* m_division;
  QLabel* m_sectionLabel;
  QLabel* m_divisionLabel;
  QLabel* m_levelLabel;
  SuggestField* m_level;
  QCheckBox* m_cancelled;
  CompetitionDetailsCard* m_details;
  QLineEdit* m_newTeam;
  QPushButton* m_addTeam;
  QLabel* m_hint;
  QLabel* m_noTeams;
  QVBoxLayout* m_warningsColumn;
  QList<WarningBlock*> m_warnings;
  QWidget* m_cardsArea;
  // A team's card is made only while its place is near the view (a field of sixty teams would
  // otherwise hold a hundred thousand widgets); the places in the order the layout holds them.
  std::vector<CardPlace*> m_places;
  std::map<std::string, CardPlace*, std::less<>> m_placeOf;
  // What the cards show, kept for cards made later: it points into m_record.
  TeamCardContext m_context;
  std::set<std::string, std::less<>> m_flagged;
  int m_lineHeight = 40;  // a card's height per line of its table, learnt from a made card
  int m_cardWidth = 0;    // the grid's minimum card width
};

}  // namespace kelvora
