/*
 * Shows one team as a card with its name, region and a grid of lines, and sends edits out as
 * functions on the competition instead of changing it here. Data comes in through update, which
 * rebuilds the grid only when the lines or columns differ and then refreshes headers, editors and
 * add links in place. An angler's editors are kept by id and survive a rebuild as long as he has a
 * line, whereas zone labels and add links are made anew each time. The handlers rely on state
 * shared with update: the current substitute options and the id of the angler to focus next.
 */
#include "ui/screens/teams/team_card.h"

#include "core/model/ids.h"
#include "ui/widgets/focus_after_removal.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

QPushButton* addLink(QWidget* parent) {
  auto* link = new QPushButton(parent);
  setLook(link, ButtonLook::link);
  link->setCursor(Qt::PointingHandCursor);
  return link;
}

}  // namespace

// The grid of a team's lines; the reserves' lines are shaded.
class AnglerTable : public QWidget {
public:
  explicit AnglerTable(QWidget* parent) : QWidget(parent) {}
  void setShadedRows(std::vector<int> rows) {
    m_rows = std::move(rows);
    update();
  }

protected:
  // Child widgets paint over their parent, so the bands lie behind the editors. cellRect gives
  // only the cell in column 0, hence the stretch to the full width. The 3 pixels added above and
  // below are half the grid's row spacing of 6, so neighbouring bands just meet: rows at 0–19 and
  // 26–45 become -3–22 and 23–48.
  void paintEvent(QPaintEvent*) override {
    auto* grid = static_cast<QGridLayout*>(layout());
    if (!grid || m_rows.empty()) return;
    QPainter painter(this);
    const ThemeColours& c = appliedColours();
    const QColor shade = blend(c.muted, c.card, 0.08);
    for (const int row : m_rows) {
      QRect band = grid->cellRect(row, 0);
      band.setLeft(0);
      band.setRight(width());
      painter.fillRect(band.adjusted(0, -3, 0, 3), shade);
    }
  }

private:
  std::vector<int> m_rows;
};

TeamCard::TeamCard(std::string teamId, TeamEditing editing, const Clock& clock, QWidget* parent)
    : Card(parent),
      m_teamId(std::move(teamId)),
      m_editing(std::move(editing)),
      m_clock(clock),
      m_name(new QLineEdit(this)),
      m_delete(new QPushButton(this)),
      m_pocLine(makePlainLabel(this)),
      m_regionRow(new QWidget(this)),
      m_regionLabel(makePlainLabel(m_regionRow)),
      m_region(new QLineEdit(m_regionRow)),
      m_table(new AnglerTable(this)),
      m_grid(new QGridLayout(m_table)) {
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  QFont bold = m_name->font();
  bold.setBold(true);
  bold.setPixelSize(17);
  m_name->setFont(bold);
  m_name->setProperty("title", true);
  head->addWidget(m_name, 1);
  setLook(m_delete, ButtonLook::linkDanger);
  m_delete->setCursor(Qt::PointingHandCursor);
  head->addWidget(m_delete);
  body()->addLayout(head);

  setLook(m_pocLine, TextLook::muted | TextLook::small);
  body()->addWidget(m_pocLine);

  auto* region = new QHBoxLayout(m_regionRow);
  region->setContentsMargins(0, 0, 0, 0);
  region->setSpacing(8);
  m_regionLabel->setBuddy(m_region);
  region->addWidget(m_regionLabel);
  region->addWidget(m_region, 1);
  body()->addWidget(m_regionRow);

  m_grid->setContentsMargins(0, 4, 0, 4);
  m_grid->setHorizontalSpacing(8);
  m_grid->setVerticalSpacing(6);
  body()->addWidget(m_table);

  // textEdited comes from the user's typing and not from setText, so filling the field in update
  // does not send a change back.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_editing.changeTeams([id = m_teamId, name = text.toStdString()](Competition& c) {
      editTeam(c, id, [&](Team& team) { team.name = name; });
    });
  });
  connect(m_region, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_editing.changeDirect([id = m_teamId, region = text.toStdString()](Competition& c) {
      editTeam(c, id, [&](Team& team) {
        // An emptied field removes the region instead of storing an empty one, so the team counts
        // as having none of its own.
        if (region.empty()) team.region.reset();
        else team.region = region;
      });
    });
  });
  connect(m_delete, &QPushButton::clicked, this, [this] {
    // The click itself removes nothing: the removal sits in the callback handed to askDelete.
    m_editing.askDelete(TextKey::confirmRemoveTeam, m_name->text(), [this] {
      m_editing.changeTeams([id = m_teamId](Competition& c) { removeTeam(c, id); });
    });
  });
}

