#include "ui/widgets/input_fields.h"

#include "data/host/clock.h"
#include "ui/widgets/theme.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTableView>
#include <QToolTip>
#include <QtMath>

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

// Hands a wheel turn on to the page while its control lacks the focus.
class WheelToPage : public QObject {
public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus()) return false;
    // Filtered but not accepted: the application offers the turn to the parents.
    event->ignore();
    return true;
  }
};

bool isDigitKey(const QKeyEvent* event) {
  return !event->text().isEmpty() && event->text().front().isDigit();
}
}  // namespace

void scrollPageUnlessFocused(QWidget* control) {
  control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(new WheelToPage(control));
}

DateField::DateField(const Clock& clock, QWidget* parent) : QDateEdit(parent), m_clock(clock) {
  setCalendarPopup(true);
  setDisplayFormat(kIsoFormat);
  setMinimumDate(kNoDate);
  setSpecialValueText(QStringLiteral(" "));
  // The field draws the frame; its line keeps none of the text fields' own.
  forgetStylesWithWidget(
      *lineEdit(),
      QStringLiteral(
          "QLineEdit { border: none; padding: 0; margin: 0; background: transparent; }"));
  showNoDate();
  scrollPageUnlessFocused(this);
  connect(this, &QDateEdit::dateChanged, this, [this](QDate date) {
    if (m_setting) return;
    m_empty = date == kNoDate;
    Q_EMIT isoDateEdited(m_empty ? std::nullopt : std::optional(date.toString(kIsoFormat)));
  });
}

void DateField::setIsoDate(const std::optional<QString>& iso) {
  const QDate date = iso ? QDate::fromString(*iso, kIsoFormat) : QDate();
  if (!date.isValid() || date <= kNoDate) return showNoDate();
  m_setting = true;
  setDate(date);
  m_setting = false;
  m_empty = false;
}

std::optional<QString> DateField::isoDate() const {
  if (m_empty || date() == kNoDate) return std::nullopt;
  return date().toString(kIsoFormat);
}

void DateField::clear() {
  setDate(kNoDate);
}

void DateField::showNoDate() {
  m_setting = true;
  setDate(kNoDate);
  m_setting = false;
  m_empty = true;
}

void DateField::reportTypedDate() {
  if (!m_empty || date() == kNoDate || !lineEdit()->hasAcceptableInput()) return;
  m_empty = false;
  Q_EMIT isoDateEdited(date().toString(kIsoFormat));
}

QDate DateField::today() const {
  return QDate::fromString(QString::fromStdString(m_clock.todayIso()), Qt::ISODate);
}

QDate DateField::calendarStart() const {
  for (const DateField* other : {m_rangeStart, m_rangeEnd}) {
    if (!other) continue;
    if (const std::optional<QString> day = other->isoDate()) return QDate::fromString(*day, kIsoFormat);
  }
  return today();
}

void DateField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Takes what was typed and moves on: a date field never submits its form.
    interpretText();
    reportTypedDate();
    event->accept();
    // The widget's own step, not the date edit's, which would only move to the next part.
    QWidget::focusNextPrevChild(true);
    return;
  }
  // A read-only field takes no typing: it neither empties nor starts from today.
  if (isReadOnly()) return QDateEdit::keyPressEvent(event);
  QLineEdit* edit = lineEdit();
  const bool allSelected = edit->hasSelectedText() && edit->selectedText() == edit->text();
  if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && allSelected) {
    clear();
    event->accept();
    return;
  }
  if (isDigitKey(event) && date() == kNoDate) {
    // Typing into an empty field starts from today rather than from the empty marker's year, the
    // year selected so that the digits typed replace it.
    m_setting = true;
    setDate(today());
    m_setting = false;
    setSelectedSection(QDateTimeEdit::YearSection);
  } else if (isDigitKey(event) && allSelected) {
    // A selected date is replaced by typing, year first; the whole text would refuse the digit.
    setSelectedSection(QDateTimeEdit::YearSection);
  }
  // A full section moves on by itself; the separator typed after it must not skip the next one.
  const bool untouchedSection = edit->hasSelectedText() && edit->selectedText() == sectionText(currentSection());
  if (event->text() == QLatin1String("-") && untouchedSection) {
    event->accept();
    return;
  }
  const bool opensCalendar = key == Qt::Key_F4 || ((key == Qt::Key_Down || key == Qt::Key_Up) &&
                                                   (event->modifiers() & Qt::AltModifier));
  if (opensCalendar) calendarWidget()->window()->installEventFilter(this);
  QDateEdit::keyPressEvent(event);
  reportTypedDate();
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

void DateField::mousePressEvent(QMouseEvent* event) {
  // Installed once: the same filter twice is one filter.
  if (calendarPopup()) calendarWidget()->window()->installEventFilter(this);
  QDateEdit::mousePressEvent(event);
}

void DateField::focusOutEvent(QFocusEvent* event) {
  QDateEdit::focusOutEvent(event);
  // A date begun in an empty field but never finished leaves it empty; the calendar or another
  // window taking the focus for a while does not end the typing.
  const bool typingGoesOn = event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
  if (!typingGoesOn && m_empty && date() != kNoDate) showNoDate();
}

