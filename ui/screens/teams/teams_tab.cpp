/*
 * Shows one competition's toolbar fields, warnings and team cards, and turns the user's input into
 * edits of that competition. An edit is a function that copies the old competition and returns the
 * changed copy; it leaves through changeCompetition, and the tab draws what showRecord is then
 * given. showRecord keeps its own copy in m_record and refreshes toolbar, details, warnings and
 * cards from it. Cards are made late: a CardPlace stands in for a team until makeCard is called,
 * and cardMade then fills the card from m_context. That context points into m_record and
 * m_flagged, so both must be current before a card is updated.
 */
#include "ui/screens/teams/teams_tab.h"

#include "core/championships/champion_of_champions.h"
#include "core/championships/entry_checks.h"
#include "core/draw/day_layout.h"
#include "core/model/ids.h"
#include "core/model/sections.h"
#include "core/scoring/poc_rules.h"
#include "ui/app/app_services.h"
#include "ui/screens/teams/competition_details_card.h"
#include "ui/screens/teams/team_card.h"
#include "ui/screens/teams/teams_model.h"
#include "ui/widgets/card.h"
#include "ui/widgets/card_place.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_after_removal.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kelvora {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// A string_view need not end in a null character, so its length is passed along with the pointer.
QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A label and its control side by side, as one item of a toolbar.
QWidget* inlineField(QLabel* label, QWidget* control, QWidget* toolbar) {
  auto* field = new QWidget(toolbar);
  auto* row = new QHBoxLayout(field);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  label->setBuddy(control);
  row->addWidget(label);
  row->addWidget(control);
  toolbar->layout()->addWidget(field);
  return field;
}

// An empty choice or text becomes nullopt, so the competition holds "no value" and not an empty
// string. Spaces are not trimmed: " " counts as a value.
std::optional<std::string> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}

}  // namespace

TeamsTab::TeamsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent)
    : CompetitionTab(services, std::move(actions), parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  QWidget* fields = makeToolbar(this);
  m_sectionLabel = makePlainLabel(fields);
  m_section = new ValueCombo(fields);
  inlineField(m_sectionLabel, m_section, fields);
  m_divisionLabel = makePlainLabel(fields);
  m_division = new ValueCombo(fields);
  inlineField(m_divisionLabel, m_division, fields);
  m_levelLabel = makePlainLabel(fields);
  m_level = new SuggestField(fields);
  m_level->setMinimumWidth(220);
  QStringList levels;
  for (std::string_view level : levelSuggestions()) levels.append(qs(level));
  m_level->setSuggestions(levels);
  inlineField(m_levelLabel, m_level, fields);
  m_cancelled = new QCheckBox(fields);
  m_cancelled->setMinimumHeight(m_level->sizeHint().height());  // on the fields' middle line
  fields->layout()->addWidget(m_cancelled);
  column->addWidget(fields);

  m_details = new CompetitionDetailsCard(
      &services.language(), services.clock(),
      [this](CompetitionChange change) { changeCompetition(std::move(change)); }, this);
  column->addWidget(m_details);

  QWidget* adding = makeToolbar(this);
  m_newTeam = new QLineEdit(adding);
  m_newTeam->setMinimumWidth(260);
  adding->layout()->addWidget(m_newTeam);
  m_addTeam = new QPushButton(adding);
  // An empty field sends no textChanged at the start, so the button's first state is set by hand.
  m_addTeam->setEnabled(false);
  adding->layout()->addWidget(m_addTeam);
  column->addWidget(adding);
  m_hint = makePlainLabel(this);
  m_hint->setWordWrap(true);
  setLook(m_hint, TextLook::muted | TextLook::small);
  column->addWidget(m_hint);

  m_noTeams = makePlainLabel(this);
  setLook(m_noTeams, TextLook::muted);
  column->addWidget(m_noTeams);

  auto* warnings = new QWidget(this);
  m_warningsColumn = new QVBoxLayout(warnings);
  m_warningsColumn->setContentsMargins(0, 0, 0, 0);
  m_warningsColumn->setSpacing(8);
  column->addWidget(warnings);

  m_cardsArea = new QWidget(this);
  // The layout installs itself on m_cardsArea through its parent argument; fitColumns later
  // replaces it when the cards need more width.
  new CardColumnsLayout(CardColumnsLayout::kTeams, m_cardsArea);
  column->addWidget(m_cardsArea);
  column->addStretch(1);

  connect(m_section, &ValueCombo::valueChosen, this, [this](const QString& value) {
    changeDirect([section = nonEmpty(value)](Competition& c) { c.section = section; });
  });
  connect(m_division, &ValueCombo::valueChosen, this, [this](const QString& value) {
    changeDirect([division = nonEmpty(value)](Competition& c) { c.division = division; });
  });
  // The level decides the kind of competition (a trials word swaps the tab bar), so a level
  // typed letter by letter takes effect once, when the typing is done.
  connect(m_level, &QLineEdit::editingFinished, this, [this] { commitLevel(m_level->text()); });
  // A suggestion may be followed by editingFinished when the field loses focus. commitLevel
  // compares the text with the record, so the same level changes nothing once the record holds it.
  connect(m_level, &SuggestField::suggestionChosen, this, &TeamsTab::commitLevel);
  // QCheckBox emits toggled for changes made in code as well as for clicks, which matters wherever
  // the box is set from a record.
  connect(m_cancelled, &QCheckBox::toggled, this, [this](bool on) {
    changeDirect([on](Competition& c) { c.cancelled = on; });
  });
  connect(m_newTeam, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_addTeam->setEnabled(!m_readOnly && !text.trimmed().isEmpty()); });
  // Enter works even while the button is disabled, so addTeam checks the name and the read-only
  // state itself.
  connect(m_newTeam, &QLineEdit::returnPressed, this, &TeamsTab::addTeam);
  connect(m_addTeam, &QPushButton::clicked, this, &TeamsTab::addTeam);
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] {
    retranslate();
    if (m_hasRecord) {
      CompetitionView view;
      // The view points at the tab's own record; showRecord recognises that address and skips the
      // copy, redoing just the texts and cards in the new language.
      view.record = &m_record;
      view.readOnly = m_readOnly;
      showRecord(view);
    }
  });
  retranslate();
  m_details->setOpen(false);
}

