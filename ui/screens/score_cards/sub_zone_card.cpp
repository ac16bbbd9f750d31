/*
 * Shows one sub-zone's slots as a grid of labels and input fields, and reports what the user
 * enters through the callbacks in m_edits. The constructor lays the table out once: buildHeader
 * and then buildRow place widgets at m_nextRow, the shared cursor that each moves on, and record
 * them in m_rows. Later calls to update walk m_rows in that same order and rewrite texts, values,
 * fonts and row tints without making or deleting widgets. The card keeps no copy of entered
 * numbers: an edit leaves with the entrant's id, and update reads the values from the day it is
 * given.
 */
#include "ui/screens/score_cards/sub_zone_card.h"

#include "core/championships/species_names.h"
#include "core/draw/draw_checks.h"
#include "core/model/numbers.h"
#include "ui/screens/common/grid_cells.h"
#include "ui/texts/language.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

// Room for "12.345", and for a three-digit count, with a narrow padding: a crowded card of four
// column pairs must fit 1024 pixels.
constexpr int kFieldWidth = 60;
constexpr int kCountFieldWidth = 42;

// The field is made without a parent; adding it to the grid makes it a child of the Tints widget,
// which then owns it.
NumberInput* cardField(const QString& label, int width = kFieldWidth) {
  auto* field = new NumberInput;
  field->setUsualWidth(width);
  field->setStyleSheet(QStringLiteral("padding-left: 3px; padding-right: 3px;"));
  field->setLabel(label);
  return field;
}

using grid::number;
using grid::plainLabel;
using grid::qs;
using grid::setTextIfChanged;
using grid::setToolTipIfChanged;

// Heads wrap at their spaces: a number column is as wide as its numbers, not its head.
QLabel* headLabel(const QString& text) {
  QLabel* label = plainLabel(text);
  label->setWordWrap(true);
  setLook(label, TextLook::muted | TextLook::small);
  return label;
}

}  // namespace

// The grid's own widget: it paints the tint behind filler and disqualified rows, from the applied
// theme so that a switch repaints it, under the cells of those rows.
class SubZoneCard::Tints : public QWidget {
public:
  enum class Kind { none, filler, disqualified };
  // Installing the grid on this widget makes the cells its children. They are painted after it, so
  // the tint lies beneath them, and cellRect gives coordinates the painter can use directly.
  explicit Tints(QGridLayout* grid) : m_grid(grid) { setLayout(grid); }

  // Rows are grid rows, heads included. The list grows on demand, so a row that was never set
  // counts as none, and a repaint is asked for only when the kind really changes.
  void setKind(int row, Kind kind) {
    if (row >= static_cast<int>(m_kinds.size())) m_kinds.resize(static_cast<std::size_t>(row) + 1, Kind::none);
    if (m_kinds[static_cast<std::size_t>(row)] == kind) return;
    m_kinds[static_cast<std::size_t>(row)] = kind;
    QWidget::update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const ThemeColours& c = appliedColours();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int last = m_grid->columnCount() - 1;
    for (std::size_t row = 0; row < m_kinds.size(); ++row) {
      if (m_kinds[row] == Kind::none) continue;
      const int at = static_cast<int>(row);
      // The area runs from the first to the last column. The 4 pixels at each side fill the grid's
      // side margins, and the 1 pixel above and below takes half of the vertical spacing of 2, so
      // the tints of two neighbouring rows meet without a gap.
      const QRect area = m_grid->cellRect(at, 0).united(m_grid->cellRect(at, last)).adjusted(-4, -1, 4, 1);
      painter.setBrush(m_kinds[row] == Kind::filler ? c.accentSoft : c.disqualifiedBg);
      painter.drawRoundedRect(area, 4, 4);
    }
  }

private:
  QGridLayout* m_grid;
  // Indexed by grid row; it may be shorter than the grid, as it ends at the highest row set so
  // far.
  std::vector<Kind> m_kinds;
};

namespace {

// Called for each cell of a row on every update, so it leaves the widget alone when the font
// already fits; setting a font makes Qt restyle the widget. Any weight from DemiBold up counts as
// strong in that comparison.
void setFontStyle(QWidget* widget, bool italic, bool struck, bool strong = false) {
  QFont font = widget->font();
  if (font.italic() == italic && font.strikeOut() == struck && (font.weight() >= QFont::DemiBold) == strong) return;
  font.setItalic(italic);
  font.setStrikeOut(struck);
  font.setWeight(strong ? QFont::DemiBold : QFont::Normal);
  widget->setFont(font);
}

}  // namespace

