// The cards of the rules editor: each control, how it shows the rule set and what it changes.
#include "core/model/rotation.h"
#include "ui/screens/rules/rules_editor.h"
#include "ui/screens/rules/rules_editor_support.h"
#include "ui/screens/rules/rules_fields.h"
#include "ui/screens/rules/species_editor.h"
#include "ui/texts/language.h"
#include "ui/widgets/card.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstring>
#include <iterator>

using namespace Qt::StringLiterals;

namespace kelvora {

using namespace rules_editor;


// Creates the editor's cards for general data, structure, catch, handicaps, species and the test
// calculator, and ties their controls to the rule set. An edit travels from a control's signal
// through a small lambda into change(), which sets the field on a copy of m_rules and calls
// forget() for its key, so that an unreadable stored value or a remembered absence no longer
// counts. In the other direction, each build method adds one function to m_updates that refills
// its controls from m_rules. These functions hold copied pointers, so the controls must not be
// deleted before the editor.
void RulesEditor::buildGeneral(QWidget* parent) {
  QGridLayout* form = formOf(addCard(TextKey::rulesGeneral, parent));
  auto* name = new ElidedLineEdit;
  addRow(form, TextKey::name, "name", std::nullopt, name);
  connect(name, &QLineEdit::textEdited, this, [this](const QString& text) {
    change([&](RuleSet& r) { r.name = text.toStdString(); forget(r.raw, "name"); });
  });
  auto* version = new QLineEdit;
  addRow(form, TextKey::ruleVersion, {}, std::nullopt, version);
  connect(version, &QLineEdit::textEdited, this, [this](const QString& text) {
    change([&](RuleSet& r) { r.version = text.toStdString(); forget(r.raw, "version"); });
  });
  auto* from = new DateField(m_clock);
  addRow(form, TextKey::effectiveFrom, {}, std::nullopt, from);
  connect(from, &DateField::isoDateEdited, this, [this](const std::optional<QString>& iso) {
    change([&](RuleSet& r) {
      // A cleared date arrives as nullopt and is stored as nullopt, so the rule set then has no
      // start date rather than an empty text.
      r.effectiveFrom = iso ? std::optional<std::string>(iso->toStdString()) : std::nullopt;
      forget(r.raw, "effectiveFrom");
    });
  });
  auto* facet = new ValueCombo;
  addRow(form, TextKey::facet, {}, std::nullopt, facet);
  connect(facet, &ValueCombo::valueChosen, this, [this](const QString& value) {
    // valueOf() turns the chosen name back into its position in kFacetNames, so that array must
    // keep the order of the enumeration. A name the array does not hold gives the first value.
    change([&](RuleSet& r) { r.facet = valueOf<Facet>(kFacetNames, value); forget(r.raw, "facet"); });
  });
  auto* notes = new QPlainTextEdit;
  forgetStylesWithViewports(*notes);
  // Two lines of text plus 16 pixels: a line spacing of 18 gives a height of 52. Longer notes
  // scroll.
  notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 2 + 16);
  addRow(form, TextKey::notes, {}, std::nullopt, notes);
  // textChanged also fires when the update below calls setPlainText(), unlike the textEdited
  // signal of the line edits above. It is the check in change() that keeps such a filling from
  // coming back as a user's edit.
  connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] {
    const QString text = notes->toPlainText();
    change([&](RuleSet& r) {
      r.notes = text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
      forget(r.raw, "notes");
    });
  });
  m_updates.push_back([=, this] {
    const Translate t = translatorOf(m_language);
    setTextKeepingTyping(name, qs(m_rules.name));
    setTextKeepingTyping(version, qs(m_rules.version));
    from->setIsoDate(m_rules.effectiveFrom ? std::optional<QString>(qs(*m_rules.effectiveFrom)) : std::nullopt);
    // The options are built again on every update because their texts depend on the language; the
    // values behind them stay the same names.
    QList<std::pair<QString, QString>> facets;
    for (auto value : kFacetNames) facets.append({qs(value), t.value(ValueFamily::facet, qs(value))});
    facet->setOptions(facets);
    facet->setCurrentValue(nameOf(kFacetNames, m_rules.facet));
    const QString shown = qs(m_rules.notes.value_or(std::string()));
    // setPlainText() resets the cursor and the undo history, so a box that has the focus, or
    // already shows this text, is left alone. Absent notes show as an empty box, and an emptied
    // box is stored as absent.
    if (!notes->hasFocus() && notes->toPlainText() != shown) notes->setPlainText(shown);
  });
}

