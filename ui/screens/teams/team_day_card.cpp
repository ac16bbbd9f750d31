/*
 * Builds a grid with one row per team for a day and fills it from the results. The constructor
 * lays out labels and input fields once, for the columns the shape asks for, and update() then
 * writes values into those same widgets, so it can run as often as the data changes. Edits do not
 * touch the competition here: each field calls its callback in m_edits with the team's id. Rows
 * are matched to the results by position, so the shape's team ids must stand in the results'
 * order. Widgets of columns that the shape leaves out stay null in their row.
 */
#include "ui/screens/teams/team_day_card.h"

#include "core/model/numbers.h"
#include "core/scoring/poc_rules.h"
#include "ui/screens/common/grid_cells.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr int kFieldWidth = 66;

using grid::number;
using grid::qs;
using grid::setTextIfChanged;

QLabel* plainLabel(Qt::Alignment align = Qt::AlignLeft) { return grid::plainLabel({}, align); }

// Null when the team has no result for that day. The pointer reaches into team.days and holds only
// as long as the results do.
const TeamDayResult* dayResult(const TeamResult& team, int day) {
  for (const TeamDayResult& result : team.days)
    if (result.day == day) return &result;
  return nullptr;
}

}  // namespace

// The widgets are created by the constructor. The pointers from bonus to automatic, and pocCount,
// stay null without the bonus column; pocCount also needs the shape to ask for it.
struct TeamDayCard::Row {
  std::string teamId;
  QLabel* name = nullptr;
  QLabel* zonePoints = nullptr;
  QLabel* pocCount = nullptr;
  QCheckBox* bonus = nullptr;
  QLabel* bonusPoints = nullptr;
  QPushButton* automatic = nullptr;
  NumberInput* penalty = nullptr;
  QLabel* points = nullptr;
  QLabel* position = nullptr;
};

