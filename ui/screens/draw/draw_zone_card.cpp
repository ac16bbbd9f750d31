/*
 * Shows one zone's pegs as a card with a heading and a table of peg, team and angler, and reports
 * choices through two callbacks. showZone can be called repeatedly: the table stays while the row
 * count does, and each row makes its labels and combo boxes when first needed, then shows or hides
 * them as its data asks. Each row keeps its latest data, against which the handlers check a choice
 * before reporting it. The callbacks' owner applies the choice and brings the result back through
 * showZone. Lines and bands are painted behind the widgets from the same data.
 */
#include "ui/screens/draw/draw_zone_card.h"

#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {
namespace {

constexpr int kRowGap = 6;

ElidedCombo* makeChoice(QWidget* parent, const QString& accessibleName) {
  auto* combo = new ElidedCombo(parent);
  scrollPageUnlessFocused(combo);
  combo->setAccessibleName(accessibleName);
  // Long entries must not widen the table: the field shrinks and cuts the shown name with an
  // ellipsis, the open list and the tool tip show it whole.
  combo->fitCharacters(6);
  combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  combo->setListShowsWholeEntries(true);
  return combo;
}

// An unknown id and an empty name both give "?", so a held slot is not mistaken for a bare one.
QString nameIn(const std::unordered_map<std::string, QString>& names, const std::string& id) {
  const auto found = names.find(id);
  return found == names.end() || found->second.isEmpty() ? QStringLiteral("?") : found->second;
}

}  // namespace

// The table waits for the first showZone, which brings the row count it is built with.
DrawZoneCard::DrawZoneCard(TeamChosen teamChosen, AnglerChosen anglerChosen, QWidget* parent)
    : Card(parent), m_teamChosen(std::move(teamChosen)), m_anglerChosen(std::move(anglerChosen)) {
  m_heading = new QLabel(this);
  m_heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
  body()->addWidget(m_heading);
}

void DrawZoneCard::showZone(const DrawZoneRows& zone, const DrawRowContext& context) {
  m_heading->setText(context.t(TextKey::zone) + QLatin1Char(' ') + QString::fromStdString(zone.zone));
  // A table's row count is fixed when it is built, so only a different count needs a new one.
  if (!m_table || m_table->rowCount() != static_cast<int>(zone.rows.size())) {
    // The old table may be the sender of the choice that led here: it goes once that returns.
    if (m_table) {
      m_table->hide();
      m_table->deleteLater();
    }
    m_table = new DrawZoneTable(static_cast<int>(zone.rows.size()), m_teamChosen, m_anglerChosen, this);
    body()->addWidget(m_table);
  }
  m_table->showRows(zone.zone, zone.rows, context);
}

// One line's data and widgets. Apart from the peg, widgets stay null until first needed. The rows
// are held by pointer because the combo handlers capture a reference to their Row, which must not
// move.
struct DrawZoneTable::Row {
  DrawRow data;
  QLabel* peg = nullptr;
  QComboBox* team = nullptr;
  // This and teamDash record what the team box was last filled with, so showTeam can tell when to
  // refill it.
  int teamsVersion = -1;
  bool teamDash = false;
  QLabel* teamName = nullptr;
  QLabel* filler = nullptr;
  QComboBox* angler = nullptr;
  QStringList anglerEntries;
  // Runs parallel to the angler box's items: item i stands for choices[i].
  std::vector<AnglerChoice> choices;
  QLabel* anglerName = nullptr;
};

