/*
 * Edits one RuleSet through cards of labelled rows that are built once and then refreshed in
 * place. A user's edit goes through change, which alters a copy of m_rules, stores it if it
 * differs, calls apply and then emits rulesEdited; setRules takes the same path without the
 * signal. apply validates the rules and brings texts, issue lines, field values and the read-only
 * state up to date. While it runs, m_applying makes change ignore the signals that controls send
 * when they are filled.
 */
#include "ui/screens/rules/rules_editor.h"

#include "ui/screens/rules/rules_fields.h"
#include "ui/texts/language.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/labels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvora {

// This list and the two below are created on first use and live until the program ends, so callers
// may keep the reference.
const QStringList& zoneTieBreakerOptions() {
  static const QStringList options{u"adjustedCatchPoints"_s, u"catchPoints"_s, u"fishCount"_s, u"weight"_s};
  return options;
}

const QStringList& individualTieBreakerOptions() {
  static const QStringList options{u"totalFish"_s, u"totalWeight"_s, u"bestDayWeight"_s, u"pegNumberSum"_s,
                                   u"affiliationNumberDescending"_s};
  return options;
}

const QStringList& teamTieBreakerOptions() {
  static const QStringList options{u"totalFish"_s,      u"totalWeight"_s,   u"bestAngler"_s,
                                   u"heaviestAngler"_s, u"bestDayWeight"_s, u"bestDayPoints"_s};
  return options;
}

RulesEditor::RulesEditor(const LanguageProvider* language, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_language(language), m_clock(clock), m_column(new QVBoxLayout(this)) {
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(14);
  m_top = new QWidget(this);
  new CardColumnsLayout(CardColumnsLayout::kRulesEditor, m_top);
  m_bottom = new QWidget(this);
  new CardColumnsLayout(CardColumnsLayout::kRulesEditor, m_bottom);
  m_column->addWidget(m_top);

  buildGeneral(m_top);
  buildStructure(m_top);
  buildCatch(m_top);
  buildHandicaps(m_top);
  buildCalculator(m_top);
  buildSpecies();
  // Added only after buildSpecies has run, so anything that puts into m_column sits between the
  // two groups of cards.
  m_column->addWidget(m_bottom);
  buildZonePlacing(m_bottom);
  buildIndividual(m_bottom);
  buildTeam(m_bottom);
  buildMedals(m_bottom);
  m_column->addStretch(1);

  if (language) connect(language, &LanguageProvider::languageChanged, this, [this] { apply(); });
  // Headings and row labels are created without text, so this first pass is what fills them.
  apply();
}

Card* RulesEditor::addCard(TextKey title, QWidget* parent) {
  auto* card = new Card(parent);
  auto* heading = new QLabel(card);
  setLook(heading, TextLook::heading);
  card->body()->addWidget(heading);
  m_titles.emplace_back(heading, title);
  // With a null parent the card joins no layout, and the caller has to place it.
  if (parent) parent->layout()->addWidget(card);
  return card;
}

QGridLayout* RulesEditor::formOf(Card* card) {
  auto* form = new QGridLayout;
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(8);
  form->setColumnStretch(1, 1);
  card->body()->addLayout(form);
  return form;
}

RulesEditor::Row& RulesEditor::addRow(QGridLayout* form, TextKey label, std::string path,
                                      std::optional<TextKey> hint, QWidget* control) {
  // An empty QGridLayout already reports one row, so the first field goes into row 1, the next
  // into row 2, and row 0 stays empty.
  const int at = form->rowCount();
  auto* labelWidget = new QLabel;
  labelWidget->setWordWrap(true);
  labelWidget->setMinimumWidth(120);
  labelWidget->setMaximumWidth(190);
  auto* cell = new QWidget;
  auto* stack = new QVBoxLayout(cell);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  stack->addWidget(control);
  QLabel* hintWidget = nullptr;
  if (hint) {
    hintWidget = new QLabel(cell);
    hintWidget->setWordWrap(true);
    setLook(hintWidget, TextLook::muted | TextLook::small);
    stack->addWidget(hintWidget);
  }
  auto* issues = new IssueLines(cell);
  stack->addWidget(issues);
  labelWidget->setBuddy(control);
  form->addWidget(labelWidget, at, 0, Qt::AlignTop);
  form->addWidget(cell, at, 1);
  m_rows.push_back(Row{label, hint, std::move(path), control, labelWidget, cell, hintWidget, issues});
  return m_rows.back();
}

void RulesEditor::setRowVisible(const Row& row, bool visible) {
  row.labelWidget->setVisible(visible);
  row.cell->setVisible(visible);
}

void RulesEditor::setRules(const RuleSet& rules) {
  // Stops the echo when a listener hands back the rules it was just sent, which would otherwise
  // refill the field being typed in.
  if (rules == m_rules) return;
  m_rules = rules;
  apply();
}

void RulesEditor::setForDisabled(bool forDisabled) {
  m_forDisabled = forDisabled;
  apply();
}

// Handicaps already present in the rules keep this true even without the flag, so existing entries
// are not hidden.
bool RulesEditor::showsHandicaps() const {
  return m_forDisabled || !m_rules.handicaps.helperRating.empty() ||
         !m_rules.handicaps.category.empty();
}

void RulesEditor::setReadOnly(bool readOnly) {
  if (readOnly == m_readOnly) return;
  m_readOnly = readOnly;
  // Needed because applyReadOnly only locks: with m_readOnly false it returns at once and would
  // leave every control locked.
  if (!readOnly) {
    // Give every control back its input; the fields then set their own states again.
    for (auto* w : findChildren<QWidget*>()) {
      if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(false);
      else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) text->setReadOnly(false);
      else if (auto* date = qobject_cast<QDateEdit*>(w)) date->setReadOnly(false);
      else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) w->setEnabled(true);
    }
    // Comes after the loop, which enables all buttons alike and would override the states set by
    // the lists.
    for (auto* list : findChildren<TieBreakerList*>()) list->refresh();
  }
  apply();
}

