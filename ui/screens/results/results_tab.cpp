/*
 * Keeps the latest record and results as one snapshot and draws the whole tab from it. showRecord
 * stores a new snapshot and computes the medals, then calls render, as do a choice of view, a
 * reset and a change of language. render sets the texts, gives every PDF button a function bound
 * to the snapshot, fills the view on show and passes the record on to the heavy fish panel. The
 * buttons are found by their place in the Report enum, so they must be created in its order.
 */
#include "ui/screens/results/results_tab.h"

#include "core/championships/champion_of_champions.h"
#include "ui/app/app_services.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"
#include "ui/screens/results/heavy_fish_panel.h"
#include "ui/screens/results/medals_panel.h"
#include "ui/screens/results/result_table.h"
#include "ui/screens/results/results_tables.h"
#include "ui/texts/language.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/pdf_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvora {

namespace {

// These strings are the choice's values and are never shown. The constructor's valueChosen handler
// maps them back, so the two must agree; there, an unknown value leads to the team results.
QString viewName(ResultsTab::View view) {
  switch (view) {
    case ResultsTab::View::individual: return u"individual"_s;
    case ResultsTab::View::medals: return u"medals"_s;
    case ResultsTab::View::teams: break;
  }
  return u"teams"_s;
}

// The report buttons, in the order shown: the results row, then the reports row.
enum Report { teamResults, meritList, allResults, trophyList, catchSummary, teamStats, medals, reportCount };

}  // namespace

// What the tab shows, kept whole for the PDF buttons, which build from it off the window's thread.
struct ResultsTab::Shown {
  CompetitionRecord record;
  CompetitionResults results;
  bool readOnly = false;
};

ResultsTab::ResultsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent)
    : CompetitionTab(services, std::move(actions), parent) {
  // The competition screen scrolls its tabs; the tab is one column.
  QWidget* page = this;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  auto* toolbar = new QWidget(page);
  auto* toolbarRow = new QHBoxLayout(toolbar);
  toolbarRow->setContentsMargins(0, 0, 0, 0);
  toolbarRow->setSpacing(12);
  m_viewChoice = new SegmentedButtons(toolbar);
  toolbarRow->addWidget(m_viewChoice);
  toolbarRow->addStretch(1);
  // addPdfButton appends to m_pdfButtons, so this loop fills places 0 to 2 and the reports row's
  // loop 3 to 6, matching the enum. Code that picks a button by its enum value must come after the
  // loop that creates it.
  for (int i = teamResults; i <= allResults; ++i) toolbarRow->addWidget(addPdfButton(toolbar));
  m_pdfButtons[allResults]->setSecondary(false);
  column->addWidget(toolbar);

  QWidget* reports = makeToolbar(page);
  m_reportsLabel = new QLabel(reports);
  setLook(m_reportsLabel, TextLook::muted | TextLook::small);
  m_reportsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  reports->layout()->addWidget(m_reportsLabel);
  for (int i = trophyList; i < reportCount; ++i) reports->layout()->addWidget(addPdfButton(reports));
  column->addWidget(reports);
  // As tall as the buttons beside it, so that its text sits on their middle line.
  m_reportsLabel->setMinimumHeight(m_pdfButtons[trophyList]->button()->sizeHint().height());

  m_teamCard = new Card(page);
  m_teamModel = new ResultTableModel(m_teamCard);
  m_teamCard->body()->addWidget(makeResultTableView(m_teamModel, m_teamCard));
  column->addWidget(m_teamCard);

  m_individualCard = new Card(page);
  m_individualModel = new ResultTableModel(m_individualCard);
  m_individualCard->body()->addWidget(makeResultTableView(m_individualModel, m_individualCard));
  m_averagedNote = new QLabel(m_individualCard);
  setLook(m_averagedNote, TextLook::muted | TextLook::small);
  m_averagedNote->setWordWrap(true);
  m_individualCard->body()->addWidget(m_averagedNote);
  column->addWidget(m_individualCard);

  m_medals = new MedalsPanel(&services.language(), page);
  column->addWidget(m_medals);

  m_heavyFish = new HeavyFishPanel(
      services, [this](CompetitionChange change) { changeCompetition(std::move(change)); }, page);
  column->addWidget(m_heavyFish);
  column->addStretch(1);

  connect(m_viewChoice, &SegmentedButtons::valueChosen, this, [this](const QString& value) {
    chooseView(value == u"individual"_s ? View::individual : value == u"medals"_s ? View::medals : View::teams);
  });
  // The constructor sets no translated text of its own, so rendering again is enough to change the
  // language of the tab's own texts.
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] { render(); });
}

ResultsTab::~ResultsTab() = default;

PdfButton* ResultsTab::addPdfButton(QWidget* parent) {
  auto* button =
      new PdfButton(services().reports(), services().files(), services().clock(), &services().language(), parent);
  m_pdfButtons.push_back(button);
  return button;
}

