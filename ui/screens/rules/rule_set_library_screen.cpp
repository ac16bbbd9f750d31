/*
 * Runs the library as two stacked pages, a list of cards and an editor for one set. The list is
 * rebuilt from the built-in sets and m_library, which reload refreshes from the store. Edits come
 * back from the editor into m_open, wait on a timer and then go through save, which reloads the
 * list once the write is answered; duplicating and importing use the same save and open the editor
 * afterwards. Switching sets or closing the editor must call flushSave first, since a waiting
 * change lives only in m_open. Store callbacks hold a QPointer because the screen may be gone when
 * they run.
 */
#include "ui/screens/rules/rule_set_library_screen.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/ids.h"
#include "core/model/rule_validation.h"
#include "data/store/record_store.h"
#include "ui/app/app_services.h"
#include "ui/screens/rules/rule_set_files.h"
#include "ui/screens/rules/rules_editor.h"
#include "ui/screens/common/screen_page.h"
#include "ui/widgets/card.h"
#include "ui/widgets/how_to_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/open_dialog.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

QPushButton* makeButton(QWidget* parent, ButtonLook look) {
  auto* button = new QPushButton(parent);
  setLook(button, look);
  return button;
}

}  // namespace

RuleSetLibraryScreen::RuleSetLibraryScreen(AppServices& services, QWidget* parent)
    : QWidget(parent),
      m_services(services),
      m_openDialog(std::make_unique<NativeOpenDialog>(services.chooserFolders(),
                                                      [this] { return window(); })),
      m_saveTimer(services.clock().createTimer()),
      m_pages(new QStackedWidget(this)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_pages);

  auto* listPage = new QWidget;
  const ScreenPage list = makeScreenPage(listPage);
  m_heading = list.heading;
  m_import = makeButton(list.toolbar, ButtonLook::secondary);
  list.toolbarRow->addWidget(m_import);
  QWidget* listInner = list.scroll->widget();
  m_hint = makeHint(listInner);
  list.column->addWidget(m_hint);
  list.column->addWidget(new HowToBox(HelpTopicId::ruleSets, services.guides(), &services.language(), listInner));
  m_error = makePlainLabel(listInner);
  m_error->setWordWrap(true);
  setLook(m_error, TextLook::error);
  m_error->hide();
  list.column->addWidget(m_error);
  auto* rows = new QWidget(listInner);
  m_rowsColumn = new QVBoxLayout(rows);
  m_rowsColumn->setContentsMargins(0, 0, 0, 0);
  m_rowsColumn->setSpacing(14);
  list.column->addWidget(rows);
  list.column->addStretch(1);
  m_pages->addWidget(listPage);

  auto* editorPage = new QWidget;
  const ScreenPage editor = makeScreenPage(editorPage);
  m_editorHeading = editor.heading;
  m_back = makeButton(editor.toolbar, ButtonLook::secondary);
  editor.toolbarRow->insertWidget(0, m_back);
  m_editorExport = makeButton(editor.toolbar, ButtonLook::secondary);
  editor.toolbarRow->addWidget(m_editorExport);
  QWidget* editorInner = editor.scroll->widget();
  m_editorHint = makeHint(editorInner);
  editor.column->addWidget(m_editorHint);
  m_editor = new RulesEditor(&services.language(), services.clock(), editorInner);
  editor.column->addWidget(m_editor);
  editor.column->addStretch(1);
  // The order of the two addWidget calls matters: openEditor and closeEditor switch pages by
  // index, 0 for the list and 1 for the editor.
  m_pages->addWidget(editorPage);

  connect(m_import, &QPushButton::clicked, this, &RuleSetLibraryScreen::importRules);
  connect(m_back, &QPushButton::clicked, this, &RuleSetLibraryScreen::closeEditor);
  connect(m_editorExport, &QPushButton::clicked, this, [this] {
    // Exports m_open rather than the stored set, so changes still waiting for the save timer are
    // in the file.
    if (m_open) exportSet(*m_open);
  });
  connect(m_editor, &RulesEditor::rulesEdited, this, &RuleSetLibraryScreen::editorChanged);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &RuleSetLibraryScreen::retranslate);
  // Fills in the texts and, with m_library still empty, already lists the built-in sets; the
  // reload below adds the library's own once the store answers.
  retranslate();
  QPointer<RuleSetLibraryScreen> self(this);
  // This subscription is no Qt connection and does not end with the widget, hence the QPointer
  // here and the m_unsubscribe call in the destructor. Notices about other records are ignored.
  m_unsubscribe = services.notices().onDataChanged([self](const std::string& id) {
    if (self && id == kLibraryId) self->reload();
  });
  reload();
}