const AnglerCells* TeamCard::cellsOf(const std::string& anglerId) const {
  const auto it = m_cells.find(anglerId);
  return it == m_cells.end() ? nullptr : it->second;
}

QList<QPushButton*> TeamCard::addButtons() const {
  QList<QPushButton*> links;
  // m_transient also holds the zone labels, so the links are picked out by type. They come in the
  // order of their lines, which lineControl counts on.
  for (QWidget* w : m_transient)
    if (auto* link = qobject_cast<QPushButton*>(w)) links.append(link);
  return links;
}

// Returns the angler's editors, making them on first use. The callbacks carry the angler's id and
// not his row, so they stay right when his line moves.
AnglerCells& TeamCard::cellsFor(const std::string& anglerId) {
  if (auto it = m_cells.find(anglerId); it != m_cells.end()) return *it->second;
  auto edit = [this, anglerId](std::function<void(Angler&)> change) {
    m_editing.changeTeams([anglerId, change = std::move(change)](Competition& c) {
      editAngler(c, anglerId, change);
    });
  };
  auto substitute = [this, anglerId](int index) {
    // The index counts the options without the leading Reserve entry, so 0 is the first
    // substitute. One outside the current list is ignored, and the option is copied into the
    // change because each update replaces the list.
    if (index < 0 || index >= int(m_substitutes.size())) return;
    m_editing.changeTeams([anglerId, option = m_substitutes[std::size_t(index)]](Competition& c) {
      substituteForCompetition(c, anglerId, option);
    });
  };
  auto remove = [this, anglerId] {
    // The name is read from the field at the moment of the click, so the question shows what the
    // user sees; an empty name becomes "?".
    const AnglerCells* cells = cellsOf(anglerId);
    const QString name = cells && !cells->nameField()->text().isEmpty() ? cells->nameField()->text()
                                                                          : QStringLiteral("?");
    m_editing.askDelete(TextKey::confirmRemoveAngler, name, [this, anglerId] {
      m_editing.changeTeams([anglerId](Competition& c) { removeAngler(c, anglerId); });
    });
  };
  auto* cells = new AnglerCells(anglerId, m_table, m_clock, edit, substitute, remove);
  // New editors stay hidden until addLine has placed them; otherwise they could show up outside
  // the grid.
  cells->hideAll();
  m_cells.emplace(anglerId, cells);
  return *cells;
}