// Two kinds of number field meet here: days and anglers per team wait for editingFinished, while
// sub-zone size, reserves and session hours call change() on every valueEdited. A new field that
// reshapes the competition belongs to the first kind. The path given to addRow() decides which
// findings appear under a row, so a row with an empty path shows none.
void RulesEditor::buildStructure(QWidget* parent) {
  QGridLayout* form = formOf(addCard(TextKey::rulesStructure, parent));
  // Days, zones and anglers per team reshape the competition, so they take effect when editing
  // finishes: typing 13 days passes through 1, which would cut the rotation to one day.
  auto* days = numberField(true, true);
  addRow(form, TextKey::days, "structure.days", TextKey::daysHint, days);
  connect(days, &QLineEdit::editingFinished, this, [this, days] {
    const int n = static_cast<int>(days->value());
    change([&](RuleSet& r) {
      auto& s = r.structure;
      // editingFinished also fires when the focus leaves a field nobody changed. Returning here
      // keeps the rotation and the raw entries of both keys as they were.
      if (s.days == n) return;
      s.days = n;
      // The rotation depends on the number of days, so both change in one edit. Going from 2 to 3
      // days with 4 zones passes the old rotation, 3 and 4. Both keys are forgotten afterwards
      // because both values were just written.
      s.rotation = extendRotation(s.rotation, n, static_cast<int>(s.zones.size()));
      forget(s.raw, "days");
      forget(s.raw, "rotation");
    });
  });
  auto* zones = new ZonesInput;
  addRow(form, TextKey::zones, "structure.zones", TextKey::zonesHint, zones);
  connect(zones, &ZonesInput::zonesEdited, this, [this](const std::vector<std::string>& z) {
    change([&](RuleSet& r) { r.structure.zones = z; forget(r.structure.raw, "zones"); });
  });
  auto* anglers = numberField(true, true);
  addRow(form, TextKey::anglersPerTeam, "structure.anglersPerTeam", TextKey::anglersPerTeamHint, anglers);
  connect(anglers, &QLineEdit::editingFinished, this, [this, anglers] {
    const int n = static_cast<int>(anglers->value());
    change([&](RuleSet& r) {
      // As with the days, leaving the field without a new number must not discard what raw
      // remembers for this key.
      if (r.structure.anglersPerTeam == n) return;
      r.structure.anglersPerTeam = n;
      forget(r.structure.raw, "anglersPerTeam");
    });
  });
  auto* rotation = new RotationEditor(m_language);
  addRow(form, TextKey::rotation, "structure.rotation", TextKey::rotationFieldHint, rotation);
  connect(rotation, &RotationEditor::rotationEdited, this, [this](const std::vector<int>& rot) {
    change([&](RuleSet& r) { r.structure.rotation = rot; forget(r.structure.raw, "rotation"); });
  });
  auto* maxSub = numberField(true, true);
  addRow(form, TextKey::maxSubZoneSize, "structure.maxSubZoneSize", std::nullopt, maxSub);
  connect(maxSub, &NumberInput::valueEdited, this, [this](double v) {
    change([&](RuleSet& r) { r.structure.maxSubZoneSize = static_cast<int>(v); forget(r.structure.raw, "maxSubZoneSize"); });
  });
  // The quoted values must be spelled as in kShortSubZoneNames: valueOf() looks the chosen one up
  // there and falls back to the first value when it finds no match. The same holds for the other
  // choices.
  const Choice shortSub{new ValueCombo, {{u"fillerRepeatsLastPeg"_s, TextKey::shortFiller}, {u"fewerPegs"_s, TextKey::shortFewer}}};
  addRow(form, TextKey::shortSubZone, {}, std::nullopt, shortSub.combo);
  connect(shortSub.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) {
      r.structure.shortSubZone = valueOf<ShortSubZone>(kShortSubZoneNames, v);
      forget(r.structure.raw, "shortSubZone");
    });
  });
  const Choice draw{new ValueCombo, {{u"bank"_s, TextKey::drawBank}, {u"feeder"_s, TextKey::drawFeeder}}};
  addRow(form, TextKey::drawKind, {}, std::nullopt, draw.combo);
  connect(draw.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.structure.draw = valueOf<DrawMethod>(kDrawMethodNames, v); forget(r.structure.raw, "draw"); });
  });
  auto* filler = new QCheckBox;
  addRow(form, TextKey::fillerKeepsHandicap, {}, std::nullopt, filler);
  // The row is remembered by its index, not by the reference addRow() returns, because later rows
  // make m_rows grow and may move its elements. The index is right only when taken straight after
  // the addRow() call.
  const std::size_t fillerIndex = m_rows.size() - 1;
  connect(filler, &QCheckBox::toggled, this, [this](bool on) {
    change([&](RuleSet& r) { r.structure.fillerKeepsHandicap = on; forget(r.structure.raw, "fillerKeepsHandicap"); });
  });
  auto* reserves = numberField(true, true);
  addRow(form, TextKey::reserves, "structure.reserves", std::nullopt, reserves);
  connect(reserves, &NumberInput::valueEdited, this, [this](double v) {
    change([&](RuleSet& r) { r.structure.reserves = static_cast<int>(v); forget(r.structure.raw, "reserves"); });
  });
  auto* hours = numberField(false, true);
  addRow(form, TextKey::sessionHours, {}, TextKey::infoOnly, hours);
  connect(hours, &NumberInput::valueEdited, this, [this](double v) {
    change([&](RuleSet& r) { r.structure.sessionHours = v; forget(r.structure.raw, "sessionHours"); });
  });
  m_updates.push_back([=, this] {
    const Translate t = translatorOf(m_language);
    const auto& s = m_rules.structure;
    days->setValue(s.days);
    zones->setZones(s.zones);
    anglers->setValue(s.anglersPerTeam);
    rotation->setRules(m_rules);
    maxSub->setValue(s.maxSubZoneSize);
    shortSub.fill(t, nameOf(kShortSubZoneNames, s.shortSubZone), 2);
    // The shown value comes from drawMethod(), while the edit above writes the draw field itself.
    draw.fill(t, nameOf(kDrawMethodNames, s.drawMethod()), 2);
    showChecked(filler, s.fillerKeepsHandicap);
    setRowVisible(m_rows[fillerIndex], showsHandicaps());
    reserves->setValue(s.reserves);
    hours->setValue(s.sessionHours);
  });
}

