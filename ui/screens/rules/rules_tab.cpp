/*
 * Shows a competition's rules for editing and lets the user save them to a library, export, import
 * or reset them. Changes are passed to changeRules as a function from the old rules to the new
 * ones, while showRecord brings in the rules to display. Nearly all actions finish in a callback,
 * so these hold a QPointer to the tab and stop when it is gone. The outcome of saving, exporting
 * or importing goes through setStatus to refresh, which sets the state of the buttons and messages
 * from the stored members.
 */
#include "ui/screens/rules/rules_tab.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/rule_validation.h"
#include "ui/app/app_services.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/rules/rule_set_files.h"
#include "ui/screens/rules/rules_editor.h"
#include "ui/screens/common/screen_page.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/open_dialog.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

// Matches by id alone, so rules that were edited since still find their template. Gives null for
// an id that is not built in. The result points into the built-in list, so code that needs it
// later takes a copy.
const RuleSet* templateOf(const RuleSet& rules) {
  const auto& builtIns = builtInRuleSets();
  const auto it = std::find_if(builtIns.begin(), builtIns.end(),
                               [&](const RuleSet& set) { return set.id == rules.id; });
  return it == builtIns.end() ? nullptr : &*it;
}

QString nameOf(const RuleSet& rules) { return QString::fromStdString(rules.name); }

}  // namespace

// The dialog asks for the window only when it needs it, since the tab may not yet sit in its final
// window here. retranslate comes last because it ends in refresh, which touches nearly every
// widget made above.
RulesTab::RulesTab(AppServices& services, CompetitionTabActions actions, QWidget* parent)
    : CompetitionTab(services, std::move(actions), parent),
      m_openDialog(std::make_unique<NativeOpenDialog>(services.chooserFolders(),
                                                      [this] { return window(); })) {
  // The competition screen scrolls its tabs; the tab is one column.
  QWidget* inner = this;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 48);
  column->setSpacing(14);

  QWidget* toolbar = makeToolbar(inner);
  m_saveToLibrary = new QPushButton(toolbar);
  m_export = new QPushButton(toolbar);
  m_import = new QPushButton(toolbar);
  m_reset = new QPushButton(toolbar);
  for (QPushButton* button : {m_export, m_import, m_reset}) {
    setLook(button, ButtonLook::secondary);
  }
  m_status = makePlainLabel(toolbar);
  setLook(m_status, TextLook::small);
  // A long rule-set name or error wraps inside the page instead of widening it.
  m_status->setWordWrap(true);
  for (QWidget* widget : {static_cast<QWidget*>(m_saveToLibrary), static_cast<QWidget*>(m_export),
                          static_cast<QWidget*>(m_import), static_cast<QWidget*>(m_reset),
                          static_cast<QWidget*>(m_status)}) {
    toolbar->layout()->addWidget(widget);
  }
  column->addWidget(toolbar);
  m_hint = makeHint(inner);
  column->addWidget(m_hint);
  m_issues = new WarningBlock({}, inner);
  column->addWidget(m_issues);
  m_editor = new RulesEditor(&services.language(), services.clock(), inner);
  column->addWidget(m_editor);
  column->addStretch(1);

  connect(m_editor, &RulesEditor::rulesEdited, this, &RulesTab::editRules);
  connect(m_saveToLibrary, &QPushButton::clicked, this, &RulesTab::saveToLibrary);
  connect(m_export, &QPushButton::clicked, this, &RulesTab::exportRules);
  connect(m_import, &QPushButton::clicked, this, &RulesTab::importRules);
  connect(m_reset, &QPushButton::clicked, this, &RulesTab::resetToTemplate);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &RulesTab::retranslate);
  retranslate();
}

// Child widgets are deleted by the QWidget base, after this class's own members are gone. A late
// edit from the editor would then reach editRules on a half-destroyed tab, so the connection is
// cut first.
RulesTab::~RulesTab() {
  // The editor's fields may still report edits while the window goes.
  m_editor->disconnect(this);
}

void RulesTab::setOpenDialog(std::unique_ptr<OpenDialog> dialog) { m_openDialog = std::move(dialog); }

// A view without a record changes nothing, and what was shown before stays. m_shown turns true
// with the first record; until then refresh keeps the actions disabled.
void RulesTab::showRecord(const CompetitionView& view) {
  if (!view.record) return;
  m_view = view;
  m_rules = view.record->rules;
  m_hasCatches = view.hasCatches;
  m_readOnly = view.readOnly;
  m_shown = true;
  // A competition without a section compares unequal here and counts as not disabled.
  m_editor->setForDisabled(view.record->competition.section == std::optional<std::string>("disabled"));
  m_editor->setReadOnly(view.readOnly);
  m_editor->setRules(m_rules);
  refresh();
}

