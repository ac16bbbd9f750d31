/*
 * Shows the competitions page and carries out its actions. A reload reads the stored summaries,
 * the revisions and the rule set library one after another, apply() takes them over together with
 * the cached server list, and renderList() turns them into groups and widgets. Data notices, a
 * return to the screen and finished deletions start a reload, while session and language changes
 * redraw from the members already held. Creating and importing both build a record, save it and
 * then emit openCompetition(). Callbacks that may arrive late hold a QPointer to the screen and do
 * nothing once it is gone.
 */
#include "ui/screens/list/competitions_list_screen.h"

#include "core/model/ids.h"
#include "data/workbook/workbook_import.h"
#include "ui/app/app_services.h"
#include "ui/screens/list/championship_panels.h"
#include "ui/screens/list/new_competition_form.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/how_to_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/open_dialog.h"
#include "ui/widgets/theme.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The text format stays at QLabel's default, so a caller passing names or other entered text sets
// plain text itself, as entryRow() does.
QLabel* mutedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setLook(label, TextLook::muted);
  label->setWordWrap(true);
  return label;
}

QLabel* badge(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("badge", true);
  setLook(label, TextLook::small);
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::AlternateBase);
  label->setContentsMargins(6, 1, 6, 1);
  return label;
}

void makeBold(QLabel* label) {
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
}

// Everything a drawing of the list depends on, to tell whether a reload changed it.
QString drawnFrom(const ListGroups& groups, bool canEdit, const std::optional<Session>& session,
                  const RevisionMap& revisions, Language language) {
  // The key must hold whatever entryRow() shows or decides by; a value left out could change
  // without the list being redrawn. User id and role are in it because mayDelete() is given the
  // session.
  QString key = QString::number(static_cast<int>(language)) + (canEdit ? u'e' : u'v');
  if (session) key += session->user.id() + u'/' + session->user.role();
  auto add = [&](const ListEntry& e) {
    // An entry stored here that has no revision ends in "L-", and after its first sync in "LR".
    // That one letter is enough to redraw the row without its "not uploaded" badge.
    key += u'\n' + qs(e.id) + u'\t' + qs(e.name) + u'\t' + qs(e.updatedAt) + u'\t' +
           qs(e.dates.value_or("")) + (e.local ? u'L' : u'S') +
           (revisions.contains(e.id) ? u'R' : u'-');
    // The updater's name is part of the row's text. The creator is not shown, but can decide
    // whether there is a delete button.
    if (e.server)
      key += qs(e.server->updatedByName.value_or("")) + u'\t' + qs(e.server->createdBy.value_or(""));
  };
  for (const ListEntry& e : groups.today) add(e);
  for (const YearGroup& g : groups.years) {
    // The year's own line separates the groups, so an entry that moves from today's list to its
    // year changes the key even when its own fields stay the same.
    key += u'\n' + qs(g.year);
    for (const ListEntry& e : g.entries) add(e);
  }
  return key;
}

}  // namespace

// Gathers the answers of one reload. The members keep their old values until all the reads are
// through, so the list is not drawn from a mix of old and new data.
struct CompetitionsListScreen::Loaded {
  std::vector<RecordSummary> local;
  RevisionMap revisions;
  std::vector<RuleSet> library;
};

