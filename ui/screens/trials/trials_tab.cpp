/*
 * Edits the trialists of a trials competition, draws them, and shows their totals together with a
 * national ranking list. showRecord keeps the view and renders at once with the ranking at hand;
 * loadRanking then asks for a new list if section, division or year changed, and its arrival
 * renders again. The list is computed on a worker thread, and a serial number makes answers to
 * outdated questions fall away. Edits are functions from the old competition to a changed copy,
 * passed to changeCompetition. The view holds a pointer to the record, which must stay alive as
 * long as it is shown.
 */
#include "ui/screens/trials/trials_tab.h"

#include "core/championships/trials.h"
#include "core/model/dates.h"
#include "core/model/ids.h"
#include "core/model/sections.h"
#include "data/store/load_records.h"
#include "ui/app/app_services.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"
#include "ui/screens/common/grid_cells.h"
#include "ui/screens/trials/trials_table.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_after_removal.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <charconv>
#include <memory>

namespace kelvora {

namespace {

using grid::qs;
QString dash() { return QStringLiteral("–"); }

// Each letter serves as both the stored value and the shown text.
const char* const kDivisions[] = {"A", "B", "C", "D"};

QLabel* plainLabel() { return grid::plainLabel(); }

}  // namespace

TrialsTab::TrialsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent)
    : CompetitionTab(services, std::move(actions), parent),
      m_sectionLabel(plainLabel()),
      m_section(new ValueCombo),
      m_divisionLabel(plainLabel()),
      m_division(new ValueCombo),
      m_needSection(new WarningBlock),
      m_name(new QLineEdit),
      m_add(new QPushButton),
      m_draw(new QPushButton),
      m_table(nullptr),
      m_note(plainLabel()) {
  // loadRanking asks through this function object and not the store directly; whoever answers must
  // call done, with nullopt for a failure.
  m_loader = [this](const RankingQuery& query, std::function<void(std::optional<std::vector<RankingEntry>>)> done) {
    loadFromStore(query, std::move(done));
  };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  QWidget* choices = makeToolbar();
  // Each label sits beside its choice, centred on it.
  const auto pair = [choices](QLabel* label, QWidget* choice) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(label);
    row->addWidget(choice);
    label->setBuddy(choice);
    choices->layout()->addWidget(box);
    return box;
  };
  pair(m_sectionLabel, m_section);
  // The box is kept so that render can hide the label and its choice together.
  m_divisionBox = pair(m_divisionLabel, m_division);
  layout->addWidget(choices);
  layout->addWidget(m_needSection);

  QWidget* toolbar = makeToolbar();
  m_name->setMinimumWidth(220);
  m_drawPdf = new PdfButton(pdfExports(false), services.files(), services.clock(), &services.language());
  m_scoreCardsPdf = new PdfButton(pdfExports(true), services.files(), services.clock(), &services.language());
  for (QWidget* widget : std::initializer_list<QWidget*>{m_name, m_add, m_draw, m_drawPdf, m_scoreCardsPdf})
    toolbar->layout()->addWidget(widget);
  layout->addWidget(toolbar);

  TrialsTableEdits edits;
  // Works on a copy and finds the trialist by id when the edit runs. An id that is no longer there
  // leaves the competition as it was.
  edits.editAngler = [this](const std::string& anglerId, std::function<void(Angler&)> edit) {
    changeCompetition([anglerId, edit = std::move(edit)](const Competition& competition) {
      Competition next = competition;
      for (Angler& angler : next.anglers)
        if (angler.id == anglerId) edit(angler);
      return next;
    });
  };
  edits.remove = [this](const std::string& anglerId) {
    // The position is taken from the order on screen, which need not be the order of the anglers
    // in the record, and it must be read before the change.
    const std::vector<std::string> before = m_table->shownOrder();
    const auto at = std::size_t(std::find(before.begin(), before.end(), anglerId) - before.begin());
    changeCompetition([anglerId](const Competition& competition) {
      Competition next = competition;
      std::erase_if(next.anglers, [&](const Angler& angler) { return angler.id == anglerId; });
      return next;
    });
    // The trialist who moved up into the line, else the field that adds one.
    const std::vector<std::string> after = m_table->shownOrder();
    // Counts on the table showing the change by now. Removing b from a, b, c gives position 1,
    // where c now stands and gets the focus; removing c gives 2, past the end, so the name field
    // gets it.
    focusAfterRemoval({at < after.size() ? m_table->field(after[at], QStringLiteral("remove")) : nullptr, m_name});
  };
  m_table = new TrialsTable(std::move(edits));
  auto* card = new Card;
  card->body()->addWidget(m_table);
  auto* content = new QWidget;
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(10);
  contentLayout->addWidget(card);
  m_note->setWordWrap(true);
  setLook(m_note, TextLook::muted | TextLook::small);
  contentLayout->addWidget(m_note);
  contentLayout->addStretch(1);
  // The table scrolls inside the rest of the window's height, both ways, so its scroll bars stay
  // in sight: at 1024 pixels its last columns lie beyond the right edge.
  auto* scroll = new TableScroll;
  scroll->setWidget(content);
  fillRestOfTab(*scroll);
  layout->addWidget(scroll, 1);

  connect(m_section, &ValueCombo::valueChosen, this, [this](const QString& value) {
    changeCompetition([section = value.toStdString()](const Competition& competition) {
      Competition next = competition;
      // The dash entry sends an empty value, which clears the section instead of storing an empty
      // string.
      if (section.empty()) next.section.reset();
      else next.section = section;
      return next;
    });
  });
  connect(m_division, &ValueCombo::valueChosen, this, [this](const QString& value) {
    changeCompetition([division = value.toStdString()](const Competition& competition) {
      Competition next = competition;
      if (division.empty()) next.division.reset();
      else next.division = division;
      return next;
    });
  });
  connect(m_name, &QLineEdit::textChanged, this,
          [this] { m_add->setEnabled(!m_view.readOnly && !m_name->text().trimmed().isEmpty()); });
  // Enter bypasses the button's disabled state, so addTrialist repeats the checks.
  connect(m_name, &QLineEdit::returnPressed, this, &TrialsTab::addTrialist);
  connect(m_add, &QPushButton::clicked, this, &TrialsTab::addTrialist);
  connect(m_draw, &QPushButton::clicked, this, &TrialsTab::draw);
  // render does nothing without a record, so a language change before the first record is picked
  // up when that record is shown.
  connect(&services.language(), &LanguageProvider::languageChanged, this, &TrialsTab::render);
  m_add->setEnabled(false);
}

