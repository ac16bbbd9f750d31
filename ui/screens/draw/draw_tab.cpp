/*
 * Shows one competition's peg draw and turns clicks into changes of it. Every display goes through
 * render(), which derives the toolbar, warnings and zone cards afresh from m_view. Draws, undo and
 * card choices do not edit that record: each hands changeCompetition a function from the old
 * competition to the new one. A long search runs on a worker thread and returns through a future
 * watcher, with m_drawing keeping the button off meanwhile. Zone cards are made late, so m_zones
 * and m_context keep what a later card has to show.
 */
#include "ui/screens/draw/draw_tab.h"

#include "core/draw/bank_draw.h"
#include "core/draw/day_layout.h"
#include "core/draw/draw_checks.h"
#include "core/draw/zone_rotation.h"
#include "ui/app/app_services.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"
#include "ui/screens/draw/draw_findings.h"
#include "ui/widgets/card.h"
#include "ui/widgets/card_place.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/pdf_button.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kelvora {
namespace {

QString dayLabel(const Translate& t, int day) {
  return t(TextKey::day) + QLatin1Char(' ') + QString::number(day);
}

}  // namespace

// Builds only the fixed widgets, mostly without texts. render() fills them in once there is a
// record and again whenever the language changes.
DrawTab::DrawTab(AppServices& services, CompetitionTabActions actions, QWidget* parent)
    : CompetitionTab(services, std::move(actions), parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  QWidget* toolbar = makeToolbar(this);
  m_draw = new QPushButton(toolbar);
  m_undo = new QPushButton(toolbar);
  setLook(m_undo, ButtonLook::secondary);
  m_days = new SegmentedButtons(toolbar);
  // pdfExports runs before the button it serves is assigned to its member; its lambda looks the
  // member up when called, not now.
  m_dayPdf = new PdfButton(pdfExports(false), services.files(), services.clock(), &services.language(), toolbar);
  m_allPdf = new PdfButton(pdfExports(true), services.files(), services.clock(), &services.language(), toolbar);
  for (QWidget* widget : {static_cast<QWidget*>(m_draw), static_cast<QWidget*>(m_undo),
                          static_cast<QWidget*>(m_days), static_cast<QWidget*>(m_dayPdf),
                          static_cast<QWidget*>(m_allPdf)})
    toolbar->layout()->addWidget(widget);
  layout->addWidget(toolbar);

  m_hint = new QLabel(this);
  setLook(m_hint, TextLook::muted | TextLook::small);
  m_hint->setWordWrap(true);
  layout->addWidget(m_hint);

  auto* warnings = new QWidget(this);
  m_warningsLayout = new QVBoxLayout(warnings);
  m_warningsLayout->setContentsMargins(0, 0, 0, 0);
  m_warningsLayout->setSpacing(8);
  layout->addWidget(warnings);

  m_noDraw = new QLabel(this);
  setLook(m_noDraw, TextLook::muted);
  m_noDraw->setWordWrap(true);
  layout->addWidget(m_noDraw);

  m_cards = new QWidget(this);
  new CardColumnsLayout(CardColumnsLayout::kNormal, m_cards);
  layout->addWidget(m_cards);
  layout->addStretch(1);

  connect(m_draw, &QPushButton::clicked, this, &DrawTab::pressDraw);
  connect(m_undo, &QPushButton::clicked, this, &DrawTab::undo);
  // The value is the bare number renderToolbar gave the option, so "2" comes back as day 2
  // whatever the language of its label.
  connect(m_days, &SegmentedButtons::valueChosen, this, [this](const QString& value) {
    m_day = value.toInt();
    render();
  });
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] { render(); });
}

DrawTab::~DrawTab() = default;

// Keeps the chosen day and the undo across records; only reset() drops them.
void DrawTab::showRecord(const CompetitionView& view) {
  m_view = view;
  render();
}

// Raising m_question makes the number held by an open confirmation stale, so pressDraw's callback
// ignores a late answer. Clearing the flag alone would not stop that answer from starting a draw.
void DrawTab::reset() {
  m_day.reset();
  m_questionOpen = false;
  ++m_question;
  m_previousDraw.reset();
  render();
}