// The four number fields share one pattern, so a local helper creates them; only the catch mode is
// wired by hand. The mode also decides which of the two rate rows are visible, and that is worked
// out again on each update.
void RulesEditor::buildCatch(QWidget* parent) {
  QGridLayout* form = formOf(addCard(TextKey::rulesCatch, parent));
  const Choice mode{new ValueCombo,
                    {{u"fishAndWeight"_s, TextKey::modeFishAndWeight}, {u"weightOnly"_s, TextKey::modeWeightOnly}, {u"fishOnly"_s, TextKey::modeFishOnly}}};
  addRow(form, TextKey::catchMode, {}, std::nullopt, mode.combo);
  connect(mode.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.catchRules.mode = valueOf<CatchMode>(kCatchModeNames, v); forget(r.catchRules.raw, "mode"); });
  });
  // Creates a number row and its edit in one go. The field argument is a small function that
  // stores the number in the CatchRules it is given, which lets one helper serve both double and
  // int members. The path must contain a dot, since the raw key is cut from it.
  const auto number = [&](TextKey label, const char* path, std::optional<TextKey> hint, bool integer,
                          auto field) {
    auto* input = numberField(integer, true);
    addRow(form, label, path, hint, input);
    // The key is the part after the last dot: "catch.pointsPerKg" gives "pointsPerKg". It points
    // into the path, so the path must be a string literal, which is still there when the signal
    // fires later.
    const char* key = std::strrchr(path, '.') + 1;
    connect(input, &NumberInput::valueEdited, this, [this, field, key](double v) {
      change([&](RuleSet& r) { field(r.catchRules, v); forget(r.catchRules.raw, key); });
    });
    return input;
  };
  auto* perFish = number(TextKey::pointsPerFish, "catch.pointsPerFish", std::nullopt, false,
                         [](CatchRules& c, double v) { c.pointsPerFish = v; });
  // Taken before the next row is added. The update reaches the points-per-kilogram row as
  // perFishRow + 1, so no row may be put between the two.
  const std::size_t perFishRow = m_rows.size() - 1;
  auto* perKg = number(TextKey::pointsPerKg, "catch.pointsPerKg", std::nullopt, false,
                       [](CatchRules& c, double v) { c.pointsPerKg = v; });
  auto* minFish = number(TextKey::minQualifyingFish, "catch.minQualifyingFishKg", TextKey::minQualifyingHint, false,
                         [](CatchRules& c, double v) { c.minQualifyingFishKg = v; });
  auto* decimals = number(TextKey::weightDecimals, "catch.weightDecimals", std::nullopt, true,
                          [](CatchRules& c, double v) { c.weightDecimals = static_cast<int>(v); });
  m_updates.push_back([=, this] {
    const auto& c = m_rules.catchRules;
    mode.fill(translatorOf(m_language), nameOf(kCatchModeNames, c.mode), 3);
    perFish->setValue(c.pointsPerFish);
    perKg->setValue(c.pointsPerKg);
    minFish->setValue(c.minQualifyingFishKg);
    decimals->setValue(c.weightDecimals);
    // A hidden rate keeps its value for when its row returns.
    setRowVisible(m_rows[perFishRow], c.mode != CatchMode::WeightOnly);
    // Fish and weight together show both rates, weight only leaves the kilogram row, and fish only
    // leaves the fish row.
    setRowVisible(m_rows[perFishRow + 1], c.mode != CatchMode::FishOnly);
  });
}

