/*
 * Builds the entry form for a new competition and keeps what is entered in m_values, from which
 * the display is derived. Edits in the widgets are written into m_values first; then refresh()
 * pushes the values back into the fields and recomputes the generated name, the division's
 * visibility and whether Create is enabled. Captions and the language-dependent option lists are
 * set in retranslate(), which ends in refresh() so that the rebuilt combos show the chosen values
 * again. Create and the Enter key both end in submit(), which hands m_values out through
 * createRequested; the form creates nothing itself.
 */
#include "ui/screens/list/new_competition_form.h"

#include "core/model/sections.h"
#include "ui/texts/language.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/officials_editor.h"
#include "ui/widgets/theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int kFormWidth = 480;

// Passes the length along because a string_view need not end in a null character.
QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* caption(QWidget* parent) {
  auto* label = new QLabel(parent);
  setLook(label, TextLook::muted);
  return label;
}

// A caption over its control, as every form lays them out; the caption names the control.
QWidget* labelled(QLabel* label, QWidget* control, QWidget* parent) {
  // Both widgets move into the new box, so callers may create them under another parent; the box
  // then owns them through Qt's parent link.
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  label->setParent(box);
  control->setParent(box);
  label->setBuddy(control);
  layout->addWidget(label);
  layout->addWidget(control);
  return box;
}

// m_values keeps dates as strings with empty for none, while the date fields take an optional;
// this converts from the first to the second.
std::optional<QString> valueOrNone(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(text));
}

}  // namespace