// The shape is moved into m_shape first, so the body must read m_shape and not the emptied
// parameter.
TeamDayCard::TeamDayCard(TeamDayCardShape shape, const Translate& t, TeamDayCardEdits edits, QWidget* parent)
    : Card(parent), m_shape(std::move(shape)), m_edits(std::move(edits)), m_grid(new QGridLayout) {
  auto* title = new QLabel(t(TextKey::teamPointsForDay));
  grid::makeStrong(title);
  body()->addWidget(title);
  m_grid->setHorizontalSpacing(16);
  m_grid->setVerticalSpacing(2);
  body()->addLayout(m_grid);

  int column = 0;
  // Each call takes the next column, so the order of the calls fixes the column order. The cells
  // below must be added in the same order and under the same bonusColumn condition.
  const auto head = [&](const QString& text, Qt::Alignment align = Qt::AlignRight) {
    auto* label = plainLabel(align);
    label->setText(text);
    setLook(label, TextLook::muted | TextLook::small);
    m_grid->addWidget(label, 0, column++);
  };
  head(t(TextKey::team), Qt::AlignLeft);
  head(t(TextKey::zonePoints));
  if (m_shape.bonusColumn)
    head(t(TextKey::bonus) + QStringLiteral(" (") + m_shape.bonusLabel + QLatin1Char(')'), Qt::AlignLeft);
  head(t(TextKey::penalty));
  head(t(TextKey::points));
  head(t(TextKey::position));

  m_rows.reserve(m_shape.teamIds.size());
  int line = 1;
  for (const std::string& teamId : m_shape.teamIds) {
    Row& row = m_rows.emplace_back();
    row.teamId = teamId;
    // Counts anew for each row, in step with the headers: with the bonus column the penalty lands
    // in column 3, without it in column 2.
    column = 0;
    row.name = plainLabel();
    m_grid->addWidget(row.name, line, column++);
    row.zonePoints = plainLabel(Qt::AlignRight);
    m_grid->addWidget(row.zonePoints, line, column++);
    if (m_shape.bonusColumn) {
      auto* cell = new QWidget;
      auto* layout = new QHBoxLayout(cell);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(8);
      if (m_shape.pocCount) {
        row.pocCount = plainLabel();
        setLook(row.pocCount, TextLook::small | TextLook::muted);
        layout->addWidget(row.pocCount);
      }
      row.bonus = new QCheckBox;
      row.bonus->setAccessibleName(t(TextKey::bonus));
      // The handler keeps its own copy of the id. toggled also fires when code changes the box,
      // which is why update() blocks it there.
      connect(row.bonus, &QCheckBox::toggled, this, [this, teamId](bool checked) {
        if (m_edits.bonusEdited) m_edits.bonusEdited(teamId, checked);
      });
      layout->addWidget(row.bonus);
      row.bonusPoints = plainLabel();
      layout->addWidget(row.bonusPoints);
      row.automatic = new QPushButton(t(TextKey::bonusAuto));
      setLook(row.automatic, ButtonLook::link);
      row.automatic->setToolTip(t(TextKey::bonusAutoTitle));
      row.automatic->setCursor(Qt::PointingHandCursor);
      // Hidden until update() finds a manual bonus that can be taken back.
      row.automatic->hide();
      connect(row.automatic, &QPushButton::clicked, this, [this, teamId] {
        if (m_edits.bonusAutomatic) m_edits.bonusAutomatic(teamId);
      });
      layout->addWidget(row.automatic);
      layout->addStretch(1);
      m_grid->addWidget(cell, line, column++);
    }
    row.penalty = new NumberInput;
    row.penalty->setUsualWidth(kFieldWidth);
    row.penalty->setLabel(t(TextKey::penalty));
    connect(row.penalty, &NumberInput::valueEdited, this, [this, teamId](double value) {
      if (m_edits.penaltyEdited) m_edits.penaltyEdited(teamId, value);
    });
    m_grid->addWidget(row.penalty, line, column++, Qt::AlignRight);
    row.points = plainLabel(Qt::AlignRight);
    grid::makeStrong(row.points);
    m_grid->addWidget(row.points, line, column++);
    row.position = plainLabel(Qt::AlignRight);
    m_grid->addWidget(row.position, line, column++);
    ++line;
  }
  // The name column takes the spare width, so the figures stay together at the right.
  m_grid->setColumnStretch(0, 1);
}

// Defined here because the header only declares Row, and destroying the vector of rows needs the
// full type.
TeamDayCard::~TeamDayCard() = default;