TrialsTab::~TrialsTab() = default;

void TrialsTab::showRecord(const CompetitionView& view) {
  m_view = view;
  // Drawn before the ranking is asked for, so the record appears without waiting for the store;
  // the totals use the list held so far until the new one arrives.
  render();
  loadRanking();
}

void TrialsTab::reset() {
  m_name->clear();
}

// The ranking year is that of the competition's first day, and today's year when its dates are
// missing or cannot be parsed.
int TrialsTab::year() const {
  if (m_view.record) {
    const Competition& competition = m_view.record->competition;
    if (const std::optional<DateRange> range = parseDateRange(competition.dates)) {
      int year = 0;
      const std::string& first = range->first;
      // Reads just the leading four characters, so "2024-03-09" gives 2024. The string must have
      // at least four.
      if (std::from_chars(first.data(), first.data() + 4, year).ec == std::errc()) return year;
    }
  }
  const std::string today = services().clock().todayIso();
  int year = 0;
  // from_chars leaves its target alone on failure, so an unreadable date would give 0.
  std::from_chars(today.data(), today.data() + 4, year);
  return year;
}

// One trialist with a zone is enough: a trialist added after the draw has none, yet the
// competition still counts as drawn.
bool TrialsTab::isDrawn() const {
  if (!m_view.record) return false;
  for (const Angler& angler : m_view.record->competition.anglers)
    if (angler.trial && angler.trial->zone) return true;
  return false;
}

