/*
 * Computes and draws two foldable tables that span competitions, one for a fixed year and one for
 * a chosen section, division and year. Opening a panel reads the records of its ids, hands a copy
 * of them to a runner that computes away from the window's thread, and takes the result back for
 * render(). Each request takes a new number from a counter in the panel, and a reply carrying an
 * older number is dropped, so a slow answer cannot replace a newer one. Changing the language
 * draws again from the results already held.
 */
#include "ui/screens/list/championship_panels.h"

#include "core/model/numbers.h"
#include "core/model/sections.h"
#include "ui/app/app_services.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <charconv>

namespace kelvora {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
QString number(double value) { return qs(formatNumber(value)); }

// A table for looking at only: no editing, selection or focus. Its own vertical scroll bar is off,
// so fitTable() must run after each filling or the lower rows would be cut off.
QTableWidget* readOnlyTable(QWidget* parent) {
  auto* table = new QTableWidget(parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->verticalHeader()->hide();
  table->setFocusPolicy(Qt::NoFocus);
  table->setWordWrap(true);
  table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->horizontalHeader()->setStretchLastSection(false);
  forgetStylesWithViewports(*table);
  return table;
}

QTableWidgetItem* cell(const QString& text, bool bold = false) {
  auto* item = new QTableWidgetItem(text);
  if (bold) {
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
  }
  return item;
}

// Fits the table's height to its rows, so the page scrolls rather than the table.
void fitTable(QTableWidget* table) {
  // Columns come first: with word wrap on, the height a row needs depends on the width its columns
  // were given.
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  // The header's own height is not laid out yet on a table that was never shown.
  int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
  for (int row = 0; row < table->rowCount(); ++row) height += table->rowHeight(row);
  table->setFixedHeight(height);
}

// Hands back the box and, through `layout`, the column layout the caller adds its widgets to; the
// box owns that layout.
QWidget* contentBox(QWidget* parent, QVBoxLayout*& layout) {
  auto* box = new QWidget(parent);
  layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 6, 0, 0);
  layout->setSpacing(8);
  return box;
}

}  // namespace

// The runner must be called on a thread with an event loop, the window's in practice: the watcher
// is created there and delivers its finished signal there, which is what brings `finished` back to
// that thread.
PanelRunner threadPoolRunner() {
  return [](std::function<void()> work, std::function<void()> finished) {
    auto* watcher = new QFutureWatcher<void>;
    // Connected before setFuture(), so that even work that ends at once is reported.
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher,
                     [watcher, finished = std::move(finished)] {
                       // The watcher has no parent and frees itself here; deleteLater() is used
                       // because it is still sending the signal being handled.
                       watcher->deleteLater();
                       finished();
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
  };
}

HalvardCupPanel::HalvardCupPanel(AppServices& services, const QString& year, QWidget* parent)
    : FoldSection(parent), m_services(services), m_year(year), m_runner(threadPoolRunner()) {
  setContentsMargins(16, 4, 0, 0);
  QVBoxLayout* layout = nullptr;
  m_content = contentBox(this, layout);
  m_none = makeHint(m_content);
  m_table = readOnlyTable(m_content);
  m_hint = makeHint(m_content);
  layout->addWidget(m_none);
  layout->addWidget(m_table);
  layout->addWidget(m_hint);
  setBody(m_content);
  // Every opening reads and computes again, while the earlier table stays up until the new result
  // is in.
  connect(this, &FoldSection::openChanged, this, [this](bool open) {
    if (open) compute();
  });
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] { render(); });
  render();
}

// Two steps, reading and then computing, share one generation number, which is checked after each.
// If the read brings no records the method ends there and the standings shown before stay.
void HalvardCupPanel::compute() {
  const int generation = ++m_generation;
  // Both replies may come after the panel is destroyed; the guarded pointer is then null and they
  // do nothing.
  QPointer<HalvardCupPanel> self(this);
  loadRecords(m_services.store(), m_ids, [self, generation](std::optional<StoredRecords> records) {
    if (!self || generation != self->m_generation || !records) return;
    // Shared by the two closures: the work fills it on its own thread and `finished` empties it
    // afterwards, so the two never use it at the same time.
    auto result = std::make_shared<std::vector<ChampionStanding>>();
    // The work gets its own copies of the year and records, because it must not touch the panel
    // from another thread.
    const std::string year = self->m_year.toStdString();
    self->m_runner(
        [records = *records, result, year] { *result = championOfChampions(*records, year); },
        [self, generation, result] {
          if (!self || generation != self->m_generation) return;
          self->m_standings = std::move(*result);
          self->render();
        });
  });
}

