#include "ui/widgets/number_input.h"

#include "core/model/json.h"
#include "core/model/numbers.h"
#include "ui/widgets/theme.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include <cmath>

namespace kelvora {

namespace {
constexpr int kFieldWidth = 80;
}

QString numberDisplayText(std::optional<double> value, bool showZero) {
  if (!value || (*value == 0 && !showZero)) return {};
  return QString::fromStdString(formatJsNumber(*value));
}

TypedNumber readTypedNumber(const QString& text, bool integer, bool negative, bool emptyIsNull) {
  if (emptyIsNull && text.trimmed().isEmpty()) return {true, std::nullopt};
  const std::optional<double> number = parseDecimal(text.toStdString(), negative);
  if (!number || (integer && std::floor(*number) != *number)) return {};
  return {true, *number};
}

NumberField::NumberField(bool emptyIsNull, QWidget* parent)
    : QLineEdit(parent), m_emptyIsNull(emptyIsNull) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  if (!emptyIsNull) m_value = 0;
  connect(this, &QLineEdit::textEdited, this, &NumberField::onEdited);
}

void NumberField::setInteger(bool integer) {
  m_integer = integer;
  updateKeyboard();
}

void NumberField::setNegative(bool negative) {
  m_negative = negative;
  updateKeyboard();
}

void NumberField::updateKeyboard() {
  // A keyboard of digits alone has no minus sign.
  setInputMethodHints(m_integer && !m_negative ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
}

void NumberField::setShowZero(bool showZero) {
  m_showZero = showZero;
  if (!isBeingEdited()) showValue();
}

QSize NumberField::sizeHint() const {
  return {kFieldWidth, QLineEdit::sizeHint().height()};
}

void NumberField::setStoredValue(std::optional<double> value) {
  if (!m_emptyIsNull && !value) value = 0;
  m_value = value;
  // The typed text belongs to the user until the field is left.
  if (!isBeingEdited()) showValue();
}

bool NumberField::isBeingEdited() const {
  const QWidget* top = window();
  return hasFocus() || (top && top->focusWidget() == this);
}

namespace {
// A menu or another window takes the focus only for a while; the edit goes on after it.
bool isPassing(const QFocusEvent* event) {
  return event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
}
}  // namespace

void NumberField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (isPassing(event)) return;  // back from another window or a menu: still the same edit
  selectAll();
  m_selectOnPress = event->reason() == Qt::MouseFocusReason;
}

void NumberField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (isPassing(event)) return;
  m_selectOnPress = false;
  showValue();
}

void NumberField::mousePressEvent(QMouseEvent* event) {
  if (m_selectOnPress && event->button() == Qt::LeftButton) {
    m_selectOnPress = false;
    selectAll();
    event->accept();
    return;
  }
  m_selectOnPress = false;
  QLineEdit::mousePressEvent(event);
}

void NumberField::onEdited(const QString& text) {
  const TypedNumber typed = readTypedNumber(text, m_integer, m_negative, m_emptyIsNull);
  setInvalid(!typed.valid);
  if (!typed.valid) return;
  m_value = typed.value;
  emitTyped(typed.value);
}

void NumberField::setInvalid(bool invalid) {
  if (invalid == m_invalid) return;
  m_invalid = invalid;
  setProperty("invalid", invalid);
  repolish(this);
}

void NumberField::showValue() {
  setInvalid(false);
  // Where empty means no value, a 0 must show as one.
  const QString text = numberDisplayText(m_value, m_showZero || m_emptyIsNull);
  if (text != this->text()) setText(text);
}

NumberInput::NumberInput(QWidget* parent) : NumberField(false, parent) {}

OptionalNumberInput::OptionalNumberInput(QWidget* parent) : NumberField(true, parent) {}

}  // namespace kelvora
