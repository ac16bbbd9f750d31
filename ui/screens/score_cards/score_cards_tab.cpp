/*
 * Shows the score cards of one zone on one day, with a team card below, and turns entries on them
 * into changes of that day. showRecord stores the view and render draws it: toolbar first, then
 * the cards, then the PDF buttons. renderCards describes the needed cards as a Shape; an equal
 * shape updates the present cards in place, another one makes placeCards replace them with places
 * that build their cards on demand. Entries travel through m_edits and m_teamEdits to changeDay
 * and on to changeCompetition, and the changed record is drawn when showRecord receives it.
 */
#include "ui/screens/score_cards/score_cards_tab.h"

#include "core/scoring/poc_rules.h"
#include "ui/app/app_services.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"
#include "ui/screens/common/grid_cells.h"
#include "ui/screens/score_cards/sub_zone_card.h"
#include "ui/screens/teams/team_day_card.h"
#include "ui/widgets/card.h"
#include "ui/widgets/card_place.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/pdf_button.h"
#include "ui/widgets/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace kelvora {

namespace {

using grid::qs;

// The slot results of one zone of a day, by sub-zone index and peg.
std::unordered_map<std::string, const SlotResult*> zoneResults(const CompetitionResults& results, int day,
                                                               const std::string& zone) {
  // The pointers lead into the given results, so the map must not outlive them. A day without
  // results gives an empty map.
  std::unordered_map<std::string, const SlotResult*> out;
  const auto found = results.slots.find(day);
  if (found == results.slots.end()) return out;
  // The separator keeps index and peg apart: without it, sub-zone 1 with peg 23 and sub-zone 12
  // with peg 3 would both give 123. If a key occurs twice, emplace keeps the first result.
  for (const SlotResult& slot : found->second)
    if (slot.zone == zone) out.emplace(std::to_string(slot.subZone) + '\x1f' + slot.peg, &slot);
  return out;
}

// An entry that sets the value of an id in one of the day's maps.
template <typename Value>
std::function<void(const std::string&, Value)> entrySetter(std::function<void(DayChange)> change,
                                                           ObjectMap<Value> CompetitionDay::*map) {
  // The id and value are captured by copy in the inner function, since it may run after the call
  // that delivered them has ended. It gets the day as a value and returns the altered one.
  return [change = std::move(change), map](const std::string& id, Value value) {
    change([map, id, value](CompetitionDay next) {
      (next.*map).set(id, value);
      return next;
    });
  };
}

}  // namespace

// Wraps a change of one day as a change of the whole competition. It works on the competition
// passed in when the change runs, not on the one shown at the time of the entry. If no day has the
// number, the competition comes back unchanged; without an update function nothing happens.
void updateDay(const std::function<void(CompetitionChange)>& update, int dayNumber, DayChange change) {
  if (!update) return;
  update([dayNumber, change = std::move(change)](const Competition& competition) {
    Competition next = competition;
    for (CompetitionDay& day : next.days)
      if (day.day == dayNumber) day = change(std::move(day));
    return next;
  });
}

// Lists the zones once each, in the order of their first sub-zone: A, A, B gives A, B. The first
// of them is the zone shown by default.
std::vector<std::string> zonesOfDay(const CompetitionDay& day) {
  std::vector<std::string> zones;
  for (const SubZone& subZone : day.subZones)
    if (std::find(zones.begin(), zones.end(), subZone.zone) == zones.end()) zones.push_back(subZone.zone);
  return zones;
}

// What the sub-zone cards were built for.
struct ScoreCardsTab::Shape {
  // The day is part of the shape, so changing days rebuilds the cards even when both days have the
  // same pegs and anglers.
  int day = 0;
  std::vector<CatchFieldPair> columns;
  bool showHelper = false;
  bool readOnly = false;
  std::vector<SubZoneCardShape> cards;
  // Without a value there is no team card, either because the day is missing or because the
  // competition has no teams.
  std::optional<TeamDayCardShape> teams;
  // The comparison covers each field, so something new that is fixed when a card is built belongs
  // in this struct; otherwise old cards would be kept after it changed.
  bool operator==(const Shape&) const = default;
};