// Clears the status message only; the rules and the editor stay as they are.
void RulesTab::reset() { setStatus(std::nullopt); }

// Asks first only when the new rules would move catches already entered. A read-only tab skips the
// question, as its change would be dropped anyway. The new rules are copied into apply, because
// the answer may come long after the reference has gone.
void RulesTab::editRules(const RuleSet& rules) {
  auto apply = [rules](const RuleSet&) { return rules; };
  if (m_readOnly || !movesEnteredCatches(m_view, rules)) {
    changeRules(apply);
    return;
  }
  const Translate t = services().language().t();
  ConfirmOptions question;
  question.title = t(TextKey::rules);
  question.message = t(TextKey::confirmReplaceRules);
  question.confirmLabel = t(TextKey::yes);
  question.danger = true;
  QPointer<RulesTab> self(this);
  services().confirmer().ask(question, this, [self, apply](bool yes) {
    if (!self) return;
    if (yes) {
      self->changeRules(apply);
    } else {
      // The fields go back to the rules the competition still has.
      self->m_editor->setRules(self->m_rules);
    }
  });
}

void RulesTab::retranslate() {
  const Translate t = services().language().t();
  m_saveToLibrary->setText(t(TextKey::saveToLibrary));
  m_export->setText(t(TextKey::exportRules));
  m_import->setText(t(TextKey::importRules));
  m_reset->setText(t(TextKey::resetToTemplate));
  m_hint->setText(t(TextKey::rulesCompetitionHint));
  refresh();
}

// Can run before any record is shown, as the constructor calls it through retranslate; the issues
// then count as none. Saving needs rules free of issues, while exporting is open to unfinished
// ones and to viewers. Reset appears only while the rules' id belongs to a built-in set.
void RulesTab::refresh() {
  const std::size_t issues = m_shown ? validateRuleSet(m_rules).size() : 0;
  m_saveToLibrary->setEnabled(m_shown && issues == 0);
  m_export->setEnabled(m_shown);
  // A viewer's changes of the rules would be dropped: no control offers one.
  m_import->setEnabled(m_shown && !m_readOnly);
  m_reset->setVisible(m_shown && templateOf(m_rules) != nullptr);
  m_reset->setEnabled(!m_readOnly);
  m_issues->setVisible(issues > 0);
  if (issues > 0) m_issues->setText(services().language().t()(TextKey::rulesHaveIssues, {{"count", issues}}));
  m_status->setVisible(m_message.has_value());
  if (m_message) {
    m_status->setText(m_message->text);
    switchLook(m_status, TextLook::error, m_message->error);
  }
}

void RulesTab::setStatus(std::optional<Status> status) {
  m_message = std::move(status);
  refresh();
}

// Repeats the check behind the button's state, then reads the library to see whether the id is
// taken. The rules are copied into the callback, so what gets saved is their state at the click,
// even if they are edited meanwhile.
void RulesTab::saveToLibrary() {
  if (!m_shown || !validateRuleSet(m_rules).empty()) return;
  QPointer<RulesTab> self(this);
  services().store().listRuleSets([self, rules = m_rules](StoreResult<std::vector<RuleSet>> library) {
    if (!self) return;
    if (!library.ok()) {
      const Translate t = self->services().language().t();
      self->setStatus(Status{withDetail(t(TextKey::librarySaveFailed), library.error()), true});
      return;
    }
    const auto& sets = library.value();
    const auto existing = std::find_if(sets.begin(), sets.end(),
                                       [&](const RuleSet& set) { return set.id == rules.id; });
    // Three cases: a built-in id gets a new one, so the template's id is not reused; an id the
    // library lacks gets a new one as well; an id found there asks before overwriting.
    if (isBuiltInId(rules.id) || existing == sets.end()) {
      self->storeInLibrary(copyWithNewId(rules), true);
      return;
    }
    const Translate t = self->services().language().t();
    ConfirmOptions question;
    question.title = t(TextKey::saveToLibrary);
    // The name comes from the library's entry, the one about to be lost, which can differ from the
    // competition's after a rename.
    question.message = t(TextKey::confirmOverwriteLibrary, {{"name", nameOf(*existing)}});
    question.confirmLabel = t(TextKey::saveToLibrary);
    self->services().confirmer().ask(question, self, [self, rules](bool yes) {
      if (yes && self) self->storeInLibrary(rules, false);
    });
  });
}