// The widgets and connections come first, because retranslate() and reload() at the end use the
// labels, the form, the list layout and the ranking panel.
CompetitionsListScreen::CompetitionsListScreen(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_folds(std::make_unique<FoldMemory>()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  forgetStylesWithViewports(*scroll);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 16, 24, 48);
  layout->setSpacing(14);

  auto* toolbar = makeToolbar(page);
  m_heading = new QLabel(toolbar);
  setLook(m_heading, TextLook::heading);
  m_newButton = new QPushButton(toolbar);
  m_importButton = new QPushButton(toolbar);
  setLook(m_importButton, ButtonLook::secondary);
  toolbar->layout()->addWidget(m_heading);
  toolbar->layout()->addWidget(m_newButton);
  toolbar->layout()->addWidget(m_importButton);
  layout->addWidget(toolbar);

  layout->addWidget(new HowToBox(HelpTopicId::competitions, services.guides(),
                                 &services.language(), page));

  m_error = new QLabel(page);
  setLook(m_error, TextLook::error);
  // Error texts can contain file names and system messages; as plain text, characters such as "<"
  // appear as they are.
  m_error->setTextFormat(Qt::PlainText);
  m_error->setWordWrap(true);
  m_error->hide();
  layout->addWidget(m_error);

  m_form = new NewCompetitionForm(&services.language(), services.clock(), page);
  m_form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  m_form->hide();
  layout->addWidget(m_form);

  // Keeps the list's place between the form and the ranking panel. renderList() puts one area
  // widget in it and replaces that area as a whole on a redraw.
  m_listLayout = new QVBoxLayout;
  m_listLayout->setSpacing(10);
  layout->addLayout(m_listLayout);
  m_ranking = new RankingListPanel(services, page);
  layout->addWidget(m_ranking);
  layout->addStretch(1);

  connect(m_newButton, &QPushButton::clicked, this, &CompetitionsListScreen::showForm);
  connect(m_importButton, &QPushButton::clicked, this, &CompetitionsListScreen::startImport);
  connect(m_form, &NewCompetitionForm::createRequested, this, &CompetitionsListScreen::create);
  // This only hides the form; the screen clears the entered values in startAgain().
  connect(m_form, &NewCompetitionForm::cancelRequested, m_form, &QWidget::hide);
  connect(&services.language(), &LanguageProvider::languageChanged, this,
          [this] { retranslate(); });
  // No forced redraw is needed: the edit right, user id and role are part of the drawn key, so a
  // change that matters to the rows shows up there.
  connect(&services.session(), &SessionState::sessionChanged, this, [this] {
    renderToolbar();
    renderList(false);
  });

  QPointer<CompetitionsListScreen> self(this);
  // The notice's argument is not used: whatever changed, all the sources are read again.
  m_unsubscribe = services.notices().onDataChanged([self](const std::string&) {
    if (self) self->reload();
  });
  retranslate();
  reload();
}

CompetitionsListScreen::~CompetitionsListScreen() {
  // The check is needed because calling an empty std::function throws.
  if (m_unsubscribe) m_unsubscribe();
}

// After a null pointer, the next import makes the toolkit's chooser again.
void CompetitionsListScreen::setOpenDialog(OpenDialog* dialog) { m_openDialog = dialog; }

void CompetitionsListScreen::reload() {
  // With reloads 4 and 5 under way, an answer for 4 finds the counter at 5 and returns at once. It
  // leaves m_loading alone, so the flag stays set until reload 5 has finished or failed.
  const int generation = ++m_loadGeneration;
  m_loading = true;
  QPointer<CompetitionsListScreen> self(this);
  auto loaded = std::make_shared<Loaded>();
  RecordStore& store = m_services.store();
  // Each answer belongs to the newest reload only; a failed read keeps what is shown and says so.
  store.list([self, generation, loaded, &store](StoreResult<std::vector<RecordSummary>> local) {
    if (!self || generation != self->m_loadGeneration) return;
    if (!local.ok()) return self->failedToRead(local.failure());
    loaded->local = std::move(local.value());
    store.syncStates([self, generation, loaded, &store](StoreResult<RevisionMap> revisions) {
      if (!self || generation != self->m_loadGeneration) return;
      if (!revisions.ok()) return self->failedToRead(revisions.failure());
      loaded->revisions = std::move(revisions.value());
      store.listRuleSets([self, generation, loaded](StoreResult<std::vector<RuleSet>> library) {
        if (!self || generation != self->m_loadGeneration) return;
        // A library that cannot be read does not fail the reload: the sets from the last good read
        // stay on offer and the competitions are still shown.
        if (library.ok()) loaded->library = std::move(library.value());
        else loaded->library = self->m_library;
        self->apply(std::move(*loaded));
      });
    });
  });
}