void HalvardCupPanel::render() {
  const Translate t = m_services.language().t();
  setTitle(t(TextKey::halvardCupYear, {{"year", m_year}}));
  m_hint->setText(t(TextKey::halvardCupHint));
  m_none->setText(t(TextKey::halvardCupNone));
  // Three states: before the first result neither the text nor the table shows, an empty result
  // shows the text, and anything else shows the table.
  m_none->setVisible(m_standings && m_standings->empty());
  m_table->setVisible(m_standings && !m_standings->empty());
  if (!m_standings) return;
  m_table->setColumnCount(5);
  m_table->setHorizontalHeaderLabels({t(TextKey::position), t(TextKey::province),
                                      t(TextKey::championships), t(TextKey::fish),
                                      t(TextKey::points)});
  m_table->setRowCount(static_cast<int>(m_standings->size()));
  for (int row = 0; row < m_table->rowCount(); ++row) {
    const ChampionStanding& standing = (*m_standings)[static_cast<std::size_t>(row)];
    // One line per competition in a single cell: its name, the position reached, an arrow and the
    // points that gave.
    QStringList lines;
    for (const ChampionEntry& entry : standing.entries)
      lines.push_back(qs(entry.competition) + QStringLiteral(": ") + number(entry.position) +
                      QStringLiteral(" → ") + number(entry.points));
    m_table->setItem(row, 0, cell(number(standing.position), true));
    m_table->setItem(row, 1, cell(qs(standing.province)));
    QTableWidgetItem* championships = cell(lines.join(u'\n'));
    QFont small = championships->font();
    small.setPixelSize(12);
    championships->setFont(small);
    m_table->setItem(row, 2, championships);
    m_table->setItem(row, 3, cell(number(standing.fish)));
    m_table->setItem(row, 4, cell(number(standing.points), true));
  }
  // Only after all cells are set, since the lines in the championships column decide the row
  // heights.
  fitTable(m_table);
}

RankingListPanel::RankingListPanel(AppServices& services, QWidget* parent)
    : FoldSection(parent), m_services(services), m_runner(threadPoolRunner()) {
  QVBoxLayout* layout = nullptr;
  m_content = contentBox(this, layout);
  auto* toolbar = makeToolbar(m_content);
  m_sectionChoice = new ValueCombo(toolbar);
  m_divisionChoice = new ValueCombo(toolbar);
  m_yearField = new QLineEdit(toolbar);
  // Room for six digits plus 28 pixels for frame and margins: with digits 8 pixels wide the field
  // is 76 wide.
  m_yearField->setFixedWidth(m_yearField->fontMetrics().horizontalAdvance(u'0') * 6 + 28);
  m_windowText = makeHint(toolbar);
  m_windowText->setWordWrap(false);
  for (QWidget* w : std::initializer_list<QWidget*>{m_sectionChoice, m_divisionChoice, m_yearField,
                                                    m_windowText})
    toolbar->layout()->addWidget(w);
  m_none = makeHint(m_content);
  m_table = readOnlyTable(m_content);
  m_hint = makeHint(m_content);
  layout->addWidget(toolbar);
  layout->addWidget(m_none);
  layout->addWidget(m_table);
  layout->addWidget(m_hint);
  setBody(m_content);
  QFont titleFont = summaryButton()->font();
  titleFont.setBold(true);
  summaryButton()->setFont(titleFont);

  // Closing also takes a new load number, so a read still under way is dropped when it arrives;
  // opening starts a fresh one.
  connect(this, &FoldSection::openChanged, this, [this](bool open) {
    if (open) load();
    else ++m_loadGeneration;
  });
  // A choice only computes again from the records already held; nothing is read from the store.
  connect(m_sectionChoice, &ValueCombo::valueChosen, this, [this](const QString& value) {
    m_section = value.toStdString();
    compute();
  });
  connect(m_divisionChoice, &ValueCombo::valueChosen, this, [this](const QString& value) {
    m_division = value.toStdString();
    compute();
  });
  // Listens to textEdited, which only typing sends, so the setText() in render() does not come
  // back here. The number must fill the whole trimmed text: "2024" is taken, while "20x", "0" and
  // an empty field are ignored.
  connect(m_yearField, &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    int year = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || year <= 0)
      return;  // the year shown before stays
    m_year = year;
    compute();
  });
  // When the user leaves the field, render() replaces an unfinished entry with the last year
  // accepted.
  connect(m_yearField, &QLineEdit::editingFinished, this, [this] { render(); });
  connect(&services.language(), &LanguageProvider::languageChanged, this, [this] { retranslate(); });
  // Last, because it sets the starting values and fills every widget made above.
  resetInputs();
}