std::vector<CatchFieldPair> catchFieldPairs(const RuleSet& rules, Language lang) {
  const auto& groups = rules.catchRules.groups;
  // The single pair still carries the first group's id, because edits are reported under it. With
  // no groups at all the id stays empty and there is no limit.
  if (!hasCatchGroups(rules)) {
    CatchFieldPair whole;
    if (!groups.empty()) {
      whole.id = groups.front().id;
      whole.maxFish = groups.front().maxFish;
    }
    return {whole};
  }
  std::vector<CatchFieldPair> columns;
  const std::string code = languageCode(lang).toStdString();
  for (const CatchGroup& group : groups)
    columns.push_back({group.id, qs(speciesDisplayName(group.name, code)), group.maxFish});
  return columns;
}

// Must agree with how buildHeader and buildRow advance m_nextRow, since it counts lines without
// building the card. Two column pairs and three rows, one of them with a take-over, give 2 + 1 + 2
// + 1 = 6 lines.
int subZoneCardLines(const SubZoneCardShape& shape, std::size_t columns) {
  int lines = columns >= 2 ? 2 : 1;
  for (const ScoreCardRowShape& row : shape.rows) lines += row.takeoverId.empty() ? 1 : 2;
  return lines;
}

// The widgets of one built grid row; the widget tree owns them, not this struct. A pointer stays
// null, and a list empty, where the row has no such cell: a take-over line has a name and catch
// fields but no points, penalty or checkbox, and an empty peg has nothing but its cells.
struct SubZoneCard::Row {
  ScoreCardRowShape shape;
  bool takeover = false;   // the reserve's line under the angler
  // Empty for an empty peg and for a filler, which is why findRow never returns those rows.
  std::string entrantId;   // whose catch the fields hold
  // The position in m_grid, heads included, and so not the index in m_rows; the tint is set by it.
  int gridRow = 0;
  QList<QWidget*> cells;   // everything written in the row, for its font
  QLabel* name = nullptr;
  QLabel* team = nullptr;
  QLabel* helper = nullptr;
  std::vector<NumberInput*> fish;
  std::vector<NumberInput*> weight;
  std::vector<QLabel*> fishText;  // a filler's catch, read only
  std::vector<QLabel*> weightText;
  QLabel* catchPoints = nullptr;
  QLabel* adjusted = nullptr;
  QLabel* zonePoints = nullptr;
  NumberInput* penalty = nullptr;
  QCheckBox* disqualified = nullptr;
};

// Texts taken from t here, such as the heads, the field labels and a filler's name, are not
// written again by update. m_grid is declared before m_tints, so the layout exists when Tints
// receives it.
SubZoneCard::SubZoneCard(SubZoneCardShape shape, std::vector<CatchFieldPair> columns, bool showHelper,
                         const Translate& t, SubZoneCardEdits edits, QWidget* parent)
    : Card(parent),
      m_shape(std::move(shape)),
      m_columns(std::move(columns)),
      m_showHelper(showHelper),
      m_edits(std::move(edits)),
      m_penaltyNote(plainLabel()),
      m_grid(new QGridLayout),
      m_tints(new Tints(m_grid)) {
  auto* heading = new QHBoxLayout;
  auto* title = plainLabel(t(TextKey::zone) + QLatin1Char(' ') + qs(m_shape.zone) + QStringLiteral(" · ") +
                           t(TextKey::subZone) + QLatin1Char(' ') + QString::number(m_shape.index));
  grid::makeStrong(title);
  setLook(m_penaltyNote, TextLook::muted | TextLook::small);
  heading->addWidget(title);
  heading->addSpacing(12);
  heading->addWidget(m_penaltyNote);
  heading->addStretch(1);
  body()->addLayout(heading);

  m_grid->setHorizontalSpacing(5);
  m_grid->setVerticalSpacing(2);
  m_grid->setContentsMargins(4, 0, 4, 0);
  body()->addWidget(m_tints);
  buildHeader(t);
  // Each shape row adds at most two entries, the slot and its take-over line. Reserving for both
  // keeps the Row references in buildRow valid, as the vector never has to move its elements.
  m_rows.reserve(m_shape.rows.size() * 2);
  for (const ScoreCardRowShape& row : m_shape.rows) buildRow(row, t);
  // Names take the room that is left; the number columns keep their size.
  m_grid->setColumnStretch(1, 2);
  m_grid->setColumnStretch(2, 1);
}