RuleSetLibraryScreen::~RuleSetLibraryScreen() {
  // The timer goes with the screen, so a change still waiting would be lost unless it is written
  // here, while m_open and the services are still usable.
  flushSave();
  // The editor's fields may still report edits while the window goes.
  m_editor->disconnect(this);
  if (m_unsubscribe) m_unsubscribe();
}

void RuleSetLibraryScreen::setOpenDialog(std::unique_ptr<OpenDialog> dialog) {
  m_openDialog = std::move(dialog);
}

void RuleSetLibraryScreen::retranslate() {
  const Translate t = m_services.language().t();
  m_heading->setText(t(TextKey::ruleSets));
  m_import->setText(t(TextKey::importRules));
  m_hint->setText(t(TextKey::ruleSetsHint));
  m_back->setText(QStringLiteral("← ") + t(TextKey::back));
  m_editorExport->setText(t(TextKey::exportRules));
  m_editorHint->setText(t(TextKey::libraryEditHint));
  // Card texts are set once in addRow, so a new language means building the cards again.
  rebuildRows();
}

// Refreshes the list only; a set open in the editor keeps its own state in m_open. `then` also
// runs when the read failed, as long as the screen still exists.
void RuleSetLibraryScreen::reload(std::function<void()> then) {
  // A counter rather than a flag, because reloads can overlap: with two under way it stands at 2,
  // and isLoading stays true until both have answered.
  ++m_loading;
  QPointer<RuleSetLibraryScreen> self(this);
  m_services.store().listRuleSets(
      [self, then = std::move(then)](StoreResult<std::vector<RuleSet>> library) {
        if (!self) return;
        --self->m_loading;
        // A store that cannot be read keeps the list as it was.
        if (library.ok()) self->m_library = std::move(library.value());
        self->rebuildRows();
        if (then) then();
      });
}

void RuleSetLibraryScreen::rebuildRows() {
  // Deleting a card also deletes its labels and buttons and takes it out of the column, so every
  // pointer in the old rows is dead and the vector has to be cleared before new rows are added.
  for (Row& row : m_rows) delete row.card;
  m_rows.clear();
  for (const RuleSet& set : builtInRuleSets()) addRow(set, true);
  for (const RuleSet& set : m_library) addRow(set, false);
}