// Brings the whole tab in line with the record, the language and the ranking. It runs for each of
// these changes, so it must be repeatable and must not start a load itself.
void TrialsTab::render() {
  if (!m_view.record) return;
  const Translate t = services().language().t();
  const Language lang = t.language();
  const Competition& competition = m_view.record->competition;

  m_sectionLabel->setText(t(TextKey::section));
  // The lists depend on nothing but the language, so they are refilled only when it changes; the
  // current values are set afterwards because they are picked from these options.
  if (m_optionsLanguage != lang) {
    m_optionsLanguage = lang;
    QList<std::pair<QString, QString>> sectionOptions{{QString(), dash()}};
    for (const Section& section : sections())
      if (section.id != "games") sectionOptions.append({qs(section.id), qs(section.name(lang == Language::en ? "en" : "af"))});
    m_section->setOptions(sectionOptions);
    QList<std::pair<QString, QString>> divisionOptions{{QString(), dash()}};
    for (const char* division : kDivisions) divisionOptions.append({QLatin1String(division), QLatin1String(division)});
    m_division->setOptions(divisionOptions);
  }
  m_section->setCurrentValue(competition.section ? qs(*competition.section) : QString());
  // This section has no use for a division: its choice is hidden here and loadRanking leaves it
  // out of the query. The division in the record is kept.
  const bool disabled = competition.section == std::optional<std::string>("disabled");
  m_divisionLabel->setText(t(TextKey::division));
  m_division->setCurrentValue(competition.division ? qs(*competition.division) : QString());
  m_divisionBox->setVisible(!disabled);
  m_section->setEnabled(!m_view.readOnly);
  m_division->setEnabled(!m_view.readOnly);
  m_needSection->setText(t(TextKey::trialsNeedSection));
  m_needSection->setVisible(!competition.section);

  m_name->setPlaceholderText(t(TextKey::trialistName));
  m_name->setAccessibleName(t(TextKey::trialistName));
  m_name->setReadOnly(m_view.readOnly);
  m_add->setText(QStringLiteral("+ ") + t(TextKey::addTrialist));
  const bool drawn = isDrawn();
  m_draw->setText(t(drawn ? TextKey::trialsRedraw : TextKey::trialsDraw));
  // A draw needs at least four trialists: with three the button stays off.
  m_draw->setEnabled(!m_view.readOnly && competition.anglers.size() >= 4);
  m_drawPdf->setVisible(drawn);
  m_scoreCardsPdf->setVisible(drawn);
  const QString name = qs(m_view.record->name);
  if (m_drawPdf->label() != t(TextKey::trialsDrawPdf)) m_drawPdf->setLabel(t(TextKey::trialsDrawPdf));
  m_drawPdf->setTitle(name + QStringLiteral(" - ") + t(TextKey::trials) + QLatin1Char(' ') + t(TextKey::trialsDrawPdf));
  if (m_scoreCardsPdf->label() != t(TextKey::trialsScoreCards)) m_scoreCardsPdf->setLabel(t(TextKey::trialsScoreCards));
  m_scoreCardsPdf->setTitle(name + QStringLiteral(" - ") + t(TextKey::trialsScoreCards));

  m_table->setVisible(!competition.anglers.empty());
  // The widget around the table is hidden with it, so that no empty frame remains.
  m_table->parentWidget()->setVisible(!competition.anglers.empty());
  // m_ranking is empty until the first load has answered, so the totals must cope with an empty
  // list.
  m_table->showTotals(competition, trialTotals(competition, m_ranking), t, m_view.readOnly);
  m_note->setText(t(TextKey::trialsNote, {{"protea", kSelectorsMinimumProteaNorvak}, {"trevan", kSelectorsMinimumTrevanA}}));
}

void TrialsTab::loadRanking() {
  if (!m_view.record) return;
  const Competition& competition = m_view.record->competition;
  // Stays empty while no section is chosen, which stands for "no ranking to show".
  std::optional<RankingQuery> query;
  if (competition.section) {
    query.emplace();
    query->section = *competition.section;
    if (query->section != "disabled") query->division = competition.division;
    query->year = year();
  }
  // showRecord calls this for each record it gets. An edit that leaves section, division and year
  // alone, such as a new name, stops here and does not read the store again; moving the dates from
  // 2024 to 2025 does.
  if (query == m_query) return;
  m_query = query;
  // Counted up even when there is no new query, so that a load still running cannot fill the list
  // after the section was cleared. If load 1 answers after load 2 was started, 1 differs from
  // m_loadSerial and its list is dropped.
  const int serial = ++m_loadSerial;
  if (!query) {
    m_ranking.clear();
    render();
    return;
  }
  // The QPointer turns null when the tab is destroyed, so a late answer does not touch a dead
  // object.
  m_loader(*query, [self = QPointer<TrialsTab>(this), serial](std::optional<std::vector<RankingEntry>> list) {
    // A newer choice was made meanwhile: its load decides; a failed load keeps the list.
    if (!self || serial != self->m_loadSerial || !list) return;
    self->m_ranking = std::move(*list);
    self->render();
  });
}