// The section "disabled" has no divisions, so it is looked up without one, whatever m_division
// still holds.
RankingWindow RankingListPanel::window() const {
  std::optional<std::string_view> division;
  if (m_section != "disabled") division = m_division;
  return rankingWindowFor(m_section, division);
}

// While the panel is closed the ids are only kept; the next opening reads them.
void RankingListPanel::setIds(std::vector<std::string> ids) {
  if (ids == m_ids) return;
  m_ids = std::move(ids);
  if (isOpen()) load();
}

void RankingListPanel::resetInputs() {
  m_section = "seniors";
  m_division = "A";
  const std::string today = m_services.clock().todayIso();
  // Takes the year from the first four characters, so "2025-03-01" gives 2025; the clock's text
  // must be at least that long.
  std::from_chars(today.data(), today.data() + 4, m_year);
  // Set here directly, because render() leaves the field alone while it has the focus.
  m_yearField->setText(QString::number(m_year));
  setOpen(false);
  // Without records compute() stops after drawing, until the next opening has loaded them.
  m_records.reset();
  m_entries.clear();
  retranslate();
}

// Reads the records of the current ids and then computes. A failed read leaves the earlier records
// and entries as they were.
void RankingListPanel::load() {
  const int generation = ++m_loadGeneration;
  QPointer<RankingListPanel> self(this);
  loadRecords(m_services.store(), m_ids, [self, generation](std::optional<StoredRecords> records) {
    if (!self || generation != self->m_loadGeneration || !records) return;
    self->m_records = std::move(*records);
    self->compute();
  });
}

void RankingListPanel::compute() {
  // Counted apart from the loads: a new choice outdates a running computation but not a read under
  // way, whose records are needed whatever is chosen.
  const int generation = ++m_computeGeneration;
  // Drawn at once, so the choices and the window text follow the input without waiting for the
  // result.
  render();
  if (!m_records) return;
  // Held as a string, not a view: the work runs later on another thread, when m_division may have
  // changed. The view is made inside the work, from its own copy.
  std::optional<std::string> division;
  if (m_section != "disabled") division = m_division;
  auto result = std::make_shared<std::vector<RankingEntry>>();
  QPointer<RankingListPanel> self(this);
  m_runner(
      [records = *m_records, section = m_section, division, year = m_year, result] {
        std::optional<std::string_view> divisionView;
        if (division) divisionView = *division;
        *result = nationalRankingList(*records, section, divisionView, year);
      },
      [self, generation, result] {
        if (!self || generation != self->m_computeGeneration) return;
        self->m_entries = std::move(*result);
        self->render();
      });
}

// Builds the options again because the section names depend on the language; the closing render()
// sets the chosen section and division on them again.
void RankingListPanel::retranslate() {
  const Translate t = m_services.language().t();
  const std::string_view lang = m_services.language().lang() == Language::en ? "en" : "af";
  QList<std::pair<QString, QString>> sectionOptions;
  // The section "games" is not offered for this list.
  for (const Section& section : sections())
    if (section.id != "games") sectionOptions.push_back({qs(section.id), qs(section.name(lang))});
  m_sectionChoice->setOptions(sectionOptions);
  QList<std::pair<QString, QString>> divisionOptions;
  for (const char* division : {"A", "B", "C", "D"})
    divisionOptions.push_back({QString::fromLatin1(division), QString::fromLatin1(division)});
  m_divisionChoice->setOptions(divisionOptions);
  // The toolbar's fields have no captions of their own: named for the reader.
  m_sectionChoice->setAccessibleName(t(TextKey::section));
  m_divisionChoice->setAccessibleName(t(TextKey::division));
  m_yearField->setAccessibleName(t(TextKey::year));
  setTitle(t(TextKey::rankingList));
  m_hint->setText(t(TextKey::rankingHint));
  m_none->setText(t(TextKey::rankingNone));
  render();
}