// newId tells that the rules carry an id the competition does not have yet. It is handed over only
// after a successful save, so a failure leaves the competition untouched.
void RulesTab::storeInLibrary(const RuleSet& rules, bool newId) {
  QPointer<RulesTab> self(this);
  // The library keeps its own copy: later edits of the competition do not reach it.
  services().edits().saveLibraryRuleSet(RuleSet(rules), [self, rules, newId](StoreResult<HostDone> saved) {
    if (!self) return;
    if (!saved.ok()) {
      const Translate t = self->services().language().t();
      self->setStatus(Status{withDetail(t(TextKey::librarySaveFailed), saved.error()), true});
      return;
    }
    if (newId) {
      // From now on the competition's rules and their library copy share the id.
      self->changeRules([id = rules.id](const RuleSet& old) {
        // Only the id is taken over, onto the rules as they are now, so edits made while saving
        // was under way survive. The next save then finds this id in the library and offers to
        // overwrite it instead of adding another copy.
        RuleSet next = old;
        next.id = id;
        return next;
      });
    }
    self->setStatus(Status{self->services().language().t()(TextKey::savedToLibrary, {{"name", nameOf(rules)}}), false});
  });
}

// Three outcomes: a failure shows the error, a success with a path reports the export, and a
// success without a path leaves the status as it was.
void RulesTab::exportRules() {
  if (!m_shown) return;
  QPointer<RulesTab> self(this);
  exportRuleSet(services().files(), m_rules, [self](HostResult<SavedPath> saved) {
    if (!self) return;
    if (!saved.ok()) {
      const Translate t = self->services().language().t();
      self->setStatus(Status{withDetail(t(TextKey::exportFailed), saved.error()), true});
    } else if (saved.value()) {
      self->setStatus(Status{self->services().language().t()(TextKey::exported), false});
    }
  });
}

void RulesTab::importRules() {
  if (!m_shown || m_readOnly) return;
  QPointer<RulesTab> self(this);
  m_openDialog->open(rulesOpenFilter(), [self](std::optional<QString> path) {
    if (self && path) self->importFile(*path);
  });
}

// The file yields either a text key for the error or a rule set. Any catches at all lead to a
// question here, whereas editRules asks only when the change would move them, since an import
// replaces the whole rule set.
void RulesTab::importFile(const QString& path) {
  const Translate t = services().language().t();
  auto read = readRulesFile(path);
  if (const TextKey* error = std::get_if<TextKey>(&read)) {
    // Refused before anything is asked, catches or not.
    setStatus(Status{t(*error), true});
    return;
  }
  RuleSet imported = std::get<RuleSet>(std::move(read));
  QPointer<RulesTab> self(this);
  // Shared by the direct path and the confirmed one. It holds its own copy of the rules, as it may
  // run after this method has returned, and the read-only state is tested at that point because
  // showRecord may have changed it while the question was open.
  auto replace = [self, imported] {
    // Told only of rules that were taken: a viewer's change is dropped.
    if (!self || self->m_readOnly) return;
    self->changeRules([imported](const RuleSet&) { return imported; });
    self->setStatus(Status{self->services().language().t()(TextKey::rulesImported, {{"name", nameOf(imported)}}), false});
  };
  if (!m_hasCatches) {
    replace();
    return;
  }
  ConfirmOptions question;
  question.title = t(TextKey::importRules);
  question.message = t(TextKey::confirmReplaceRules);
  question.confirmLabel = t(TextKey::importRules);
  question.danger = true;
  services().confirmer().ask(question, this, [replace](bool yes) {
    if (yes) replace();
  });
}

// Always asks, with or without catches, since every edit of the rules is lost. The template is
// copied into the callback instead of keeping the pointer. It has the same id as the current
// rules, so the reset stays available afterwards.
void RulesTab::resetToTemplate() {
  const RuleSet* original = m_shown && !m_readOnly ? templateOf(m_rules) : nullptr;
  if (!original) return;
  const Translate t = services().language().t();
  ConfirmOptions question;
  question.title = t(TextKey::resetToTemplate);
  question.message = t(TextKey::confirmResetRules, {{"name", nameOf(*original)}});
  question.confirmLabel = t(TextKey::resetToTemplate);
  question.danger = true;
  QPointer<RulesTab> self(this);
  services().confirmer().ask(question, this, [self, copy = *original](bool yes) {
    if (yes && self) self->changeRules([copy](const RuleSet&) { return copy; });
  });
}

}  // namespace kelvora