// The lists from the last good read stay in the members. The redraw still happens without force,
// because the error text is appended to the drawn key.
void CompetitionsListScreen::failedToRead(const HostError& error) {
  m_loading = false;
  m_readError = error;
  renderList(false);
}

// Runs when the store's answers are complete. The server list is taken from the sync loop's cache
// at this moment, so a later change of the cache is not seen before the next reload. The read
// error must be cleared before drawing, or its label would stay above the fresh list.
void CompetitionsListScreen::apply(Loaded loaded) {
  m_loading = false;
  m_readError.reset();
  m_local = std::move(loaded.local);
  m_revisions = std::move(loaded.revisions);
  m_library = std::move(loaded.library);
  m_remote = m_services.syncLoop().cachedRemoteList();
  m_form->setOfferedRuleSets(offeredRuleSets(m_library));
  renderList(false);
}

// The text is chosen at each call, so it follows a change of language while the error itself stays
// stored.
QString CompetitionsListScreen::readError() const {
  if (!m_readError) return {};
  return inLanguage(m_services.language().t(), m_readError->text, m_readError->message);
}

QString CompetitionsListScreen::errorText() const {
  // A label that is not explicitly hidden counts as shown, so the text is also returned while the
  // screen itself is not visible.
  return m_error->isVisible() || !m_error->isHidden() ? m_error->text() : QString();
}

QPushButton* CompetitionsListScreen::openButton(const QString& id) const {
  // Gives null for an id without a drawn row. The pointers also turn null by themselves when a
  // redraw deletes the old buttons.
  return m_openButtons.value(id);
}

QPushButton* CompetitionsListScreen::deleteButton(const QString& id) const {
  // Also null for a drawn row whose entry the user may not delete.
  return m_deleteButtons.value(id);
}

FoldSection* CompetitionsListScreen::yearSection(const QString& year) const {
  return m_yearSections.value(year);
}

HalvardCupPanel* CompetitionsListScreen::halvardCupPanel(const QString& year) const {
  return m_cupPanels.value(year);
}

void CompetitionsListScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first showing finds the flag unset and so does not repeat the constructor's reload.
  if (m_left) {
    m_left = false;
    startAgain();
  }
}

// Spontaneous events come from the window system rather than from a hide in the program, so they
// do not count as leaving.
void CompetitionsListScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Only leaving the screen forgets; a minimised window comes back as it was.
  if (!window()->isMinimized() && !event->spontaneous()) m_left = true;
}

// The reload also regroups the entries by the current date, so a screen left yesterday comes back
// with the right entries under today.
void CompetitionsListScreen::startAgain() {
  m_form->clearValues();
  m_form->hide();
  m_ranking->resetInputs();
  for (const auto& panel : m_cupPanels)
    if (panel) panel->close();
  reload();
}

// The import button's text is set in renderToolbar() instead, since it depends on whether an
// import is running.
void CompetitionsListScreen::retranslate() {
  const Translate t = m_services.language().t();
  m_heading->setText(t(TextKey::competitions));
  m_newButton->setText(t(TextKey::newCompetition));
  renderToolbar();
  renderList(true);
}

// Has to run after a change of language, session or m_importing. A user who loses the right to
// edit also loses an open form.
void CompetitionsListScreen::renderToolbar() {
  const Translate t = m_services.language().t();
  const bool canEdit = m_services.session().canEdit();
  m_newButton->setVisible(canEdit);
  m_importButton->setVisible(canEdit);
  m_importButton->setText(m_importing ? t(TextKey::importing) : t(TextKey::importWorkbook));
  m_importButton->setEnabled(!m_importing);
  if (!canEdit) m_form->hide();
}