ScoreCardsTab::ScoreCardsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent)
    : CompetitionTab(services, std::move(actions), parent),
      m_days(new SegmentedButtons),
      m_zones(new SegmentedButtons),
      m_cancelled(new QCheckBox),
      m_cancelledNote(new WarningBlock),
      m_noDraw(new QLabel),
      m_scroll(new QScrollArea),
      m_cardsLayout(new QVBoxLayout) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  QWidget* toolbar = makeToolbar();
  for (QWidget* widget : std::initializer_list<QWidget*>{m_days, m_zones, m_cancelled})
    toolbar->layout()->addWidget(widget);
  layout->addWidget(toolbar);
  layout->addWidget(m_cancelledNote);
  m_cancelled->setObjectName(QStringLiteral("dayCancelled"));
  m_cancelledNote->setObjectName(QStringLiteral("dayCancelledNote"));
  m_noDraw->setObjectName(QStringLiteral("noDraw"));
  m_noDraw->setTextFormat(Qt::PlainText);
  setLook(m_noDraw, TextLook::muted);
  layout->addWidget(m_noDraw);

  auto* content = new QWidget;
  m_cardsLayout->setParent(nullptr);
  content->setLayout(m_cardsLayout);
  m_cardsLayout->setContentsMargins(0, 0, 0, 0);
  m_cardsLayout->setSpacing(14);
  // The stretch takes the spare height below the cards. placeCards inserts from position 0 on,
  // which leaves it last.
  m_cardsLayout->addStretch(1);
  m_scroll->setWidget(content);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  forgetStylesWithViewports(*m_scroll);
  // The cards scroll inside the rest of the window's height, under the day's toolbar.
  fillRestOfTab(*m_scroll);
  layout->addWidget(m_scroll, 1);

  connect(m_days, &SegmentedButtons::valueChosen, this, [this](const QString& value) { chooseDay(value.toInt()); });
  connect(m_zones, &SegmentedButtons::valueChosen, this, [this](const QString& value) { chooseZone(value); });
  connect(m_cancelled, &QCheckBox::toggled, this, [this](bool checked) {
    changeDay([checked](CompetitionDay next) {
      next.cancelled = checked;  // a day that is not cancelled stores no key
      return next;
    });
  });
  // The provider reads the button member when it is called, not here, so it can be made before the
  // button it serves has been stored.
  m_blankPdf = new PdfButton(pdfExports(true), services.files(), services.clock(), &services.language());
  m_filledPdf = new PdfButton(pdfExports(false), services.files(), services.clock(), &services.language());
  toolbar->layout()->addWidget(m_blankPdf);
  toolbar->layout()->addWidget(m_filledPdf);
  makeEdits();
  // The stored option lists hold bare day numbers and zone names, which do not change with the
  // language. They are emptied so that renderToolbar sees a difference and writes the labels
  // again; dropping the shape makes the cards be rebuilt with the new texts.
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] {
    m_shape.reset();
    m_dayOptions.clear();
    m_zoneOptions.clear();
    render();
  });
}

// Defined here because Shape is complete in this file, which the pointer that owns one needs in
// order to delete it.
ScoreCardsTab::~ScoreCardsTab() = default;

// Fills the callbacks that are handed to the cards, so it has to run before the first card is
// made.
void ScoreCardsTab::makeEdits() {
  const auto change = [this](DayChange dayChange) { changeDay(std::move(dayChange)); };
  m_edits.catchEdited = [this](const std::string& entrant, const std::string& column, CatchChange catchChange) {
    // The shared pointer keeps the rules of the moment of entry alive, even if showRecord takes
    // over other rules before the change runs. The entrant's present catch is looked up in the day
    // passed in, so the change builds on what was entered before it.
    changeDay([rules = m_rules, entrant, column, catchChange](CompetitionDay next) {
      next.catches.set(entrant, setGroupCatch(*rules, next.catches.find(entrant), column, catchChange));
      return next;
    });
  };
  m_edits.penaltyEdited = entrySetter(change, &CompetitionDay::anglerPenalties);
  m_edits.disqualifiedEdited = [this](const std::string& anglerId, bool disqualified) {
    changeDay([anglerId, disqualified](CompetitionDay next) {
      // The map is optional and is created with the first mark set on the day.
      if (!next.disqualified) next.disqualified.emplace();
      next.disqualified->set(anglerId, disqualified);  // a cleared mark stays as false
      return next;
    });
  };
  m_teamEdits.penaltyEdited = entrySetter(change, &CompetitionDay::teamPenalties);
  m_teamEdits.bonusEdited = entrySetter(change, &CompetitionDay::teamBonus);
  m_teamEdits.bonusAutomatic = [this](const std::string& teamId) {
    changeDay([teamId](CompetitionDay next) {
      // Removes the entered bonus instead of storing 0, so that a team without an entry can be
      // told from one given 0 by hand.
      next.teamBonus.erase(teamId);
      return next;
    });
  };
}