void TeamCard::update(const TeamCardContext& context) {
  const Translate& t = context.t;
  const Competition& competition = *context.competition;
  const Team* team = competition.findTeam(m_teamId);
  // A team no longer in the competition leaves the card as it is.
  if (!team) return;
  // Setting a line edit's text moves its cursor to the end, so equal text is not set again while
  // the user types in the middle of it.
  if (m_name->text() != qs(team->name)) m_name->setText(qs(team->name));
  m_name->setAccessibleName(t(TextKey::team));
  m_name->setReadOnly(context.readOnly);
  m_delete->setText(t(TextKey::delete_));
  m_delete->setEnabled(!context.readOnly);

  const bool pocShown = context.columns.poc && context.pocNeeded && *context.pocNeeded > 0;
  m_pocLine->setVisible(pocShown);
  if (pocShown)
    m_pocLine->setText(t(TextKey::pocInTeam, {{"count", pocAnglersInTeam(*context.rules, competition, m_teamId)},
                                              {"required", *context.pocNeeded}}));

  m_regionRow->setVisible(context.regionField);
  if (context.regionField) {
    m_regionLabel->setText(t(TextKey::region));
    m_region->setToolTip(t(TextKey::regionHint));
    m_region->setAccessibleName(t(TextKey::region));
    const QString region = qs(team->region.value_or(std::string()));
    if (m_region->text() != region) m_region->setText(region);
    // The placeholder is worked out on a copy without a region of its own, so it shows what would
    // apply if the field were empty, even while it is filled.
    Team bare = *team;
    bare.region.reset();
    m_region->setPlaceholderText(qs(teamRegion(bare)));
    m_region->setReadOnly(context.readOnly);
  }

  std::vector<TeamLine> lines = teamLines(*context.rules, competition, m_teamId);
  // Refreshed on every update, also without a rebuild, because the labels below and the substitute
  // callback both index into it.
  m_substitutes = substituteOptions(*context.rules, competition, m_teamId);
  if (!m_built || lines != m_lines || !(context.columns == m_columns)) {
    // Has to come before m_lines is replaced and the grid rebuilt: it compares the old lines with
    // the new, and the rebuild discards the very editors it looks for.
    const std::optional<std::size_t> focusedGone = removedLineWithFocus(lines);
    m_lines = std::move(lines);
    m_columns = context.columns;
    rebuild(context);
    // The line that took the removed angler's place, with its delete button or add link.
    if (focusedGone)
      focusAfterRemoval({lineControl(*focusedGone), *focusedGone > 0 ? lineControl(*focusedGone - 1) : nullptr, m_delete});
  }
  // Runs after the rebuild, which creates the label of a column shown for the first time; the
  // lookup there throws if a label is missing.
  updateHeaders(context, shownColumns(m_columns));

  AnglerCellsContext cells;
  cells.helperOptions = handicapOptions(context.rules->handicaps.helperRating);
  cells.categoryOptions = handicapOptions(context.rules->handicaps.category);
  // The Reserve entry has the empty value; the others carry their index in m_substitutes as text,
  // so the second option is "1".
  cells.substituteOptions.append({QString(), t(TextKey::reserve)});
  for (std::size_t i = 0; i < m_substitutes.size(); ++i) {
    const SubstituteOption& option = m_substitutes[i];
    // An option that replaces somebody names him and his zone; one without a replaced angler shows
    // an arrow and the zone alone.
    const QString label =
        option.replacedId
            ? t(TextKey::substituteFor, {{"zone", qs(option.zone)},
                                         {"name", option.replacedName.empty() ? QStringLiteral("?")
                                                                              : qs(option.replacedName)}})
            : QStringLiteral("\u2192 ") + t(TextKey::zone) + QLatin1Char(' ') + qs(option.zone);
    cells.substituteOptions.append({QString::number(i), label});
  }
  cells.readOnly = context.readOnly;
  cells.t = t;
  // The width is measured again only when the label changes, as after a change of language.
  if (m_substituteLabel != t(TextKey::reserve)) {
    m_substituteLabel = t(TextKey::reserve);
    m_substituteWidth = substituteChoiceWidth(m_substituteLabel);
  }
  cells.substituteWidth = m_substituteWidth;
  // Room for a reserve's choice in the zone column before any reserve comes.
  const bool reserves = context.rules->structure.reserves > 0 ||
                        std::any_of(m_lines.begin(), m_lines.end(),
                                    [](const TeamLine& line) { return line.kind == TeamLine::Kind::reserve; });
  // Without reserves the minimum goes back to 0, so the column can shrink to its zone labels.
  m_grid->setColumnMinimumWidth(0, reserves ? m_substituteWidth : 0);
  for (const TeamLine& line : m_lines) {
    // Lines without an angler hold add links, which are filled further down.
    if (line.anglerId.empty()) continue;
    const Angler* angler = competition.findAngler(line.anglerId);
    if (!angler) continue;
    cells.flagged = context.flagged && context.flagged->count(line.anglerId) > 0;
    // Counts on the rebuild having made editors for each angler's line; at throws if there are
    // none.
    m_cells.at(line.anglerId)->update(*angler, cells);
  }
  for (QPushButton* link : addButtons()) {
    // Links are created without text, so this also labels new ones; the property set in addLine
    // tells the two kinds apart.
    const bool reserve = link->property("reserve").toBool();
    link->setText(QStringLiteral("+ ") + t(reserve ? TextKey::addReserve : TextKey::addAngler));
    link->setEnabled(!context.readOnly);
  }
  // Comes last because a new angler's name field exists only after the rebuild. The id is cleared
  // even if no editors were found, so that a later update does not pull the focus away.
  if (!m_focusNext.empty()) {
    if (const AnglerCells* added = cellsOf(m_focusNext)) added->nameField()->setFocus();
    m_focusNext.clear();
  }
}

