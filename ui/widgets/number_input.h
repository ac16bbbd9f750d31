// The one field in which a number is typed: a comma or a point as the decimal sign, the typed
// text kept while the field has the focus, and nothing passed on until the text reads as a number.
#pragma once

#include <QFontMetrics>
#include <QLineEdit>

#include <optional>

namespace kelvora {

// The text a field shows for a value when it does not have the focus: the plain shortest form
// (0.125, 12, 1.5), and the empty text for 0 unless zero is shown, or for no value.
QString numberDisplayText(std::optional<double> value, bool showZero);

// A value written in as few characters as fit in `width` pixels of the font: the plain text when it
// fits, else the exponent form with as many significant digits as fit (1.23e+9), at least one.
QString fittingNumberText(double value, const QString& plain, const QFontMetrics& metrics, int width);

// The value a typed text gives, or nullopt when the field must be marked invalid. An empty text
// gives 0, or no value when `emptyIsNull`; fractions are refused when `integer`.
struct TypedNumber {
  bool valid = false;
  std::optional<double> value;  // null only for an empty text when empty means no value
};
TypedNumber readTypedNumber(const QString& text, bool integer, bool negative, bool emptyIsNull);

// Shared by both inputs: the text rules, the focus behaviour and the invalid mark.
class NumberField : public QLineEdit {
  Q_OBJECT
public:
  void setInteger(bool integer);
  bool isInteger() const { return m_integer; }
  void setNegative(bool negative);
  bool allowsNegative() const { return m_negative; }
  void setShowZero(bool showZero);
  // The label is the field's accessible name.
  void setLabel(const QString& label) { setAccessibleName(label); }

  // True while the text does not give a number (the field has the danger border then).
  bool isInvalid() const { return m_invalid; }

  // The bounds and step the field offers: Up and Down step the value within them, and a value
  // outside them takes the over-limit look. What is typed is still passed on as it stands.
  void setBounds(std::optional<double> minimum, std::optional<double> maximum, double step);
  bool isOutOfBounds() const;
  // The over-limit look for a limit the screen knows of (a bag limit, a selectors' minimum).
  void setFlagged(bool flagged);

  // The width the field keeps for the values it usually holds, in place of a fixed or maximum
  // width: a longer value widens it, as far as the layout allows.
  void setUsualWidth(int width);

  // The usual width, or as wide as the shown value needs, within reason; a value wider than the
  // field is drawn in a shorter form while the field is not being typed in, never cut to its last
  // digits.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  NumberField(bool emptyIsNull, QWidget* parent);

  std::optional<double> storedValue() const { return m_value; }
  // From outside: shown at once unless the user is typing in the field.
  void setStoredValue(std::optional<double> value);
  // Passes an accepted typed value on.
  virtual void emitTyped(std::optional<double> value) = 0;

  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void onEdited(const QString& text);
  // The typed text is the user's while the field holds the window's focus, however it got it (a
  // click, a screen reader, code) and also while a menu or another window has taken it a while.
  bool isBeingEdited() const;
  void setInvalid(bool invalid);
  void showValue();
  void updateKeyboard();
  void updateOverLimit();
  // One step up (+1) or down (-1) from the value, kept within the bounds; passed on as typed.
  void step(int direction);
  QRect textArea() const;
  int widthFor(const QString& text) const;
  bool isWide(const QString& text) const;

  bool m_emptyIsNull;
  bool m_integer = false;
  bool m_negative = false;
  bool m_showZero = false;
  bool m_selectOnPress = false;  // the click that gave the focus selects all, not a position
  bool m_invalid = false;
  bool m_flagged = false;
  std::optional<double> m_minimum;
  std::optional<double> m_maximum;
  double m_step = 0;  // 0: Up and Down do not step
  bool m_wide = false;  // the shown value may need more than the usual width
  int m_usualWidth;
  std::optional<double> m_value;
};

// A number that is always there: an empty text is 0.
class NumberInput : public NumberField {
  Q_OBJECT
public:
  explicit NumberInput(QWidget* parent = nullptr);

  double value() const { return storedValue().value_or(0); }
  void setValue(double value) { setStoredValue(value); }

Q_SIGNALS:
  // A typed text gave a number.
  void valueEdited(double value);

protected:
  void emitTyped(std::optional<double> value) override { Q_EMIT valueEdited(value.value_or(0)); }
};

// A number that may be left out: an empty text is no value, and 0 always shows as "0".
class OptionalNumberInput : public NumberField {
  Q_OBJECT
public:
  explicit OptionalNumberInput(QWidget* parent = nullptr);

  std::optional<double> value() const { return storedValue(); }
  void setValue(std::optional<double> value) { setStoredValue(value); }

Q_SIGNALS:
  // A typed text gave a number, or was emptied (nullopt).
  void valueEdited(std::optional<double> value);

protected:
  void emitTyped(std::optional<double> value) override { Q_EMIT valueEdited(value); }
};

}  // namespace kelvora
