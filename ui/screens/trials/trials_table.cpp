/*
 * Keeps one row of edit fields and figure labels per angler, keyed by the angler's id. Typing
 * leaves through the callbacks in m_edits as a change to apply to the angler, and new figures come
 * in through showTotals. That call renders the heads, updates or creates rows, deletes the rows of
 * absent anglers and then compares m_pending, the wanted order, with m_order, the placed one.
 * placeRows makes the two equal, at once or when the focus leaves the table.
 */
#include "ui/screens/trials/trials_table.h"

#include "core/model/numbers.h"
#include "ui/screens/common/grid_cells.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace kelvora {

namespace {

// Row::cells must list its widgets in this column order, and renderHeads and updateRow address the
// heads by the same fixed numbers.
constexpr int kColumns = 14;
// The four sessions take columns 4 to 7, so session 2 stands in column 6.
constexpr int kSessionColumn = 4;

using grid::makeStrong;
using grid::number;
using grid::qs;
using grid::setTextIfChanged;
using grid::setToolTipIfChanged;

QString dash() { return QStringLiteral("–"); }
QLabel* plainLabel(Qt::Alignment align = Qt::AlignLeft) { return grid::plainLabel({}, align); }

// What a field offers: its lowest and highest value and the step of Up and Down.
struct Bounds {
  double minimum;
  std::optional<double> maximum;
  double step;
};
constexpr Bounds kPlaceBounds{1, std::nullopt, 1};  // a place, and the anglers in the group
constexpr Bounds kTarnbyBounds{0, 100, 0.01};
constexpr Bounds kSelectorsBounds{0, 20, 0.1};

OptionalNumberInput* optionalField(int width, std::optional<Bounds> bounds = std::nullopt) {
  auto* field = new OptionalNumberInput;
  field->setUsualWidth(width);
  if (bounds) field->setBounds(bounds->minimum, bounds->maximum, bounds->step);
  return field;
}

// The tip of a value stored outside its field's bounds, empty inside them.
QString boundsTip(std::optional<double> value, const Bounds& bounds, const Translate& t) {
  // The bounds themselves are allowed: with 0 to 100, a value of 100 gives no tip and 100.5 gives
  // the upper one.
  if (value && *value < bounds.minimum) return t(TextKey::belowMinimum, {{"min", bounds.minimum}});
  if (value && bounds.maximum && *value > *bounds.maximum) return t(TextKey::aboveMaximum, {{"max", *bounds.maximum}});
  return {};
}

// An absent list, a list too short for the session and a null entry all read as no value. The
// session must not be negative, since it is cast to an unsigned index.
std::optional<double> sessionValue(const std::optional<SessionNumbers>& list, int session) {
  if (!list || session >= static_cast<int>(list->size())) return std::nullopt;
  return (*list)[static_cast<std::size_t>(session)];
}

// Creates an empty trial record on first use, so it belongs in edits only; updateRow reads
// angler.trial directly and adds nothing to the model.
AnglerTrial& trialOf(Angler& angler) {
  if (!angler.trial) angler.trial.emplace();
  return *angler.trial;
}

}  // namespace

// Grows a missing or short list first, so that sessions 0 to 3 are valid indexes. Setting session
// 2 to 5 on an absent list gives null, null, 5, null. Clearing a value writes a null in place and
// never shortens the list.
void setSessionNumber(std::optional<SessionNumbers>& list, int session, std::optional<double> value) {
  if (!list) list.emplace();
  if (list->size() < static_cast<std::size_t>(kTrialSessions)) list->resize(kTrialSessions);
  (*list)[static_cast<std::size_t>(session)] = value;
}

