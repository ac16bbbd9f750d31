// The rules editor's cards on ranking: zone placing, individual and team results, and medals.
#include "ui/screens/rules/rules_editor.h"
#include "ui/screens/rules/rules_editor_support.h"
#include "ui/screens/rules/rules_fields.h"
#include "ui/texts/language.h"
#include "ui/widgets/card.h"
#include "ui/widgets/labels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvora {

using namespace rules_editor;

namespace {

// Builds the cards that decide how results become places: zone placing, individual ranking, team
// ranking and medals. A control's signal sends an edit through change(), which writes the field
// and forgets its raw key, and one update function per card fills the controls from m_rules again.
// Where two controls stand for one value, as with the standard penalty and the team bonus, each
// edit writes the whole value so that its parts cannot contradict each other. The equal-position
// choices of the individual, team and zone cards share one list, which holds text keys rather than
// texts so that they follow the language.
const std::vector<std::pair<QString, TextKey>> kEqualOptions{{u"shared"_s, TextKey::equalShared},
                                                             {u"averaged"_s, TextKey::equalAveraged}};

}  // namespace

// The number of blank-catch options depends on the placing scheme, so the update reads the scheme
// from m_rules and fills that combo anew each time. Only the tie-breaker row has a path and can
// show findings.
void RulesEditor::buildZonePlacing(QWidget* parent) {
  QGridLayout* form = formOf(addCard(TextKey::rulesZonePlacing, parent));
  const Choice scheme{new ValueCombo, {{u"descending"_s, TextKey::placingDescending}, {u"ascending"_s, TextKey::placingAscending}}};
  addRow(form, TextKey::placing, {}, std::nullopt, scheme.combo);
  connect(scheme.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.zonePlacing.scheme = valueOf<PlacingScheme>(kPlacingSchemeNames, v); forget(r.zonePlacing.raw, "scheme"); });
  });
  // The order matters, because fill() offers only the first entries up to its count. A descending
  // scheme passes 2 and gets zero and lastPlace; an ascending one passes 4 and gets the whole
  // list. A new option for both schemes must go among the first ones, and the counts must follow.
  const Choice blank{new ValueCombo,
                     {{u"zero"_s, TextKey::blankZero}, {u"lastPlace"_s, TextKey::blankLast},
                      {u"lastPlacePlusOne"_s, TextKey::blankLastPlusOne}, {u"averageUnplaced"_s, TextKey::blankAverageUnplaced}}};
  addRow(form, TextKey::blankCatch, {}, std::nullopt, blank.combo);
  connect(blank.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.zonePlacing.blankCatch = valueOf<BlankCatch>(kBlankCatchNames, v); forget(r.zonePlacing.raw, "blankCatch"); });
  });
  auto* ties = new TieBreakerList(m_language, zoneTieBreakerOptions());
  addRow(form, TextKey::tieBreakers, "zonePlacing.tieBreakers", std::nullopt, ties);
  connect(ties, &TieBreakerList::valuesEdited, this, [this](const QStringList& values) {
    change([&](RuleSet& r) {
      // The list's order is kept in both directions: valuesOf() converts name by name, and
      // namesOf() turns the stored values back for display.
      r.zonePlacing.tieBreakers = valuesOf<ZoneTieBreaker>(kZoneTieBreakerNames, values);
      forget(r.zonePlacing.raw, "tieBreakers");
    });
  });
  const Choice equal{new ValueCombo, kEqualOptions};
  addRow(form, TextKey::equalPositions, {}, std::nullopt, equal.combo);
  connect(equal.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.zonePlacing.equalPositions = valueOf<EqualPositions>(kEqualPositionsNames, v); forget(r.zonePlacing.raw, "equalPositions"); });
  });
  m_updates.push_back([=, this] {
    const Translate t = translatorOf(m_language);
    const auto& z = m_rules.zonePlacing;
    scheme.fill(t, nameOf(kPlacingSchemeNames, z.scheme), 2);
    // The last two ways of scoring a blank catch belong to the ascending scheme only.
    blank.fill(t, nameOf(kBlankCatchNames, z.blankCatch), z.scheme == PlacingScheme::Ascending ? 4 : 2);
    ties->setValues(namesOf(z.tieBreakers, kZoneTieBreakerNames));
    equal.fill(t, nameOf(kEqualPositionsNames, z.equalPositions), 2);
  });
}

