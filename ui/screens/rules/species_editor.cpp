/*
 * Shows the groups and species of a rule set as two grids of editable rows and turns input into
 * changed copies of the catch section. m_catch is the section on show: setRules replaces it, and
 * the field handlers read it without writing to it. A handler copies it, changes one entry and
 * sends the whole section out through catchEdited, so an edit reaches m_catch when the owner
 * passes the new rules back to setRules. Rows are added and dropped at the end alone, which keeps
 * the index held by a row's handlers equal to its position.
 */
#include "ui/screens/rules/species_editor.h"

#include "core/championships/species_names.h"
#include "ui/screens/rules/rules_fields.h"
#include "ui/texts/language.h"
#include "ui/widgets/focus_after_removal.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string languageName(const LanguageProvider* language) {
  return languageCode(languageOf(language)).toStdString();
}

QLabel* head(QWidget* parent) {
  auto* label = new QLabel(parent);
  setLook(label, TextLook::muted);
  return label;
}

QLabel* hint(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  setLook(label, TextLook::muted | TextLook::small);
  return label;
}

QPushButton* deleteButton(QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("×"), parent);
  setLook(button, ButtonLook::secondary);
  return button;
}

QPushButton* addButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  setLook(button, ButtonLook::link);
  return button;
}

// The widgets of a row leave the grid with the row.
template <class... W>
void deleteAll(W*... widgets) {
  (delete widgets, ...);
}

}  // namespace

// Builds the frame without texts or rows. The labels and add buttons stay blank until the first
// setRules, which writes them in the language of that moment, so a change of language needs
// another call.
SpeciesEditor::SpeciesEditor(const LanguageProvider* language, QWidget* parent)
    : QWidget(parent),
      m_language(language),
      m_groupsHint(hint(this)),
      m_groupGrid(new QGridLayout),
      m_groupHead(head(this)),
      m_bagLimitHead(head(this)),
      m_addGroup(addButton(this)),
      m_groupIssues(new IssueLines(this)),
      m_speciesHint(hint(this)),
      m_speciesGrid(new QGridLayout),
      m_addSpecies(addButton(this)),
      m_speciesIssues(new IssueLines(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_groupsHint);
  m_groupGrid->setHorizontalSpacing(6);
  m_groupGrid->addWidget(m_groupHead, 0, 0);
  m_groupGrid->addWidget(m_bagLimitHead, 0, 1);
  m_groupGrid->setColumnStretch(0, 1);
  auto* groupBox = new QHBoxLayout;
  groupBox->addLayout(m_groupGrid, 1);
  // This stretch has the same factor as the grid beside it, so the group rows take about half of
  // the spare width instead of all of it.
  groupBox->addStretch(1);
  column->addLayout(groupBox);
  column->addWidget(m_addGroup, 0, Qt::AlignLeft);
  column->addWidget(m_groupIssues);
  column->addSpacing(8);
  column->addWidget(m_speciesHint);
  m_speciesGrid->setHorizontalSpacing(6);
  m_speciesGrid->setColumnStretch(0, 2);
  m_speciesGrid->setColumnStretch(4, 3);
  // One head for each of the grid columns 0 to 4; column 5 holds the delete buttons and has none.
  // They are put into the grid later, by placeSpeciesHeads.
  for (int i = 0; i < 5; ++i) m_speciesHeads.push_back(head(this));
  column->addLayout(m_speciesGrid);
  column->addWidget(m_addSpecies, 0, Qt::AlignLeft);
  column->addWidget(m_speciesIssues);

  connect(m_addGroup, &QPushButton::clicked, this, [this] {
    auto groups = m_catch.groups;
    CatchGroup added;
    // The id is worked out from the present groups before the new one joins them. Species refer to
    // a group by this id, so its name can change freely.
    added.id = newCatchGroupId(groups);
    groups.push_back(added);
    editGroups(groups);
  });
  connect(m_addSpecies, &QPushButton::clicked, this, [this] {
    auto species = m_catch.species;
    Species added;
    // A new species starts in the last group, or with an empty group id when there are no groups
    // yet.
    added.group = m_catch.groups.empty() ? std::string() : m_catch.groups.back().id;
    added.weighed = true;
    species.push_back(added);
    editSpecies(species);
  });
}