// Defined here because m_rows holds Row by value, and Row is complete only in this file.
SubZoneCard::~SubZoneCard() = default;

// Grid columns: peg 0, angler 1, team 2, helper 3 when shown, then two per pair, then five
// trailing ones. With the helper and two pairs, the pairs start at 4, the trailing columns at 8
// and the last is 12. buildRow repeats this arithmetic, so a column added here has to be added
// there too.
void SubZoneCard::buildHeader(const Translate& t) {
  const int firstPair = m_showHelper ? 4 : 3;
  const int trailing = firstPair + 2 * static_cast<int>(m_columns.size());
  // A single pair stands for the whole catch and has no name to show, so this extra line of heads,
  // each spanning its fish and weight columns, exists from two pairs on.
  if (m_columns.size() >= 2) {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      const CatchFieldPair& column = m_columns[i];
      QString text = column.name;
      if (column.maxFish) text += QStringLiteral(" (≤ ") + QString::number(*column.maxFish) + QLatin1Char(')');
      QLabel* label = headLabel(text);
      label->setAlignment(Qt::AlignCenter);
      m_grid->addWidget(label, m_nextRow, firstPair + 2 * static_cast<int>(i), 1, 2);
    }
    ++m_nextRow;
  }
  const auto head = [&](TextKey key, int column, Qt::Alignment align = Qt::AlignLeft) {
    QLabel* label = headLabel(t(key));
    label->setAlignment(align | Qt::AlignBottom);
    m_grid->addWidget(label, m_nextRow, column);
    return label;
  };
  head(TextKey::peg, 0);
  head(TextKey::angler, 1);
  head(TextKey::team, 2);
  if (m_showHelper) head(TextKey::helper, 3);
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    head(TextKey::fish, firstPair + 2 * static_cast<int>(i), Qt::AlignRight);
    head(TextKey::weight, firstPair + 2 * static_cast<int>(i) + 1, Qt::AlignRight);
  }
  head(TextKey::catchPoints, trailing, Qt::AlignRight);
  head(TextKey::adjusted, trailing + 1, Qt::AlignRight);
  head(TextKey::zonePoints, trailing + 2, Qt::AlignRight);
  head(TextKey::penalty, trailing + 3, Qt::AlignRight);
  head(TextKey::disqualified, trailing + 4, Qt::AlignCenter)->setToolTip(t(TextKey::disqualifiedTitle));
  ++m_nextRow;
}