// Hidden blocks are spares that still hold an old text, so they are left out. isHidden() asks
// whether the block itself was hidden, which also works while the whole tab is off screen.
QStringList DrawTab::warnings() const {
  QStringList texts;
  for (const WarningBlock* block : m_warnings)
    if (!block->isHidden()) texts.append(block->text());
  return texts;
}

// Places whose card is not made yet are skipped, so the list can be shorter than the number of
// zones. The cast holds because makeZoneCard is what every place here is given to make its card.
std::vector<DrawZoneCard*> DrawTab::zoneCards() const {
  std::vector<DrawZoneCard*> cards;
  if (m_cards->isHidden()) return cards;
  for (CardPlace* place : m_zonePlaces)
    if (place->card()) cards.push_back(static_cast<DrawZoneCard*>(place->card()));
  return cards;
}

// A clicked day wins; otherwise the record's first day counts, or 1 without a record or days. As
// m_day stays empty until a click, the default follows the record.
int DrawTab::chosenDay() const {
  if (m_day) return *m_day;
  if (m_view.record && !m_view.record->competition.days.empty())
    return m_view.record->competition.days.front().day;
  return 1;
}

void DrawTab::render() {
  if (!m_view.record) return;
  const CompetitionRecord& record = *m_view.record;
  const Translate t = services().language().t();
  std::vector<int> days;
  days.reserve(record.competition.days.size());
  for (const auto& day : record.competition.days) days.push_back(day.day);
  const int day = chosenDay();
  const auto problems = drawProblems(record.rules, record.competition);

  renderToolbar(t, days, day);
  // The same problems that block the draw are passed on to the warnings below, so a disabled
  // button comes with its explanation.
  m_draw->setEnabled(!m_view.readOnly && problems.empty() && !m_drawing);
  QStringList rotation;
  for (const auto& zone : rotationZones(record.rules)) rotation.append(QString::fromStdString(zone));
  m_hint->setText(t(TextKey::rotationHint, {{"example", rotation.join(QStringLiteral(" → "))}}));
  renderWarnings(drawWarningTexts(t, record.rules, record.competition, problems));
  renderZones(t, day);
}

void DrawTab::renderToolbar(const Translate& t, const std::vector<int>& days, int day) {
  const CompetitionRecord& record = *m_view.record;
  const bool drawn = record.competition.drawOrder.has_value();
  m_draw->setText(m_drawing ? t(TextKey::making) : t(drawn ? TextKey::redraw : TextKey::makeDraw));
  m_undo->setText(t(TextKey::undoDraw));
  m_undo->setVisible(m_previousDraw.has_value());

  // The options are replaced only when the days or the language of their labels changed; other
  // renders just move the current value.
  if (days != m_shownDays || t.language() != m_daysLanguage) {
    QList<std::pair<QString, QString>> options;
    for (const int number : days) options.append({QString::number(number), dayLabel(t, number)});
    m_days->setOptions(options);
    m_shownDays = days;
    m_daysLanguage = t.language();
  }
  m_days->setCurrentValue(QString::number(day));
  m_days->setVisible(!days.empty());

  m_dayPdf->setVisible(drawn);
  m_allPdf->setVisible(drawn);
  if (!drawn) return;
  const QString name = QString::fromStdString(record.competition.name);
  m_dayPdf->setLabel(dayLabel(t, day));
  m_dayPdf->setTitle(name + QStringLiteral(" - ") + t(TextKey::draw) + QLatin1Char(' ') + dayLabel(t, day));
  m_allPdf->setLabel(t(TextKey::allDays));
  m_allPdf->setTitle(name + QStringLiteral(" - ") + t(TextKey::draw));
}

PdfButton::ExportsProvider DrawTab::pdfExports(bool allDays) {
  // Asked for at the click, before the report is made: the report runs on a worker with its own
  // copy of the record as it is then, rather than a copy kept for every render.
  return [this, allDays]() -> const ReportExports& {
    // Binds the button's make function to the record, texts and days of this moment, then returns
    // the exports. Without a record the button keeps the make function it had.
    if (m_view.record) {
      std::vector<int> days;
      if (allDays) {
        for (const auto& each : m_view.record->competition.days) days.push_back(each.day);
      } else {
        days.push_back(chosenDay());
      }
      (allDays ? m_allPdf : m_dayPdf)
          ->setMake([record = *m_view.record, texts = reportTranslate(services().language().t()),
                     days](const ReportExports& reports, const QDateTime& at) {
            return reports.drawPdf(record, texts, at, days);
          });
    }
    return services().reports()();
  };
}