// The standard penalty puts a combo and a number field into one row, and both write the same
// StandardPenalty. The remaining controls map to one field each.
void RulesEditor::buildIndividual(QWidget* parent) {
  QGridLayout* form = formOf(addCard(TextKey::rulesIndividual, parent));
  auto* floor = new QCheckBox;
  addRow(form, TextKey::penaltyFloorZero, {}, std::nullopt, floor);
  connect(floor, &QCheckBox::toggled, this, [this](bool on) {
    change([&](RuleSet& r) { r.individual.penaltyFloorZero = on; forget(r.individual.raw, "penaltyFloorZero"); });
  });
  auto* penaltyBox = new QWidget;
  auto* penaltyRow = new QHBoxLayout(penaltyBox);
  penaltyRow->setContentsMargins(0, 0, 0, 0);
  const Choice penalty{new ValueCombo, {{u"teamsInZone"_s, TextKey::penaltyTeamsInZone}, {u"fixed"_s, TextKey::penaltyFixed}}};
  auto* points = numberField(false, false);
  points->setUsualWidth(90);
  penaltyRow->addWidget(penalty.combo, 1);
  penaltyRow->addWidget(points);
  addRow(form, TextKey::standardPenalty, {}, TextKey::standardPenaltyHint, penaltyBox);
  connect(penalty.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) {
      // Choosing the fixed penalty starts at 5 points, whatever was there before: a fixed 8
      // switched to teamsInZone and back becomes 5, because the switch to teamsInZone stores 0.
      r.individual.standardPenalty = v == QLatin1String("teamsInZone") ? StandardPenalty{.teamsInZone = true, .points = 0}
                                                                       : StandardPenalty{.teamsInZone = false, .points = 5};
      forget(r.individual.raw, "standardPenalty");
    });
  });
  connect(points, &NumberInput::valueEdited, this, [this](double v) {
    change([&](RuleSet& r) {
      // A typed number is always a fixed penalty, so teamsInZone is written as false along with
      // the points.
      r.individual.standardPenalty = StandardPenalty{.teamsInZone = false, .points = v};
      forget(r.individual.raw, "standardPenalty");
    });
  });
  auto* ties = new TieBreakerList(m_language, individualTieBreakerOptions());
  addRow(form, TextKey::tieBreakers, {}, std::nullopt, ties);
  connect(ties, &TieBreakerList::valuesEdited, this, [this](const QStringList& values) {
    change([&](RuleSet& r) {
      r.individual.tieBreakers = valuesOf<IndividualTieBreaker>(kIndividualTieBreakerNames, values);
      forget(r.individual.raw, "tieBreakers");
    });
  });
  auto* everyDay = new QCheckBox;
  addRow(form, TextKey::everyDayFirst, {}, std::nullopt, everyDay);
  connect(everyDay, &QCheckBox::toggled, this, [this](bool on) {
    change([&](RuleSet& r) { r.individual.everyDayFirst = on; forget(r.individual.raw, "everyDayFirst"); });
  });
  const Choice equal{new ValueCombo, kEqualOptions};
  addRow(form, TextKey::equalPositions, {}, std::nullopt, equal.combo);
  connect(equal.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.individual.equalPositions = valueOf<EqualPositions>(kEqualPositionsNames, v); forget(r.individual.raw, "equalPositions"); });
  });
  m_updates.push_back([=, this] {
    const Translate t = translatorOf(m_language);
    const auto& ind = m_rules.individual;
    showChecked(floor, ind.penaltyFloorZero);
    const bool teams = ind.standardPenalty.teamsInZone;
    penalty.fill(t, teams ? QStringLiteral("teamsInZone") : QStringLiteral("fixed"), 2);
    // The number has no meaning while the penalty is the number of teams, so the field is hidden
    // and its content is not refreshed until a fixed penalty returns.
    points->setVisible(!teams);
    if (!teams) points->setValue(ind.standardPenalty.points);
    // Two fields in one row: each named apart.
    penalty.combo->setAccessibleName(t(TextKey::standardPenalty));
    points->setLabel(t(TextKey::penaltyFixed));
    ties->setValues(namesOf(ind.tieBreakers, kIndividualTieBreakerNames));
    // The tick is read through anglersWhoMissADayLast(), while the edit writes everyDayFirst; a
    // change to one of them must take the other into account.
    showChecked(everyDay, ind.anglersWhoMissADayLast());
    equal.fill(t, nameOf(kEqualPositionsNames, ind.equalPositions), 2);
  });
}