void RuleSetLibraryScreen::addRow(const RuleSet& set, bool builtIn) {
  const Translate t = m_services.language().t();
  Row row;
  row.id = set.id;
  row.builtIn = builtIn;
  row.card = new Card;
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(0);
  auto* name = makePlainLabel(row.card, QString::fromStdString(set.name) + QLatin1Char(' '));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  titleRow->addWidget(name);
  auto* version = makePlainLabel(row.card, QStringLiteral("(%1)").arg(QString::fromStdString(set.version)));
  setLook(version, TextLook::muted);
  titleRow->addWidget(version);
  titleRow->addStretch(1);
  text->addLayout(titleRow);
  QString details = t(builtIn ? TextKey::builtIn : TextKey::custom);
  if (set.effectiveFrom) {
    details += QStringLiteral(" · ") + t(TextKey::effectiveFrom) + QLatin1Char(' ') +
               QString::fromStdString(*set.effectiveFrom);
  }
  auto* detailsRow = new QHBoxLayout;
  detailsRow->setSpacing(0);
  row.line = makePlainLabel(row.card, details);
  setLook(row.line, TextLook::muted | TextLook::small);
  detailsRow->addWidget(row.line);
  // The issue note needs its own label to have the error look, so the separator goes to the end of
  // the muted text before it. A custom set without a date then reads as custom, the separator, and
  // hasIssues in the error look.
  if (!validateRuleSet(set).empty()) {
    row.line->setText(details + QStringLiteral(" · "));
    auto* issues = makePlainLabel(row.card, t(TextKey::hasIssues));
    setLook(issues, TextLook::small | TextLook::error);
    detailsRow->addWidget(issues);
  }
  detailsRow->addStretch(1);
  text->addLayout(detailsRow);
  line->addLayout(text, 1);
  // The handlers keep their own copy because `set` refers to an element of the list being shown,
  // and a reload replaces m_library.
  const RuleSet copy = set;
  if (!builtIn) {
    row.edit = makeButton(row.card, ButtonLook::primary);
    row.edit->setText(t(TextKey::edit));
    connect(row.edit, &QPushButton::clicked, this, [this, copy] { openEditor(copy); });
    line->addWidget(row.edit);
  }
  row.duplicate = makeButton(row.card, ButtonLook::secondary);
  row.duplicate->setText(t(TextKey::duplicate));
  connect(row.duplicate, &QPushButton::clicked, this, [this, copy] { duplicate(copy); });
  line->addWidget(row.duplicate);
  row.exportButton = makeButton(row.card, ButtonLook::secondary);
  row.exportButton->setText(t(TextKey::exportRules));
  connect(row.exportButton, &QPushButton::clicked, this, [this, copy] { exportSet(copy); });
  line->addWidget(row.exportButton);
  if (!builtIn) {
    row.remove = makeButton(row.card, ButtonLook::danger);
    row.remove->setText(t(TextKey::delete_));
    connect(row.remove, &QPushButton::clicked, this, [this, copy] { remove(copy); });
    line->addWidget(row.remove);
  }
  row.card->body()->addLayout(line);
  m_rowsColumn->addWidget(row.card);
  row.card->show();  // at once, not on a later turn, so a reload never leaves the list blank
  m_rows.push_back(row);
}

void RuleSetLibraryScreen::openEditor(const RuleSet& set) {
  // Must come before m_open is replaced: flushSave writes whatever m_open holds, so afterwards it
  // would save the newly opened set and lose the last edit of the previous one.
  flushSave();
  m_open = set;
  m_editorHeading->setText(QString::fromStdString(set.name));
  // Setting rules from outside does not emit rulesEdited, so opening a set never starts the save
  // timer.
  m_editor->setRules(set);
  m_pages->setCurrentIndex(1);
  // Nothing is saved for merely opening: an admin's stale copy would overwrite the server's.
}

void RuleSetLibraryScreen::closeEditor() {
  // Saving has to precede the reset, as flushSave writes nothing once m_open is empty.
  flushSave();
  m_open.reset();
  m_pages->setCurrentIndex(0);
}

void RuleSetLibraryScreen::editorChanged(const RuleSet& rules) {
  if (!m_open) return;
  m_open = rules;
  m_editorHeading->setText(QString::fromStdString(rules.name));
  // The editor already holds these rules when it reports them, so setRules finds them equal and
  // returns without redrawing the fields.
  m_editor->setRules(rules);
  // Each change starts the delay again: edits at 0 and 300 ms lead to one save at 700 ms. The
  // callback reads m_open when it fires, so it writes the latest state.
  m_saveTimer->start(kSaveDelayMs, false, [this] {
    if (m_open) save(*m_open, {});
  });
}

void RuleSetLibraryScreen::flushSave() {
  // A running timer is the sign of an unsaved change; without one there is nothing to write, which
  // keeps opening and closing a set free of saves.
  if (!m_saveTimer->isActive()) return;
  m_saveTimer->stop();
  if (m_open) save(*m_open, {});
}