// Groups the entries anew on each call, using the current date, and rebuilds the widgets only if
// the key differs from the last one or `force` is set. The same data can therefore draw
// differently after midnight.
void CompetitionsListScreen::renderList(bool force) {
  const Language language = m_services.language().lang();
  m_groups = groupListEntries(buildListEntries(m_local, m_remote, m_revisions), m_services.clock().todayIso());
  const QString drawn = drawnFrom(m_groups, m_services.session().canEdit(),
                                  m_services.session().session(), m_revisions, language) +
                        readError();
  // The ranking gets the ids of stored competitions only, and gets them before the early return
  // below, so it is up to date even when nothing is redrawn. It is visible as soon as the list has
  // an entry, even one found only on the server.
  std::vector<std::string> localIds;
  for (const RecordSummary& summary : m_local) localIds.push_back(summary.id);
  m_ranking->setIds(localIds);
  m_ranking->setVisible(!m_groups.today.empty() || !m_groups.years.empty());
  // Leaving the widgets in place keeps buttons and folds from being replaced under the user at
  // each data notice. The year panels still receive their ids.
  if (!force && drawn == m_drawn) {
    for (const YearGroup& group : m_groups.years)
      if (auto panel = m_cupPanels.value(qs(group.year))) panel->setIds(group.localIds);
    return;
  }
  m_drawn = drawn;

  const Translate t = m_services.language().t();
  // The year tables survive a redraw with what they computed and whether they are open.
  for (const auto& panel : m_cupPanels)
    if (panel) panel->setParent(nullptr);
  // The panels have just lost their parent, so deleting the old area does not take them along.
  // Until a year takes its panel back, this hash alone leads to them. The moved-from hash has no
  // guaranteed content, hence the clear() after it.
  QHash<QString, QPointer<HalvardCupPanel>> oldPanels = std::move(m_cupPanels);
  m_cupPanels.clear();
  m_openButtons.clear();
  m_deleteButtons.clear();
  m_yearSections.clear();
  if (m_listArea) {
    // deleteLater() acts only once control is back in the event loop, so the old area is hidden at
    // once to avoid showing two lists. Deleting it directly could destroy a button whose click is
    // still being handled.
    m_listArea->hide();
    m_listArea->deleteLater();
  }
  auto* area = new QWidget(this);
  m_listArea = area;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  if (m_readError) {
    // Not "no competitions": they may all be there still, in a file that is left as it is.
    auto* unreadable =
        new QLabel(t(TextKey::storeUnreadable) + QLatin1Char('\n') + readError(), area);
    setLook(unreadable, TextLook::error);
    unreadable->setTextFormat(Qt::PlainText);
    unreadable->setWordWrap(true);
    unreadable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(unreadable);
  }
  if (m_groups.today.empty() && m_groups.years.empty()) {
    if (!m_readError) layout->addWidget(mutedLabel(t(TextKey::noCompetitions), area));
  } else {
    auto* today = new QLabel(t(TextKey::competitionsToday), area);
    makeBold(today);
    layout->addWidget(today);
    // With entries in the years but none today, the heading stays and this line explains the gap.
    if (m_groups.today.empty()) layout->addWidget(mutedLabel(t(TextKey::noCompetitionsToday), area));
    for (const ListEntry& entry : m_groups.today) layout->addWidget(entryRow(entry, area));
    for (const YearGroup& group : m_groups.years) {
      const QString year = qs(group.year);
      // The fold memory belongs to the screen and not to the section, since sections are rebuilt
      // on each redraw.
      auto* fold = new FoldSection(m_folds.get(), year, false, area);
      // Seven rows in 2024 give "2024 (7)". An entry of that year that is listed under today is
      // not counted here.
      fold->setTitle(QStringLiteral("%1 (%2)").arg(year).arg(group.entries.size()));
      auto* body = new QWidget(fold);
      auto* bodyLayout = new QVBoxLayout(body);
      bodyLayout->setContentsMargins(0, 0, 0, 0);
      bodyLayout->setSpacing(8);
      for (const ListEntry& entry : group.entries) bodyLayout->addWidget(entryRow(entry, body));
      // take() gives null for a year that had no panel before, and a new one is made. A panel that
      // is taken leaves the hash and so escapes the deletion after the loop.
      QPointer<HalvardCupPanel> panel = oldPanels.take(year);
      if (!panel) panel = new HalvardCupPanel(m_services, year);
      // These ids include today's stored entries, so the year's panel can cover more competitions
      // than the fold has rows.
      panel->setIds(group.localIds);
      panel->setParent(body);
      bodyLayout->addWidget(panel);
      fold->setBody(body);
      m_cupPanels.insert(year, panel);
      m_yearSections.insert(year, fold);
      layout->addWidget(fold);
    }
  }
  // What remains belongs to years that are no longer listed. These panels have no parent that
  // would delete them.
  for (const auto& panel : oldPanels) delete panel.data();
  m_listLayout->addWidget(area);
}