// Sets the texts that do not depend on a record; warnings and cards carry translated texts too,
// but showRecord renews those.
void TeamsTab::retranslate() {
  const Translate t = services().language().t();
  m_sectionLabel->setText(t(TextKey::section));
  m_divisionLabel->setText(t(TextKey::division));
  m_levelLabel->setText(t(TextKey::level));
  m_section->setAccessibleName(t(TextKey::section));
  m_division->setAccessibleName(t(TextKey::division));
  m_level->setAccessibleName(t(TextKey::level));
  // The first entry pairs an empty value with a dash. Choosing it sends an empty string, which
  // nonEmpty turns into "no section"; the division list works the same way.
  QList<std::pair<QString, QString>> sectionOptions{{QString(), QStringLiteral("\u2013")}};
  const std::string_view lang = t.language() == Language::en ? "en" : "af";
  for (const Section& section : sections()) sectionOptions.append({qs(section.id), qs(section.name(lang))});
  m_section->setOptions(sectionOptions);
  QList<std::pair<QString, QString>> divisionOptions{{QString(), QStringLiteral("\u2013")}};
  for (std::string_view division : divisions()) divisionOptions.append({qs(division), qs(division)});
  m_division->setOptions(divisionOptions);
  m_cancelled->setText(t(TextKey::championshipCancelled));
  m_cancelled->setToolTip(t(TextKey::championshipCancelledTitle));
  m_newTeam->setPlaceholderText(t(TextKey::newTeamName));
  m_newTeam->setAccessibleName(t(TextKey::newTeamName));
  m_addTeam->setText(QStringLiteral("+ ") + t(TextKey::addTeam));
  m_hint->setText(t(TextKey::teamsHint));
  m_noTeams->setText(t(TextKey::noTeams));
}

// Drops what belongs to the user's visit, not to the record: the unfolded details and a half-typed
// name. Clearing a typed name also disables the add button through textChanged.
void TeamsTab::reset() {
  m_details->setOpen(false);
  m_newTeam->clear();
}