// Returns the provider of one PDF button; the flag picks both the button and the kind of report.
PdfButton::ExportsProvider ScoreCardsTab::pdfExports(bool blank) {
  // Asked for at the click, before the report is made: the make then takes the record as it is.
  return [this, blank]() -> const ReportExports& {
    if (m_view.record && m_view.results) {
      PdfButton* button = blank ? m_blankPdf : m_filledPdf;
      // The record, the results and the day are copied into the function, because the view it came
      // from is valid just until the next showRecord. Without a record or results the button keeps
      // the function it had.
      button->setMake([record = *m_view.record, results = *m_view.results,
                       t = reportTranslate(services().language().t()), day = m_day,
                       blank](const ReportExports& exports, const QDateTime& at) {
        return exports.scoreCardsPdf(record, results, t, at, day, blank);
      });
    }
    return services().reports()();
  };
}

// Takes over a new state of the record. A view without a record is stored, but what was drawn
// before stays on screen.
void ScoreCardsTab::showRecord(const CompetitionView& view) {
  m_view = view;
  if (!view.record) return;
  // The rules are copied again just when they differ, and into a new object, so changes under way
  // keep the ones they captured.
  if (!m_rules || !(*m_rules == view.record->rules)) m_rules = std::make_shared<const RuleSet>(view.record->rules);
  // The first record picks the first day and its first zone; later records leave the user's choice
  // alone. With no days, day 1 is assumed, for which findDay returns null.
  if (!m_dayChosen) {
    const auto& days = view.record->competition.days;
    m_day = days.empty() ? 1 : days.front().day;
    const std::vector<std::string> zones = days.empty() ? std::vector<std::string>{} : zonesOfDay(days.front());
    m_zone = zones.empty() ? QString() : qs(zones.front());
    m_dayChosen = true;
  }
  render();
}

// Returns to the first day and zone by forgetting that one was chosen. If there is no record yet,
// the next showRecord makes the choice.
void ScoreCardsTab::reset() {
  m_dayChosen = false;
  if (m_view.record) showRecord(m_view);
}

// The chosen zone is left as it is, even if the new day lacks it; shownZone deals with that.
void ScoreCardsTab::chooseDay(int day) {
  m_day = day;
  render();
}

void ScoreCardsTab::chooseZone(const QString& zone) {
  m_zone = zone;
  render();
}

// Null when there is no record or the chosen day is not in it. The pointer leads into the current
// view, so it is fetched afresh for each use and not stored.
const CompetitionDay* ScoreCardsTab::findDay() const {
  if (!m_view.record) return nullptr;
  for (const CompetitionDay& day : m_view.record->competition.days)
    if (day.day == m_day) return &day;
  return nullptr;
}

// Falls back to the day's first zone without overwriting the choice. With C chosen, a day of zones
// A and B shows A, and going back to a day with C shows C again.
QString ScoreCardsTab::shownZone() const {
  const CompetitionDay* day = findDay();
  if (!day) return {};
  const std::vector<std::string> zones = zonesOfDay(*day);
  if (zones.empty()) return {};
  if (std::find(zones.begin(), zones.end(), m_zone.toStdString()) != zones.end()) return m_zone;
  return qs(zones.front());
}