// Builds one row and enters its buttons in the maps by id. renderList() must have cleared the maps
// before, or they would keep ids that have left the list.
QWidget* CompetitionsListScreen::entryRow(const ListEntry& entry, QWidget* parent) {
  const Translate t = m_services.language().t();
  const Language language = m_services.language().lang();
  const bool canEdit = m_services.session().canEdit();
  auto* card = new Card(parent);
  // Rows keep their natural height: a long page scrolls rather than squeezing them.
  card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  card->body()->addLayout(row);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  row->addLayout(text, 1);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto* name = new QLabel(qs(entry.name), card);
  // In its default format QLabel would render a name that contains tags as rich text.
  name->setTextFormat(Qt::PlainText);
  makeBold(name);
  titleRow->addWidget(name, 1);
  // An entry found only on the server gets one badge, a stored one without a revision the other,
  // and that one only for users who may edit. A stored entry with a revision has none.
  if (!entry.local) {
    QLabel* onServer = badge(t(TextKey::onServer), card);
    onServer->setToolTip(t(TextKey::onServerHint));
    titleRow->addWidget(onServer);
  } else if (canEdit && !m_revisions.contains(entry.id)) {
    titleRow->addWidget(badge(t(TextKey::notUploaded), card));
  }
  text->addLayout(titleRow);

  // With dates the line reads "dates · updated: time"; without them it starts at the word for
  // updated. The name is added only if the server's line has one that is not empty.
  QString line;
  if (entry.dates) line += qs(*entry.dates) + QStringLiteral(" · ");
  line += t(TextKey::updated) + QStringLiteral(": ") + localUpdateText(entry.updatedAt, language);
  if (entry.server && entry.server->updatedByName && !entry.server->updatedByName->empty())
    line += u' ' + t(TextKey::byUser, {{"name", qs(*entry.server->updatedByName)}});
  QLabel* muted = mutedLabel(line, card);
  muted->setTextFormat(Qt::PlainText);
  setLook(muted, TextLook::small);
  // mutedLabel() turned wrapping on; here the details stay on one line.
  muted->setWordWrap(false);
  text->addWidget(muted);

  auto* open = new QPushButton(t(TextKey::open), card);
  row->addWidget(open, 0, Qt::AlignVCenter);
  // The click handlers hold copies, because `entry` refers into m_groups, which the next
  // renderList() replaces even when it keeps the widgets.
  const QString id = qs(entry.id);
  connect(open, &QPushButton::clicked, this, [this, id] { Q_EMIT openCompetition(id); });
  m_openButtons.insert(id, open);
  if (mayDelete(entry, m_services.session().session(), m_revisions)) {
    auto* remove = new QPushButton(t(TextKey::delete_), card);
    setLook(remove, ButtonLook::danger);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    connect(remove, &QPushButton::clicked, this, [this, entry] { askDelete(entry); });
    m_deleteButtons.insert(id, remove);
  }
  return card;
}