void TeamsTab::showRecord(const CompetitionView& view) {
  // Without a record the tab stays as it was, including the record shown before.
  if (!view.record) return;
  // The content is copied into the same object, so the addresses of m_record's members that the
  // cards' context holds stay valid across records.
  if (view.record != &m_record) m_record = *view.record;
  m_hasRecord = true;
  // Must be set before the calls below: showToolbar and showCards read the member, not the view.
  m_readOnly = view.readOnly;
  const Competition& competition = m_record.competition;
  const Translate t = services().language().t();

  showToolbar(competition);
  m_details->setCompetition(competition);
  m_details->setReadOnly(m_readOnly);
  m_newTeam->setReadOnly(m_readOnly);
  // The textChanged handler runs when the text changes, not when the read-only state does, so the
  // same condition is worked out again here.
  m_addTeam->setEnabled(!m_readOnly && !m_newTeam->text().trimmed().isEmpty());
  m_noTeams->setVisible(competition.teams.empty());

  QStringList texts;
  for (const EntryIssue& issue : championshipEntryIssues(competition, m_record.rules))
    texts.append(entryIssueText(issue, competition, t));
  for (const EligibilityIssue& issue : eligibilityIssues(competition))
    texts.append(eligibilityIssueText(issue, competition, t));
  showWarnings(texts);
  showCards(m_record);
}

void TeamsTab::showToolbar(const Competition& competition) {
  // A missing section is shown as the empty value, which is the dash entry set up in retranslate.
  const QString section = qs(competition.section.value_or(std::string()));
  if (m_section->currentValue() != section) m_section->setCurrentValue(section);
  const QString division = qs(competition.division.value_or(std::string()));
  if (m_division->currentValue() != division) m_division->setCurrentValue(division);
  // The text being typed stays the user's until the level takes effect.
  const QString level = qs(competition.level.value_or(std::string()));
  if (!m_level->hasFocus() && m_level->text() != level) m_level->setText(level);
  // The mark is offered for national championships alone; for other competitions it is hidden,
  // while the value in the record is left untouched.
  m_cancelled->setVisible(isNationalChampionship(competition));
  showChecked(m_cancelled, competition.cancelled);
  // The list needs one common type, hence the casts.
  for (QWidget* w : {static_cast<QWidget*>(m_section), static_cast<QWidget*>(m_division),
                     static_cast<QWidget*>(m_cancelled)})
    w->setEnabled(!m_readOnly);
  // Read-only instead of disabled: the text can still be selected and copied.
  m_level->setReadOnly(m_readOnly);
}

// Reuses the warning blocks: the list grows when needed and never shrinks. After three texts, a
// call with one text writes block 0 and hides blocks 1 and 2; a later call with four texts makes
// one more block.
void TeamsTab::showWarnings(const QStringList& texts) {
  while (m_warnings.size() < texts.size()) {
    auto* block = new WarningBlock(QString(), m_warningsColumn->parentWidget());
    m_warningsColumn->addWidget(block);
    m_warnings.append(block);
  }
  for (int i = 0; i < m_warnings.size(); ++i) {
    const bool shown = i < texts.size();
    if (shown && m_warnings[i]->text() != texts[i]) m_warnings[i]->setText(texts[i]);
    m_warnings[i]->setVisible(shown);
  }
  // A hidden widget takes neither height nor spacing in the column, so no gap is left when there
  // are no warnings.
  m_warningsColumn->parentWidget()->setVisible(!texts.isEmpty());
}

QStringList TeamsTab::warningTexts() const {
  QStringList texts;
  // isHidden tells whether the block itself was hidden. isVisible would also be false for a shown
  // warning while the whole tab is off screen.
  for (const WarningBlock* block : m_warnings)
    if (!block->isHidden()) texts.append(block->text());
  return texts;
}