// Sends a copy of the section with other groups and the same species. m_catch stays as it was, so
// a caller that needs the new state has to read it after the owner has called setRules.
void SpeciesEditor::editGroups(const std::vector<CatchGroup>& groups) {
  CatchRules changed = m_catch;
  changed.groups = groups;
  Q_EMIT catchEdited(changed);
}

void SpeciesEditor::editSpecies(const std::vector<Species>& species) {
  CatchRules changed = m_catch;
  changed.species = species;
  Q_EMIT catchEdited(changed);
}

// Appends one row for the group at the next free index. The handlers hold that index, not the
// group itself, and look the group up in m_catch when they run; setRules must therefore keep as
// many rows as there are groups.
void SpeciesEditor::addGroupRow() {
  const std::size_t index = m_groupRows.size();
  GroupRow row{new ElidedLineEdit(this), new NumberInput(this), deleteButton(this)};
  row.bagLimit->setInteger(true);
  row.bagLimit->setUsualWidth(110);
  // textEdited comes from typing and not from setText, so a translated default name that is merely
  // displayed is not sent back as an edit.
  connect(row.name, &QLineEdit::textEdited, this, [this, index](const QString& text) {
    auto groups = m_catch.groups;
    groups[index].name = text.toStdString();
    editGroups(groups);
  });
  connect(row.bagLimit, &NumberInput::valueEdited, this, [this, index](double value) {
    auto groups = m_catch.groups;
    // A 0 in the field means no limit and is stored as no value; setRules turns a missing value
    // back into 0. An entry of 5 is stored as 5.
    groups[index].maxFish = value == 0 ? std::nullopt : std::optional<int>(static_cast<int>(value));
    editGroups(groups);
  });
  connect(row.remove, &QPushButton::clicked, this, [this, index] {
    auto groups = m_catch.groups;
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(index));
    editGroups(groups);
    // The column that moved up, else the add button.
    focusAfterRemoval({index < m_groupRows.size() ? m_groupRows[index].remove : nullptr, m_addGroup});
  });
  // Grid row 0 holds the heads, so the group at index 0 sits in grid row 1.
  const int at = static_cast<int>(index) + 1;
  m_groupGrid->addWidget(row.name, at, 0);
  m_groupGrid->addWidget(row.bagLimit, at, 1);
  m_groupGrid->addWidget(row.remove, at, 2);
  // A child created under a parent that is already on screen starts hidden, as happens when a row
  // is added later.
  for (QWidget* w : std::initializer_list<QWidget*>{row.name, row.bagLimit, row.remove}) w->show();
  m_groupRows.push_back(row);
}