void CompetitionsListScreen::showForm() {
  if (!m_services.session().canEdit()) return;
  const bool wasHidden = m_form->isHidden();
  m_form->show();
  // A second click while the form is open must not pull the cursor out of the field being filled
  // in.
  if (wasHidden) m_form->focusFirstDay();
}

// An empty text hides the label, which is how earlier errors are cleared.
void CompetitionsListScreen::setError(const QString& text) {
  m_error->setText(text);
  m_error->setVisible(!text.isEmpty());
}

void CompetitionsListScreen::create(const NewCompetitionValues& values) {
  if (m_creating || !m_services.session().canEdit()) return;
  // Each attempt gets a new id, so a retry after a failed save does not reuse the previous one.
  CompetitionRecord record = recordFromForm(values, m_form->offeredRuleSets(),
                                            m_services.language().lang(), newId(),
                                            m_services.clock().nowIso());
  const QString id = qs(record.id);
  // Blocks a second request until the save has answered. The flag and the form's busy state are
  // reset before the result is looked at, so the form can be used again after a failure.
  m_creating = true;
  m_form->setBusy(true);
  QPointer<CompetitionsListScreen> self(this);
  m_services.edits().saveNewRecord(std::move(record), [self, id](StoreResult<HostDone> saved) {
    if (!self) return;
    self->m_creating = false;
    self->m_form->setBusy(false);
    if (!saved.ok()) {
      self->setError(self->m_services.language().t()(TextKey::createFailed) +
                     QStringLiteral(": ") + saved.error());
      return;
    }
    self->setError({});
    Q_EMIT self->openCompetition(id);
  });
}

void CompetitionsListScreen::startImport() {
  if (m_importing || !m_services.session().canEdit()) return;
  if (!m_openDialog) {
    QPointer<CompetitionsListScreen> self(this);
    // The window is passed as a function, so it is looked up when asked for and is null once the
    // screen is gone.
    m_ownOpenDialog = std::make_unique<NativeOpenDialog>(
        m_services.chooserFolders(),
        [self]() -> QWidget* { return self ? self->window() : nullptr; });
    m_openDialog = m_ownOpenDialog.get();
  }
  const FileFilter filter{m_services.language().t()(TextKey::workbookFile),
                          {QStringLiteral("xlsx"), QStringLiteral("xlsm")}};
  QPointer<CompetitionsListScreen> self(this);
  // m_importing is still unset while the chooser is open, so a cancelled choice needs no clean-up.
  m_openDialog->open(filter, [self](std::optional<QString> path) {
    if (self && path) self->importFile(*path);
  });
}

void CompetitionsListScreen::importFile(const QString& path) {
  // Needed besides the check in startImport(): the chooser leaves the flag unset, so another
  // import may have begun before its answer comes.
  if (m_importing) return;
  m_importing = true;
  setError({});
  renderToolbar();
  const QString fileName = QFileInfo(path).fileName();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    // A file that cannot be opened takes the same way as a workbook that cannot be read, so the
    // message and the reset of the flag stay in one place.
    WorkbookLoad failed;
    failed.failure = WorkbookError(WorkbookError::Kind::Unreadable, "The file could not be opened.",
                                   fileName, file.errorString());
    importLoaded(failed, fileName);
    return;
  }
  // The watcher is kept until the next import replaces it. importLoaded() runs inside its finished
  // signal, so it must not be destroyed there.
  m_importWatcher = std::make_unique<QFutureWatcher<WorkbookLoad>>();
  QFutureWatcher<WorkbookLoad>* watcher = m_importWatcher.get();
  connect(watcher, &QFutureWatcher<WorkbookLoad>::finished, this, [this, watcher, fileName] {
    importLoaded(watcher->result(), fileName);
  });
  // Set after connecting, so that the signal of a quickly finished load is not missed. The bytes
  // are read in full here, so `file` may close when the method returns.
  watcher->setFuture(loadTrevanWorkbook(file.readAll()));
}