DrawZoneTable::DrawZoneTable(int rows, DrawZoneCard::TeamChosen teamChosen,
                             DrawZoneCard::AnglerChosen anglerChosen, QWidget* parent)
    : QWidget(parent), m_teamChosen(std::move(teamChosen)), m_anglerChosen(std::move(anglerChosen)) {
  m_grid = new QGridLayout(this);
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setHorizontalSpacing(10);
  m_grid->setVerticalSpacing(kRowGap);
  m_grid->setColumnMinimumWidth(0, 44);
  m_grid->setColumnStretch(1, 1);
  m_grid->setColumnStretch(2, 1);
  for (int column = 0; column < 3; ++column) {
    auto* head = new QLabel(this);
    setLook(head, TextLook::muted | TextLook::small);
    m_grid->addWidget(head, 0, column);
    m_heads.push_back(head);
  }
  // Rows with a choice and rows with a name alike take the height of a choice.
  QComboBox probe;
  // Polishing applies the style first, so the size hint is that of a styled box.
  probe.ensurePolished();
  const int rowHeight = probe.sizeHint().height();
  for (int i = 0; i < rows; ++i) {
    auto row = std::make_unique<Row>();
    row->peg = makePlainLabel(this);
    m_grid->addWidget(row->peg, i + 1, 0);
    m_grid->setRowMinimumHeight(i + 1, rowHeight);
    m_rows.push_back(std::move(row));
  }
  applyMarkStyle();
}

DrawZoneTable::~DrawZoneTable() = default;

void DrawZoneTable::showRows(const std::string& zone, const std::vector<DrawRow>& rows,
                             const DrawRowContext& context) {
  m_zone = zone;
  m_heads[0]->setText(context.t(TextKey::peg));
  m_heads[1]->setText(context.t(TextKey::team));
  m_heads[2]->setText(context.t(TextKey::angler));
  const std::size_t count = std::min(rows.size(), m_rows.size());
  bool repaint = false;
  for (std::size_t i = 0; i < count; ++i) {
    Row& row = *m_rows[i];
    // Compared before showRow overwrites the old data. These two fields are the only row data
    // paintEvent uses; the child widgets repaint themselves.
    repaint = repaint || row.data.filler != rows[i].filler ||
              row.data.subZoneStart != rows[i].subZoneStart;
    showRow(row, static_cast<int>(i) + 1, rows[i], context);
  }
  if (repaint) update();
}

void DrawZoneTable::showRow(Row& row, int line, const DrawRow& data, const DrawRowContext& context) {
  // Stored first, because the combo handlers and paintEvent read the row's data from here.
  row.data = data;
  if (data.filler) {
    row.peg->setText(QStringLiteral("x"));
    if (!row.filler) {
      row.filler = makePlainLabel(this);
      QFont italic = row.filler->font();
      italic.setItalic(true);
      row.filler->setFont(italic);
      // Spans the team and angler columns, which a filler does not use separately.
      m_grid->addWidget(row.filler, line, 1, 1, 2);
    }
    row.filler->setText(context.t(TextKey::filler, {{"peg", QString::fromStdString(data.sourcePeg)}}));
    row.filler->show();
    // The row may have shown a real peg before, so whichever of its other widgets exist have to
    // go.
    for (QWidget* other : {static_cast<QWidget*>(row.team), static_cast<QWidget*>(row.teamName),
                           static_cast<QWidget*>(row.angler), static_cast<QWidget*>(row.anglerName)})
      if (other) other->hide();
    return;
  }
  if (row.filler) row.filler->hide();
  row.peg->setText(QString::fromStdString(data.peg));
  showTeam(row, line, data, context);
  showAngler(row, line, data, context);
}