// Adds the slot's line, and for an angler with a take-over a second one, leaving m_nextRow on the
// first free line.
void SubZoneCard::buildRow(const ScoreCardRowShape& shape, const Translate& t) {
  const int firstPair = m_showHelper ? 4 : 3;
  const int trailing = firstPair + 2 * static_cast<int>(m_columns.size());
  const int span = trailing + 5;

  // Takes the grid row from m_nextRow at the time of the call, so the cursor has to stand on the
  // new line before this runs.
  const auto addRow = [&](bool takeover, std::string entrantId) -> Row& {
    Row& row = m_rows.emplace_back();
    row.shape = shape;
    row.takeover = takeover;
    row.entrantId = std::move(entrantId);
    row.gridRow = m_nextRow;
    return row;
  };
  // Places the widget at m_nextRow rather than at row.gridRow, so a row's cells must all be added
  // before the cursor moves on.
  const auto cell = [&](Row& row, QWidget* widget, int column, int columnSpan = 1) {
    m_grid->addWidget(widget, m_nextRow, column, 1, columnSpan);
    row.cells.append(widget);
  };
  const auto points = [&](Row& row, int column) {
    QLabel* label = plainLabel();
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell(row, label, column);
    return label;
  };
  const auto catchFields = [&](Row& row) {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      const std::string columnId = m_columns[i].id;
      // With several pairs the column's name goes in front, so that the labels of two fish fields
      // in the same row differ.
      const QString prefix = m_columns.size() >= 2 ? m_columns[i].name + QLatin1Char(' ') : QString();
      NumberInput* fish = cardField(prefix + t(TextKey::fish), kCountFieldWidth);
      fish->setInteger(true);
      NumberInput* weight = cardField(prefix + t(TextKey::weight));
      const std::string entrant = row.entrantId;
      // The ids are captured by value, since the connection lasts far longer than this function's
      // references. The change carries just the edited number; the nullopt beside it marks the
      // weight as not edited, and the weight field below does the reverse.
      connect(fish, &NumberInput::valueEdited, this, [this, entrant, columnId](double value) {
        if (m_edits.catchEdited) m_edits.catchEdited(entrant, columnId, CatchChange{value, std::nullopt});
      });
      connect(weight, &NumberInput::valueEdited, this, [this, entrant, columnId](double value) {
        if (m_edits.catchEdited) m_edits.catchEdited(entrant, columnId, CatchChange{std::nullopt, value});
      });
      cell(row, fish, firstPair + 2 * static_cast<int>(i));
      cell(row, weight, firstPair + 2 * static_cast<int>(i) + 1);
      row.fish.push_back(fish);
      row.weight.push_back(weight);
    }
  };

  switch (shape.kind) {
    case SlotKind::Empty: {
      Row& row = addRow(false, {});
      QLabel* peg = plainLabel(qs(shape.peg));
      QLabel* empty = plainLabel(t(TextKey::emptyPeg));
      for (QLabel* label : {peg, empty}) setLook(label, TextLook::muted);
      cell(row, peg, 0);
      // Covers all the columns after the peg: with 13 columns in all, the text spans 12.
      cell(row, empty, 1, span - 1);
      break;
    }
    // A filler gets labels in place of input fields, and no penalty or checkbox, so nothing in its
    // row can be edited. Its name also takes the team column, and the helper column when there is
    // one.
    case SlotKind::Filler: {
      Row& row = addRow(false, {});
      cell(row, plainLabel(QStringLiteral("x")), 0);
      row.name = plainLabel(t(TextKey::filler, {{"peg", qs(shape.sourcePeg)}}));
      row.name->setWordWrap(true);
      cell(row, row.name, 1, firstPair - 1);
      for (std::size_t i = 0; i < m_columns.size(); ++i) {
        row.fishText.push_back(points(row, firstPair + 2 * static_cast<int>(i)));
        row.weightText.push_back(points(row, firstPair + 2 * static_cast<int>(i) + 1));
      }
      row.catchPoints = points(row, trailing);
      row.adjusted = points(row, trailing + 1);
      row.zonePoints = points(row, trailing + 2);
      break;
    }
    case SlotKind::Angler: {
      Row& row = addRow(false, shape.anglerId);
      cell(row, plainLabel(qs(shape.peg)), 0);
      row.name = new grid::ElidedLabel;
      cell(row, row.name, 1);
      row.team = new grid::ElidedLabel;
      cell(row, row.team, 2);
      if (m_showHelper) {
        row.helper = plainLabel();
        cell(row, row.helper, 3);
      }
      catchFields(row);
      row.catchPoints = points(row, trailing);
      row.adjusted = points(row, trailing + 1);
      row.zonePoints = points(row, trailing + 2);
      row.penalty = cardField(t(TextKey::penalty), kCountFieldWidth);
      connect(row.penalty, &NumberInput::valueEdited, this, [this, id = shape.anglerId](double value) {
        if (m_edits.penaltyEdited) m_edits.penaltyEdited(id, value);
      });
      cell(row, row.penalty, trailing + 3);
      row.disqualified = new QCheckBox;
      row.disqualified->setAccessibleName(t(TextKey::disqualified));
      row.disqualified->setToolTip(t(TextKey::disqualifiedTitle));
      // toggled also fires when code changes the box, which is why updateRow blocks the signal
      // around its own setChecked.
      connect(row.disqualified, &QCheckBox::toggled, this, [this, id = shape.anglerId](bool checked) {
        if (m_edits.disqualifiedEdited) m_edits.disqualifiedEdited(id, checked);
      });
      // Added to the grid directly because cell takes no alignment. The box is therefore not in
      // row.cells, and the row's font changes pass it by.
      m_grid->addWidget(row.disqualified, m_nextRow, trailing + 4, Qt::AlignCenter);
      // The reserve gets a line of its own under the reserve's id, so that edits there are
      // reported for the reserve and not for the angler above. The cursor moves first, because
      // addRow and cell both read it.
      if (!shape.takeoverId.empty()) {
        ++m_nextRow;
        Row& line = addRow(true, shape.takeoverId);
        line.name = plainLabel();
        line.name->setWordWrap(true);
        cell(line, line.name, 1, firstPair - 1);
        catchFields(line);
      }
      break;
    }
  }
  ++m_nextRow;
}