// Owns the widgets of one angler's line. They become children of the table when placeRows adds
// them to the grid, yet the row still deletes them itself, which also detaches them from the
// table.
struct TrialsTable::Row {
  struct Session {
    QWidget* cell = nullptr;
    QLabel* zonePeg = nullptr;
    OptionalNumberInput* place = nullptr;
    OptionalNumberInput* of = nullptr;
  };
  std::string anglerId;
  QLabel* position = nullptr;
  QLineEdit* name = nullptr;
  OptionalNumberInput* number = nullptr;
  QWidget* coloursCell = nullptr;
  ValueCombo* colours = nullptr;
  QCheckBox* poc = nullptr;
  std::array<Session, kTrialSessions> sessions;
  OptionalNumberInput* tarnby = nullptr;
  QLabel* ranking = nullptr;
  QLabel* trials = nullptr;
  OptionalNumberInput* selectors = nullptr;
  QLabel* total = nullptr;
  QPushButton* remove = nullptr;

  // Colours and sessions give their container, which takes its inner fields along when it is
  // placed or deleted. A column's widget left out here would be neither placed nor deleted.
  std::array<QWidget*, kColumns> cells() const {
    return {position, name, number, coloursCell, sessions[0].cell, sessions[1].cell, sessions[2].cell,
            sessions[3].cell, tarnby, ranking, trials, selectors, total, remove};
  }
  ~Row() {
    for (QWidget* cell : cells()) delete cell;
  }
};

TrialsTable::TrialsTable(TrialsTableEdits edits, QWidget* parent)
    : QWidget(parent), m_edits(std::move(edits)), m_grid(new QGridLayout(this)) {
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setHorizontalSpacing(6);
  m_grid->setVerticalSpacing(4);
  for (int column = 0; column < kColumns; ++column) {
    QLabel* head = plainLabel();
    setLook(head, TextLook::muted | TextLook::small);
    m_grid->addWidget(head, 0, column);
    m_heads.push_back(head);
  }
  m_grid->setColumnStretch(1, 1);
  // The order follows the totals once the focus has gone elsewhere.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) {
    // Moving between two fields of the table keeps the focus inside, so the rows wait until it
    // lands elsewhere. An empty m_pending leaves nothing to place.
    if (!m_pending.empty() && m_pending != m_order && !hasFocusInside()) placeRows();
  });
}

// Defaulted here because the header only declares Row, and unique_ptr needs the complete type to
// delete it. The rows go before the QWidget base does, so their cells are not deleted twice.
TrialsTable::~TrialsTable() = default;

bool TrialsTable::hasFocusInside() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && isAncestorOf(focus);
}