void DrawZoneTable::showTeam(Row& row, int line, const DrawRow& data, const DrawRowContext& context) {
  // The team is chosen for the whole peg, so an "R" row only repeats its name in muted text and
  // the other side carries the choice.
  if (data.side == 1) {
    if (row.team) row.team->hide();
    if (!row.teamName) {
      row.teamName = makePlainLabel(this);
      switchLook(row.teamName, TextLook::muted, true);
      m_grid->addWidget(row.teamName, line, 1);
    }
    row.teamName->setText(data.drawnTeam.empty() ? QString() : nameIn(context.teamNames, data.drawnTeam));
    row.teamName->show();
    return;
  }
  if (row.teamName) row.teamName->hide();
  if (!row.team) {
    row.team = makeChoice(this, context.t(TextKey::team));
    m_grid->addWidget(row.team, line, 1);
    // activated comes from the user's choice, not from setCurrentIndex, so showing new data does
    // not report a change.
    connect(row.team, &QComboBox::activated, this, [this, &row](int index) {
      const std::string chosen = row.team->itemData(index).toString().toStdString();
      // The dash entry carries an empty id, and picking the team already there changes nothing;
      // neither is reported.
      if (chosen.empty() || chosen == row.data.drawnTeam || !m_teamChosen) return;
      m_teamChosen(m_zone, row.data.pegIndex, chosen);
    });
  }
  const bool dash = data.drawnTeam.empty();
  const QSignalBlocker blocker(row.team);
  // The dash is offered only while the peg has no team. With 12 teams the box holds 13 entries
  // then, and 12 once a team is drawn, so a switch between the two needs a refill even if the
  // teams are unchanged.
  if (row.teamsVersion != context.teamsVersion || row.teamDash != dash) {
    row.team->clear();
    if (dash) row.team->addItem(QStringLiteral("–"), QString());
    for (const auto& [id, name] : context.teams) row.team->addItem(name, QString::fromStdString(id));
    row.teamsVersion = context.teamsVersion;
    row.teamDash = dash;
  }
  // A team missing from the list gives -1 from findData, which leaves the box without a selection.
  row.team->setCurrentIndex(dash ? 0 : row.team->findData(QString::fromStdString(data.drawnTeam)));
  row.team->setAccessibleName(context.t(TextKey::team));
  row.team->setEnabled(!context.readOnly);
  row.team->show();
}

void DrawZoneTable::showAngler(Row& row, int line, const DrawRow& data, const DrawRowContext& context) {
  // Renewed on each showing, even when the box's texts stay the same, so an index always leads to
  // the current reserve ids.
  row.choices = anglerChoices(data);
  if (row.choices.empty()) {
    if (row.angler) row.angler->hide();
    if (!row.anglerName) {
      row.anglerName = makePlainLabel(this);
      m_grid->addWidget(row.anglerName, line, 2);
    }
    row.anglerName->setText(data.slotAngler ? nameIn(context.anglerNames, *data.slotAngler)
                                            : context.t(TextKey::emptyPeg));
    switchLook(row.anglerName, TextLook::muted, !data.slotAngler);
    row.anglerName->show();
    return;
  }
  if (row.anglerName) row.anglerName->hide();
  if (!row.angler) {
    row.angler = makeChoice(this, context.t(TextKey::angler));
    m_grid->addWidget(row.angler, line, 2);
    connect(row.angler, &QComboBox::activated, this, [this, &row](int index) {
      if (index < 0 || static_cast<std::size_t>(index) >= row.choices.size() || !m_anglerChosen) return;
      // Copied, because the callback may lead back to showAngler, which replaces row.choices.
      const AnglerChoice chosen = row.choices[static_cast<std::size_t>(index)];
      if (chosen == shownAnglerChoice(row.data) || !row.data.drawnAngler) return;
      // Names the drawn angler, not whoever holds the slot now, since chooseAngler records the
      // choice under the drawn one.
      m_anglerChosen(*row.data.drawnAngler, chosen);
    });
  }
  QStringList entries;
  // Two reserves give five entries: the drawn angler, both as substitutes, then both taking over.
  // Choices exist only with a drawn angler, so reading drawnAngler is valid here.
  for (const auto& choice : row.choices) {
    if (choice.kind == AnglerChoice::Kind::Drawn) {
      entries.append(nameIn(context.anglerNames, *data.drawnAngler));
      continue;
    }
    const QString name = nameIn(context.anglerNames, choice.reserveId);
    entries.append(context.t(choice.kind == AnglerChoice::Kind::Takeover ? TextKey::takeoverOption
                                                                         : TextKey::reserveOption,
                             {{"name", name}}));
  }
  const QSignalBlocker blocker(row.angler);
  if (entries != row.anglerEntries) {
    row.angler->clear();
    row.angler->addItems(entries);
    row.anglerEntries = entries;
  }
  const auto shown = std::find(row.choices.begin(), row.choices.end(), shownAnglerChoice(data));
  // In that list of five, a take-over by the second reserve is index 4. A shown choice that is not
  // on offer falls back to the first entry.
  row.angler->setCurrentIndex(shown == row.choices.end() ? 0 : static_cast<int>(shown - row.choices.begin()));
  const bool marked = anglerChanged(data);
  // An unset property reads as false, so validity is checked too and the first showing sets it.
  // The style sheet selects on this property, and Qt does not reapply it on a property change
  // without a repolish.
  if (row.angler->property("marked").toBool() != marked || !row.angler->property("marked").isValid()) {
    row.angler->setProperty("marked", marked);
    repolish(row.angler);
  }
  row.angler->setAccessibleName(context.t(TextKey::angler));
  row.angler->setEnabled(!context.readOnly);
  row.angler->show();
}

