// Input controls the screens share: a date that may be empty, a text field with suggestions, a
// field and a choice that cut a long text with an ellipsis, a choice that shows a stored value
// missing from its list, and segmented buttons. A choice or a date takes wheel turns only while
// it has the focus; otherwise they scroll the page.
#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QStringListModel;

namespace kelvora {

class Clock;

// Makes a control that changes its value on a wheel turn (a choice, a date) take the turn only
// while it has the keyboard focus; without it the turn goes on to the page, which scrolls. The
// wheel no longer gives such a control the focus either.
void scrollPageUnlessFocused(QWidget* control);

// Answers a tool-tip request on a widget that cuts its text with the whole text, unless the
// widget has a tool tip of its own; true when answered.
bool showWholeTextTip(QWidget& widget, QEvent* event, bool elided, const QString& text);

// A date as YYYY-MM-DD, or no date: the field shows nothing then. Delete or Backspace over the
// whole text empties it; typing a date sets it as typed (from an empty field or over a selected
// date), picking one in the calendar too. Enter moves on to the next field.
class DateField : public QDateEdit {
  Q_OBJECT
public:
  // The clock must outlive the field.
  explicit DateField(const Clock& clock, QWidget* parent = nullptr);

  // An ISO date; anything else (absent included) shows empty.
  void setIsoDate(const std::optional<QString>& iso);
  std::optional<QString> isoDate() const;

  // The ends of a range of days. This field is the range's last day: its calendar offers no day
  // before the first's, and opens there while this field is empty. The first must outlive it.
  void setRangeStart(const DateField* first) { m_rangeStart = first; }
  // This field is the range's first day: while it is empty, its calendar opens at the last's date.
  void setRangeEnd(const DateField* last) { m_rangeEnd = last; }

Q_SIGNALS:
  // The user set or cleared the date.
  void isoDateEdited(const std::optional<QString>& iso);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void clear();
  void showNoDate();
  // Tells a date typed into an empty field once it reads whole, even when it is the date the
  // field started from.
  void reportTypedDate();
  QDate today() const;
  QDate calendarStart() const;
  const Clock& m_clock;
  const DateField* m_rangeStart = nullptr;
  const DateField* m_rangeEnd = nullptr;
  bool m_setting = false;
  bool m_empty = true;  // no date, as far as the user was told; the shown one is only a start
};

// A text field that, while nobody types in it, shows a text too long for it cut with an ellipsis,
// whole in its tool tip; typing shows and scrolls the whole text as any field does.
class ElidedLineEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit ElidedLineEdit(QWidget* parent = nullptr);
  // Whether the shown text is cut now.
  bool isElided() const;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QRect textArea() const;
};

// A text field that offers matching earlier texts while the user types (anywhere in the text,
// letter case ignored). The text stays the user's: a suggestion is taken only when chosen.
class SuggestField : public QLineEdit {
  Q_OBJECT
public:
  explicit SuggestField(QWidget* parent = nullptr);
  void setSuggestions(const QStringList& suggestions);
  QStringList suggestions() const;

Q_SIGNALS:
  // The text the user typed, or the suggestion the user chose: what the field now holds.
  void textEntered(const QString& text);
  // Only a chosen suggestion, for fields that take effect once typing is done.
  void suggestionChosen(const QString& text);

private:
  QStringListModel* m_model;
};

// A choice whose shown text gives way when the field is narrower than it: cut with an ellipsis,
// whole in the tool tip and in the open list. Every drop-down of the screens is one, so that all
// show the same arrow.
//
// Its width comes from fitEntries (the default) or fitCharacters rather than from QComboBox's
// size policies: those make the drop-down list (a frame, a list and scroll bars, each under the
// style sheet) as soon as they are set, and a page of choices would hold them all. Here the list
// is made when it first opens.
class ElidedCombo : public QComboBox {
  Q_OBJECT
public:
  explicit ElidedCombo(QWidget* parent = nullptr);
  // Whether the shown text is cut now.
  bool isElided() const;

  // As wide as the longest entry, again whenever the entries change.
  void fitEntries();
  // As wide as `count` characters and an icon, whatever the entries: longer ones are cut.
  void fitCharacters(int count);
  // The open list as wide as its longest entry, so that no entry is cut there.
  void setListShowsWholeEntries(bool whole);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void showPopup() override;

protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  enum class Fit { entries, characters };
  QRect textRect() const;
  QSize fittedSize() const;
  void entriesChanged();

  Fit m_fit = Fit::entries;
  int m_characters = 0;
  bool m_wholeEntries = false;
  mutable QSize m_fitted;  // invalid until asked again
};

// A choice among stored values with their labels. A stored value the list lacks is shown as
// itself rather than as the first choice, and nothing is written back until the user chooses.
class ValueCombo : public ElidedCombo {
  Q_OBJECT
public:
  explicit ValueCombo(QWidget* parent = nullptr);

  // (value, label) in the order shown; keeps the current value.
  void setOptions(const QList<std::pair<QString, QString>>& options);
  void setCurrentValue(const std::optional<QString>& value);
  std::optional<QString> currentValue() const;
  // True while the shown value is one the list lacks.
  bool showsMissingValue() const { return m_missing.has_value(); }

Q_SIGNALS:
  // Only on the user's choice.
  void valueChosen(const QString& value);

private:
  void rebuild();
  QList<std::pair<QString, QString>> m_options;
  std::optional<QString> m_current;
  std::optional<QString> m_missing;
};

// A bordered row of flat buttons; the chosen one is filled with the accent. A button is chosen by
// a click, a key or a screen reader's toggle action alike; the chosen one cannot be unchosen.
class SegmentedButtons : public QFrame {
  Q_OBJECT
public:
  explicit SegmentedButtons(QWidget* parent = nullptr);

  void setOptions(const QList<std::pair<QString, QString>>& options);
  void setCurrentValue(const QString& value);
  QString currentValue() const { return m_current; }
  QPushButton* button(const QString& value) const;

Q_SIGNALS:
  // Only on the user's choice of another value.
  void valueChosen(const QString& value);

private:
  void markActive();
  QButtonGroup* m_group;
  QList<std::pair<QString, QPushButton*>> m_buttons;
  QString m_current;
};

// Shows a stored tick without passing it off as the user's. Screens act on `toggled`, so that a
// screen reader's toggle action counts as much as a click; the ticks the program sets stay quiet.
void showChecked(QAbstractButton* button, bool checked);

}  // namespace kelvora