// Gives the old index of the line that held the focus and whose angler is missing from the next
// lines. An angler found anywhere in the next lines has only moved. The window's focus widget is
// remembered while another window is active, so this also works when a dialog was in front.
std::optional<std::size_t> TeamCard::removedLineWithFocus(const std::vector<TeamLine>& next) const {
  const QWidget* focus = window()->focusWidget();
  if (!focus) return std::nullopt;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const std::string& id = m_lines[i].anglerId;
    if (id.empty() || std::any_of(next.begin(), next.end(), [&](const TeamLine& line) { return line.anglerId == id; }))
      continue;
    if (const AnglerCells* cells = cellsOf(id); cells && cells->holds(focus)) return i;
  }
  return std::nullopt;
}

// The control to focus at a line of the current table, or null past its end. After a removal the
// old index points at the line that moved up: with lines A, B, C and B removed, index 1 is now C
// and index 0 is still A.
QWidget* TeamCard::lineControl(std::size_t at) const {
  if (at >= m_lines.size()) return nullptr;
  if (!m_lines[at].anglerId.empty()) {
    const AnglerCells* cells = cellsOf(m_lines[at].anglerId);
    return cells ? cells->removeButton() : nullptr;
  }
  // The add links stand in the lines without an angler, in order.
  const auto links = addButtons();
  // Counting the lines without an angler before this one gives the link's place: for angler, link,
  // angler, link, index 3 has one before it and so takes links[1].
  const auto before = std::count_if(m_lines.begin(), m_lines.begin() + std::ptrdiff_t(at),
                                    [](const TeamLine& line) { return line.anglerId.empty(); });
  return before < links.size() ? links[before] : nullptr;
}

void TeamCard::updateHeaders(const TeamCardContext& context, const std::vector<TeamColumn>& columns) {
  const Translate& t = context.t;
  for (const TeamColumn column : columns) {
    QLabel* head = m_headers.at(column);
    switch (column) {
      case TeamColumn::zone: head->setText(t(TextKey::zone)); break;
      case TeamColumn::angler: head->setText(t(TextKey::angler)); break;
      case TeamColumn::affiliationNo: head->setText(t(TextKey::affiliationNo)); break;
      case TeamColumn::birthDate: head->setText(t(TextKey::birthDate)); break;
      case TeamColumn::sex: head->setText(t(TextKey::sex)); break;
      case TeamColumn::helper: head->setText(t(TextKey::helper)); break;
      case TeamColumn::category: head->setText(t(TextKey::category)); break;
      case TeamColumn::nominated: head->setText(t(TextKey::nominated)); break;
      case TeamColumn::poc:
        head->setText(t(TextKey::poc));
        head->setToolTip(t(TextKey::pocTitle));
        break;
      case TeamColumn::loanFrom:
        head->setText(t(TextKey::loanFrom));
        head->setToolTip(t(TextKey::loanFromTitle));
        break;
      // The column of delete buttons has no heading.
      case TeamColumn::remove: break;
    }
  }
}

