/*
 * Builds the fields of a rules form and the small text and key helpers they rest on. Data runs in
 * a circle: a setter stores a copy of its part of the rules and brings the widgets in line, a
 * user's action changes a second copy and emits it, and the stored copy moves on only when the
 * owner calls the setter again. Rotation days and handicap rows are reused from one setter call to
 * the next, and their handlers find the entry by position. The tie-breaker list draws all its
 * lines anew instead and then puts the focus back. The test calculator emits nothing: it works out
 * its result from its own inputs and the rules it was last given.
 */
#include "ui/screens/rules/rules_fields.h"

#include "core/model/numbers.h"
#include "core/model/team.h"
#include "core/scoring/catch_arithmetic.h"
#include "ui/texts/language.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_after_removal.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/model/rotation.h"

namespace kelvora {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The visible text is a bare symbol, so the accessible name carries the meaning for screen
// readers. The parent owns the button and deletes it with itself.
QPushButton* smallButton(const QString& text, const QString& accessible, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  setLook(button, ButtonLook::secondary);
  button->setAccessibleName(accessible);
  return button;
}

QString addText(const Translate& t) { return QStringLiteral("+ ") + t(TextKey::addRow); }

}  // namespace

double fractionToPercent(double fraction) { return std::floor(fraction * 10000 + 0.5) / 100; }

// The pattern is built once and shared by all calls. "a, b;;c" gives A, B, C; blank text gives an
// empty list, and a zone typed twice is kept twice.
std::vector<std::string> zonesFromText(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
  std::vector<std::string> zones;
  for (const QString& piece : text.toUpper().split(separators, Qt::SkipEmptyParts))
    zones.push_back(piece.toStdString());
  return zones;
}

// Counting starts at 0, so an empty table, or one with only negative or unreadable keys, gives
// "1". The fraction is cut before adding: keys 5 and 7.5 give 7 + 1, so "8".
std::string nextHandicapKey(const HandicapTable& table) {
  double largest = 0;
  for (const auto& [key, value] : table)
    largest = std::max(largest, parseDecimal(key, true).value_or(0));
  return formatNumber(std::floor(largest) + 1, 0);
}

// An unknown key, or a rename to itself, returns the table unchanged. The value pointer leads into
// the table passed in, which stays untouched while the new one is filled.
HandicapTable renameHandicapKey(const HandicapTable& table, const std::string& from,
                                const std::string& to) {
  HandicapTable renamed;
  const double* value = table.find(from);
  if (!value || from == to) return table;
  for (const auto& [key, fraction] : table)
    renamed.set(key == from ? to : key, fraction);
  // Needed when the target key already exists further on. Renaming 2 to 5 in {2: a, 5: b} writes 5
  // = a and then 5 = b in the loop; this last write brings back a, the value of the renamed entry.
  renamed.set(to, *value);
  return renamed;
}

// Counting alone is not enough once a column has been deleted: with group1 and group3 left, the
// first try is group3, which is taken, so the result is group4. The loop ends because only
// finitely many ids can be taken.
std::string newCatchGroupId(const std::vector<CatchGroup>& groups) {
  for (std::size_t n = groups.size() + 1;; ++n) {
    const std::string id = "group" + std::to_string(n);
    if (std::none_of(groups.begin(), groups.end(), [&](const CatchGroup& g) { return g.id == id; }))
      return id;
  }
}

// QLineEdit::setText moves the cursor and clears the undo history, so it is called only when the
// text differs and nobody is typing in the field.
void setTextKeepingTyping(QLineEdit* edit, const QString& text) {
  if (edit->hasFocus() || edit->text() == text) return;
  edit->setText(text);
  edit->setCursorPosition(0);  // a long text shows from its start
}

// Plain text keeps characters such as < in a message from being read as markup. The label starts
// hidden so that it takes no room before the first setIssues.
IssueLines::IssueLines(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setLook(this, TextLook::small | TextLook::error);
  hide();
}

void IssueLines::setIssues(const std::vector<RuleIssue>& issues, const LanguageProvider* language) {
  const Translate t = translatorOf(language);
  QStringList lines;
  for (const auto& issue : issues) lines << t(qs(issue.message));
  setText(lines.join(QLatin1Char('\n')));
  setVisible(!lines.isEmpty());
}