// Has to run before updateRow, which takes the fields' accessible names from these texts. Column
// 13, the remove button, keeps an empty head.
void TrialsTable::renderHeads(const Translate& t) {
  const auto head = [&](int column, const QString& text, const QString& tip = {}) {
    setTextIfChanged(m_heads[static_cast<std::size_t>(column)], text);
    setToolTipIfChanged(m_heads[static_cast<std::size_t>(column)], tip);
  };
  head(0, t(TextKey::position));
  head(1, t(TextKey::angler));
  // The head is printed over two lines; here it takes one, a hyphen at the break joining the halves.
  head(2, t(TextKey::pdfNo).replace(QStringLiteral("-\n"), QStringLiteral("-")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  head(3, t(TextKey::trialColours));
  // Two sessions make a day: index 1 is day 1, session 2, and index 2 is day 2, session 1.
  for (int session = 0; session < kTrialSessions; ++session)
    head(kSessionColumn + session, t(TextKey::trialSession, {{"day", session / 2 + 1}, {"session", session % 2 + 1}}),
         t(TextKey::trialSessionTitle));
  head(8, t(TextKey::tarnby), t(TextKey::tarnbyTitle));
  head(9, t(TextKey::rankingShort), t(TextKey::trialRankingTitle));
  head(10, t(TextKey::trialsMark));
  head(11, t(TextKey::selectors), t(TextKey::selectorsTitle));
  head(12, t(TextKey::total));
}

// Returns the angler's row, building and connecting it on first use. The map holds it by pointer,
// so the reference stays valid while other rows are added. Values and the read-only state are left
// to updateRow.
TrialsTable::Row& TrialsTable::rowFor(const std::string& anglerId) {
  auto& slot = m_rows[anglerId];
  if (slot) return *slot;
  slot = std::make_unique<Row>();
  Row& row = *slot;
  row.anglerId = anglerId;
  // Handlers keep the id, not a pointer to an Angler that may be gone by the time of the edit.
  // Without an editAngler callback the edit is dropped.
  const auto edit = [this, anglerId](std::function<void(Angler&)> change) {
    if (m_edits.editAngler) m_edits.editAngler(anglerId, std::move(change));
  };

  row.position = plainLabel(Qt::AlignRight);
  makeStrong(row.position);
  row.name = new ElidedLineEdit;
  row.name->setMinimumWidth(130);
  // textEdited fires for typing only, so the setText in updateRow does not come back as an edit.
  connect(row.name, &QLineEdit::textEdited, this, [edit](const QString& text) {
    edit([name = text.toStdString()](Angler& a) { a.name = name; });
  });
  row.number = optionalField(78);
  row.number->setInteger(true);
  connect(row.number, &OptionalNumberInput::valueEdited, this, [edit](std::optional<double> value) {
    edit([value](Angler& a) {
      if (value) a.affiliationNo = static_cast<std::int64_t>(*value);
      else a.affiliationNo.reset();
    });
  });

  row.coloursCell = new QWidget;
  auto* coloursLayout = new QHBoxLayout(row.coloursCell);
  coloursLayout->setContentsMargins(0, 0, 0, 0);
  coloursLayout->setSpacing(6);
  row.colours = new ValueCombo;
  connect(row.colours, &ValueCombo::valueChosen, this, [edit](const QString& value) {
    edit([colours = value.toStdString()](Angler& a) {
      // The dash option carries an empty value and is stored as null, which updateRow shows as the
      // dash again.
      if (colours.empty()) trialOf(a).colours = nullptr;
      else trialOf(a).colours = colours;
    });
  });
  row.poc = new QCheckBox;
  connect(row.poc, &QCheckBox::toggled, this, [edit](bool checked) { edit([checked](Angler& a) { a.poc = checked; }); });
  coloursLayout->addWidget(row.colours);
  coloursLayout->addWidget(row.poc);

  for (int session = 0; session < kTrialSessions; ++session) {
    Row::Session& cell = row.sessions[static_cast<std::size_t>(session)];
    cell.cell = new QWidget;
    auto* layout = new QVBoxLayout(cell.cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    cell.zonePeg = plainLabel();
    setLook(cell.zonePeg, TextLook::muted | TextLook::small);
    layout->addWidget(cell.zonePeg);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(4);
    cell.place = optionalField(42, kPlaceBounds);
    cell.of = optionalField(42, kPlaceBounds);
    auto* slash = plainLabel();
    slash->setText(QStringLiteral("/"));
    fields->addWidget(cell.place);
    fields->addWidget(slash);
    fields->addWidget(cell.of);
    layout->addLayout(fields);
    // Place and group size go to separate lists at the same index: 3 / 12 in session 0 becomes
    // places[0] = 3 and of[0] = 12.
    connect(cell.place, &OptionalNumberInput::valueEdited, this, [edit, session](std::optional<double> value) {
      edit([session, value](Angler& a) { setSessionNumber(trialOf(a).places, session, value); });
    });
    connect(cell.of, &OptionalNumberInput::valueEdited, this, [edit, session](std::optional<double> value) {
      edit([session, value](Angler& a) { setSessionNumber(trialOf(a).of, session, value); });
    });
  }

  row.tarnby = optionalField(58, kTarnbyBounds);
  connect(row.tarnby, &OptionalNumberInput::valueEdited, this, [edit](std::optional<double> value) {
    edit([value](Angler& a) { trialOf(a).tarnby = value ? Nullable<double>(*value) : Nullable<double>(nullptr); });
  });
  row.ranking = plainLabel(Qt::AlignRight);
  row.trials = plainLabel(Qt::AlignRight);
  row.selectors = optionalField(58, kSelectorsBounds);
  connect(row.selectors, &OptionalNumberInput::valueEdited, this, [edit](std::optional<double> value) {
    edit([value](Angler& a) { trialOf(a).selectors = value ? Nullable<double>(*value) : Nullable<double>(nullptr); });
  });
  row.total = plainLabel(Qt::AlignRight);
  makeStrong(row.total);
  row.remove = new QPushButton(QStringLiteral("×"));
  setLook(row.remove, ButtonLook::secondary);
  // The click only reports the id; the row goes when showTotals is given totals without this
  // angler.
  connect(row.remove, &QPushButton::clicked, this, [this, anglerId] {
    if (m_edits.remove) m_edits.remove(anglerId);
  });
  return row;
}

void TrialsTable::showTotals(const Competition& competition, const std::vector<TrialTotal>& totals,
                             const Translate& t, bool readOnly) {
  renderHeads(t);
  std::vector<std::string> order;
  order.reserve(totals.size());
  for (const TrialTotal& total : totals) {
    const Angler* angler = competition.findAngler(total.anglerId);
    // A total without an angler in the competition gets no row, and an earlier row of that id is
    // erased below.
    if (!angler) continue;
    order.push_back(total.anglerId);
    updateRow(rowFor(total.anglerId), *angler, total, t, readOnly);
  }
  // Rows of removed anglers go at once; a removal never happens while typing in them.
  bool removed = false;
  for (auto it = m_rows.begin(); it != m_rows.end();) {
    if (std::find(order.begin(), order.end(), it->first) == order.end()) {
      it = m_rows.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  // From here m_pending and m_rows hold the same ids, which placeRows relies on when it looks up
  // each one.
  m_pending = std::move(order);
  if (removed) std::erase_if(m_order, [this](const std::string& id) { return !m_rows.contains(id); });
  // m_order now holds only ids still wanted, so a different size means rows not yet placed. With a
  // and b placed and b, c, a wanted, 2 against 3 places the rows at once even with the focus
  // inside, as c would otherwise not appear.
  const bool newRows = m_order.size() != m_pending.size();
  if (m_pending != m_order && (newRows || !hasFocusInside())) placeRows();
}

// Takes the placed cells out of the grid and adds them again in the order of m_pending.
// removeWidget only releases a cell from the layout; the widget keeps its value and connections.
void TrialsTable::placeRows() {
  for (const std::string& id : m_order)
    if (auto found = m_rows.find(id); found != m_rows.end())
      for (QWidget* cell : found->second->cells()) m_grid->removeWidget(cell);
  m_order = m_pending;
  int line = 1;
  QWidget* previous = nullptr;
  for (const std::string& id : m_order) {
    const Row& row = *m_rows.at(id);
    const auto cells = row.cells();
    for (int column = 0; column < kColumns; ++column) {
      QWidget* cell = cells[static_cast<std::size_t>(column)];
      // Adding makes the table the parent of a new cell; shown before that, the cell would open as
      // a window of its own.
      m_grid->addWidget(cell, line, column, column == kColumns - 1 ? Qt::AlignLeft : Qt::Alignment());
      cell->show();
    }
    // Tab goes through the rows as they stand.
    const QList<QWidget*> fields = {row.name, row.number, row.colours, row.poc,
                                    row.sessions[0].place, row.sessions[0].of, row.sessions[1].place, row.sessions[1].of,
                                    row.sessions[2].place, row.sessions[2].of, row.sessions[3].place, row.sessions[3].of,
                                    row.tarnby, row.selectors, row.remove};
    for (QWidget* field : fields) {
      // The chain runs across row ends too, so Tab leads from a remove button to the name in the
      // next row.
      if (previous) QWidget::setTabOrder(previous, field);
      previous = field;
    }
    ++line;
  }
}

void TrialsTable::updateRow(Row& row, const Angler& angler, const TrialTotal& total, const Translate& t, bool readOnly) {
  setTextIfChanged(row.position, number(total.position));
  const QString name = qs(angler.name);
  // While the name has the focus, its text and cursor stay as typed, even if the model differs.
  if (!row.name->hasFocus() && row.name->text() != name) {
    row.name->setText(name);
    row.name->setCursorPosition(0);  // the start of a long name shows, not its end
  }
  row.name->setReadOnly(readOnly);
  // Each field is named by its column's head.
  row.name->setAccessibleName(m_heads[1]->text());
  row.number->setLabel(m_heads[2]->text());
  row.colours->setAccessibleName(m_heads[3]->text());
  row.tarnby->setLabel(m_heads[8]->text());
  row.selectors->setLabel(m_heads[11]->text());
  row.number->setValue(angler.affiliationNo ? std::optional<double>(static_cast<double>(*angler.affiliationNo)) : std::nullopt);
  row.number->setReadOnly(readOnly);

  const std::optional<AnglerTrial>& trial = angler.trial;
  // Item 0 is the dash, so item 1 is the first translated choice, and a different text there means
  // the language has changed. The list is refilled only then; the stored values do not depend on
  // the language.
  if (row.colours->count() == 0 || row.colours->itemText(1) != t(TextKey::colours_protea)) {
    row.colours->setOptions({{QString(), dash()},
                             {QStringLiteral("protea"), t(TextKey::colours_protea)},
                             {QStringLiteral("norvak"), t(TextKey::colours_norvak)},
                             {QStringLiteral("trevan"), t(TextKey::colours_trevan)}});
  }
  row.colours->setCurrentValue(trial && trial->colours ? qs(*trial->colours) : QString());
  row.colours->setEnabled(!readOnly);
  row.poc->setText(t(TextKey::poc));
  showChecked(row.poc, angler.isPoc());
  row.poc->setEnabled(!readOnly);

  for (int session = 0; session < kTrialSessions; ++session) {
    Row::Session& cell = row.sessions[static_cast<std::size_t>(session)];
    const std::optional<int> zone = trialZoneForSession(angler, session);
    QString line;
    // For zone 2, sub 1 and peg 14 the text after the zone word is 2.1 · 14, and a missing peg
    // shows as a dash. Without a zone the label is hidden.
    if (zone) {
      line = t(TextKey::zone) + QLatin1Char(' ') + QString::number(*zone);
      if (trial && trial->sub) line += QLatin1Char('.') + number(*trial->sub);
      const std::optional<double> peg = trial ? sessionValue(trial->pegs, session) : std::nullopt;
      line += QStringLiteral(" · ") + (peg ? number(*peg) : dash());
    }
    setTextIfChanged(cell.zonePeg, line);
    cell.zonePeg->setVisible(zone.has_value());
    setToolTipIfChanged(cell.zonePeg, t(TextKey::trialZonePeg));
    cell.place->setValue(trial ? sessionValue(trial->places, session) : std::nullopt);
    cell.of->setValue(trial ? sessionValue(trial->of, session) : std::nullopt);
    // The tip judges what the field holds, so setValue has to come first.
    setToolTipIfChanged(cell.place, boundsTip(cell.place->value(), kPlaceBounds, t));
    setToolTipIfChanged(cell.of, boundsTip(cell.of->value(), kPlaceBounds, t));
    cell.place->setLabel(m_heads[std::size_t(kSessionColumn + session)]->text());
    cell.of->setLabel(t(TextKey::trialOf));
    cell.place->setReadOnly(readOnly);
    cell.of->setReadOnly(readOnly);
  }

  row.tarnby->setValue(trial ? trial->tarnby.get() : std::nullopt);
  setToolTipIfChanged(row.tarnby, boundsTip(row.tarnby->value(), kTarnbyBounds, t));
  row.tarnby->setReadOnly(readOnly);
  // shareFrom tells which mark the share was taken from; with none there is a dash, not a 0 that
  // could pass for a score.
  if (!total.shareFrom) {
    setTextIfChanged(row.ranking, dash());
    setToolTipIfChanged(row.ranking, t(TextKey::trialNoRanking));
  } else {
    const bool fromTarnby = *total.shareFrom == TrialShareFrom::Tarnby;
    // A T marks a share taken from the Tarnby point. The tip shows the sum behind it: a counting
    // mark of 75 reads 75 × 40%, which is 30.
    setTextIfChanged(row.ranking, number(total.rankingShare) + (fromTarnby ? QStringLiteral(" T") : QString()));
    const double counting = fromTarnby ? total.tarnby.value_or(0) : total.ranking.value_or(0);
    QString tip = number(counting) + QStringLiteral(" × 40% (") +
                  t(fromTarnby ? TextKey::tarnby : TextKey::rankingShort) + QLatin1Char(')');
    if (total.ranking) tip += QStringLiteral(" · ") + t(TextKey::rankingShort) + QLatin1Char(' ') + number(*total.ranking);
    setToolTipIfChanged(row.ranking, tip);
  }
  setTextIfChanged(row.trials, total.trials ? number(*total.trials) : dash());

  row.selectors->setValue(trial ? trial->selectors.get() : std::nullopt);
  row.selectors->setReadOnly(readOnly);
  // This minimum depends on the angler, unlike the field's fixed 0 to 20. If it is 10, a mark of 8
  // is flagged although the field allows it, and this tip takes precedence over the bounds tip. A
  // missing mark is not flagged.
  const double minimum = selectorsMinimumFor(angler);
  const bool low = total.selectors && *total.selectors < minimum;
  row.selectors->setFlagged(low);
  setToolTipIfChanged(row.selectors, low ? t(TextKey::selectorsLow, {{"min", minimum}})
                                         : boundsTip(row.selectors->value(), kSelectorsBounds, t));
  setTextIfChanged(row.total, number(total.total));
  row.remove->setEnabled(!readOnly);
  row.remove->setAccessibleName(t(TextKey::delete_));
}

// Sessions are named with their index, place0 to place3 and of0 to of3. An unknown angler or name
// gives null. The row owns the widget, so the pointer must not outlive the row.
QWidget* TrialsTable::field(const std::string& anglerId, const QString& name) const {
  const auto found = m_rows.find(anglerId);
  if (found == m_rows.end()) return nullptr;
  const Row& row = *found->second;
  if (name == QStringLiteral("name")) return row.name;
  if (name == QStringLiteral("number")) return row.number;
  if (name == QStringLiteral("colours")) return row.colours;
  if (name == QStringLiteral("poc")) return row.poc;
  if (name == QStringLiteral("tarnby")) return row.tarnby;
  if (name == QStringLiteral("selectors")) return row.selectors;
  if (name == QStringLiteral("remove")) return row.remove;
  for (int session = 0; session < kTrialSessions; ++session) {
    if (name == QStringLiteral("place%1").arg(session)) return row.sessions[static_cast<std::size_t>(session)].place;
    if (name == QStringLiteral("of%1").arg(session)) return row.sessions[static_cast<std::size_t>(session)].of;
  }
  return nullptr;
}

// Works like field, for the figure labels; a zonePeg label is returned even while hidden.
QLabel* TrialsTable::label(const std::string& anglerId, const QString& name) const {
  const auto found = m_rows.find(anglerId);
  if (found == m_rows.end()) return nullptr;
  const Row& row = *found->second;
  if (name == QStringLiteral("position")) return row.position;
  if (name == QStringLiteral("ranking")) return row.ranking;
  if (name == QStringLiteral("trials")) return row.trials;
  if (name == QStringLiteral("total")) return row.total;
  for (int session = 0; session < kTrialSessions; ++session)
    if (name == QStringLiteral("zonePeg%1").arg(session)) return row.sessions[static_cast<std::size_t>(session)].zonePeg;
  return nullptr;
}

}  // namespace kelvora