// at() throws for a row out of range, including a negative one, which becomes a huge index in the
// cast.
QLabel* DrawZoneTable::pegLabel(int row) const { return m_rows.at(static_cast<std::size_t>(row))->peg; }

// Null unless this row currently shows a team box; a box left from earlier data is hidden and does
// not count.
QComboBox* DrawZoneTable::teamChoice(int row) const {
  QComboBox* combo = m_rows.at(static_cast<std::size_t>(row))->team;
  return combo && !combo->isHidden() ? combo : nullptr;
}

QLabel* DrawZoneTable::teamLabel(int row) const {
  QLabel* label = m_rows.at(static_cast<std::size_t>(row))->teamName;
  return label && !label->isHidden() ? label : nullptr;
}

QComboBox* DrawZoneTable::anglerChoice(int row) const {
  QComboBox* combo = m_rows.at(static_cast<std::size_t>(row))->angler;
  return combo && !combo->isHidden() ? combo : nullptr;
}

QLabel* DrawZoneTable::anglerLabel(int row) const {
  const Row& data = *m_rows.at(static_cast<std::size_t>(row));
  // On a filler row the label across both columns stands in for the angler's name.
  QLabel* label = data.filler && !data.filler->isHidden() ? data.filler : data.anglerName;
  return label && !label->isHidden() ? label : nullptr;
}

void DrawZoneTable::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ThemeColours& colours = appliedColours();
  const int half = kRowGap / 2;
  const QRect head = m_grid->cellRect(0, 0);
  if (head.isValid()) painter.fillRect(QRect(0, head.bottom() + half, width(), 1), colours.border);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const QRect cell = m_grid->cellRect(static_cast<int>(i) + 1, 0);
    if (!cell.isValid()) continue;
    // Each band takes half the gap on either side so that neighbours meet. With a gap of 6, a cell
    // at 100 of height 30 gives a band from 97 to 133, where the band of the next cell, at 136,
    // begins.
    const QRect band(0, cell.top() - half, width(), cell.height() + kRowGap);
    const DrawRow& data = m_rows[i]->data;
    if (data.filler) painter.fillRect(band, colours.accentSoft);
    // A sub-zone's start gets a thicker accent line in place of the thin one. The first row needs
    // neither, as the line under the heads is already there.
    if (data.subZoneStart) painter.fillRect(QRect(0, band.top() - 1, width(), 2), colours.accent);
    else if (i > 0) painter.fillRect(QRect(0, band.top(), width(), 1), colours.border);
  }
}

void DrawZoneTable::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyMarkStyle();
}

// A reserve in a slot or taking over: an amber border and bold text, from the theme's colours.
void DrawZoneTable::applyMarkStyle() {
  const ThemeColours& colours = appliedColours();
  const QString sheet = QStringLiteral("QComboBox[marked=\"true\"] { border: 2px solid %1; font-weight: 600; }")
                            .arg(blend(colours.warningText, colours.warningBorder, 0.4).name());
  // Setting a style sheet itself sends a StyleChange, which comes back here through changeEvent;
  // the comparison ends that loop.
  if (styleSheet() != sheet) setStyleSheet(sheet);
}

}  // namespace kelvora