RotationEditor::RotationEditor(const LanguageProvider* language, QWidget* parent)
    : QWidget(parent), m_language(language), m_first(new QLabel(this)) {
  // Many days wrap onto further lines instead of squeezing every choice.
  auto* flow = new FlowLayout(this, 6);
  m_first->setTextFormat(Qt::PlainText);
  QFont bold = m_first->font();
  bold.setBold(true);
  m_first->setFont(bold);
  flow->addWidget(m_first);
}

// Without a day or a zone the rotation is left empty, and sync then shows nothing. This also keeps
// the zone count sync divides by above zero: a rotation with entries implies at least one zone.
void RotationEditor::setRules(const RuleSet& rules) {
  const auto& s = rules.structure;
  m_zones = s.zones;
  m_rotation = s.days >= 1 && !m_zones.empty()
                   ? extendRotation(s.rotation, s.days, static_cast<int>(m_zones.size()))
                   : std::vector<int>{};
  sync();
}

// Brings the day widgets in line with m_rotation: drops or adds at the end, then refreshes all of
// them. Widgets that stay are reused, so a choice the user has just made is not destroyed under
// the focus.
void RotationEditor::sync() {
  const std::size_t wanted = m_rotation.empty() ? 0 : m_rotation.size() - 1;
  while (m_days.size() > wanted) {
    // The step widget is the parent of the arrow and the choice, so deleting it removes both and
    // takes them out of the flow layout.
    delete m_days.back().first;
    m_days.pop_back();
  }
  while (m_days.size() < wanted) {
    // The arrow stays with the day it leads to when the line wraps.
    auto* step = new QWidget(this);
    auto* row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("→"), step));
    auto* choice = new ValueCombo(step);
    row->addWidget(choice);
    // Fixed for the life of the widget, which holds because days are added and dropped only at the
    // end. The first choice gets index 1, which is day 2, since index 0 is the fixed first day.
    const std::size_t day = m_days.size() + 1;  // index into the rotation
    // Reads m_rotation at the time of the choice, not as it was when the widget was made. Only a
    // copy is changed; the field itself follows when setRules is called again.
    connect(choice, &ValueCombo::valueChosen, this, [this, day](const QString& value) {
      std::vector<int> rotation = m_rotation;
      rotation[day] = value.toInt();
      Q_EMIT rotationEdited(rotation);
    });
    layout()->addWidget(step);
    step->show();
    m_days.emplace_back(step, choice);
  }
  m_first->setVisible(!m_rotation.empty());
  if (m_rotation.empty()) return;
  m_first->setText(qs(m_zones.front()));
  // Each option carries the zone's position as its value, so two zones with the same letters
  // remain separate choices.
  QList<std::pair<QString, QString>> options;
  for (std::size_t i = 0; i < m_zones.size(); ++i)
    options.append({QString::number(i), qs(m_zones[i])});
  const Translate t = translatorOf(m_language);
  const int zoneCount = static_cast<int>(m_zones.size());
  for (std::size_t i = 0; i < m_days.size(); ++i) {
    ValueCombo* choice = m_days[i].second;
    choice->setOptions(options);
    // Brings any number into the range of the zones, negative ones included, as % keeps the sign
    // in C++. With 3 zones, 4 gives 1, and -1 gives -1 + 3 = 2.
    const int index = ((m_rotation[i + 1] % zoneCount) + zoneCount) % zoneCount;
    choice->setCurrentValue(QString::number(index));
    choice->setAccessibleName(t(TextKey::day) + QLatin1Char(' ') + QString::number(i + 2));
  }
}

// Qt reports the end of editing both on Enter and on leaving the field. Comparing with the zones
// last set keeps untouched or merely reformatted text from being reported as a change.
ZonesInput::ZonesInput(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::editingFinished, this, [this] {
    auto zones = zonesFromText(text());
    if (zones != m_zones) Q_EMIT zonesEdited(zones);
  });
}

// The zones are stored even when the text is left alone, since the editing handler compares with
// them. Text such as "a b" stays as typed for the zones A and B, because it reads as the same
// list.
void ZonesInput::setZones(const std::vector<std::string>& zones) {
  m_zones = zones;
  if (hasFocus() || zonesFromText(text()) == zones) return;
  QStringList joined;
  for (const auto& zone : zones) joined << qs(zone);
  setText(joined.join(QStringLiteral(", ")));
}

