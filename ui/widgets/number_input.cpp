#include "ui/widgets/number_input.h"

#include "core/model/json.h"
#include "core/model/numbers.h"
#include "ui/widgets/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace kelvora {

namespace {
constexpr int kFieldWidth = 80;
constexpr int kWidestField = 3 * kFieldWidth;
constexpr int kTextMargin = 2;  // QLineEdit's own space either side of the text

// The exponent form with `digits` significant digits as the browser writes it: 1.5e+21, 1e-7.
QString exponentText(double value, int digits) {
  std::array<char, 64> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::scientific, digits - 1).ptr;
  std::string text(buffer.data(), end);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  const char sign = text[e + 1];
  std::string exponent = text.substr(e + 2);
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return QString::fromStdString(mantissa + 'e' + sign + exponent);
}

// How many decimals a step has: 0.01 has two.
int decimalsOf(double step) {
  const std::string text = formatJsNumber(step);
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : int(text.size() - point - 1);
}
}  // namespace

QString fittingNumberText(double value, const QString& plain, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(plain) <= width) return plain;
  QString shortest;
  for (int digits = 15; digits >= 1; --digits) {
    shortest = exponentText(value, digits);
    if (metrics.horizontalAdvance(shortest) <= width) break;
  }
  return shortest;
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
    : QLineEdit(parent), m_emptyIsNull(emptyIsNull), m_usualWidth(kFieldWidth) {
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

QSize NumberField::minimumSizeHint() const {
  // A usual width narrower than a line edit's own minimum is kept all the same.
  const QSize minimum = QLineEdit::minimumSizeHint();
  return {std::min(minimum.width(), sizeHint().width()), minimum.height()};
}

void NumberField::setUsualWidth(int width) {
  m_usualWidth = width;
  setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
  updateGeometry();
}

bool NumberField::isWide(const QString& text) const {
  // Most values fit with room to spare; only a long one asks the style what it needs.
  return fontMetrics().horizontalAdvance(text) >= m_usualWidth / 2;
}

QSize NumberField::sizeHint() const {
  const QString shown = numberDisplayText(m_value, m_showZero || m_emptyIsNull);
  const int width = isWide(shown) ? std::clamp(widthFor(shown), m_usualWidth, std::max(m_usualWidth, kWidestField))
                                  : m_usualWidth;
  return {width, QLineEdit::sizeHint().height()};
}

int NumberField::widthFor(const QString& text) const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QMargins margins = textMargins();
  const QSize contents(fontMetrics().horizontalAdvance(text) + 2 * kTextMargin + margins.left() + margins.right() + 1,
                       fontMetrics().height());
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this).width();
}

QRect NumberField::textArea() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  return style()
      ->subElementRect(QStyle::SE_LineEditContents, &option, this)
      .marginsRemoved(textMargins())
      .adjusted(kTextMargin, 0, -kTextMargin, 0);
}

void NumberField::paintEvent(QPaintEvent* event) {
  // The typed text is the user's, shown as QLineEdit shows it; a shown value too wide for the
  // field would show only its last digits ("000000" for 1e9), so it is drawn shorter.
  const QRect area = textArea();
  if (hasFocus() || !m_value || fontMetrics().horizontalAdvance(text()) <= area.width()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  // Where not even one digit and its exponent fit, the cut shows at the end.
  const QString shown = fontMetrics().elidedText(fittingNumberText(*m_value, text(), fontMetrics(), area.width()),
                                                 Qt::ElideRight, area.width());
  painter.drawText(area, int((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), shown);
}

void NumberField::setBounds(std::optional<double> minimum, std::optional<double> maximum, double step) {
  m_minimum = minimum;
  m_maximum = maximum;
  m_step = step;
  updateOverLimit();
}

bool NumberField::isOutOfBounds() const {
  return m_value && ((m_minimum && *m_value < *m_minimum) || (m_maximum && *m_value > *m_maximum));
}

void NumberField::setFlagged(bool flagged) {
  m_flagged = flagged;
  updateOverLimit();
}

void NumberField::updateOverLimit() {
  const bool over = m_flagged || isOutOfBounds();
  if (property("overLimit").toBool() == over) return;
  setProperty("overLimit", over);
  repolish(this);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
  const bool up = event->key() == Qt::Key_Up;
  if (m_step > 0 && !isReadOnly() && (up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
    step(up ? 1 : -1);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void NumberField::step(int direction) {
  const TypedNumber typed = readTypedNumber(text(), m_integer, m_negative, m_emptyIsNull);
  const std::optional<double> from = typed.valid ? typed.value : m_value;
  // From nothing, the first step lands on the lowest value offered.
  double next = from ? *from + direction * m_step : m_minimum.value_or(0);
  const double scale = std::pow(10.0, decimalsOf(m_step));
  next = std::floor(next * scale + 0.5) / scale;  // 0.1 + 0.2 steps to 0.3
  if (m_maximum) next = std::min(next, *m_maximum);
  if (m_minimum) next = std::max(next, *m_minimum);
  if (!m_negative) next = std::max(next, 0.0);
  setText(numberDisplayText(next, true));
  onEdited(text());
}

void NumberField::setStoredValue(std::optional<double> value) {
  if (!m_emptyIsNull && !value) value = 0;
  m_value = value;
  updateOverLimit();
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
  updateOverLimit();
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
  if (text == this->text()) return;
  setText(text);
  const bool wide = isWide(text);
  if (wide || m_wide) updateGeometry();
  m_wide = wide;
}

NumberInput::NumberInput(QWidget* parent) : NumberField(false, parent) {}

OptionalNumberInput::OptionalNumberInput(QWidget* parent) : NumberField(true, parent) {}

}  // namespace kelvora
