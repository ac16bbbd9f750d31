/*
 * Holds the input widgets of one angler's row in the teams table and links them to the data. A
 * user's change goes out through the edit callback as a small function that alters an Angler; the
 * cells do not touch the data themselves. The way back is update(), which brings the widgets in
 * line with an Angler and its context, mostly writing just what differs. The widgets are children
 * of the table, not of this object, so discard() has to be used to remove a row.
 */
#include "ui/screens/teams/angler_cells.h"

#include "core/championships/entry_checks.h"
#include "core/model/json.h"
#include "core/model/numbers.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/theme.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace kelvora {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// No value gives the empty key, which is the dash's entry in the list, and not an empty optional.
std::optional<QString> numberKey(const Nullable<double>& value) {
  if (!value) return QString();  // "–"
  return qs(formatJsNumber(*value));
}

// The way back from a key: the empty key and text that is no number both become null, so choosing
// the dash clears the value.
Nullable<double> numberOfKey(const QString& key) {
  const auto number = parseDecimal(key.toStdString(), true);
  if (key.isEmpty() || !number) return nullptr;
  return *number;
}

// Includes the columns a championship may leave out, because hideAll() and holds() walk this list.
// A column missing here would stay visible when the row is hidden.
constexpr TeamColumn kEveryColumn[] = {TeamColumn::zone,      TeamColumn::angler,    TeamColumn::affiliationNo,
                                       TeamColumn::birthDate, TeamColumn::sex,       TeamColumn::helper,
                                       TeamColumn::category,  TeamColumn::nominated, TeamColumn::poc,
                                       TeamColumn::loanFrom,  TeamColumn::remove};

// A check box centred in its cell.
QWidget* centred(QCheckBox* box, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box, 0, Qt::AlignCenter);
  return cell;
}

}  // namespace

// Measures a combo box that is never shown. ensurePolished() applies the style first, as the size
// hint would otherwise miss its font and padding.
int substituteChoiceWidth(const QString& reserveLabel) {
  ValueCombo probe;
  probe.setOptions({{QString(), reserveLabel}});
  probe.ensurePolished();
  return probe.sizeHint().width();
}

// The result's order is the order on screen. With birthDate and loan alone switched on it gives
// zone, angler, affiliationNo, birthDate, nominated, loanFrom, remove.
std::vector<TeamColumn> shownColumns(const TeamsColumns& columns) {
  std::vector<TeamColumn> shown{TeamColumn::zone, TeamColumn::angler, TeamColumn::affiliationNo};
  if (columns.birthDate) shown.push_back(TeamColumn::birthDate);
  if (columns.sex) shown.push_back(TeamColumn::sex);
  if (columns.helper) shown.push_back(TeamColumn::helper);
  if (columns.category) shown.push_back(TeamColumn::category);
  shown.push_back(TeamColumn::nominated);
  if (columns.poc) shown.push_back(TeamColumn::poc);
  if (columns.loan) shown.push_back(TeamColumn::loanFrom);
  shown.push_back(TeamColumn::remove);
  return shown;
}

ComboOptions handicapOptions(const HandicapTable& table) {
  // The table's key serves as both value and caption. update() looks a rating up by its text from
  // numberKey(), so the keys must be written as formatJsNumber writes them.
  ComboOptions options{{QString(), QStringLiteral("\u2013")}};
  for (const auto& [key, value] : table) options.append({qs(key), qs(key)});
  return options;
}