void ResultsTab::showRecord(const CompetitionView& view) {
  // Without both a record and its results, the tab keeps what it showed before.
  if (!view.record || !view.results) return;
  // Each call makes a new snapshot instead of changing the old one, because a PDF button may still
  // be building from the old one on another thread.
  auto shown = std::make_shared<Shown>();
  shown->record = *view.record;
  shown->results = *view.results;
  shown->readOnly = view.readOnly;
  m_shown = std::move(shown);
  // Computed once per record, so that changing the view or language reuses it. It must precede
  // render, which takes from it whether there is a medals view at all.
  m_medalResult = computeMedals(m_shown->record.rules, m_shown->record.competition, m_shown->results);
  render();
}

void ResultsTab::reset() {
  m_chosen = View::teams;
  render();
}

ResultsTab::View ResultsTab::shownView() const {
  // The choice itself is left as it was: if medals were chosen and a record without them arrives,
  // the team results show, and the medals return with the next record that has them.
  return m_chosen == View::medals && !m_medalResult ? View::teams : m_chosen;
}

void ResultsTab::chooseView(View view) {
  m_chosen = view;
  render();
}

void ResultsTab::render() {
  // A language change or reset can come before the first record, when there is nothing to draw.
  if (!m_shown) return;
  const CompetitionRecord& record = m_shown->record;
  const CompetitionResults& results = m_shown->results;
  const Translate t = services().language().t();
  const bool withMedals = m_medalResult.has_value();

  // The translated texts are part of the comparison below, so a change of language renews the
  // buttons just as a medals choice coming or going does.
  QList<std::pair<QString, QString>> options{{viewName(View::teams), t(TextKey::teamResults)},
                                             {viewName(View::individual), t(TextKey::individual)}};
  if (withMedals) options.append({viewName(View::medals), t(TextKey::medals)});
  // New buttons only when the choices change: a press must not delete the button it came from.
  if (options != m_viewOptions) {
    m_viewOptions = options;
    m_viewChoice->setOptions(options);
  }
  const View view = shownView();
  if (m_viewChoice->currentValue() != viewName(view)) {
    m_viewChoice->setCurrentValue(viewName(view));
    // The chosen button's text turns bold: the row must be measured again.
    for (const auto& option : options) m_viewChoice->button(option.first)->updateGeometry();
    m_viewChoice->updateGeometry();
  }

  // Every button builds from the record, results and language it was last shown with.
  const std::shared_ptr<const Shown> shown = m_shown;
  const ReportTranslate report = reportTranslate(t);
  const QString name = QString::fromStdString(record.name);
  // One entry per Report value, in the enum's order, since the loop uses a single index for both
  // this table and the buttons. For i = 3, that pairs the fourth button with the trophyList label
  // and trophyListPdf.
  const struct {
    TextKey label;
    ResultsReport ReportExports::*make;
  } buttons[reportCount] = {
      {TextKey::teamResults, &ReportExports::teamResultsPdf}, {TextKey::meritList, &ReportExports::individualPdf},
      {TextKey::allResults, &ReportExports::allResultsPdf},   {TextKey::trophyList, &ReportExports::trophyListPdf},
      {TextKey::catchSummary, &ReportExports::catchSummaryPdf}, {TextKey::teamStats, &ReportExports::teamStatsPdf},
      {TextKey::medals, &ReportExports::medalsPdf}};
  for (int i = 0; i < reportCount; ++i) {
    PdfButton* button = m_pdfButtons[std::size_t(i)];
    button->setLabel(t(buttons[i].label));
    button->setTitle(name + u" - "_s + t(buttons[i].label));
    // The function holds its own share of the snapshot and a copy of the translation, so both
    // outlive a newer record arriving while the PDF is being built.
    button->setMake([shown, report, make = buttons[i].make](const ReportExports& exports, const QDateTime& at) {
      return (exports.*make)(shown->record, shown->results, report, at);
    });
  }
  m_pdfButtons[medals]->setVisible(withMedals);
  m_reportsLabel->setText(t(TextKey::reports) + u":"_s);

  m_teamCard->setVisible(view == View::teams);
  m_individualCard->setVisible(view == View::individual);
  m_medals->setVisible(view == View::medals);
  // Only the view on show is filled. A hidden table keeps its older content, which does no harm
  // because showing it again goes through render.
  if (view == View::teams) {
    // Stays empty outside a national championship, and the team table then leaves out the cup
    // column.
    std::optional<std::map<std::string, double>> cup;
    if (isNationalChampionship(record.competition)) cup = championTeamPoints(record.competition, results);
    m_teamModel->setContent(teamResultsTable(record, results, cup, t));
  } else if (view == View::individual) {
    m_individualModel->setContent(individualResultsTable(record, results, t));
    m_averagedNote->setText(u"* "_s + t(TextKey::averagedTitle));
    m_averagedNote->setVisible(listsAveragedAngler(results));
  } else {
    // The result is there to be read: shownView gives medals only when m_medalResult has a value.
    m_medals->showMedals(record, *m_medalResult);
  }

  // This pointer leads to the record inside the snapshot but shares ownership of the whole, so the
  // panel can keep the record without copying it.
  m_heavyFish->showRecord(std::shared_ptr<const CompetitionRecord>(shown, &shown->record), m_shown->readOnly);
}

}  // namespace kelvora