// The day number is read at the moment of entry, so the change still goes to that day if another
// one is chosen before it runs.
void ScoreCardsTab::changeDay(DayChange change) {
  updateDay([this](CompetitionChange c) { changeCompetition(std::move(c)); }, m_day, std::move(change));
}

// Draws the current view and does nothing until both record and results are there. The toolbar
// must come before the cards, as it drops the shape when its options change and renderCards then
// rebuilds.
void ScoreCardsTab::render() {
  if (!m_view.record || !m_view.results) return;
  const Translate t = services().language().t();
  const Competition& competition = m_view.record->competition;
  const CompetitionDay* day = findDay();
  renderToolbar(competition, day);
  m_cancelledNote->setVisible(day && day->cancelled);
  m_cancelledNote->setText(t(TextKey::dayCancelledNote));
  const bool noDraw = !day || day->subZones.empty();
  m_noDraw->setVisible(noDraw);
  m_noDraw->setText(t(TextKey::noDraw));
  renderCards(day);
  if (TeamDayCard* card = teamCard()) updateTeamCard(*card);
  updatePdfButtons(day);
}

void ScoreCardsTab::renderToolbar(const Competition& competition, const CompetitionDay* day) {
  const Translate t = services().language().t();
  QStringList dayOptions;
  for (const CompetitionDay& d : competition.days) dayOptions << QString::number(d.day);
  if (dayOptions != m_dayOptions) {
    m_dayOptions = dayOptions;
    QList<std::pair<QString, QString>> options;
    for (const QString& number : dayOptions) options.append({number, t(TextKey::day) + QLatin1Char(' ') + number});
    m_days->setOptions(options);
    m_shape.reset();
  }
  m_days->setCurrentValue(QString::number(m_day));
  m_days->setVisible(!dayOptions.isEmpty());

  QStringList zoneOptions;
  if (day)
    for (const std::string& zone : zonesOfDay(*day)) zoneOptions << qs(zone);
  if (zoneOptions != m_zoneOptions) {
    m_zoneOptions = zoneOptions;
    QList<std::pair<QString, QString>> options;
    for (const QString& zone : zoneOptions) options.append({zone, t(TextKey::zone) + QLatin1Char(' ') + zone});
    m_zones->setOptions(options);
    m_shape.reset();
  }
  // Marks the zone really shown, which can differ from the chosen one.
  m_zones->setCurrentValue(shownZone());
  m_zones->setVisible(!zoneOptions.isEmpty());

  m_cancelled->setVisible(day != nullptr);
  m_cancelled->setText(t(TextKey::dayCancelled));
  m_cancelled->setToolTip(t(TextKey::dayCancelledTitle));
  // The signal is blocked because toggled leads to changeDay: merely showing a cancelled day would
  // otherwise be sent out as an edit.
  if (day && m_cancelled->isChecked() != day->cancelled) {
    const QSignalBlocker block(m_cancelled);
    m_cancelled->setChecked(day->cancelled);
  }
  m_cancelled->setEnabled(!m_view.readOnly);
}