// Rows beyond the results' teams keep what they showed. A team the index does not know is shown by
// its id and counts no PoC anglers.
void TeamDayCard::update(const TeamDayCardInput& input) {
  const Translate& t = input.t;
  // The PoC anglers on the day's pegs of every team, in one pass (as pocAnglersOnPegs counts them).
  std::vector<int> pocOnPegs(input.competition.teams.size(), 0);
  if (m_shape.bonusColumn) {
    for (const SubZone& subZone : input.day.subZones) {
      for (const Slot& slot : subZone.slots) {
        if (slot.kind != SlotKind::Angler || !slot.anglerId) continue;
        // An index below 0 means the angler or team is unknown; such a slot is skipped, as are
        // anglers without a team.
        const int at = input.index.anglerIndex(*slot.anglerId);
        if (at < 0) continue;
        const Angler& angler = input.index.angler(at);
        if (!angler.isPoc() || !angler.teamId.hasValue()) continue;
        const int team = input.index.teamIndex(*angler.teamId);
        // Counted by the team's place in the competition, which may differ from its row here, so
        // the rows look it up through teamIndex again.
        if (team >= 0) ++pocOnPegs[static_cast<std::size_t>(team)];
      }
    }
  }
  for (std::size_t i = 0; i < m_rows.size() && i < input.results.teams.size(); ++i) {
    Row& row = m_rows[i];
    const int team = input.index.teamIndex(row.teamId);
    setTextIfChanged(row.name, team >= 0 ? qs(input.competition.teams[static_cast<std::size_t>(team)].name) : qs(row.teamId));
    const TeamDayResult* result = dayResult(input.results.teams[i], input.day.day);
    // Without a result for the day the points show a default result's values, while the position
    // stays empty.
    const TeamDayResult none;
    const TeamDayResult& r = result ? *result : none;
    setTextIfChanged(row.zonePoints, number(r.zonePoints));
    setTextIfChanged(row.points, number(r.points));
    setTextIfChanged(row.position, result ? number(r.position) : QString());
    const double* penalty = input.day.teamPenalties.find(row.teamId);
    row.penalty->setValue(penalty ? *penalty : 0);
    row.penalty->setReadOnly(input.readOnly);
    // Everything below belongs to the bonus column, whose widgets are null when the shape has
    // none.
    if (!row.bonus) continue;
    const int onPegs = team >= 0 ? pocOnPegs[static_cast<std::size_t>(team)] : 0;
    if (row.pocCount)
      setTextIfChanged(row.pocCount, t(TextKey::pocCount, {{"count", onPegs}, {"required", input.requiredPoc.value_or(0)}}));
    const bool gets = teamGetsBonus(input.day, row.teamId, input.requiredPoc, onPegs);
    if (row.bonus->isChecked() != gets) {
      // Setting the box would otherwise fire toggled and report a bonus worked out here as one
      // entered by hand.
      const QSignalBlocker block(row.bonus);
      row.bonus->setChecked(gets);
    }
    row.bonus->setEnabled(!input.readOnly);
    setTextIfChanged(row.bonusPoints, r.bonus != 0 ? QStringLiteral("+") + number(r.bonus) : QString());
    // Offered only when a required PoC number gives an automatic rule to go back to and the day
    // holds an entry for this team in teamBonus.
    row.automatic->setVisible(input.requiredPoc.has_value() && input.day.teamBonus.contains(row.teamId));
    row.automatic->setEnabled(!input.readOnly);
  }
}

// Row by row from the top, the bonus fields before the penalty. The automatic button is listed
// even while it is hidden.
QList<QWidget*> TeamDayCard::fields() const {
  QList<QWidget*> out;
  for (const Row& row : m_rows) {
    if (row.bonus) out << row.bonus << row.automatic;
    out << row.penalty;
  }
  return out;
}

// A linear search by id. The getters below pass its null on for an unknown team, and those of the
// bonus column also return null when the column was not built.
const TeamDayCard::Row* TeamDayCard::findRow(const std::string& teamId) const {
  for (const Row& row : m_rows)
    if (row.teamId == teamId) return &row;
  return nullptr;
}

NumberInput* TeamDayCard::penaltyField(const std::string& teamId) const {
  const Row* row = findRow(teamId);
  return row ? row->penalty : nullptr;
}
QCheckBox* TeamDayCard::bonusBox(const std::string& teamId) const {
  const Row* row = findRow(teamId);
  return row ? row->bonus : nullptr;
}
QPushButton* TeamDayCard::automaticButton(const std::string& teamId) const {
  const Row* row = findRow(teamId);
  return row ? row->automatic : nullptr;
}
QLabel* TeamDayCard::pointsLabel(const std::string& teamId) const {
  const Row* row = findRow(teamId);
  return row ? row->points : nullptr;
}
QLabel* TeamDayCard::positionLabel(const std::string& teamId) const {
  const Row* row = findRow(teamId);
  return row ? row->position : nullptr;
}
QLabel* TeamDayCard::bonusPointsLabel(const std::string& teamId) const {
  const Row* row = findRow(teamId);
  return row ? row->bonusPoints : nullptr;
}
QLabel* TeamDayCard::pocCountLabel(const std::string& teamId) const {
  const Row* row = findRow(teamId);
  return row ? row->pocCount : nullptr;
}

}  // namespace kelvora
