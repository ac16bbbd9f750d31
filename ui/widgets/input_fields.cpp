#include "ui/widgets/input_fields.h"

#include "data/host/clock.h"
#include "ui/widgets/theme.h"

#include <QCalendarWidget>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace kelvora {

namespace {

// A drop-down's box with the style's chevron in its arrow area, instead of the bevelled button
// the style sheet draws there (a dark bar at the right edge).
void drawComboBox(QStylePainter& painter, const QWidget& widget, QStyleOptionComboBox option) {
  const bool arrow = option.subControls & QStyle::SC_ComboBoxArrow;
  option.subControls &= ~QStyle::SC_ComboBoxArrow;
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (!arrow) return;
  QStyleOption mark;
  mark.initFrom(&widget);
  mark.state = option.state;
  const QRect area = widget.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &widget);
  mark.rect = QRect(0, 0, 12, 12);
  mark.rect.moveCenter(area.center());
  painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, mark);
}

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

void DateField::paintEvent(QPaintEvent* event) {
  if (!calendarPopup()) return QDateEdit::paintEvent(event);
  // As the date field draws itself with a calendar, but with the drop-downs' arrow.
  QStyleOptionSpinBox spin;
  initStyleOption(&spin);
  QStyleOptionComboBox option;
  option.initFrom(this);
  option.editable = true;
  option.frame = spin.frame;
  option.subControls = spin.subControls | QStyle::SC_ComboBoxArrow;
  option.activeSubControls = spin.activeSubControls;
  option.state = spin.state;
  if (isReadOnly()) option.state &= ~QStyle::State_Enabled;
  QStylePainter painter(this);
  drawComboBox(painter, *this, option);
}

void DateField::focusInEvent(QFocusEvent* event) {
  QDateEdit::focusInEvent(event);
  // The calendar opens on today, but focusing alone must not choose a date for the user.
  if (date() == kNoDate) {
    const QSignalBlocker quiet(calendarWidget());
    calendarWidget()->setSelectedDate(today());
  }
}

bool showWholeTextTip(QWidget& widget, QEvent* event, bool elided, const QString& text) {
  if (event->type() != QEvent::ToolTip || !widget.toolTip().isEmpty() || !elided) return false;
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, &widget);
  return true;
}

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent) {}

QRect ElidedLineEdit::textArea() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QMargins margins = textMargins();
  // The field keeps two pixels each side of its text.
  return style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
      .marginsRemoved(margins)
      .adjusted(2, 0, -2, 0);
}

bool ElidedLineEdit::isElided() const {
  return !hasFocus() && echoMode() == Normal && fontMetrics().horizontalAdvance(text()) > textArea().width();
}

bool ElidedLineEdit::event(QEvent* event) {
  return showWholeTextTip(*this, event, isElided(), text()) || QLineEdit::event(event);
}

void ElidedLineEdit::paintEvent(QPaintEvent* event) {
  if (!isElided()) return QLineEdit::paintEvent(event);
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  const QRect area = textArea();
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(area, int(Qt::AlignVCenter) | int(alignment() & Qt::AlignHorizontal_Mask),
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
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

ElidedCombo::ElidedCombo(QWidget* parent) : QComboBox(parent) {}

QRect ElidedCombo::textRect() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

bool ElidedCombo::isElided() const {
  return !isEditable() && fontMetrics().horizontalAdvance(currentText()) > textRect().width();
}

bool ElidedCombo::event(QEvent* event) {
  return showWholeTextTip(*this, event, isElided(), currentText()) || QComboBox::event(event);
}

void ElidedCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  drawComboBox(painter, *this, option);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = placeholderText();
  }
  if (isElided())
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, textRect().width());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

ValueCombo::ValueCombo(QWidget* parent) : ElidedCombo(parent) {
  // As wide as the longest label, again whenever the labels change (the language, a new list),
  // not only as they were when first shown.
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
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

QSize ValueCombo::minimumSizeHint() const {
  // The combo box renews its wanted size when its labels change but keeps its least size from
  // whenever it was first asked, perhaps while still empty.
  return sizeAdjustPolicy() == QComboBox::AdjustToContents ? sizeHint() : ElidedCombo::minimumSizeHint();
}

void ValueCombo::rebuild() {
  const QSignalBlocker blocker(this);
  QComboBox::clear();
  if (m_missing) addItem(*m_missing, *m_missing);
  for (const auto& [value, label] : m_options) addItem(label, value);
  setCurrentIndex(m_current ? findData(*m_current) : -1);
}

SegmentedButtons::SegmentedButtons(QWidget* parent) : QFrame(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
}

void SegmentedButtons::setOptions(const QList<std::pair<QString, QString>>& options) {
  for (const auto& [value, button] : m_buttons) delete button;
  m_buttons.clear();
  for (const auto& [value, label] : options) {
    auto* button = new QPushButton(label, this);
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(true);  // screen readers say which one is chosen
    layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, value = value] {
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
  for (const auto& [value, button] : m_buttons) {
    const bool active = value == m_current;
    button->setChecked(active);
    if (button->property("active").toBool() == active && button->property("active").isValid()) continue;
    button->setProperty("active", active);
    repolish(button);
  }
}

}  // namespace kelvora