// Describes the cards the day needs, then either updates those present or has them replaced. The
// shape holds what is fixed when a card is built; catches and points stay out of it, so entering
// them does not rebuild anything.
void ScoreCardsTab::renderCards(const CompetitionDay* day) {
  const CompetitionRecord& record = *m_view.record;
  const Translate t = services().language().t();
  Shape shape;
  shape.day = m_day;
  shape.columns = catchFieldPairs(record.rules, t.language());
  shape.showHelper = !record.rules.handicaps.helperRating.empty();
  shape.readOnly = m_view.readOnly;

  // Every shown slot with its result, sub-zone by sub-zone.
  std::vector<std::vector<const SlotResult*>> results;
  const std::string zone = shownZone().toStdString();
  if (day && !day->subZones.empty()) {
    const auto byPeg = zoneResults(*m_view.results, day->day, zone);
    for (const SubZone& subZone : day->subZones) {
      if (subZone.zone != zone) continue;
      // Shape and results grow side by side: results at index i belong to card i, and within them
      // the entries match the card's rows. updateCard relies on this.
      SubZoneCardShape& card = shape.cards.emplace_back();
      card.zone = subZone.zone;
      card.index = subZone.index;
      std::vector<const SlotResult*>& cardResults = results.emplace_back();
      for (const Slot& slot : subZone.slots) {
        const auto found = byPeg.find(std::to_string(subZone.index) + '\x1f' + slot.peg);
        // A slot without a result is left out of both lists, so the rows after it still line up.
        if (found == byPeg.end()) continue;
        ScoreCardRowShape& row = card.rows.emplace_back();
        row.kind = slot.kind;
        row.peg = slot.peg;
        if (slot.kind == SlotKind::Angler) {
          row.anglerId = slot.anglerId.value_or(std::string());
          if (const std::string* reserve = day->takeoverOf(row.anglerId)) row.takeoverId = *reserve;
        }
        if (slot.kind == SlotKind::Filler) row.sourcePeg = slot.sourcePeg.value_or(std::string());
        cardResults.push_back(found->second);
      }
    }
  }
  if (day && !record.competition.teams.empty()) {
    TeamDayCardShape& teams = shape.teams.emplace();
    // The teams follow the order of the results, so a different order counts as a different shape
    // and rebuilds the cards.
    for (const TeamResult& team : m_view.results->teams) teams.teamIds.push_back(team.teamId);
    const BonusPoints& bonus = record.rules.team.bonus.points;
    // The bonus column appears if the bonus goes by the number of teams or is a fixed amount other
    // than 0.
    teams.bonusColumn = bonus.numberOfTeams || bonus.points != 0;
    teams.bonusLabel = qs(record.rules.team.bonus.label);
    const std::optional<int> required = requiredPocAnglers(record.competition, record.rules);
    teams.pocCount = required && *required > 0;
  }

  // Index and results have to be stored before placeCards runs, because cards made there are
  // filled at once through cardMade, which reads both.
  m_index = std::make_unique<CompetitionIndex>(
      indexCompetition(record.competition.anglers, record.competition.teams));
  m_results = std::move(results);
  // With an equal shape the widgets stay, and with them the focus and a half-typed entry's field.
  // Places whose card is not made yet are passed over; they get current values when cardMade runs.
  if (!m_shape || !(*m_shape == shape)) {
    m_shape = std::make_unique<Shape>(std::move(shape));
    placeCards();
    return;
  }
  for (std::size_t i = 0; i < m_places.size(); ++i)
    if (auto* card = static_cast<SubZoneCard*>(m_places[i]->card())) updateCard(i, *card);
}

void ScoreCardsTab::placeCards() {
  // A card may hold the entry that led here: its place goes once that returns.
  for (CardPlace* place : allPlaces()) {
    // Until it is deleted, an old place could still report a card, and cardMade would take its
    // index for one of the new shape.
    disconnect(place, nullptr, this, nullptr);
    m_cardsLayout->removeWidget(place);
    place->hide();
    place->deleteLater();
  }
  m_places.clear();
  m_teamPlace = nullptr;
  // The next card made is measured again, since the new cards may have other columns. Until then
  // the last line height serves for the estimates.
  m_measured = false;
  QWidget* content = m_scroll->widget();
  int at = 0;
  for (std::size_t i = 0; i < m_shape->cards.size(); ++i) {
    // The function runs when the card is needed, perhaps much later, and reads the shape at that
    // time. Index i must therefore mean the same card in m_shape, m_places and m_results.
    auto* place = new CardPlace(
        [this, i](QWidget* in) {
          return new SubZoneCard(m_shape->cards[i], m_shape->columns, m_shape->showHelper,
                                 services().language().t(), m_edits, in);
        },
        content);
    connect(place, &CardPlace::made, this, [this, i](QWidget* card) { cardMade(i, static_cast<SubZoneCard*>(card)); });
    m_cardsLayout->insertWidget(at++, place);
    m_places.push_back(place);
  }
  if (m_shape->teams) {
    m_teamPlace = new CardPlace(
        [this](QWidget* in) { return new TeamDayCard(*m_shape->teams, services().language().t(), m_teamEdits, in); },
        content);
    connect(m_teamPlace, &CardPlace::made, this, [this](QWidget* card) { teamCardMade(static_cast<TeamDayCard*>(card)); });
    m_cardsLayout->insertWidget(at, m_teamPlace);
  }
  // The signals are connected and the heights set before makeFirstCards gets the view height, so
  // that cards made right here are filled and the remaining places already take up room.
  estimateHeights();
  makeFirstCards(allPlaces(), viewHeight());
}