// Renews the shared context, then finds or creates a place per team by its id, so a team that
// stays keeps its card when others come, go or move.
void TeamsTab::showCards(const CompetitionRecord& record) {
  const Competition& competition = record.competition;
  m_flagged.clear();
  for (const EligibilityIssue& issue : eligibilityIssues(competition)) m_flagged.insert(issue.anglerId);
  m_context = TeamCardContext();
  // These pointers outlive the call because showRecord passes m_record itself; a temporary record
  // here would leave later cards reading freed memory.
  m_context.rules = &record.rules;
  m_context.competition = &competition;
  m_context.columns = teamsColumns(record.rules, competition);
  m_context.pocNeeded = requiredPocAnglers(competition, record.rules);
  m_context.regionField = showsRegionField(record.rules);
  m_context.flagged = &m_flagged;
  m_context.readOnly = m_readOnly;
  m_context.t = services().language().t();

  std::vector<CardPlace*> ordered;
  for (const Team& team : competition.teams) {
    auto it = m_placeOf.find(team.id);
    if (it == m_placeOf.end()) {
      // The id is captured by copy: the place may make its card long after this loop's team
      // reference is gone.
      auto* place = new CardPlace([this, id = team.id](QWidget* at) { return makeCard(id, at); }, m_cardsArea);
      connect(place, &CardPlace::made, this, [this](QWidget* card) { cardMade(static_cast<TeamCard*>(card)); });
      it = m_placeOf.emplace(team.id, place).first;
    }
    CardPlace* place = it->second;
    if (auto* card = static_cast<TeamCard*>(place->card())) {
      card->update(m_context);
    } else {
      // A card not yet made gets an estimated height, so that scrolling has something to go by.
      // With the starting 40 pixels a line, a team of 5 lines is taken as 40 * (5 + 3) = 320. The
      // 3 must match the one in cardMade.
      const int lines = static_cast<int>(teamLines(record.rules, competition, team.id).size());
      place->setEstimatedHeight(m_lineHeight * (lines + 3));
    }
    ordered.push_back(place);
  }
  if (ordered != m_places) {
    // placeCards compares the new order with m_places to find the places that are gone, so
    // m_places may be replaced only afterwards.
    placeCards(ordered);
    m_places = ordered;
  }
  // Making a card leads to cardMade and on to fitColumns, which reads m_places, so the new order
  // has to be stored by now.
  makeFirstCards(m_places, viewHeightAround(this));
  fitColumns();
}

// Builds a card wired to this tab's edit functions but without data; cardMade gives it the
// context. The callbacks capture the tab, so a card must not outlive it.
TeamCard* TeamsTab::makeCard(const std::string& teamId, QWidget* place) {
  TeamEditing editing;
  editing.changeTeams = [this](std::function<void(Competition&)> edit) { changeTeams(std::move(edit)); };
  editing.changeDirect = [this](std::function<void(Competition&)> edit) { changeDirect(std::move(edit)); };
  editing.askDelete = [this](TextKey message, const QString& name, std::function<void()> confirmed) {
    askDelete(message, name, std::move(confirmed));
  };
  return new TeamCard(teamId, std::move(editing), services().clock(), place);
}

void TeamsTab::cardMade(TeamCard* card) {
  if (!m_hasRecord) return;
  card->update(m_context);
  const int lines = static_cast<int>(card->lines().size());
  // Learns the height of a line for the estimates in showCards: a card 240 high with 5 lines gives
  // 240 / 8 = 30, and a team of 7 lines is then estimated at 300. The lower bound of 1 keeps the
  // estimate above zero.
  m_lineHeight = std::max(1, card->sizeHint().height() / (lines + 3));
  fitColumns();
}

void TeamsTab::fitColumns() {
  // Cards as wide as their tables need with room for whole names: two columns of cards that
  // would cut the names give way to one. Every card has the same columns, so adding an angler or
  // a reserve never changes the number of columns.
  int widest = CardColumnsLayout::kTeams;
  // minimumSizeHint counts the name column at its least width; the difference of the two constants
  // swaps that for the width of a whole name.
  for (TeamCard* card : teamCards())
    widest = std::max(widest, card->minimumSizeHint().width() + kWholeNameWidth - kLeastNameWidth);
  // m_cardWidth starts at 0, so the first call gets past this; later calls rebuild the grid only
  // when the width differs.
  if (widest == m_cardWidth) return;
  m_cardWidth = widest;
  // A widget accepts a new layout only after its old one is gone. Deleting a layout does not
  // delete the widgets it arranged, so the places survive and are added again below.
  delete m_cardsArea->layout();
  new CardColumnsLayout(widest, m_cardsArea);
  const std::vector<CardPlace*> places = m_places;
  // Emptied so that placeCards finds nothing to remove from the new layout and just adds the
  // places. The copy is what it works from, and the member is restored after it.
  m_places.clear();
  placeCards(places);
  m_places = places;
}