NewCompetitionForm::NewCompetitionForm(const LanguageProvider* language, const Clock& clock, QWidget* parent)
    : Card(parent), m_language(language) {
  setMaximumWidth(kFormWidth + 32);
  m_title = new QLabel(this);
  QFont titleFont = m_title->font();
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  body()->addWidget(m_title);

  m_nameCaption = caption(this);
  m_name = new QLabel(this);
  // The name is made from entered values, so plain text keeps angle brackets in them from being
  // read as markup.
  m_name->setTextFormat(Qt::PlainText);
  m_name->setWordWrap(true);
  body()->addWidget(labelled(m_nameCaption, m_name, this));

  auto* days = new QWidget(this);
  auto* daysLayout = new QGridLayout(days);
  daysLayout->setContentsMargins(0, 0, 0, 0);
  m_firstCaption = caption(days);
  m_first = new DateField(clock, days);
  m_lastCaption = caption(days);
  m_last = new DateField(clock, days);
  // Each field is told of the other, so both must exist before they are linked.
  m_first->setRangeEnd(m_last);
  m_last->setRangeStart(m_first);
  daysLayout->addWidget(labelled(m_firstCaption, m_first, days), 0, 0);
  daysLayout->addWidget(labelled(m_lastCaption, m_last, days), 0, 1);
  body()->addWidget(days);

  auto* sectionRow = new QWidget(this);
  auto* sectionLayout = new QGridLayout(sectionRow);
  sectionLayout->setContentsMargins(0, 0, 0, 0);
  m_sectionCaption = caption(sectionRow);
  m_section = new ValueCombo(sectionRow);
  m_divisionCaption = caption(sectionRow);
  m_division = new ValueCombo(sectionRow);
  sectionLayout->addWidget(labelled(m_sectionCaption, m_section, sectionRow), 0, 0);
  // The box is kept, not only the combo, so that refresh() can hide the caption together with its
  // control.
  m_divisionBox = labelled(m_divisionCaption, m_division, sectionRow);
  sectionLayout->addWidget(m_divisionBox, 0, 1);
  body()->addWidget(sectionRow);

  m_levelCaption = caption(this);
  m_level = new SuggestField(this);
  QStringList suggestions;
  for (std::string_view level : levelSuggestions()) suggestions.push_back(qs(level));
  m_level->setSuggestions(suggestions);
  body()->addWidget(labelled(m_levelCaption, m_level, this));

  m_ruleSetCaption = caption(this);
  m_ruleSet = new ValueCombo(this);
  body()->addWidget(labelled(m_ruleSetCaption, m_ruleSet, this));

  m_officials = new OfficialsEditor(language, this);
  body()->addWidget(m_officials);

  auto* actions = makeToolbar(this);
  m_create = new QPushButton(actions);
  m_cancel = new QPushButton(actions);
  setLook(m_cancel, ButtonLook::secondary);
  actions->layout()->addWidget(m_create);
  actions->layout()->addWidget(m_cancel);
  body()->addWidget(actions);

  connect(m_first, &DateField::isoDateEdited, this, &NewCompetitionForm::setFirstDay);
  connect(m_last, &DateField::isoDateEdited, this, [this](const std::optional<QString>& iso) {
    m_values.lastDay = iso.value_or(QString()).toStdString();
    refresh();
  });
  connect(m_section, &ValueCombo::valueChosen, this, [this](const QString& value) {
    m_values.section = value.toStdString();
    // A section that is found brings its own rule set, replacing the one chosen before; the user
    // can still pick another afterwards. When findSection() returns null the rule set stays as it
    // is.
    if (const Section* section = findSection(m_values.section))
      m_values.ruleSetId = std::string(section->templateId);
    refresh();
  });
  connect(m_division, &ValueCombo::valueChosen, this, [this](const QString& value) {
    m_values.division = value.toStdString();
    refresh();
  });
  connect(m_level, &SuggestField::textEntered, this, [this](const QString& text) {
    m_values.level = text.toStdString();
    refresh();
  });
  connect(m_ruleSet, &ValueCombo::valueChosen, this, [this](const QString& value) {
    m_values.ruleSetId = value.toStdString();
    refresh();
  });
  // No refresh() here: it writes nothing into the officials editor, and submit() passes the stored
  // officials on with the other values.
  connect(m_officials, &OfficialsEditor::edited, this,
          [this](const OfficialsFields& fields) { m_values.officials = fields; });
  connect(m_create, &QPushButton::clicked, this, &NewCompetitionForm::submit);
  connect(m_cancel, &QPushButton::clicked, this, &NewCompetitionForm::cancelRequested);
  if (language)
    connect(language, &LanguageProvider::languageChanged, this, [this] { retranslate(); });

  // Runs after the widgets exist, because setOfferedRuleSets() ends in refresh(), which touches
  // them. The kelvora:: prefix is needed since the member function of the same name hides the free
  // one. That first refresh() still sees an empty rule set id; the next line fills it from the
  // list just stored, which must not be empty for front().
  setOfferedRuleSets(kelvora::offeredRuleSets({}));
  m_values.ruleSetId = m_offered.front().id;
  retranslate();
}

// Dates, section and division return to empty through refresh(); the officials need a call of
// their own because refresh() does not write them. The rule set is again the first one offered, so
// m_offered must hold at least one entry.
void NewCompetitionForm::clearValues() {
  m_values = NewCompetitionValues{};
  m_values.ruleSetId = m_offered.front().id;
  m_officials->setFields({});
  m_level->clear();
  refresh();
}

// The chosen id in m_values is left alone; refresh() asks offeredRuleSet() which entry to show for
// it. The options are replaced first, so the current value is set on the new list.
void NewCompetitionForm::setOfferedRuleSets(std::vector<RuleSet> offered) {
  m_offered = std::move(offered);
  QList<std::pair<QString, QString>> options;
  for (const RuleSet& rules : m_offered)
    options.push_back({QString::fromStdString(rules.id), ruleSetLabel(rules)});
  m_ruleSet->setOptions(options);
  refresh();
}

// The flag blocks both ways to create: refresh() disables the button and submit() returns early
// for the Enter key.
void NewCompetitionForm::setBusy(bool busy) {
  m_busy = busy;
  refresh();
}

void NewCompetitionForm::focusFirstDay() { m_first->setFocus(Qt::OtherFocusReason); }