void TrialsTab::loadFromStore(const RankingQuery& query,
                              std::function<void(std::optional<std::vector<RankingEntry>>)> done) {
  QPointer<TrialsTab> self(this);
  loadAllRecords(services().store(), [self, query, done = std::move(done)](std::optional<StoredRecords> records) {
    // The store may answer after the tab is gone; then there is nobody to tell and done is not
    // called.
    if (!self) return;
    if (!records) return done(std::nullopt);
    // The ranking list reads every stored championship: off the window's thread.
    auto* watcher = new QFutureWatcher<std::vector<RankingEntry>>(self);
    // Connected before setFuture, so that a task which finishes very quickly is not missed. The
    // watcher is a child of the tab, so it goes with it and the callback then never runs.
    QObject::connect(watcher, &QFutureWatcherBase::finished, self, [watcher, done] {
      done(watcher->result());
      watcher->deleteLater();
    });
    // The task owns its records and a copy of the query and touches no member of the tab, so it
    // needs no lock and may outlive the tab.
    watcher->setFuture(QtConcurrent::run([records = std::move(*records), query] {
      std::vector<CompetitionRecord> championships;
      // Trials are left out, so the list rests on the other competitions alone.
      for (const CompetitionRecord& record : *records)
        if (!isTrials(record.competition)) championships.push_back(record);
      // The string_view points into the task's own copy of the query, which lives until the call
      // returns.
      return nationalRankingList(championships, query.section,
                                 query.division ? std::optional<std::string_view>(*query.division) : std::nullopt,
                                 query.year);
    }));
  });
}

void TrialsTab::addTrialist() {
  const QString name = m_name->text().trimmed();
  if (name.isEmpty() || m_view.readOnly) return;
  // Name and id are fixed before the edit is passed on, so the edit does not read the field, which
  // is cleared below.
  changeCompetition([name = name.toStdString(), id = newId()](const Competition& competition) {
    Competition next = competition;
    Angler angler;
    angler.id = id;
    angler.name = name;
    // A trialist competes without a team.
    angler.teamId = nullptr;
    next.anglers.push_back(std::move(angler));
    return next;
  });
  m_name->clear();
}

// The first draw happens at once; a redraw would replace zones already given out, so it asks
// first.
void TrialsTab::draw() {
  if (m_view.readOnly) return;
  const auto drawNow = [this] {
    // The random source is used inside the edit, so the draw is made on the competition handed to
    // it, not on the one shown when the button was clicked.
    changeCompetition([](const Competition& competition) { return drawTrials(competition, defaultRandomSource()); });
  };
  if (!isDrawn()) return drawNow();
  const Translate t = services().language().t();
  ConfirmOptions options;
  options.title = t(TextKey::trialsRedraw);
  options.message = t(TextKey::trialsConfirmRedraw);
  options.confirmLabel = t(TextKey::trialsRedraw);
  // drawNow is captured by copy because this function has returned by the time the user answers.
  services().confirmer().ask(options, this, [drawNow](bool confirmed) {
    if (confirmed) drawNow();
  });
}

// One provider serves both buttons. It looks the button up when it is called, not when it is
// created, because the constructor calls this function before the button members are set.
PdfButton::ExportsProvider TrialsTab::pdfExports(bool scoreCards) {
  // Asked for at the click, before the report is made: the make then takes the record as it is.
  return [this, scoreCards]() -> const ReportExports& {
    if (m_view.record) {
      PdfButton* button = scoreCards ? m_scoreCardsPdf : m_drawPdf;
      // The record is copied into the make, so edits after the click do not alter a report that is
      // still being made.
      button->setMake([record = *m_view.record, t = reportTranslate(services().language().t()),
                       scoreCards](const ReportExports& exports, const QDateTime& at) {
        return scoreCards ? exports.trialsScoreCardsPdf(record, t, at, {0, 1, 2, 3}) : exports.trialsDrawPdf(record, t, at);
      });
    }
    return services().reports()();
  };
}

}  // namespace kelvora