void RuleSetLibraryScreen::save(const RuleSet& set, std::function<void()> then) {
  QPointer<RuleSetLibraryScreen> self(this);
  // A failed write shows nothing; the next change tries again.
  m_services.edits().saveLibraryRuleSet(RuleSet(set), [self, then = std::move(then)](StoreResult<HostDone> saved) {
    if (!self) return;
    // The list is reloaded after a failure too, but `then` is passed on only after a successful
    // write. An editor opened by `then` therefore never shows a set whose write failed.
    self->reload(saved.ok() ? then : std::function<void()>());
  });
}

// Also the way to get an editable version of a built-in set, whose card has no edit button. The
// added word is in the current language and becomes part of the stored name: "Spring" is saved as
// "Spring (copy)" if that is the translation.
void RuleSetLibraryScreen::duplicate(const RuleSet& set) {
  RuleSet copy = copyWithNewId(set);
  copy.name = set.name + " (" + m_services.language().t()(TextKey::copy).toStdString() + ")";
  QPointer<RuleSetLibraryScreen> self(this);
  save(copy, [self, copy] {
    if (self) self->openEditor(copy);
  });
}

void RuleSetLibraryScreen::exportSet(const RuleSet& set) {
  // Nothing is shown afterwards, whatever the outcome.
  exportRuleSet(m_services.files(), set, [](HostResult<SavedPath>) {});
}

void RuleSetLibraryScreen::importRules() {
  QPointer<RuleSetLibraryScreen> self(this);
  m_openDialog->open(rulesOpenFilter(), [self](std::optional<QString> path) {
    if (self && path) self->importFile(*path);
  });
}

void RuleSetLibraryScreen::importFile(const QString& path) {
  // Clears the message of an earlier import first, so it does not remain beside a successful one.
  setError(std::nullopt);
  auto read = readRulesFile(path);
  if (const TextKey* error = std::get_if<TextKey>(&read)) {
    setError(m_services.language().t()(*error));
    return;
  }
  RuleSet imported = std::get<RuleSet>(std::move(read));
  // Built-in sets are not part of m_library as loaded here, so both places are checked. A free id
  // is kept: importing a file once keeps its id, and importing it again after the reload finds
  // that id taken and stores a second set instead of overwriting the first.
  const bool taken = isBuiltInId(imported.id) ||
                     std::any_of(m_library.begin(), m_library.end(),
                                 [&](const RuleSet& set) { return set.id == imported.id; });
  if (taken) imported.id = newId();
  QPointer<RuleSetLibraryScreen> self(this);
  save(imported, [self, imported] {
    if (self) self->openEditor(imported);
  });
}

void RuleSetLibraryScreen::remove(const RuleSet& set) {
  const Translate t = m_services.language().t();
  ConfirmOptions question;
  question.title = t(TextKey::delete_);
  question.message = t(TextKey::confirmDeleteRuleSet, {{"name", QString::fromStdString(set.name)}});
  question.confirmLabel = t(TextKey::delete_);
  question.danger = true;
  QPointer<RuleSetLibraryScreen> self(this);
  // Only the id is captured, as the answer may come after the card and its copy of the set are
  // gone.
  m_services.confirmer().ask(question, this, [self, id = set.id](bool yes) {
    if (!yes || !self) return;
    // Reloads whatever the outcome, so the list follows what the store holds rather than assuming
    // the set was removed.
    self->m_services.edits().removeLibraryRuleSet(id, [self](StoreResult<HostDone>) {
      if (self) self->reload();
    });
  });
}

// Passing nullopt both empties and hides the label, so it takes no room in the list page.
void RuleSetLibraryScreen::setError(std::optional<QString> error) {
  m_errorText = std::move(error);
  m_error->setText(m_errorText.value_or(QString()));
  m_error->setVisible(m_errorText.has_value());
}

void RuleSetLibraryScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, such as restoring a minimised window; only a
  // real switch to this screen reads the library again.
  if (!event->spontaneous()) reload();
}

void RuleSetLibraryScreen::hideEvent(QHideEvent* event) {
  // Minimising the window is spontaneous too and leaves the editor open on its set.
  if (!event->spontaneous()) {
    // Leaving the screen keeps a change still waiting, and the list shows next time.
    closeEditor();
  }
  QWidget::hideEvent(event);
}

}  // namespace kelvora