// Lays the whole table out again from m_lines and m_columns, which must already hold the new
// values. Taking items out of the grid deletes only the layout items, not their widgets, so the
// widgets are dealt with one group at a time: links and zone labels are deleted, editors are kept
// or discarded, headers are hidden for reuse.
void TeamCard::rebuild(const TeamCardContext& context) {
  m_built = true;
  while (QLayoutItem* item = m_grid->takeAt(0)) delete item;
  for (QWidget* w : m_transient) {
    w->hide();
    // Deletion waits for the event loop, so a link whose click led to this rebuild outlives its
    // own signal; hiding it keeps it from showing until then.
    w->deleteLater();
  }
  m_transient.clear();
  std::set<std::string> present;
  for (const TeamLine& line : m_lines)
    if (!line.anglerId.empty()) present.insert(line.anglerId);
  for (auto it = m_cells.begin(); it != m_cells.end();) {
    if (present.count(it->first)) {
      it->second->hideAll();
      ++it;
    } else {
      it->second->discard();
      // Erased at once although the editors live on until the event loop, so cellsOf no longer
      // finds them; erase returns the next entry to go on with.
      it = m_cells.erase(it);
    }
  }
  for (auto& [column, head] : m_headers) head->hide();

  const std::vector<TeamColumn> columns = shownColumns(m_columns);
  // A grid keeps its column count and stretches when its items are taken out, so a stretch from
  // the previous layout would otherwise stay.
  for (int col = 0; col < m_grid->columnCount(); ++col) m_grid->setColumnStretch(col, 0);
  for (int col = 0; col < int(columns.size()); ++col) {
    const TeamColumn column = columns[std::size_t(col)];
    // A header label is made the first time its column is shown and found again afterwards, with
    // the null only holding its place until then.
    auto [it, added] = m_headers.try_emplace(column, nullptr);
    if (added) {
      it->second = makePlainLabel(m_table);
      setLook(it->second, TextLook::muted | TextLook::small);
    }
    Qt::Alignment align = Qt::AlignLeft;
    if (column == TeamColumn::affiliationNo || column == TeamColumn::helper || column == TeamColumn::category)
      align = Qt::AlignRight;
    if (column == TeamColumn::nominated || column == TeamColumn::poc) align = Qt::AlignHCenter;
    it->second->setAlignment(align | Qt::AlignVCenter);
    m_grid->addWidget(it->second, 0, col);
    it->second->show();
    if (column == TeamColumn::angler) m_grid->setColumnStretch(col, 1);
  }

  std::vector<int> shaded;
  // Row 0 belongs to the headers, and each line takes exactly one row: an angler followed by two
  // reserves shades rows 2 and 3.
  int row = 1;
  for (const TeamLine& line : m_lines) {
    if (line.kind == TeamLine::Kind::reserve) shaded.push_back(row);
    addLine(row++, line, columns, context);
  }
  m_table->setShadedRows(std::move(shaded));
  // The card's minimum follows the new table at once, not after the next layout pass: the tab
  // sizes its grid of cards from it.
  m_grid->invalidate();
  m_table->updateGeometry();
  body()->invalidate();
}

void TeamCard::addLine(int row, const TeamLine& line, const std::vector<TeamColumn>& columns,
                       const TeamCardContext& context) {
  const int span = int(columns.size());
  // This link spans the whole row from the zone column on, since it belongs to no zone; the angler
  // is accordingly added with a null zone.
  if (line.kind == TeamLine::Kind::addReserve) {
    QPushButton* link = addLink(m_table);
    link->setProperty("reserve", true);
    connect(link, &QPushButton::clicked, this, [this] {
      std::string id = newId();
      // Set before the change is sent, so that an update running within that call already finds
      // the id.
      m_focusNext = id;
      m_editing.changeTeams([id, team = m_teamId](Competition& c) { addAngler(c, id, team, nullptr); });
    });
    m_transient.push_back(link);
    m_grid->addWidget(link, row, 0, 1, span, Qt::AlignLeft);
    link->show();
    return;
  }
  // Only the first line of a zone names it, and that may be an add link when the zone has no
  // angler yet.
  if (line.kind != TeamLine::Kind::reserve && line.firstOfZone) {
    QLabel* zone = makePlainLabel(m_table);
    QFont font = zone->font();
    font.setBold(true);
    zone->setFont(font);
    zone->setText(qs(line.zone));
    m_transient.push_back(zone);
    m_grid->addWidget(zone, row, 0);
    zone->show();
  }
  if (line.kind == TeamLine::Kind::addAngler) {
    QPushButton* link = addLink(m_table);
    // The zone is copied, because the line belongs to m_lines, which an update may replace while
    // the link still exists.
    connect(link, &QPushButton::clicked, this, [this, zone = line.zone] {
      std::string id = newId();
      m_focusNext = id;
      m_editing.changeTeams([id, team = m_teamId, zone](Competition& c) { addAngler(c, id, team, zone); });
    });
    m_transient.push_back(link);
    // Starts at column 1 to leave the zone label its cell, hence one column less in the span.
    m_grid->addWidget(link, row, 1, 1, span - 1, Qt::AlignLeft);
    link->show();
    return;
  }
  AnglerCells& cells = cellsFor(line.anglerId);
  for (int col = 0; col < span; ++col) {
    const TeamColumn column = columns[std::size_t(col)];
    // Outside the reserves the zone's cell is for the label, so the substitute choice is not
    // placed and stays hidden.
    if (column == TeamColumn::zone && line.kind != TeamLine::Kind::reserve) continue;
    QWidget* w = cells.widget(column);
    m_grid->addWidget(w, row, col);
    w->show();
  }
  (void)context;
}

}  // namespace kelvora