AnglerCells::AnglerCells(std::string anglerId, QWidget* table, const Clock& clock,
                         std::function<void(std::function<void(Angler&)>)> edit,
                         std::function<void(int)> substitute, std::function<void()> remove)
    : QObject(table),
      m_id(std::move(anglerId)),
      m_substitute(new ValueCombo(table)),
      m_name(new ElidedLineEdit(table)),
      m_affiliation(new NumberInput(table)),
      m_birthDate(new DateField(clock, table)),
      m_sex(new ValueCombo(table)),
      m_helper(new ValueCombo(table)),
      m_category(new ValueCombo(table)),
      m_nominated(new QCheckBox),
      m_poc(new QCheckBox),
      m_loan(new SuggestField(table)),
      m_remove(new QPushButton(QStringLiteral("\u00D7"), table)) {
  // The two check boxes are made without a parent; the layout in centred() gives them to their
  // cell. From then on it is the cell that is placed, hidden and deleted.
  m_nominatedCell = centred(m_nominated, table);
  m_pocCell = centred(m_poc, table);
  m_name->setMinimumWidth(kLeastNameWidth);
  // The choice shows "Reserve" and is as wide as that (set with the texts); its list is as wide
  // as its longest entry.
  m_substitute->fitCharacters(1);
  m_substitute->setListShowsWholeEntries(true);
  m_affiliation->setInteger(true);
  m_affiliation->setAlignment(Qt::AlignRight);
  m_affiliation->setUsualWidth(84);
  // The lambda is called on the spot, so the list is built once per row. A string_view need not
  // end in a zero byte, hence the explicit size.
  m_loan->setSuggestions([] {
    QStringList names;
    for (std::string_view name : provinceNames()) names.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    return names;
  }());
  // With a font of 14 pixels the field is 126 pixels wide.
  m_loan->setFixedWidth(QFontInfo(m_loan->font()).pixelSize() * 9);  // 9 em
  setLook(m_remove, ButtonLook::linkDanger);
  m_remove->setCursor(Qt::PointingHandCursor);
  m_remove->setMinimumWidth(m_remove->fontMetrics().horizontalAdvance(m_remove->text()) + 8);

  // textEdited reports typing but not setText(), so update() can write the name without calling
  // edit again. The text is copied into the function, which may thus run after this handler has
  // returned.
  connect(m_name, &QLineEdit::textEdited, this, [edit](const QString& text) {
    edit([name = text.toStdString()](Angler& a) { a.name = name; });
  });
  connect(m_affiliation, &NumberInput::valueEdited, this, [edit](double value) {
    edit([value](Angler& a) {
      // 0 stands for no number, matching update(), which shows a missing one as 0. A value that is
      // not finite must not reach the cast, whose result would be undefined.
      if (value == 0 || !std::isfinite(value)) a.affiliationNo.reset();
      else a.affiliationNo = static_cast<std::int64_t>(value);
    });
  });
  connect(m_birthDate, &DateField::isoDateEdited, this, [edit](const std::optional<QString>& iso) {
    edit([date = iso ? std::optional(iso->toStdString()) : std::nullopt](Angler& a) { a.birthDate = date; });
  });
  connect(m_sex, &ValueCombo::valueChosen, this, [edit](const QString& value) {
    // The empty key is the dash and clears the field instead of storing an empty string.
    edit([sex = value.toStdString()](Angler& a) {
      if (sex.empty()) a.sex.reset();
      else a.sex = sex;
    });
  });
  connect(m_helper, &ValueCombo::valueChosen, this,
          [edit](const QString& key) { edit([n = numberOfKey(key)](Angler& a) { a.helperRating = n; }); });
  connect(m_category, &ValueCombo::valueChosen, this,
          [edit](const QString& key) { edit([n = numberOfKey(key)](Angler& a) { a.category = n; }); });
  // Unlike textEdited, toggled also reports a state set from code; update() sets both boxes
  // through showChecked().
  connect(m_nominated, &QCheckBox::toggled, this,
          [edit](bool on) { edit([on](Angler& a) { a.nominated = on; }); });
  connect(m_poc, &QCheckBox::toggled, this, [edit](bool on) { edit([on](Angler& a) { a.poc = on; }); });
  connect(m_loan, &SuggestField::textEntered, this, [edit](const QString& text) {
    edit([from = text.toStdString()](Angler& a) {
      if (from.empty()) a.loanFrom.reset();
      else a.loanFrom = from;
    });
  });
  connect(m_substitute, &ValueCombo::valueChosen, this, [this, substitute](const QString& value) {
    // A value such as "2" is read as the index 2 and passed on. The reserve's own entry has an
    // empty value, which is no number, so choosing it does nothing.
    bool ok = false;
    const int index = value.toInt(&ok);
    // The choice always shows the reserve; the change decides where he goes.
    m_substitute->setCurrentValue(QString());
    if (ok) substitute(index);
  });
  connect(m_remove, &QPushButton::clicked, this, [remove] { remove(); });
}

// Hides the row at once but leaves the deleting to the event loop, so this can be called from a
// signal of one of these widgets. The check boxes are not listed, as they go with their cells. The
// object must not be used afterwards.
void AnglerCells::discard() {
  hideAll();
  for (QWidget* w : {static_cast<QWidget*>(m_substitute), static_cast<QWidget*>(m_name),
                     static_cast<QWidget*>(m_affiliation), static_cast<QWidget*>(m_birthDate),
                     static_cast<QWidget*>(m_sex), static_cast<QWidget*>(m_helper),
                     static_cast<QWidget*>(m_category), m_nominatedCell, m_pocCell,
                     static_cast<QWidget*>(m_loan), static_cast<QWidget*>(m_remove)})
    w->deleteLater();
  deleteLater();
}

// The substitute choice stands in the zone column, and the two check box columns give the
// surrounding cell, not the box.
QWidget* AnglerCells::widget(TeamColumn column) const {
  switch (column) {
    case TeamColumn::zone: return m_substitute;
    case TeamColumn::angler: return m_name;
    case TeamColumn::affiliationNo: return m_affiliation;
    case TeamColumn::birthDate: return m_birthDate;
    case TeamColumn::sex: return m_sex;
    case TeamColumn::helper: return m_helper;
    case TeamColumn::category: return m_category;
    case TeamColumn::nominated: return m_nominatedCell;
    case TeamColumn::poc: return m_pocCell;
    case TeamColumn::loanFrom: return m_loan;
    case TeamColumn::remove: return m_remove;
  }
  return nullptr;
}

void AnglerCells::hideAll() {
  for (const TeamColumn column : kEveryColumn) widget(column)->hide();
}