namespace {

// The toolkit sizes the calendar for its own font and frames; under the theme's the last week
// and the last day of the week would be cut off. It also places the calendar by that size, so
// one opened above the field would cover the field by what it grew.
void fitCalendar(QCalendarWidget& calendar, const QWidget& field) {
  auto* days = calendar.findChild<QTableView*>();
  if (!days) return;
  QWidget* popup = calendar.window();
  QRect frame = popup->geometry();
  frame.setWidth(frame.width() +
                 std::max(0, days->horizontalHeader()->length() - days->viewport()->width()));
  frame.setHeight(frame.height() +
                  std::max(0, days->verticalHeader()->length() - days->viewport()->height()));
  const int fieldTop = field.mapToGlobal(QPoint(0, 0)).y();
  if (frame.top() < fieldTop) frame.moveBottom(fieldTop - 1);
  if (const QScreen* screen = field.screen();
      screen && frame.right() > screen->availableGeometry().right())
    frame.moveRight(screen->availableGeometry().right());
  if (frame != popup->geometry()) popup->setGeometry(frame);
}

}  // namespace

bool DateField::eventFilter(QObject* watched, QEvent* event) {
  // Opening, the calendar has just been given the field's own range and date. A last day offers
  // nothing before the first; an empty field opens at today (or the range's other day) rather
  // than at the empty marker's year, showing that day without choosing it.
  if (event->type() == QEvent::Show && calendarPopup() && watched == calendarWidget()->window()) {
    QCalendarWidget* calendar = calendarWidget();
    const QSignalBlocker quiet(calendar);
    if (const std::optional<QString> first = m_rangeStart ? m_rangeStart->isoDate() : std::nullopt)
      calendar->setMinimumDate(QDate::fromString(*first, kIsoFormat));
    if (m_empty) calendar->setSelectedDate(calendarStart());
    fitCalendar(*calendar, *this);
  }
  return QDateEdit::eventFilter(watched, event);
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
  connect(this, &QLineEdit::textEdited, this, &SuggestField::textEntered);
  // A chosen suggestion reaches the field without a textEdited.
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& chosen) {
    if (text() != chosen) setText(chosen);
    Q_EMIT textEntered(chosen);
    Q_EMIT suggestionChosen(chosen);
  });
}

void SuggestField::setSuggestions(const QStringList& suggestions) {
  m_model->setStringList(suggestions);
}

QStringList SuggestField::suggestions() const {
  return m_model->stringList();
}

ElidedCombo::ElidedCombo(QWidget* parent) : QComboBox(parent) {
  QAbstractItemModel* entries = model();
  connect(entries, &QAbstractItemModel::rowsInserted, this, &ElidedCombo::entriesChanged);
  connect(entries, &QAbstractItemModel::rowsRemoved, this, &ElidedCombo::entriesChanged);
  connect(entries, &QAbstractItemModel::dataChanged, this, &ElidedCombo::entriesChanged);
  connect(entries, &QAbstractItemModel::modelReset, this, &ElidedCombo::entriesChanged);
}

void ElidedCombo::fitEntries() {
  m_fit = Fit::entries;
  m_fitted = QSize();
  updateGeometry();
}

void ElidedCombo::fitCharacters(int count) {
  m_fit = Fit::characters;
  m_characters = std::max(0, count);
  m_fitted = QSize();
  updateGeometry();
}

void ElidedCombo::setListShowsWholeEntries(bool whole) {
  m_wholeEntries = whole;
}

void ElidedCombo::entriesChanged() {
  if (m_fit != Fit::entries) return;
  m_fitted = QSize();
  updateGeometry();
}

// The size QComboBox would ask for under its matching size policy.
QSize ElidedCombo::fittedSize() const {
  if (m_fitted.isValid()) return m_fitted;
  const QFontMetrics metrics = fontMetrics();
  QSize size(0, std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
  if (m_fit == Fit::characters) {
    size.setWidth(m_characters * metrics.horizontalAdvance(QLatin1Char('X')) + iconSize().width() + 4);
    size.setHeight(std::max(size.height(), iconSize().height() + 2));
  } else if (count() == 0) {
    size.setWidth(7 * metrics.horizontalAdvance(QLatin1Char('x')));
  } else {
    for (int i = 0; i < count(); ++i) size.setWidth(std::max(size.width(), metrics.boundingRect(itemText(i)).width()));
  }
  QStyleOptionComboBox option;
  initStyleOption(&option);
  m_fitted = style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
  return m_fitted;
}

QSize ElidedCombo::sizeHint() const {
  return fittedSize();
}

QSize ElidedCombo::minimumSizeHint() const {
  return fittedSize();
}

void ElidedCombo::showPopup() {
  // The list's frame is a window of its own: it has the choice's font only when given it.
  view()->parentWidget()->setFont(font());
  if (m_wholeEntries) {
    QAbstractItemView* list = view();
    list->setTextElideMode(Qt::ElideNone);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
  }
  QComboBox::showPopup();
}

QRect ElidedCombo::textRect() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

bool ElidedCombo::isElided() const {
  return !isEditable() && fontMetrics().horizontalAdvance(currentText()) > textRect().width();
}

bool ElidedCombo::event(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_fitted = QSize();
  return showWholeTextTip(*this, event, isElided(), currentText()) || QComboBox::event(event);
}

void ElidedCombo::changeEvent(QEvent* event) {
  // QComboBox makes the list on a change of style or font only to hand it the style's delegate
  // and the font; the choice knows its own size, and a list made later takes both as it opens.
  const bool styleOrFont = event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange;
  if (styleOrFont && !findChild<QAbstractItemView*>()) {
    m_fitted = QSize();
    updateGeometry();
    return QWidget::changeEvent(event);
  }
  QComboBox::changeEvent(event);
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
  scrollPageUnlessFocused(this);
  // As wide as the longest label, again whenever the labels change (the language, a new list),
  // not only as they were when first shown.
  fitEntries();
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