// Needs one result per shape row, empty pegs included; at() throws when there are fewer. Take-over
// lines use up none: a peg with a take-over followed by a plain peg reads results 0, 0 and 1. The
// result - 1 cannot go below zero, as buildRow puts a take-over line only after its angler's row.
void SubZoneCard::update(const SubZoneCardInput& input) {
  const Translate& t = input.t;
  setTextIfChanged(m_penaltyNote,
                   t(TextKey::penaltyPerOffence,
                     {{"points", number(standardPenaltyFor(input.rules, input.day, m_shape.zone))}}));
  std::size_t result = 0;
  for (Row& row : m_rows) {
    // A take-over line belongs to the slot of the row above it.
    if (row.takeover) updateRow(row, input, input.results.at(result - 1));
    else updateRow(row, input, input.results.at(result++));
  }
}

// The result must not be null for a filler or an angler's own line, where it is read directly.
// Empty pegs return before it is touched, and a take-over line takes nothing from it.
void SubZoneCard::updateRow(Row& row, const SubZoneCardInput& input, const SlotResult* result) {
  const Translate& t = input.t;
  const ScoreCardRowShape& shape = row.shape;
  if (shape.kind == SlotKind::Empty) return;
  const bool grouped = m_columns.size() >= 2;

  if (shape.kind == SlotKind::Filler) {
    // A filler has no entrant whose catch could be looked up in the day, so its fish and weight
    // come from the result, split by column when there are several pairs.
    const CatchTotals totals{result->fish, result->weightKg, result->groups};
    const int decimals = input.rules.catchRules.weightDecimals;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      const GroupTotals column = grouped ? groupTotals(input.rules, &totals, m_columns[i].id)
                                         : GroupTotals{result->fish, result->weightKg};
      setTextIfChanged(row.fishText[i], number(column.fish));
      setTextIfChanged(row.weightText[i], qs(formatFixed(column.weightKg, decimals)));
    }
    setTextIfChanged(row.catchPoints, number(result->catchPoints));
    setTextIfChanged(row.adjusted, number(result->adjustedCatchPoints));
    setTextIfChanged(row.zonePoints, number(result->zonePoints));
    m_tints->setKind(row.gridRow, Tints::Kind::filler);
    // The whole filler row is italic, with the zone points in heavier type as in an angler's row.
    for (QWidget* cell : row.cells) setFontStyle(cell, true, false, cell == row.zonePoints);
    return;
  }

  const std::string& anglerId = shape.anglerId;
  const auto findAngler = [&](const std::string& id) -> const Angler* {
    const int at = input.index.anglerIndex(id);
    return at < 0 ? nullptr : &input.index.angler(at);
  };
  if (row.takeover) {
    const Angler* reserve = findAngler(row.entrantId);
    // A reserve who is not in the index shows as a question mark, while an unknown angler or team
    // below falls back to its id.
    setTextIfChanged(row.name, t(TextKey::tookOver, {{"name", reserve ? qs(reserve->name) : QStringLiteral("?")}}));
  } else {
    const Angler* angler = findAngler(anglerId);
    setTextIfChanged(row.name, angler ? qs(angler->name) : qs(anglerId));
    QString teamName;
    if (angler && angler->teamId) {
      const int team = input.index.teamIndex(*angler->teamId);
      teamName = team >= 0 ? qs(input.competition.teams[static_cast<std::size_t>(team)].name) : qs(*angler->teamId);
    }
    setTextIfChanged(row.team, teamName);
    if (row.helper) {
      // The handicap is a fraction: 0.25 is appended to the rating as (25%). Without a rating the
      // text would start with the separating space, which trimmed() removes.
      QString helper = angler && angler->helperRating ? number(*angler->helperRating) : QString();
      if (result->handicap != 0) helper += QStringLiteral(" (") + number(result->handicap * 100) + QStringLiteral("%)");
      setTextIfChanged(row.helper, helper.trimmed());
    }
    setTextIfChanged(row.catchPoints, number(result->catchPoints));
    setTextIfChanged(row.adjusted, number(result->adjustedCatchPoints));
    setTextIfChanged(row.zonePoints, number(result->zonePoints));
    const double* penalty = input.day.anglerPenalties.find(anglerId);
    // A day without an entry for the angler shows a penalty of 0.
    row.penalty->setValue(penalty ? *penalty : 0);
    row.penalty->setReadOnly(input.readOnly);
    const bool disqualified = input.day.isDisqualified(anglerId);
    if (row.disqualified->isChecked() != disqualified) {
      // Without the blocker, showing a stored disqualification would emit toggled and be reported
      // through disqualifiedEdited as if the user had ticked the box.
      const QSignalBlocker block(row.disqualified);
      row.disqualified->setChecked(disqualified);
    }
    row.disqualified->setEnabled(!input.readOnly);
  }

  const Catch* entry = input.day.catches.find(row.entrantId);
  // The fields show the row's own entrant, but the limit is checked on the catch that
  // catchWithTakeover gives for the peg's angler. The angler's line and the reserve's line ask
  // with the same id, so both are flagged together.
  const std::vector<std::string> over = overLimitGroups(input.rules, catchWithTakeover(input.rules, input.day, anglerId));
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const GroupTotals column = groupCatch(input.rules, entry, m_columns[i].id);
    row.fish[i]->setValue(column.fish);
    row.weight[i]->setValue(column.weightKg);
    row.fish[i]->setReadOnly(input.readOnly);
    row.weight[i]->setReadOnly(input.readOnly);
    // With a single pair there is no column to tell apart, so any group over its limit flags the
    // one fish field.
    const bool overLimit = grouped ? std::find(over.begin(), over.end(), m_columns[i].id) != over.end() : !over.empty();
    NumberInput* fish = row.fish[i];
    fish->setFlagged(overLimit);
    // The empty text clears the tip once the catch is back within the limit.
    setToolTipIfChanged(fish, overLimit ? t(TextKey::overBagLimit, {{"max", m_columns[i].maxFish.value_or(0)}}) : QString());
  }

  // Disqualification strikes and tints the angler's own line; a take-over line stays italic and
  // untinted. Kind::none is set explicitly so that the tint goes away when the disqualification is
  // lifted.
  const bool struck = !row.takeover && input.day.isDisqualified(anglerId);
  m_tints->setKind(row.gridRow, struck ? Tints::Kind::disqualified : Tints::Kind::none);
  for (QWidget* cell : row.cells) setFontStyle(cell, row.takeover, struck, cell == row.zonePoints);
}