void ScoreCardsTab::estimateHeights() {
  // The card's title and padding take about two lines more.
  for (std::size_t i = 0; i < m_places.size(); ++i)
    if (!m_places[i]->card())
      m_places[i]->setEstimatedHeight(m_lineHeight * (subZoneCardLines(m_shape->cards[i], m_shape->columns.size()) + 2));
  if (m_teamPlace && !m_teamPlace->card())
    m_teamPlace->setEstimatedHeight(m_teamLineHeight * (static_cast<int>(m_shape->teams->teamIds.size()) + 3));
}

// Fills a card that has just been made. The values go in before the measuring, since they can
// affect the height.
void ScoreCardsTab::cardMade(std::size_t index, SubZoneCard* card) {
  if (!m_shape || index >= m_results.size()) return;
  updateCard(index, *card);
  if (!m_measured) {
    // The first card made teaches the others' places their heights, so the page does not jump.
    m_measured = true;
    const int width = m_scroll->viewport()->width();
    // The viewport's width means something just when the scroll area is on screen; otherwise the
    // size hint has to do.
    const int height = card->hasHeightForWidth() && m_scroll->isVisible() ? card->heightForWidth(width)
                                                                          : card->sizeHint().height();
    // The reverse of the sum in estimateHeights, with the same 2 extra lines: 320 high with 8
    // lines gives 320 / 10 = 32. The lower bound of 1 keeps places from shrinking to nothing.
    m_lineHeight = std::max(1, height / (subZoneCardLines(m_shape->cards[index], m_shape->columns.size()) + 2));
    estimateHeights();
  }
  orderTabs();
}

void ScoreCardsTab::teamCardMade(TeamDayCard* card) {
  // As wide as its columns, as it always was; the place spans the page.
  m_teamPlace->layout()->setAlignment(card, Qt::AlignLeft);
  updateTeamCard(*card);
  // Uses the same 3 extra lines as estimateHeights: 270 high with 6 teams gives 270 / 9 = 30. The
  // value serves the next time the team card is given a place.
  m_teamLineHeight = std::max(1, card->sizeHint().height() / (static_cast<int>(m_shape->teams->teamIds.size()) + 3));
  orderTabs();
}

// Hands the current view to one card. It does nothing if the day has gone or there are no results
// at that index.
void ScoreCardsTab::updateCard(std::size_t index, SubZoneCard& card) {
  const CompetitionDay* day = findDay();
  if (!day || !m_index || index >= m_results.size()) return;
  const CompetitionRecord& record = *m_view.record;
  const Translate t = services().language().t();
  card.update({record.rules, record.competition, *m_index, *day, m_results[index], t, m_view.readOnly});
}

void ScoreCardsTab::updateTeamCard(TeamDayCard& card) {
  const CompetitionDay* day = findDay();
  if (!day || !m_index) return;
  const CompetitionRecord& record = *m_view.record;
  const Translate t = services().language().t();
  card.update({record.rules, record.competition, *m_index, *day, *m_view.results,
               requiredPocAnglers(record.competition, record.rules), t, m_view.readOnly});
}

// The places in page order, sub-zones first and the team card last; the tab order is built on this
// sequence.
std::vector<CardPlace*> ScoreCardsTab::allPlaces() const {
  std::vector<CardPlace*> places = m_places;
  if (m_teamPlace) places.push_back(m_teamPlace);
  return places;
}

// Just the cards made so far, so a position in this list need not be the position of the sub-zone.
// revealCard goes by the latter.
std::vector<SubZoneCard*> ScoreCardsTab::cards() const {
  std::vector<SubZoneCard*> made;
  for (CardPlace* place : m_places)
    if (place->card()) made.push_back(static_cast<SubZoneCard*>(place->card()));
  return made;
}

SubZoneCard* ScoreCardsTab::revealCard(std::size_t index) {
  return index < m_places.size() ? static_cast<SubZoneCard*>(m_places[index]->reveal()) : nullptr;
}