void NewCompetitionForm::keyPressEvent(QKeyEvent* event) {
  // Qt reports Enter on the main keyboard and on the keypad as different keys, so both are tested.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    submit();
    return;
  }
  Card::keyPressEvent(event);
}

// A set first day recomputes the last day from it and the chosen rule set, overwriting a last day
// entered before. Clearing the first day leaves the last day as it is.
void NewCompetitionForm::setFirstDay(const std::optional<QString>& iso) {
  m_values.firstDay = iso.value_or(QString()).toStdString();
  if (!m_values.firstDay.empty())
    m_values.lastDay = lastDayFor(m_values.firstDay, offeredRuleSet(m_offered, m_values.ruleSetId));
  refresh();
}

void NewCompetitionForm::submit() {
  // The disabled button does not stop the Enter key, so the same conditions are checked again
  // here.
  if (m_busy || !formComplete(m_values, languageOf(m_language))) return;
  Q_EMIT createRequested(m_values);
}

void NewCompetitionForm::retranslate() {
  const Translate t = translatorOf(m_language);
  const std::string_view lang = languageOf(m_language) == Language::en ? "en" : "af";
  m_title->setText(t(TextKey::newCompetition));
  m_nameCaption->setText(t(TextKey::name));
  m_firstCaption->setText(t(TextKey::firstDay));
  m_lastCaption->setText(t(TextKey::lastDay));
  m_sectionCaption->setText(t(TextKey::section));
  m_divisionCaption->setText(t(TextKey::division));
  m_levelCaption->setText(t(TextKey::level));
  m_ruleSetCaption->setText(t(TextKey::ruleSet));
  m_create->setText(t(TextKey::create));
  m_cancel->setText(t(TextKey::cancel));
  // The empty id stands for no choice, shown as a dash; it matches the empty string m_values holds
  // before a section is chosen.
  QList<std::pair<QString, QString>> sectionOptions{{QString(), QStringLiteral("–")}};
  for (const Section& section : sections())
    sectionOptions.push_back({qs(section.id), qs(section.name(lang))});
  m_section->setOptions(sectionOptions);
  QList<std::pair<QString, QString>> divisionOptions{{QString(), QStringLiteral("–")}};
  // A division's id is also its label, so it reads the same in both languages.
  for (std::string_view division : divisions()) divisionOptions.push_back({qs(division), qs(division)});
  m_division->setOptions(divisionOptions);
  refresh();
}

void NewCompetitionForm::refresh() {
  const Language language = languageOf(m_language);
  // A field is set only when its date changed, so the one being typed in keeps its cursor.
  for (auto [field, value] : {std::pair{m_first, &m_values.firstDay}, std::pair{m_last, &m_values.lastDay}})
    if (field->isoDate() != valueOrNone(*value)) field->setIsoDate(valueOrNone(*value));
  m_section->setCurrentValue(QString::fromStdString(m_values.section));
  m_division->setCurrentValue(QString::fromStdString(m_values.division));
  // Hiding the box leaves m_values.division untouched, so a division chosen earlier shows again
  // once the section allows it.
  m_divisionBox->setVisible(!m_values.section.empty() && m_values.section != "disabled");
  m_ruleSet->setCurrentValue(
      QString::fromStdString(offeredRuleSet(m_offered, m_values.ruleSetId).id));
  // Written only on a difference, since setting the text during typing would disturb the cursor.
  if (m_level->text().toStdString() != m_values.level)
    m_level->setText(QString::fromStdString(m_values.level));
  const std::string name = generatedName(m_values, language);
  QFont nameFont = m_name->font();
  // A generated name is bold; while there is none, a hint takes its place, muted and not bold.
  nameFont.setBold(!name.empty());
  m_name->setFont(nameFont);
  switchLook(m_name, TextLook::muted, name.empty());
  m_name->setText(name.empty() ? translatorOf(m_language)(TextKey::nameFromDetails)
                               : QString::fromStdString(name));
  m_create->setEnabled(!m_busy && formComplete(m_values, language));
}

}  // namespace kelvora