// Blocks are reused and never removed: after three warnings, a render with one text fills the
// first block and hides the other two.
void DrawTab::renderWarnings(const QStringList& texts) {
  while (m_warnings.size() < static_cast<std::size_t>(texts.size())) {
    auto* block = new WarningBlock(QString(), this);
    m_warningsLayout->addWidget(block);
    m_warnings.push_back(block);
  }
  for (std::size_t i = 0; i < m_warnings.size(); ++i) {
    const bool shown = i < static_cast<std::size_t>(texts.size());
    if (shown && m_warnings[i]->text() != texts[static_cast<qsizetype>(i)])
      m_warnings[i]->setText(texts[static_cast<qsizetype>(i)]);
    m_warnings[i]->setVisible(shown);
  }
  // Hiding the holder as well takes its spacing out of the tab's layout.
  m_warningsLayout->parentWidget()->setVisible(!texts.isEmpty());
}

void DrawTab::renderZones(const Translate& t, int day) {
  const CompetitionRecord& record = *m_view.record;
  const auto zones = drawDayRows(record.rules, record.competition, day);
  m_noDraw->setText(t(TextKey::noDrawYet));
  m_noDraw->setVisible(!zones);
  m_cards->setVisible(zones.has_value());
  if (!zones) return;

  std::vector<std::pair<std::string, QString>> teams;
  teams.reserve(record.competition.teams.size());
  m_context.teamNames.clear();
  for (const auto& team : record.competition.teams) {
    teams.emplace_back(team.id, QString::fromStdString(team.name));
    m_context.teamNames[team.id] = teams.back().second;
  }
  // The zone cards refill their team boxes only when this version moves, so it must rise on any
  // change of a team's id, name or position, and on a change of language.
  if (teams != m_context.teams || m_context.t.language() != t.language()) {
    m_context.teams = std::move(teams);
    ++m_context.teamsVersion;
  }
  m_context.anglerNames.clear();
  for (const auto& angler : record.competition.anglers)
    m_context.anglerNames[angler.id] = QString::fromStdString(angler.name);
  // Has to follow the comparison above, which needs the language of the previous render.
  m_context.t = t;
  m_context.readOnly = m_view.readOnly;

  // Set before places are made or filled, because zoneCardMade looks its zone up here by index.
  m_zones = std::move(*zones);
  // Places belong to positions, not to zone names. While the count stays the same they and their
  // cards are kept and simply shown the new rows.
  if (m_zonePlaces.size() != m_zones.size()) {
    // A card may hold the choice that led here: it goes once that returns.
    for (CardPlace* place : m_zonePlaces) {
      place->hide();
      place->deleteLater();
    }
    m_zonePlaces.clear();
    for (std::size_t i = 0; i < m_zones.size(); ++i) {
      auto* place = new CardPlace([this](QWidget* at) { return makeZoneCard(at); }, m_cards);
      connect(place, &CardPlace::made, this,
              [this, i](QWidget* card) { zoneCardMade(i, static_cast<DrawZoneCard*>(card)); });
      m_cards->layout()->addWidget(place);
      m_zonePlaces.push_back(place);
    }
  }
  for (std::size_t i = 0; i < m_zones.size(); ++i) {
    CardPlace* place = m_zonePlaces[i];
    if (auto* card = static_cast<DrawZoneCard*>(place->card())) {
      card->showZone(m_zones[i], m_context);
    } else {
      // Estimates a card not made yet, counting two lines beyond its rows for the heading and the
      // table's head: 10 rows at 34 give 34 * 12 = 408.
      place->setEstimatedHeight(m_rowHeight * (static_cast<int>(m_zones[i].rows.size()) + 2));
    }
  }
  makeFirstCards(m_zonePlaces, viewHeightAround(this));
}