// Day and overall results have their own tie-breakers and equal-position rules here, and the two
// tie-breaker lists offer the same options. The bonus is a structure inside the team rules, with
// raw fields of its own.
void RulesEditor::buildTeam(QWidget* parent) {
  QGridLayout* form = formOf(addCard(TextKey::rulesTeam, parent));
  auto* countBest = numberField(true, false);
  addRow(form, TextKey::countBest, "team.countBest", TextKey::countBestHint, countBest);
  connect(countBest, &NumberInput::valueEdited, this, [this](double v) {
    change([&](RuleSet& r) {
      // Zero and no value mean the same in this field: typing 3 stores 3, typing 0 stores nullopt,
      // and the update shows nullopt as 0 again.
      r.team.countBest = v > 0 ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
      forget(r.team.raw, "countBest");
    });
  });
  auto* label = new QLineEdit;
  addRow(form, TextKey::bonusLabel, {}, std::nullopt, label);
  connect(label, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The key is forgotten in the bonus's own raw fields, not in those of the team. forget() works
    // on one level only, so the wrong one would leave the old entry in place.
    change([&](RuleSet& r) { r.team.bonus.label = text.toStdString(); forget(r.team.bonus.raw, "label"); });
  });
  auto* bonusBox = new QWidget;
  auto* bonusRow = new QHBoxLayout(bonusBox);
  bonusRow->setContentsMargins(0, 0, 0, 0);
  auto* byTeams = new QCheckBox;
  auto* bonusPoints = numberField(false, true);
  bonusPoints->setUsualWidth(90);
  bonusRow->addWidget(byTeams);
  bonusRow->addWidget(bonusPoints);
  bonusRow->addStretch(1);
  addRow(form, TextKey::bonusPoints, "team.bonus.points", std::nullopt, bonusBox);
  connect(byTeams, &QCheckBox::toggled, this, [this](bool on) {
    change([&](RuleSet& r) {
      // Both directions reset the points: a fixed bonus of 10 that is ticked and then unticked
      // comes back as 0, not as 10.
      r.team.bonus.points = on ? BonusPoints{.numberOfTeams = true, .points = 0} : BonusPoints{.numberOfTeams = false, .points = 0};
      forget(r.team.bonus.raw, "points");
    });
  });
  connect(bonusPoints, &NumberInput::valueEdited, this, [this](double v) {
    // Typing a number makes the bonus a fixed one, so numberOfTeams is cleared in the same step.
    change([&](RuleSet& r) { r.team.bonus.points = BonusPoints{.numberOfTeams = false, .points = v}; forget(r.team.bonus.raw, "points"); });
  });
  auto* dayTies = new TieBreakerList(m_language, teamTieBreakerOptions());
  addRow(form, TextKey::dayTieBreakers, {}, std::nullopt, dayTies);
  connect(dayTies, &TieBreakerList::valuesEdited, this, [this](const QStringList& values) {
    change([&](RuleSet& r) { r.team.tieBreakers = valuesOf<TeamTieBreaker>(kTeamTieBreakerNames, values); forget(r.team.raw, "tieBreakers"); });
  });
  auto* overallTies = new TieBreakerList(m_language, teamTieBreakerOptions());
  addRow(form, TextKey::overallTieBreakers, {}, TextKey::overallTieBreakersHint, overallTies);
  connect(overallTies, &TieBreakerList::valuesEdited, this, [this](const QStringList& values) {
    // From its first change on, the overall list is kept apart from the day list.
    change([&](RuleSet& r) { r.team.overallTieBreakers = valuesOf<TeamTieBreaker>(kTeamTieBreakerNames, values); forget(r.team.raw, "overallTieBreakers"); });
  });
  auto* missing = new QCheckBox;
  addRow(form, TextKey::missingAngler, {}, std::nullopt, missing);
  connect(missing, &QCheckBox::toggled, this, [this](bool on) {
    change([&](RuleSet& r) {
      // The checkbox knows two states: one particular rule or none. If another rule is ever added
      // to the enumeration, a tick could no longer tell them apart, since the update only asks
      // whether a value is present.
      r.team.missingAngler = on ? std::optional(MissingAnglerRule::NumberOfTeamsPlusOne) : std::nullopt;
      forget(r.team.raw, "missingAngler");
    });
  });
  const Choice dayEqual{new ValueCombo, kEqualOptions};
  addRow(form, TextKey::dayEqualPositions, {}, std::nullopt, dayEqual.combo);
  connect(dayEqual.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.team.dayEqualPositions = valueOf<EqualPositions>(kEqualPositionsNames, v); forget(r.team.raw, "dayEqualPositions"); });
  });
  const Choice overallEqual{new ValueCombo, kEqualOptions};
  addRow(form, TextKey::overallEqualPositions, {}, std::nullopt, overallEqual.combo);
  connect(overallEqual.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) { r.team.overallEqualPositions = valueOf<EqualPositions>(kEqualPositionsNames, v); forget(r.team.raw, "overallEqualPositions"); });
  });
  m_updates.push_back([=, this] {
    const Translate t = translatorOf(m_language);
    const auto& team = m_rules.team;
    countBest->setValue(team.countBest.value_or(0));
    setTextKeepingTyping(label, qs(team.bonus.label));
    byTeams->setText(t(TextKey::numberOfTeams));
    showChecked(byTeams, team.bonus.points.numberOfTeams);
    // Unlike the penalty field above, this one is filled even while hidden; it then holds the 0
    // that the tick stored.
    bonusPoints->setVisible(!team.bonus.points.numberOfTeams);
    bonusPoints->setValue(team.bonus.points.points);
    bonusPoints->setLabel(t(TextKey::bonusPoints));
    dayTies->setValues(namesOf(team.tieBreakers, kTeamTieBreakerNames));
    // Until the overall list has a change of its own, the day list stands in for it here, so the
    // user starts from that order when editing.
    overallTies->setValues(namesOf(team.overallTieBreakersOrDay(), kTeamTieBreakerNames));
    showChecked(missing, team.missingAngler.has_value());
    dayEqual.fill(t, nameOf(kEqualPositionsNames, team.dayEqualPositions), 2);
    overallEqual.fill(t, nameOf(kEqualPositionsNames, team.overallEqualPositions), 2);
  });
}