void TeamsTab::placeCards(const std::vector<CardPlace*>& ordered) {
  QLayout* layout = m_cardsArea->layout();
  // Read before any place is hidden, because hiding the focused widget moves the focus elsewhere.
  const QWidget* focus = window()->focusWidget();
  std::optional<std::size_t> focusedGone;
  // Places that stay are taken out too: addWidget appends, so the new order comes from adding them
  // all afresh.
  for (CardPlace* place : m_places) layout->removeWidget(place);
  for (std::size_t i = 0; i < m_places.size(); ++i) {
    CardPlace* place = m_places[i];
    if (std::find(ordered.begin(), ordered.end(), place) != ordered.end()) continue;
    if (focus && place->isAncestorOf(focus)) focusedGone = i;
    // The map is keyed by team id, so the place is searched by value. The loop ends right after
    // the erase, which makes the iterator invalid.
    for (auto it = m_placeOf.begin(); it != m_placeOf.end(); ++it) {
      if (it->second != place) continue;
      m_placeOf.erase(it);
      break;
    }
    // Deleted later: the team's own delete question may be answering right now.
    place->hide();
    place->deleteLater();
  }
  for (CardPlace* place : ordered) {
    layout->addWidget(place);
    place->show();
  }
  // The team that took the deleted one's place, else the field that adds a team.
  if (focusedGone) {
    // The old position is looked up in the new order. Deleting B from A, B, C gives position 1,
    // now C, whose delete button gets the focus. Deleting C gives 2, past the end of A, B, so the
    // new team field takes it; so does a neighbour whose card is not made yet.
    auto* next = *focusedGone < ordered.size() ? static_cast<TeamCard*>(ordered[*focusedGone]->card()) : nullptr;
    focusAfterRemoval({next ? next->deleteButton() : nullptr, m_newTeam});
  }
}

// Places without a card are skipped, so the list can be shorter than the list of teams, and its
// indexes are not team positions.
QList<TeamCard*> TeamsTab::teamCards() const {
  QList<TeamCard*> cards;
  for (CardPlace* place : m_places)
    if (place->card()) cards.append(static_cast<TeamCard*>(place->card()));
  return cards;
}

// Null has two meanings here: the team is unknown, or its card has not been made.
TeamCard* TeamsTab::cardOf(const std::string& teamId) const {
  const auto it = m_placeOf.find(teamId);
  return it == m_placeOf.end() ? nullptr : static_cast<TeamCard*>(it->second->card());
}

TeamCard* TeamsTab::revealCard(const std::string& teamId) {
  const auto it = m_placeOf.find(teamId);
  return it == m_placeOf.end() ? nullptr : static_cast<TeamCard*>(it->second->reveal());
}

void TeamsTab::changeTeams(std::function<void(Competition&)> edit) {
  // The rules are copied into the edit, so it does not depend on m_record still being the same
  // when it runs.
  changeCompetition([edit = std::move(edit), rules = m_record.rules](const Competition& old) {
    Competition next = old;
    edit(next);
    return relayoutDays(rules, next);
  });
}

void TeamsTab::changeDirect(std::function<void(Competition&)> edit) {
  changeCompetition([edit = std::move(edit)](const Competition& old) {
    Competition next = old;
    edit(next);
    return next;
  });
}

void TeamsTab::askDelete(TextKey message, const QString& name, std::function<void()> confirmed) {
  // A viewer's answer could change nothing, so nothing is asked.
  if (m_readOnly) return;
  const Translate t = services().language().t();
  ConfirmOptions options;
  options.title = t(TextKey::delete_);
  options.message = t(message, {{"name", name}});
  options.confirmLabel = t(TextKey::delete_);
  options.danger = true;
  // Cancelling runs nothing; the deletion lives entirely in the confirmed callback.
  services().confirmer().ask(options, this, [confirmed = std::move(confirmed)](bool yes) {
    if (yes) confirmed();
  });
}

void TeamsTab::addTeam() {
  const QString name = m_newTeam->text().trimmed();
  if (name.isEmpty() || m_readOnly) return;
  m_newTeam->clear();
  // The id is made once, outside the edit, so running the edit again would use the same id. The
  // qualified name is needed because the member addTeam hides the free function.
  changeTeams([id = newId(), name = name.toStdString()](Competition& c) { kelvora::addTeam(c, id, name); });
}

void TeamsTab::commitLevel(const QString& text) {
  if (!m_hasRecord || m_readOnly) return;
  const std::optional<std::string> level = nonEmpty(text);
  // Leaving the field untouched ends here without an edit. An empty text matches a record without
  // a level, since both are nullopt.
  if (level == m_record.competition.level) return;
  changeDirect([level](Competition& c) { c.level = level; });
}

}  // namespace kelvora