// The two tables stand side by side and are not rows of a form, so addRow() cannot show their
// findings; the update passes these to the table editors instead. An edited table replaces the
// stored one as a whole.
void RulesEditor::buildHandicaps(QWidget* parent) {
  m_handicapsCard = addCard(TextKey::rulesHandicaps, parent);
  auto* hint = new QLabel;
  hint->setWordWrap(true);
  setLook(hint, TextLook::muted);
  m_handicapsCard->body()->addWidget(hint);
  auto* tables = new QHBoxLayout;
  tables->setSpacing(24);
  auto* helper = new HandicapTableEditor(m_language);
  auto* category = new HandicapTableEditor(m_language);
  tables->addWidget(helper, 0, Qt::AlignTop);
  tables->addWidget(category, 0, Qt::AlignTop);
  tables->addStretch(1);
  m_handicapsCard->body()->addLayout(tables);
  connect(helper, &HandicapTableEditor::tableEdited, this, [this](const HandicapTable& table) {
    change([&](RuleSet& r) { r.handicaps.helperRating = table; forget(r.handicaps.raw, "helperRating"); });
  });
  connect(category, &HandicapTableEditor::tableEdited, this, [this](const HandicapTable& table) {
    change([&](RuleSet& r) { r.handicaps.category = table; forget(r.handicaps.raw, "category"); });
  });
  m_updates.push_back([=, this] {
    const Translate t = translatorOf(m_language);
    m_handicapsCard->setVisible(showsHandicaps());
    hint->setText(t(TextKey::handicapHint));
    // Picks the findings whose field equals the path exactly. A finding with a longer path below
    // it would not be passed on.
    const auto issuesOf = [this](const char* path) {
      std::vector<RuleIssue> own;
      for (const auto& issue : m_issues)
        if (issue.field == path) own.push_back(issue);
      return own;
    };
    helper->setTitle(t(TextKey::helperDeduction));
    helper->setTable(m_rules.handicaps.helperRating, issuesOf("handicaps.helperRating"));
    category->setTitle(t(TextKey::categoryHandicap));
    category->setTable(m_rules.handicaps.category, issuesOf("handicaps.category"));
  });
}

// The calculator only reads: it gets the rule set and the handicap setting on every update, and no
// signal of it leads to change(). The stretch below it keeps it at the top when the card is taller
// than its content.
void RulesEditor::buildCalculator(QWidget* parent) {
  m_calculatorCard = addCard(TextKey::testCalculator, parent);
  auto* calculator = new TestCalculator(m_language);
  m_calculatorCard->body()->addWidget(calculator);
  m_calculatorCard->body()->addStretch(1);
  m_calculatorWide = false;
  m_updates.push_back([=, this] { calculator->setRules(m_rules, showsHandicaps()); });
}

// This card takes no parent argument: it is made a child of the editor and appended to m_column,
// so its place depends on when this method is called.
void RulesEditor::buildSpecies() {
  Card* card = addCard(TextKey::rulesSpecies, nullptr);
  card->setParent(this);
  m_column->addWidget(card);
  auto* species = new SpeciesEditor(m_language);
  card->body()->addWidget(species);
  connect(species, &SpeciesEditor::catchEdited, this, [this](const CatchRules& c) {
    change([&](RuleSet& r) {
      // Only groups and species are taken over from the CatchRules handed in. Mode, rates and the
      // other catch fields stay as the latest rule set has them, since the catch card edits those.
      r.catchRules.groups = c.groups;
      r.catchRules.species = c.species;
      forget(r.catchRules.raw, "groups");
      forget(r.catchRules.raw, "species");
    });
  });
  m_updates.push_back([=, this] { species->setRules(m_rules, m_issues); });
}

}  // namespace kelvora