void RulesEditor::applyReadOnly() {
  if (!m_readOnly) return;
  for (auto* w : findChildren<QWidget*>()) {
    // Text and date fields become read-only rather than disabled, so their content can still be
    // selected and copied; buttons and combo boxes have no such mode.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(true);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) text->setReadOnly(true);
    else if (auto* date = qobject_cast<QDateEdit*>(w)) date->setReadOnly(true);
    else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) w->setEnabled(false);
  }
}

void RulesEditor::change(const std::function<void(RuleSet&)>& edit) {
  if (m_readOnly || m_applying) return;
  RuleSet next = m_rules;
  edit(next);
  if (next == m_rules) return;
  // Stored and applied before the signal, so a listener sees the editor's new state and may call
  // setRules with the same rules at no cost.
  m_rules = next;
  apply();
  Q_EMIT rulesEdited(m_rules);
}

void RulesEditor::placeCalculator() {
  const bool wide = showsHandicaps();
  // The parent check lets a card that has no place yet through, even if the wanted width equals
  // the initial flag.
  if (wide == m_calculatorWide && m_calculatorCard->parentWidget()) return;
  m_calculatorWide = wide;
  if (auto* layout = m_calculatorCard->parentWidget() ? m_calculatorCard->parentWidget()->layout() : nullptr)
    layout->removeWidget(m_calculatorCard);
  if (wide) {
    m_calculatorCard->setParent(this);
    // Index 0 is m_top, so the wide card comes directly below it.
    m_column->insertWidget(1, m_calculatorCard);
  } else {
    m_calculatorCard->setParent(m_top);
    m_top->layout()->addWidget(m_calculatorCard);
  }
  // Changing a widget's parent hides it, so it must be shown again.
  m_calculatorCard->show();
}

void RulesEditor::apply() {
  m_applying = true;
  m_issues = validateRuleSet(m_rules);
  const Translate t = translatorOf(m_language);
  for (const auto& [label, key] : m_titles) label->setText(t(key));
  for (const Row& row : m_rows) {
    row.labelWidget->setText(t(row.label));
    row.control->setAccessibleName(t(row.label));
    if (row.hintWidget) row.hintWidget->setText(t(*row.hint));
    std::vector<RuleIssue> own;
    // Paths must match exactly: an issue on "a.b" does not appear at a row with path "a", and a
    // row without a path never shows one.
    if (!row.path.empty())
      for (const auto& issue : m_issues)
        if (issue.field == row.path) own.push_back(issue);
    row.issueLines->setIssues(own, m_language);
  }
  placeCalculator();
  for (const auto& update : m_updates) update();
  // Has to follow the updates, which may enable controls again.
  applyReadOnly();
  m_applying = false;
}

}  // namespace kelvora