DrawZoneCard* DrawTab::makeZoneCard(QWidget* place) {
  // The rules and day are copied at the click, and the new order is worked out from the
  // competition passed in, so the change does not depend on the tab's state when it is applied.
  const auto teamChosen = [this](const std::string& zone, int pegIndex, const std::string& team) {
    const RuleSet rules = m_view.record->rules;
    const int chosen = chosenDay();
    changeCompetition([rules, chosen, zone, pegIndex, team](const Competition& competition) {
      return applyDrawOrder(rules, competition, teamOntoPeg(rules, competition, chosen, zone, pegIndex, team));
    });
  };
  const auto anglerChosen = [this](const std::string& angler, const AnglerChoice& choice) {
    const RuleSet rules = m_view.record->rules;
    const int chosen = chosenDay();
    changeCompetition([rules, chosen, angler, choice](const Competition& competition) {
      return chooseAngler(rules, competition, chosen, angler, choice);
    });
  };
  return new DrawZoneCard(teamChosen, anglerChosen, place);
}

void DrawTab::zoneCardMade(std::size_t index, DrawZoneCard* card) {
  // A place captures its index for good, so one from an earlier, longer list could point past the
  // end.
  if (index >= m_zones.size()) return;
  card->showZone(m_zones[index], m_context);
  // Reverses the estimate in renderZones: a hint of 420 for 12 rows gives 420 / 14 = 30 per row.
  // The minimum of 1 keeps later estimates above zero.
  m_rowHeight = std::max(1, card->sizeHint().height() / (static_cast<int>(m_zones[index].rows.size()) + 2));
}

// A first draw starts at once; replacing an existing one asks first, with another message when
// catches are already in.
void DrawTab::pressDraw() {
  if (!m_view.record || m_drawing || m_view.readOnly) return;
  if (!m_view.record->competition.drawOrder) return draw();
  const Translate t = services().language().t();
  ConfirmOptions options;
  options.title = t(TextKey::redraw);
  options.message = t(m_view.hasCatches ? TextKey::confirmRedraw : TextKey::confirmNewDraw);
  options.confirmLabel = t(TextKey::redraw);
  m_questionOpen = true;
  const int question = ++m_question;
  services().confirmer().ask(options, this, [this, question](bool confirmed) {
    if (question != m_question) return;  // the tab was shown anew meanwhile
    m_questionOpen = false;
    if (confirmed) draw();
  });
}

// Remembers the draw it replaces only once the screen applies it, so a dropped change (a viewer's)
// leaves nothing to undo.
CompetitionChange DrawTab::drawChange(const RuleSet& rules, std::optional<DrawOrder> made) {
  // The guarded pointer lets the change run after the tab is gone; then only the undo is lost.
  // Replacing no draw leaves m_previousDraw empty, so undo stays hidden. Without `made`, the
  // search happens inside the change itself.
  return [self = QPointer<DrawTab>(this), rules, made = std::move(made)](const Competition& competition) {
    if (self) self->m_previousDraw = competition.drawOrder;
    return made ? applyDrawOrder(rules, competition, *made) : drawAndApply(rules, competition);
  };
}

void DrawTab::draw() {
  m_questionOpen = false;
  if (!m_view.record) return;
  const RuleSet rules = m_view.record->rules;
  const Competition& competition = m_view.record->competition;
  // A small field draws at once; a larger one searches long enough to freeze the window.
  if (m_view.readOnly || isSmallField(static_cast<int>(competition.teams.size()), rules)) {
    changeCompetition(drawChange(rules, std::nullopt));
    // Brings up the undo button if the change has just set m_previousDraw.
    render();
    return;
  }
  m_drawing = true;
  render();
  auto* watcher = new QFutureWatcher<DrawOrder>(this);
  // Connected before setFuture so that a quick finish is not missed. The watcher is the tab's
  // child, so no result is delivered to a destroyed tab.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, rules] {
    const DrawOrder made = watcher->result();
    watcher->deleteLater();
    // Cleared before the change is handed over, so any render it causes already shows the draw as
    // finished.
    m_drawing = false;
    changeCompetition(drawChange(rules, made));
    render();
    Q_EMIT drawLanded();
  });
  // The worker gets its own copies, since m_view may be replaced while it searches.
  watcher->setFuture(QtConcurrent::run([rules, competition = competition] { return makeDraw(rules, competition); }));
}

// Puts the remembered order back through a plain change, not drawChange, so the undone draw is not
// remembered and there is no redo.
void DrawTab::undo() {
  if (!m_previousDraw || !m_view.record) return;
  const RuleSet rules = m_view.record->rules;
  changeCompetition([rules, previous = *m_previousDraw](const Competition& competition) {
    return applyDrawOrder(rules, competition, previous);
  });
  m_previousDraw.reset();
  render();
}

}  // namespace kelvora