// Follows build order, so a reserve's fields come right after those of the angler replaced. With
// two pairs an angler's line gives six widgets and a take-over line four; empty pegs and fillers
// give none.
QList<QWidget*> SubZoneCard::fields() const {
  QList<QWidget*> out;
  for (const Row& row : m_rows) {
    for (std::size_t i = 0; i < row.fish.size(); ++i) out << row.fish[i] << row.weight[i];
    if (row.penalty) out << row.penalty;
    if (row.disqualified) out << row.disqualified;
  }
  return out;
}

// An empty id matches nothing; otherwise it would find the first empty peg or filler. The pointer
// stays good for the card's life, as m_rows does not change after construction.
const SubZoneCard::Row* SubZoneCard::findRow(const std::string& entrantId) const {
  for (const Row& row : m_rows)
    if (!entrantId.empty() && row.entrantId == entrantId) return &row;
  return nullptr;
}

NumberInput* SubZoneCard::fishField(const std::string& entrantId, std::size_t column) const {
  const Row* row = findRow(entrantId);
  // A column beyond the row's pairs gives null, just as an unknown entrant does.
  return row && column < row->fish.size() ? row->fish[column] : nullptr;
}

NumberInput* SubZoneCard::weightField(const std::string& entrantId, std::size_t column) const {
  const Row* row = findRow(entrantId);
  return row && column < row->weight.size() ? row->weight[column] : nullptr;
}

NumberInput* SubZoneCard::penaltyField(const std::string& anglerId) const {
  const Row* row = findRow(anglerId);
  // Null for a reserve's id too when it belongs to a take-over line, since that line has no
  // penalty field; the checkbox and the zone points below behave the same way.
  return row ? row->penalty : nullptr;
}

QCheckBox* SubZoneCard::disqualifiedBox(const std::string& anglerId) const {
  const Row* row = findRow(anglerId);
  return row ? row->disqualified : nullptr;
}

QLabel* SubZoneCard::zonePointsLabel(const std::string& anglerId) const {
  const Row* row = findRow(anglerId);
  return row ? row->zonePoints : nullptr;
}

QLabel* SubZoneCard::nameLabel(const std::string& entrantId) const {
  const Row* row = findRow(entrantId);
  return row ? row->name : nullptr;
}

}  // namespace kelvora