// Works like addGroupRow, for the species at the next free index.
void SpeciesEditor::addSpeciesRow() {
  const std::size_t index = m_speciesRows.size();
  SpeciesRow row{new ElidedLineEdit(this), new ValueCombo(this),  new QCheckBox(this),
                 new NumberInput(this), new ElidedLineEdit(this), deleteButton(this)};
  row.minLength->setInteger(true);
  row.minLength->setUsualWidth(110);
  // The shared path of the field handlers below: copy the species, let the given function alter
  // the one at this row's index, and send the list on. Removal goes its own way, as it changes the
  // length of the list.
  const auto change = [this, index](auto edit) {
    auto species = m_catch.species;
    edit(species[index]);
    editSpecies(species);
  };
  connect(row.name, &QLineEdit::textEdited, this,
          [change](const QString& text) { change([&](Species& s) { s.name = text.toStdString(); }); });
  connect(row.group, &ValueCombo::valueChosen, this,
          [change](const QString& id) { change([&](Species& s) { s.group = id.toStdString(); }); });
  // Unlike textEdited, toggled also fires when code changes the state, so a plain setChecked in
  // setRules would come back here as an edit.
  connect(row.weighed, &QCheckBox::toggled, this,
          [change](bool on) { change([&](Species& s) { s.weighed = on; }); });
  connect(row.minLength, &NumberInput::valueEdited, this, [change](double value) {
    change([&](Species& s) {
      // As with the bag limit, 0 stands for no minimum: 250 is stored as 250, and 0 as no value.
      s.minLengthMm = value == 0 ? std::nullopt : std::optional<int>(static_cast<int>(value));
    });
  });
  connect(row.notes, &QLineEdit::textEdited, this, [change](const QString& text) {
    change([&](Species& s) {
      // An emptied note is stored as no value, not as an empty text; setRules shows both as an
      // empty field.
      s.notes = text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
    });
  });
  connect(row.remove, &QPushButton::clicked, this, [this, index] {
    auto species = m_catch.species;
    species.erase(species.begin() + static_cast<std::ptrdiff_t>(index));
    editSpecies(species);
    focusAfterRemoval({index < m_speciesRows.size() ? m_speciesRows[index].remove : nullptr, m_addSpecies});
  });
  const int at = static_cast<int>(index) + 1;
  m_speciesGrid->addWidget(row.name, at, 0);
  m_speciesGrid->addWidget(row.group, at, 1);
  m_speciesGrid->addWidget(row.weighed, at, 2, Qt::AlignCenter);
  m_speciesGrid->addWidget(row.minLength, at, 3);
  m_speciesGrid->addWidget(row.notes, at, 4);
  m_speciesGrid->addWidget(row.remove, at, 5);
  for (QWidget* w : std::initializer_list<QWidget*>{row.name, row.group, row.weighed, row.minLength, row.notes, row.remove})
    w->show();
  m_speciesRows.push_back(row);
}

// Puts the heads into the grid on the first call; later calls find them there and just switch the
// group head. A hidden widget takes no room in the layout, so the group column closes up once its
// combos are hidden too.
void SpeciesEditor::placeSpeciesHeads(bool withGroup) {
  for (int i = 0; i < 5; ++i) {
    if (m_speciesGrid->indexOf(m_speciesHeads[i]) < 0) m_speciesGrid->addWidget(m_speciesHeads[i], 0, i);
  }
  m_speciesHeads[1]->setVisible(withGroup);
}