// Null without teams, and also while the team card has not been made; revealTeamCard has it made.
TeamDayCard* ScoreCardsTab::teamCard() const {
  return m_teamPlace ? static_cast<TeamDayCard*>(m_teamPlace->card()) : nullptr;
}

TeamDayCard* ScoreCardsTab::revealTeamCard() {
  return m_teamPlace ? static_cast<TeamDayCard*>(m_teamPlace->reveal()) : nullptr;
}

int ScoreCardsTab::viewHeight() const {
  // The view may not be laid out yet; it is never taller than the window, nor the window than
  // the screen.
  if (window()->isVisible()) return window()->height();
  const QScreen* at = screen();
  return at ? at->availableGeometry().height() : 0;
}

void ScoreCardsTab::updatePdfButtons(const CompetitionDay* day) {
  const bool shown = day && !day->subZones.empty();
  m_blankPdf->setVisible(shown);
  m_filledPdf->setVisible(shown);
  // Without a draw there is nothing to print, so the buttons are hidden and keep their old texts.
  if (!shown) return;
  const Translate t = services().language().t();
  const QString name = qs(m_view.record->name);
  const QString dayText = t(TextKey::day) + QLatin1Char(' ') + QString::number(m_day);
  const QString blank = t(TextKey::blankScoreCard);
  const QString filled = t(TextKey::scoreCards) + QLatin1Char(' ') + dayText;
  if (m_blankPdf->label() != blank) m_blankPdf->setLabel(blank);
  // The blank button's label lacks the day, so its title adds it; the filled one already carries
  // the day in its label.
  m_blankPdf->setTitle(name + QStringLiteral(" - ") + blank + QLatin1Char(' ') + dayText);
  if (m_filledPdf->label() != filled) m_filledPdf->setLabel(filled);
  m_filledPdf->setTitle(name + QStringLiteral(" - ") + filled);
}

namespace {

// A place without a card gives an empty list, because the cast of a null pointer is null.
QList<QWidget*> fieldsOf(const CardPlace& place) {
  if (auto* card = qobject_cast<SubZoneCard*>(place.card())) return card->fields();
  if (auto* card = qobject_cast<TeamDayCard*>(place.card())) return card->fields();
  return {};
}

}  // namespace

// Links the fields of the cards made so far in page order. It runs after each new card, since
// cards can be made out of order and new widgets join the end of the focus chain.
void ScoreCardsTab::orderTabs() {
  QList<QWidget*> chain;
  for (CardPlace* place : allPlaces()) chain << fieldsOf(*place);
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The neighbouring card has to exist before the base class looks for the next widget, or Tab would
// pass over a place whose card is not made.
bool ScoreCardsTab::focusNextPrevChild(bool next) {
  makeCardTabbedTo(next);
  return CompetitionTab::focusNextPrevChild(next);
}

void ScoreCardsTab::makeCardTabbedTo(bool next) {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return;
  const std::vector<CardPlace*> places = allPlaces();
  const auto from = std::find_if(places.begin(), places.end(),
                                 [&](const CardPlace* place) { return place->card() && place->card()->isAncestorOf(focus); });
  if (from == places.end()) return;
  const QList<QWidget*> own = fieldsOf(**from);
  // Inside a card the next field already exists. A card is needed just when the focus leaves by
  // the last field, or by the first when going back.
  if (own.isEmpty() || (next ? own.back() : own.front()) != focus) return;
  // On to the nearest card with a field; a card of empty pegs and fillers has none.
  const std::ptrdiff_t step = next ? 1 : -1;
  // The index is signed so that stepping back from place 0 gives -1 and ends the loop.
  for (std::ptrdiff_t at = (from - places.begin()) + step; at >= 0 && at < std::ssize(places); at += step) {
    CardPlace* place = places[static_cast<std::size_t>(at)];
    // Once the card is made, cardMade or teamCardMade puts its fields into the tab order, before
    // the base class moves the focus.
    if (!place->card()) place->reveal();
    if (!fieldsOf(*place).isEmpty()) break;
  }
}

}  // namespace kelvora