// The medal section is optional in the rule set. The checkbox creates it when needed, and the two
// choices below only change a section that exists. Their rows are hidden while medals are off.
void RulesEditor::buildMedals(QWidget* parent) {
  Card* card = addCard(TextKey::rulesMedals, parent);
  auto* hint = new QLabel;
  hint->setWordWrap(true);
  setLook(hint, TextLook::muted);
  card->body()->addWidget(hint);
  QGridLayout* form = formOf(card);
  auto* enabled = new QCheckBox;
  addRow(form, TextKey::medalsEnabled, {}, std::nullopt, enabled);
  connect(enabled, &QCheckBox::toggled, this, [this](bool on) {
    change([&](RuleSet& r) {
      // A first tick gives a complete section: rank by individual result, gold first.
      MedalRules medals = r.medals.value_or(MedalRules{});
      medals.enabled = on;
      // All three keys are forgotten, not just the one ticked, because the section is written back
      // whole. Otherwise a rankBy remembered as missing would still count as absent although it
      // now has a value.
      forget(medals.raw, "enabled");
      forget(medals.raw, "rankBy");
      forget(medals.raw, "tableOrder");
      // Unticking stores the section with enabled set to false instead of removing it, so the
      // chosen ranking and table order are there again at the next tick.
      r.medals = medals;
    });
  });
  const Choice rankBy{new ValueCombo,
                      {{u"individualResult"_s, TextKey::rank_individualResult}, {u"totalWeight"_s, TextKey::rank_totalWeight}, {u"totalFish"_s, TextKey::rank_totalFish}}};
  addRow(form, TextKey::medalRankBy, {}, std::nullopt, rankBy.combo);
  // The index of the first dependent row; the table order must be added right after it, because
  // the update addresses that row as rankRow + 1.
  const std::size_t rankRow = m_rows.size() - 1;
  connect(rankBy.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) {
      // Without a section there is nothing to change, and reading through an empty optional would
      // be undefined behaviour. This handler does not create one; that is left to the checkbox.
      if (!r.medals) return;
      r.medals->rankBy = valueOf<MedalRankBy>(kMedalRankByNames, v);
      forget(r.medals->raw, "rankBy");
    });
  });
  const Choice order{new ValueCombo,
                     {{u"goldFirst"_s, TextKey::order_goldFirst}, {u"totalMedals"_s, TextKey::order_totalMedals}, {u"points"_s, TextKey::order_points}}};
  addRow(form, TextKey::medalTableOrder, {}, std::nullopt, order.combo);
  connect(order.combo, &ValueCombo::valueChosen, this, [this](const QString& v) {
    change([&](RuleSet& r) {
      if (!r.medals) return;
      r.medals->tableOrder = valueOf<MedalTableOrder>(kMedalTableOrderNames, v);
      forget(r.medals->raw, "tableOrder");
    });
  });
  m_updates.push_back([=, this] {
    const Translate t = translatorOf(m_language);
    hint->setText(t(TextKey::medalsHint));
    const bool on = m_rules.medalsEnabled();
    showChecked(enabled, on);
    // A rule set without the section shows the defaults of MedalRules. This is a local copy for
    // display, so filling the card does not add a section to m_rules.
    const MedalRules medals = m_rules.medals.value_or(MedalRules{});
    rankBy.fill(t, nameOf(kMedalRankByNames, medals.rankBy), 3);
    order.fill(t, nameOf(kMedalTableOrderNames, medals.tableOrder), 3);
    setRowVisible(m_rows[rankRow], on);
    setRowVisible(m_rows[rankRow + 1], on);
  });
}

}  // namespace kelvora
