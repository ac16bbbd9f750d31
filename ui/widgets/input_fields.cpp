#include "ui/widgets/input_fields.h"

#include "data/host/clock.h"
#include "ui/widgets/theme.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>

namespace kelvora {

namespace {
// The value an empty date field holds: before any date a user types.
const QDate kNoDate(1753, 1, 1);
const auto kIsoFormat = QStringLiteral("yyyy-MM-dd");
}  // namespace

DateField::DateField(const Clock& clock, QWidget* parent) : QDateEdit(parent), m_clock(clock) {
  setCalendarPopup(true);
  setDisplayFormat(kIsoFormat);
  setMinimumDate(kNoDate);
  setSpecialValueText(QStringLiteral(" "));
  setDate(kNoDate);
  connect(this, &QDateEdit::dateChanged, this, [this](QDate date) {
    if (m_setting) return;
    Q_EMIT isoDateEdited(date == kNoDate ? std::nullopt : std::optional(date.toString(kIsoFormat)));
  });
}

void DateField::setIsoDate(const std::optional<QString>& iso) {
  const QDate date = iso ? QDate::fromString(*iso, kIsoFormat) : QDate();
  m_setting = true;
  setDate(date.isValid() && date > kNoDate ? date : kNoDate);
  m_setting = false;
}

std::optional<QString> DateField::isoDate() const {
  if (date() == kNoDate) return std::nullopt;
  return date().toString(kIsoFormat);
}

void DateField::clear() {
  setDate(kNoDate);
}

QDate DateField::today() const {
  return QDate::fromString(QString::fromStdString(m_clock.todayIso()), Qt::ISODate);
}

void DateField::keyPressEvent(QKeyEvent* event) {
  const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
  if (erase && (lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text())) {
    clear();
    event->accept();
    return;
  }
  // Typing into an empty field starts from today rather than from the empty marker's year, with
  // the year chosen so that the digits typed replace it (a whole selected text swallows the first).
  if (date() == kNoDate && !event->text().isEmpty() && event->text().front().isDigit()) {
    m_setting = true;
    setDate(today());
    m_setting = false;
    setSelectedSection(QDateTimeEdit::YearSection);
  }
  // A full section moves on by itself; the separator typed after it must not skip the next one.
  const bool untouchedSection = lineEdit()->hasSelectedText() &&
                                lineEdit()->selectedText() == sectionText(currentSection());
  if (event->text() == QLatin1String("-") && untouchedSection) {
    event->accept();
    return;
  }
  QDateEdit::keyPressEvent(event);
}

void DateField::focusInEvent(QFocusEvent* event) {
  QDateEdit::focusInEvent(event);
  // The calendar opens on today, but focusing alone must not choose a date for the user.
  if (date() == kNoDate) {
    const QSignalBlocker quiet(calendarWidget());
    calendarWidget()->setSelectedDate(today());
  }
}

SuggestField::SuggestField(QWidget* parent) : QLineEdit(parent), m_model(new QStringListModel(this)) {
  auto* completer = new QCompleter(m_model, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(completer);
}

void SuggestField::setSuggestions(const QStringList& suggestions) {
  m_model->setStringList(suggestions);
}

QStringList SuggestField::suggestions() const {
  return m_model->stringList();
}

ValueCombo::ValueCombo(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int index) {
    const QString value = itemData(index).toString();
    if (m_missing && index == 0) return;  // the stored value again: nothing changes
    m_current = value;
    m_missing.reset();
    rebuild();
    Q_EMIT valueChosen(value);
  });
}

void ValueCombo::setOptions(const QList<std::pair<QString, QString>>& options) {
  m_options = options;
  setCurrentValue(m_current);
}

void ValueCombo::setCurrentValue(const std::optional<QString>& value) {
  m_current = value;
  m_missing.reset();
  if (value && std::none_of(m_options.begin(), m_options.end(),
                            [&](const auto& option) { return option.first == *value; })) {
    m_missing = *value;
  }
  rebuild();
}

std::optional<QString> ValueCombo::currentValue() const {
  return m_current;
}

void ValueCombo::rebuild() {
  const QSignalBlocker blocker(this);
  QComboBox::clear();
  if (m_missing) addItem(*m_missing, *m_missing);
  for (const auto& [value, label] : m_options) addItem(label, value);
  setCurrentIndex(m_current ? findData(*m_current) : -1);
}

SegmentedButtons::SegmentedButtons(QWidget* parent) : QFrame(parent), m_group(new QButtonGroup(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  m_group->setExclusive(true);
}

void SegmentedButtons::setOptions(const QList<std::pair<QString, QString>>& options) {
  // Later, not now: the choice that led here may have come from one of these buttons.
  for (const auto& [value, button] : m_buttons) {
    m_group->removeButton(button);
    layout()->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  m_buttons.clear();
  for (const auto& [value, label] : options) {
    auto* button = new QPushButton(label, this);
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(true);  // screen readers say which one is chosen
    m_group->addButton(button);
    layout()->addWidget(button);
    connect(button, &QPushButton::toggled, this, [this, value = value](bool checked) {
      if (!checked || value == m_current) return;
      setCurrentValue(value);
      Q_EMIT valueChosen(value);
    });
    m_buttons.append({value, button});
  }
  markActive();
}

void SegmentedButtons::setCurrentValue(const QString& value) {
  m_current = value;
  markActive();
}

QPushButton* SegmentedButtons::button(const QString& value) const {
  for (const auto& [v, button] : m_buttons) {
    if (v == value) return button;
  }
  return nullptr;
}

void SegmentedButtons::markActive() {
  // An exclusive group refuses to uncheck its checked button, and a value not offered checks none.
  m_group->setExclusive(false);
  for (const auto& [value, button] : m_buttons) {
    const bool active = value == m_current;
    showChecked(button, active);
    if (button->property("active").toBool() == active && button->property("active").isValid()) continue;
    button->setProperty("active", active);
    repolish(button);
  }
  m_group->setExclusive(true);
}

void showChecked(QAbstractButton* button, bool checked) {
  const QSignalBlocker quiet(button);
  button->setChecked(checked);
}

}  // namespace kelvora