void RankingListPanel::render() {
  const Translate t = m_services.language().t();
  m_sectionChoice->setCurrentValue(qs(m_section));
  m_divisionChoice->setCurrentValue(qs(m_division));
  // Hidden rather than cleared, so the division chosen before is back when another section is
  // picked.
  m_divisionChoice->setVisible(m_section != "disabled");
  // Writing into the field while the user types would overwrite a half-typed year.
  if (!m_yearField->hasFocus()) m_yearField->setText(QString::number(m_year));
  const RankingWindow windowNow = window();
  m_windowText->setText(t(TextKey::rankingWindow, {{"best", windowNow.best}, {"years", windowNow.years}}));
  m_none->setVisible(m_records && m_entries.empty());
  m_table->setVisible(!m_entries.empty());
  if (m_entries.empty()) return;

  // The first entry sets the number of year columns, and every other entry must have at least as
  // many years, since they are read by index below.
  const int yearColumns = static_cast<int>(m_entries.front().years.size());
  QStringList heads{t(TextKey::position), t(TextKey::angler), t(TextKey::pdfNo)};
  // Years run backwards: with 2025 chosen and three columns the heads are 2025, 2024 and 2023.
  // They take columns 3 to 5, and the points follow in column 6.
  for (int i = 0; i < yearColumns; ++i) heads.push_back(QString::number(m_year - i));
  heads.push_back(t(TextKey::points));
  m_table->setColumnCount(static_cast<int>(heads.size()));
  m_table->setHorizontalHeaderLabels(heads);
  m_table->setRowCount(static_cast<int>(m_entries.size()));
  for (int row = 0; row < m_table->rowCount(); ++row) {
    const RankingEntry& entry = m_entries[static_cast<std::size_t>(row)];
    m_table->setItem(row, 0, cell(number(entry.position), true));
    QTableWidgetItem* name = cell(qs(entry.name));
    QStringList sources;
    // The tooltip shows where the points come from; the weight is a fraction, so 0.5 is written as
    // 50%.
    for (const RankingSource& source : entry.sources)
      sources.push_back(qs(source.competition) + QStringLiteral(": ") + number(source.percent) +
                        QStringLiteral("% × ") + number(source.weight * 100) + u'%');
    name->setToolTip(sources.join(u'\n'));
    m_table->setItem(row, 1, name);
    m_table->setItem(row, 2, cell(entry.affiliationNo ? QString::number(*entry.affiliationNo)
                                                      : QString()));
    for (int i = 0; i < yearColumns; ++i) {
      const auto& value = entry.years[static_cast<std::size_t>(i)];
      // `filled` may be shorter than the years; a year past its end counts as not filled.
      const bool filled = i < static_cast<int>(entry.filled.size()) && entry.filled[static_cast<std::size_t>(i)];
      // A year without a value shows a dash; a filled one gets a star, which the tooltip explains.
      QTableWidgetItem* year = cell(value ? number(*value) + u'%' + (filled ? QStringLiteral("*") : QString())
                                          : QStringLiteral("–"));
      if (value && filled) year->setToolTip(t(TextKey::rankingFilledTitle));
      m_table->setItem(row, 3 + i, year);
    }
    const bool firstTime = entry.firstTime.value_or(false);
    QTableWidgetItem* points = cell(number(entry.points) + (firstTime ? QStringLiteral("†") : QString()), true);
    if (firstTime) points->setToolTip(t(TextKey::rankingFirstTimeTitle));
    m_table->setItem(row, 3 + yearColumns, points);
  }
  fitTable(m_table);
}

}  // namespace kelvora