bool AnglerCells::holds(const QWidget* widget) const {
  for (const TeamColumn column : kEveryColumn) {
    const QWidget* cell = this->widget(column);
    // The ancestor test finds parts inside a cell too, such as a check box in its centring cell.
    if (cell == widget || cell->isAncestorOf(widget)) return true;
  }
  return false;
}

// Compares with the list set last and leaves the combo box alone when nothing changed, so an
// ordinary update does not rebuild its entries.
void AnglerCells::setOptions(ValueCombo* combo, ComboOptions& shown, const ComboOptions& options) {
  if (shown == options) return;
  shown = options;
  combo->setOptions(options);
}

void AnglerCells::setValue(ValueCombo* combo, const std::optional<QString>& value) {
  if (combo->currentValue() != value) combo->setCurrentValue(value);
}

// Can run after every edit, also while the user is typing in this row. Most fields are therefore
// compared before they are written; the lists are set before the values, since a value needs its
// entry to be chosen.
void AnglerCells::update(const Angler& angler, const AnglerCellsContext& context) {
  const Translate& t = context.t;
  // setText() would move the cursor to the end. After the user's own typing the text already
  // agrees, so the cursor stays where it is.
  if (m_name->text() != qs(angler.name)) {
    m_name->setText(qs(angler.name));
    if (!m_name->hasFocus()) m_name->setCursorPosition(0);  // a long name shows from its start
  }
  m_affiliation->setValue(angler.affiliationNo ? double(*angler.affiliationNo) : 0.0);
  const std::optional<QString> birth = angler.birthDate ? std::optional(qs(*angler.birthDate)) : std::nullopt;
  // The dates are compared as optionals, so a field without a date and an angler without one count
  // as equal.
  if (m_birthDate->isoDate() != birth) m_birthDate->setIsoDate(birth);
  setOptions(m_sex, m_sexShown,
             {{QString(), QStringLiteral("\u2013")}, {QStringLiteral("M"), t(TextKey::sexM)},
              {QStringLiteral("F"), t(TextKey::sexF)}});
  setValue(m_sex, qs(angler.sex.value_or(std::string())));
  setOptions(m_helper, m_helperShown, context.helperOptions);
  setValue(m_helper, numberKey(angler.helperRating));
  setOptions(m_category, m_categoryShown, context.categoryOptions);
  setValue(m_category, numberKey(angler.category));
  // An unset nomination shows as an unticked box.
  showChecked(m_nominated, angler.nominated.value_or(false));
  showChecked(m_poc, angler.isPoc());
  const QString loan = qs(angler.loanFrom.value_or(std::string()));
  if (m_loan->text() != loan) m_loan->setText(loan);
  if (m_substituteShown != context.substituteOptions)
    setOptions(m_substitute, m_substituteShown, context.substituteOptions);
  // Puts the reserve back when something else, or nothing at all, is chosen.
  if (m_substitute->currentValue() != QString()) m_substitute->setCurrentValue(QString());
  m_substitute->setMinimumWidth(context.substituteWidth);

  // These texts depend on the language and are set on each update, so a change of language needs
  // no path of its own.
  m_name->setAccessibleName(t(TextKey::name));
  m_affiliation->setLabel(t(TextKey::affiliationNo));
  m_birthDate->setAccessibleName(t(TextKey::birthDate));
  m_sex->setAccessibleName(t(TextKey::sex));
  m_helper->setAccessibleName(t(TextKey::helper));
  m_category->setAccessibleName(t(TextKey::category));
  m_nominated->setAccessibleName(t(TextKey::nominated));
  m_poc->setAccessibleName(t(TextKey::poc));
  m_loan->setAccessibleName(t(TextKey::loanFrom));
  m_substitute->setAccessibleName(t(TextKey::substitute));
  m_substitute->setToolTip(t(TextKey::substitute));
  m_remove->setAccessibleName(t(TextKey::delete_));

  if (m_flagged != context.flagged) {
    m_flagged = context.flagged;
    // The faint red with its border that marks a finding beside the data.
    m_name->setProperty("overLimit", context.flagged);
    // Qt does not apply a style sheet's property rules again when a property changes, so the field
    // has to be polished anew. The comparison above spares that work when the flag is the same.
    repolish(m_name);
  }
  // Text fields become read-only, so their content can still be selected and copied. Combo boxes,
  // check boxes and buttons have no such state in Qt and are disabled instead.
  if (m_readOnly != context.readOnly) {
    m_readOnly = context.readOnly;
    const bool ro = context.readOnly;
    for (QLineEdit* edit : {m_name, static_cast<QLineEdit*>(m_affiliation), static_cast<QLineEdit*>(m_loan)})
      edit->setReadOnly(ro);
    m_birthDate->setReadOnly(ro);
    for (QWidget* w : {static_cast<QWidget*>(m_substitute), static_cast<QWidget*>(m_sex),
                       static_cast<QWidget*>(m_helper), static_cast<QWidget*>(m_category),
                       static_cast<QWidget*>(m_nominated), static_cast<QWidget*>(m_poc),
                       static_cast<QWidget*>(m_remove)})
      w->setEnabled(!ro);
  }
}

}  // namespace kelvora