// Brings the whole editor in line with the given rules. The section is taken over first, then the
// number of rows is matched, then the rows are filled, because filling goes by index and needs a
// row for each entry.
void SpeciesEditor::setRules(const RuleSet& rules, const std::vector<RuleIssue>& issues) {
  m_catch = rules.catchRules;
  const Translate t = translatorOf(m_language);
  const std::string lang = languageName(m_language);
  m_groupsHint->setText(t(TextKey::groupsHint));
  m_speciesHint->setText(t(TextKey::speciesHint));
  m_groupHead->setText(t(TextKey::catchGroup));
  m_bagLimitHead->setText(t(TextKey::bagLimit));
  m_addGroup->setText(QStringLiteral("+ ") + t(TextKey::addRow));
  m_addSpecies->setText(QStringLiteral("+ ") + t(TextKey::addRow));

  const auto& groups = m_catch.groups;
  // Rows leave from the end whichever entry was removed. When the first of three groups goes, the
  // third row is deleted and the other two are refilled with the groups that moved up.
  while (m_groupRows.size() > groups.size()) {
    const GroupRow& row = m_groupRows.back();
    deleteAll(row.name, row.bagLimit, row.remove);
    m_groupRows.pop_back();
  }
  while (m_groupRows.size() < groups.size()) addGroupRow();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const GroupRow& row = m_groupRows[i];
    setTextKeepingTyping(row.name, qs(speciesDisplayName(groups[i].name, lang)));
    row.name->setAccessibleName(t(TextKey::catchGroup));
    row.bagLimit->setValue(groups[i].maxFish.value_or(0));
    row.bagLimit->setLabel(t(TextKey::bagLimit));
    // A group that a species still names by id cannot be deleted, as that species would be left
    // pointing at a group that does not exist. The tooltip gives the reason.
    const bool inUse = std::any_of(m_catch.species.begin(), m_catch.species.end(),
                                   [&](const Species& s) { return s.group == groups[i].id; });
    row.remove->setEnabled(!inUse);
    row.remove->setToolTip(inUse ? t(TextKey::groupInUse) : QString());
    row.remove->setAccessibleName(t(TextKey::delete_));
  }

  // With fewer than two groups there is nothing to choose, so the group head and the combos are
  // hidden; they come back with the second group.
  const bool withGroup = groups.size() >= 2;
  const QStringList heads{t(TextKey::species), t(TextKey::catchGroup), t(TextKey::weighed),
                          t(TextKey::minLength), t(TextKey::notes)};
  for (int i = 0; i < 5; ++i) m_speciesHeads[i]->setText(heads[i]);
  placeSpeciesHeads(withGroup);
  QList<std::pair<QString, QString>> groupOptions;
  for (const auto& group : groups)
    groupOptions.append({qs(group.id), qs(speciesDisplayName(group.name, lang))});

  const auto& species = m_catch.species;
  while (m_speciesRows.size() > species.size()) {
    const SpeciesRow& row = m_speciesRows.back();
    deleteAll(row.name, row.group, row.weighed, row.minLength, row.notes, row.remove);
    m_speciesRows.pop_back();
  }
  while (m_speciesRows.size() < species.size()) addSpeciesRow();
  for (std::size_t i = 0; i < species.size(); ++i) {
    const SpeciesRow& row = m_speciesRows[i];
    const Species& s = species[i];
    setTextKeepingTyping(row.name, qs(speciesDisplayName(s.name, lang)));
    row.name->setAccessibleName(t(TextKey::species));
    // The options go in before the value, so that the value is set against the present groups,
    // including one just added or renamed.
    row.group->setOptions(groupOptions);
    row.group->setCurrentValue(qs(s.group));
    row.group->setAccessibleName(t(TextKey::catchGroup));
    row.group->setVisible(withGroup);
    showChecked(row.weighed, s.weighed);
    row.weighed->setAccessibleName(t(TextKey::weighed));
    row.minLength->setValue(s.minLengthMm.value_or(0));
    row.minLength->setLabel(t(TextKey::minLength));
    setTextKeepingTyping(row.notes, qs(speciesDisplayName(s.notes.value_or(std::string()), lang)));
    row.notes->setAccessibleName(t(TextKey::notes));
    row.remove->setAccessibleName(t(TextKey::delete_));
    // A species released unweighed is greyed, its fields still open to change.
    const QString grey = s.weighed ? QString() : QStringLiteral("color: %1;").arg(appliedColours().muted.name());
    // Setting a style sheet makes the toolkit restyle the widget, so it is done just when the text
    // differs. The grey is read anew on each call and follows a changed theme from the next call
    // on.
    for (QWidget* w : std::initializer_list<QWidget*>{row.name, row.minLength, row.notes})
      if (w->styleSheet() != grey) w->setStyleSheet(grey);
  }

  // Issues of other fields are passed over here. Both lists are handed on even when empty, so that
  // the lines of an earlier call do not outlast the mistake they describe.
  std::vector<RuleIssue> groupIssues;
  std::vector<RuleIssue> speciesIssues;
  for (const auto& issue : issues) {
    if (issue.field == "catch.groups") groupIssues.push_back(issue);
    if (issue.field == "catch.species") speciesIssues.push_back(issue);
  }
  m_groupIssues->setIssues(groupIssues, m_language);
  m_speciesIssues->setIssues(speciesIssues, m_language);
}

}  // namespace kelvora