// Grid row 0 holds the two headings, so entry n of the table sits in grid row n + 1. The add
// button puts in a zero entry under a fresh key and emits the table; its row appears when setTable
// is called with it.
HandicapTableEditor::HandicapTableEditor(const LanguageProvider* language, QWidget* parent)
    : QWidget(parent),
      m_language(language),
      m_grid(new QGridLayout),
      m_title(new QLabel(this)),
      m_percentHead(new QLabel(QStringLiteral("%"), this)),
      m_add(new QPushButton(this)),
      m_issues(new IssueLines(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setLook(m_title, TextLook::muted);
  setLook(m_percentHead, TextLook::muted);
  m_grid->setHorizontalSpacing(6);
  m_grid->addWidget(m_title, 0, 0);
  m_grid->addWidget(m_percentHead, 0, 1);
  column->addLayout(m_grid);
  setLook(m_add, ButtonLook::link);
  column->addWidget(m_add, 0, Qt::AlignLeft);
  column->addWidget(m_issues);
  connect(m_add, &QPushButton::clicked, this, [this] {
    HandicapTable table = m_table;
    table.set(nextHandicapKey(table), 0.0);
    Q_EMIT tableEdited(table);
  });
}

void HandicapTableEditor::setTitle(const QString& title) { m_title->setText(title); }

// Appends the widgets for one more entry, without content; setTable fills them. The handlers keep
// the row's index, not its key, so a row goes on working after a rename or when another entry
// moves up into it. This needs the rows to follow the table's order and to be removed only from
// the end.
void HandicapTableEditor::addRowWidgets() {
  const int index = static_cast<int>(m_rows.size());
  Row row{new QLineEdit(this), new NumberInput(this), nullptr};
  row.remove = smallButton(QStringLiteral("×"), {}, this);
  row.key->setMaximumWidth(90);
  row.percent->setNegative(true);
  row.percent->setShowZero(true);
  row.percent->setUsualWidth(110);
  connect(row.key, &QLineEdit::editingFinished, this, [this, index] {
    const std::string from = std::next(m_table.begin(), index)->first;
    const std::string to = m_rows[index].key->text().toStdString();
    if (to != from) Q_EMIT tableEdited(renameHandicapKey(m_table, from, to));
  });
  // The field works in percent and the table in fractions: an entered -9 is stored as -0.09. The
  // entry is changed in place, so its key and position stay.
  connect(row.percent, &NumberInput::valueEdited, this, [this, index](double percent) {
    HandicapTable table = m_table;
    std::next(table.begin(), index)->second = percent / 100;
    Q_EMIT tableEdited(table);
  });
  // The key is looked up in m_table while the entry is erased from the copy, so the lookup does
  // not depend on what is being changed.
  connect(row.remove, &QPushButton::clicked, this, [this, index] {
    HandicapTable table = m_table;
    table.erase(std::next(m_table.begin(), index)->first);
    Q_EMIT tableEdited(table);
    // The row that moved up, else the add button.
    const auto at = static_cast<std::size_t>(index);
    focusAfterRemoval({at < m_rows.size() ? m_rows[at].remove : nullptr, m_add});
  });
  m_grid->addWidget(row.key, index + 1, 0);
  m_grid->addWidget(row.percent, index + 1, 1);
  m_grid->addWidget(row.remove, index + 1, 2);
  // Shown now rather than on the next pass of the event loop, so the row takes input at once.
  for (QWidget* w : {static_cast<QWidget*>(row.key), static_cast<QWidget*>(row.percent), static_cast<QWidget*>(row.remove)})
    w->show();
  m_rows.push_back(row);
}

// Surplus rows go from the end whichever entry was deleted; the loop below then writes the
// remaining entries into the remaining rows from the top. Deleting the first of three entries
// drops the third row's widgets and moves two entries up.
void HandicapTableEditor::setTable(const HandicapTable& table, const std::vector<RuleIssue>& issues) {
  m_table = table;
  while (m_rows.size() > table.size()) {
    delete m_rows.back().key;
    delete m_rows.back().percent;
    delete m_rows.back().remove;
    m_rows.pop_back();
  }
  while (m_rows.size() < table.size()) addRowWidgets();
  const Translate t = translatorOf(m_language);
  std::size_t i = 0;
  for (const auto& [key, fraction] : table) {
    Row& row = m_rows[i++];
    // A key being typed is left alone, so an update arriving from elsewhere does not overwrite it.
    setTextKeepingTyping(row.key, qs(key));
    row.percent->setValue(fractionToPercent(fraction));
    row.key->setAccessibleName(m_title->text());
    row.percent->setLabel(m_title->text() + QLatin1Char(' ') + qs(key));
    row.remove->setAccessibleName(t(TextKey::delete_));
  }
  m_add->setText(addText(t));
  m_issues->setIssues(issues, m_language);
}

TieBreakerList::TieBreakerList(const LanguageProvider* language, QStringList options,
                               QWidget* parent)
    : QWidget(parent),
      m_language(language),
      m_options(std::move(options)),
      m_lines(new QVBoxLayout),
      m_add(new ElidedCombo(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_lines->setSpacing(4);
  column->addLayout(m_lines);
  column->addWidget(m_add, 0, Qt::AlignLeft);
  scrollPageUnlessFocused(m_add);
  // The first item is only the caption and has empty data, so choosing it adds nothing. The value
  // is read before the index goes back to the caption, which makes the box ready for the next
  // choice.
  connect(m_add, &QComboBox::activated, this, [this](int index) {
    const QString value = m_add->itemData(index).toString();
    m_add->setCurrentIndex(0);
    if (value.isEmpty()) return;
    Q_EMIT valuesEdited(m_values + QStringList{value});
  });
}

// Equal values return early, which keeps the buttons and their focus. m_built lets the very first
// call through even with an empty list, so that the add box gets filled. After a change of
// language the values are equal too, so new texts need refresh().
void TieBreakerList::setValues(const QStringList& values) {
  if (m_built && values == m_values) return;
  m_values = values;
  m_built = true;
  rebuild();
}

void TieBreakerList::focusButton(int line, int which) {
  const auto at = static_cast<std::size_t>(line);
  const auto button = [&](std::size_t l, int w) { return l < m_buttons.size() ? m_buttons[l][std::size_t(w)] : nullptr; };
  // An arrow at the end of the list is disabled: then the other one.
  focusAfterRemoval({button(at, which), button(at, which == 0 ? 1 : which == 1 ? 0 : 2), m_add,
                     at > 0 ? button(at - 1, 2) : nullptr});
}

void TieBreakerList::rebuild() {
  // The stored pointers go first, since the buttons they lead to are deleted with their lines just
  // below.
  m_buttons.clear();
  // An item taken from a layout belongs to the caller, and deleting it does not delete its widget,
  // so both are deleted here.
  while (QLayoutItem* item = m_lines->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const Translate t = translatorOf(m_language);
  const int count = static_cast<int>(m_values.size());
  for (int i = 0; i < count; ++i) {
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* text = new QLabel(QString::number(i + 1) + QStringLiteral(". ") +
                                t.value(ValueFamily::tieBreaker, m_values[i]),
                            line);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1);
    auto* up = smallButton(QStringLiteral("↑"), QStringLiteral("↑"), line);
    auto* down = smallButton(QStringLiteral("↓"), QStringLiteral("↓"), line);
    auto* remove = smallButton(QStringLiteral("×"), t(TextKey::delete_), line);
    up->setEnabled(i > 0);
    down->setEnabled(i + 1 < count);
    // Returns a changed copy of the values and leaves m_values as it is. The up and down handlers
    // hold this helper by value, as they outlive the loop that made it.
    const auto swapped = [this](int a, int b) {
      QStringList values = m_values;
      values.swapItemsAt(a, b);
      return values;
    };
    // The lines are drawn anew: the focus follows the moved entry, or goes to the line that
    // took the removed one's place.
    connect(up, &QPushButton::clicked, this, [=, this] {
      Q_EMIT valuesEdited(swapped(i, i - 1));
      focusButton(i - 1, 0);
    });
    connect(down, &QPushButton::clicked, this, [=, this] {
      Q_EMIT valuesEdited(swapped(i, i + 1));
      focusButton(i + 1, 1);
    });
    connect(remove, &QPushButton::clicked, this, [this, i] {
      QStringList values = m_values;
      values.removeAt(i);
      Q_EMIT valuesEdited(values);
      focusButton(i, 2);
    });
    row->addWidget(up);
    row->addWidget(down);
    row->addWidget(remove);
    m_lines->addWidget(line);
    line->show();
    m_buttons.push_back({up, down, remove});
  }
  m_add->setAccessibleName(t(TextKey::addTieBreaker));
  // Refilling sends no activated signal, which Qt keeps for choices by the user, so the add
  // handler does not run here.
  m_add->clear();
  m_add->addItem(QStringLiteral("+ ") + t(TextKey::addTieBreaker), QString());
  for (const QString& option : m_options)
    if (!m_values.contains(option)) m_add->addItem(t.value(ValueFamily::tieBreaker, option), option);
  // The caption always counts as one item, so the box shows only while at least one option is
  // still missing from the list.
  m_add->setVisible(m_add->count() > 1);
}

// Starts with 10 fish and a weight of 5, so there is a catch to calculate with at once. The result
// stays empty until the first setRules, which supplies the rules and the texts.
TestCalculator::TestCalculator(const LanguageProvider* language, QWidget* parent)
    : QWidget(parent),
      m_language(language),
      m_fish(new NumberInput(this)),
      m_weight(new NumberInput(this)),
      m_helperLabel(new QLabel(this)),
      m_helper(new ValueCombo(this)),
      m_result(new QLabel(this)),
      m_fishLabel(new QLabel(this)),
      m_weightLabel(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* inputs = new QGridLayout;
  inputs->setHorizontalSpacing(12);
  inputs->addWidget(m_fishLabel, 0, 0);
  inputs->addWidget(m_fish, 1, 0);
  inputs->addWidget(m_weightLabel, 0, 1);
  inputs->addWidget(m_weight, 1, 1);
  inputs->addWidget(m_helperLabel, 0, 2);
  inputs->addWidget(m_helper, 1, 2);
  inputs->setColumnStretch(3, 1);
  column->addLayout(inputs);
  column->addWidget(m_result);
  m_fish->setInteger(true);
  m_fish->setShowZero(true);
  m_fish->setValue(10);
  m_weight->setShowZero(true);
  m_weight->setValue(5);
  m_helper->setCurrentValue(QString());
  m_result->setTextFormat(Qt::RichText);
  m_result->setWordWrap(true);
  connect(m_fish, &NumberInput::valueEdited, this, &TestCalculator::recompute);
  connect(m_weight, &NumberInput::valueEdited, this, &TestCalculator::recompute);
  // No owner hands this choice back, unlike in the other fields, so the calculator sets it itself
  // before calculating.
  connect(m_helper, &ValueCombo::valueChosen, this, [this](const QString& value) {
    m_helper->setCurrentValue(value);
    recompute();
  });
}

// Takes over the rules and the texts together, so it also serves after a change of language. The
// helper choices are the keys of the rules' own rating table, led by an empty one for no helper.
void TestCalculator::setRules(const RuleSet& rules, bool withHelper) {
  m_rules = rules;
  m_withHelper = withHelper;
  const Translate t = translatorOf(m_language);
  m_fishLabel->setText(t(TextKey::fish));
  m_weightLabel->setText(t(TextKey::weight));
  m_helperLabel->setText(t(TextKey::helper));
  m_fish->setLabel(t(TextKey::fish));
  m_weight->setLabel(t(TextKey::weight));
  m_helper->setAccessibleName(t(TextKey::helper));
  QList<std::pair<QString, QString>> options{{QString(), QStringLiteral("–")}};
  for (const auto& entry : rules.handicaps.helperRating)
    options.append({qs(entry.first), qs(entry.first)});
  m_helper->setOptions(options);
  m_helperLabel->setVisible(withHelper);
  m_helper->setVisible(withHelper);
  recompute();
}

// Uses a made-up angler with at most a helper rating. Hiding the helper box leaves its value in
// place, so m_withHelper decides whether it counts.
void TestCalculator::recompute() {
  const Translate t = translatorOf(m_language);
  const double points = catchPointsFor(m_rules, m_fish->value(), m_weight->value());
  Angler angler;
  const QString key = m_withHelper ? m_helper->currentValue().value_or(QString()) : QString();
  if (const auto rating = parseDecimal(key.toStdString(), true); rating && !key.isEmpty())
    angler.helperRating = *rating;
  const double handicap = handicapFraction(m_rules, &angler);
  const auto bold = [](double value) {
    return QStringLiteral("<b>") + qs(formatNumber(value, 3)) + QStringLiteral("</b>");
  };
  QString text = t(TextKey::catchPoints).toHtmlEscaped() + QStringLiteral(": ") + bold(points);
  if (handicap != 0) {
    text += QStringLiteral(" · ") + qs(formatNumber(fractionToPercent(handicap))) +
            QStringLiteral("% → ") + t(TextKey::adjusted).toHtmlEscaped() + QStringLiteral(": ") +
            bold(points + points * handicap);
  }
  m_result->setText(text);
}

// Takes out the bold tags, the only ones recompute writes, so that callers can compare the plain
// wording.
QString TestCalculator::resultText() const {
  QString plain = m_result->text();
  plain.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
  return plain;
}

}  // namespace kelvora