// Handles both outcomes of a load. One without `imported` must carry a `failure`, like the one
// importFile() builds, because its text is taken from there.
void CompetitionsListScreen::importLoaded(const WorkbookLoad& load, const QString& fileName) {
  const Translate t = m_services.language().t();
  const QString failedText = t(TextKey::importFailed) + QStringLiteral(": ");
  if (!load.imported) {
    const WorkbookError& failure = *load.failure;
    setError(failedText +
             withDetail(t(QStringView(failure.textKey()), {{"name", failure.subject()}}),
                        failure.detail()));
    finishImport();
    return;
  }
  // The rule set chosen in the form is passed on even if the form is hidden.
  CompetitionRecord record =
      recordFromImport(load.imported->competition, fileName, m_form->offeredRuleSets(),
                       m_form->values().ruleSetId, newId(), m_services.clock().nowIso());
  const QString id = qs(record.id);
  // The lines are written before saving, as `load` no longer exists when the save answers.
  QStringList leftOut;
  for (const WorkbookDuplicate& d : load.imported->duplicates) {
    const std::initializer_list<TextParam> params{
        {"row", d.row}, {"name", qs(d.name)}, {"id", qs(d.id)}};
    leftOut.push_back(t(d.kind == WorkbookDuplicate::Kind::Team ? TextKey::importLeftOutTeam
                                                                 : TextKey::importLeftOutAngler,
                        params));
  }
  QPointer<CompetitionsListScreen> self(this);
  // The import still counts as running during the save, so the import button stays disabled until
  // the answer.
  m_services.edits().saveNewRecord(
      std::move(record), [self, id, leftOut, failedText](StoreResult<HostDone> saved) {
        if (!self) return;
        self->finishImport();
        if (!saved.ok()) {
          self->setError(failedText + saved.error());
          return;
        }
        if (leftOut.isEmpty()) {
          Q_EMIT self->openCompetition(id);
          return;
        }
        // Rows the workbook repeated are named before the competition opens: nothing goes silently.
        const Translate tr = self->m_services.language().t();
        ConfirmOptions question;
        question.title = tr(TextKey::importLeftOutTitle);
        question.message = tr(TextKey::importLeftOut, {{"rows", leftOut.join(u'\n')}});
        question.confirmLabel = tr(TextKey::open);
        // The record is already saved at this point. Declining does not undo the import; it only
        // stays on the list, which is read again to show the new entry.
        self->m_services.confirmer().ask(question, self, [self, id](bool openIt) {
          if (!self) return;
          if (openIt) Q_EMIT self->openCompetition(id);
          else self->reload();
        });
      });
}

// Each way out of an import has to come through here, or the button stays disabled and later
// imports are refused.
void CompetitionsListScreen::finishImport() {
  m_importing = false;
  renderToolbar();
}

void CompetitionsListScreen::askDelete(const ListEntry& entry) {
  // Checked again because `entry` is a copy from when the row was drawn, while the session and
  // revisions are the current ones.
  if (!mayDelete(entry, m_services.session().session(), m_revisions)) return;
  const Translate t = m_services.language().t();
  ConfirmOptions question;
  question.title = t(TextKey::delete_);
  question.message = t(TextKey::confirmDelete, {{"name", qs(entry.name)}});
  question.confirmLabel = t(TextKey::delete_);
  question.typeToConfirm = t(TextKey::deleteWord);
  question.danger = true;
  QPointer<CompetitionsListScreen> self(this);
  const std::string id = entry.id;
  m_services.confirmer().ask(question, this, [self, id](bool confirmed) {
    if (!self || !confirmed) return;
    self->m_services.edits().deleteRecord(id, [self](StoreResult<HostDone> done) {
      if (!self) return;
      if (!done.ok())
        self->setError(self->m_services.language().t()(TextKey::deleteFailed) +
                       QStringLiteral(": ") + done.error());
      // Runs after a failure too, so the list shows what the store really holds. The error stays
      // visible, since a reload does not touch that label.
      self->reload();
    });
  });
}

}  // namespace kelvora
