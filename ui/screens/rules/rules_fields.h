// The compound fields of the rules editor: rotation, zones, handicap tables, tie-breaker lists and
// the test calculator. Each shows part of a rule set, updates in place when given it again and
// hands every change back at once; none keeps a value of its own.
#pragma once

#include "core/model/rule_set.h"
#include "core/model/rule_validation.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;

class QPushButton;
class QVBoxLayout;

namespace kelvora {

class LanguageProvider;
class NumberInput;
class ValueCombo;

// A fraction as a percentage with at most two decimals: -0.09 gives -9, 0.12345 gives 12.35.
double fractionToPercent(double fraction);

// Typed zone letters: upper case, split at runs of blanks, commas and semicolons, empty pieces
// dropped.
std::vector<std::string> zonesFromText(const QString& text);

// The key a new handicap row gets: the largest key that reads as a number (others count 0) plus 1.
std::string nextHandicapKey(const HandicapTable& table);

// The table with one key renamed in place; renaming onto another key makes the two one entry,
// holding the renamed entry's value.
HandicapTable renameHandicapKey(const HandicapTable& table, const std::string& from,
                                const std::string& to);

// The id of a new score-card column: "group" and the number of columns plus 1, counting on while
// a column has that id.
std::string newCatchGroupId(const std::vector<CatchGroup>& groups);

// The issues texts under a field, in small error print; hidden while there are none.
class IssueLines : public QLabel {
  Q_OBJECT
public:
  explicit IssueLines(QWidget* parent = nullptr);
  void setIssues(const std::vector<RuleIssue>& issues, const LanguageProvider* language);
};

// Day 1 fixed to the first zone, every later day a choice among the zones.
class RotationEditor : public QWidget {
  Q_OBJECT
public:
  RotationEditor(const LanguageProvider* language, QWidget* parent = nullptr);
  void setRules(const RuleSet& rules);

Q_SIGNALS:
  void rotationEdited(const std::vector<int>& rotation);

private:
  void sync();
  const LanguageProvider* m_language;
  std::vector<std::string> m_zones;
  std::vector<int> m_rotation;  // extended to the days
  QLabel* m_first;
  std::vector<std::pair<QWidget*, ValueCombo*>> m_days;  // the arrow and choice of days 2, 3…
};

// The zone letters joined by ", "; what is typed takes effect when editing finishes, since each
// keystroke on its own would reshape the competition.
class ZonesInput : public QLineEdit {
  Q_OBJECT
public:
  explicit ZonesInput(QWidget* parent = nullptr);
  // Replaces the text unless it already reads as these zones or is being typed.
  void setZones(const std::vector<std::string>& zones);

Q_SIGNALS:
  void zonesEdited(const std::vector<std::string>& zones);

private:
  std::vector<std::string> m_zones;
};

// Key, percentage and delete per entry; a key is renamed when editing it finishes, so a key
// passing through another's value on the way (2 to 12 through 1) merges nothing.
class HandicapTableEditor : public QWidget {
  Q_OBJECT
public:
  HandicapTableEditor(const LanguageProvider* language, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setTable(const HandicapTable& table, const std::vector<RuleIssue>& issues);

Q_SIGNALS:
  void tableEdited(const HandicapTable& table);

private:
  struct Row {
    QLineEdit* key;
    NumberInput* percent;
    QPushButton* remove;
  };
  void addRowWidgets();
  const LanguageProvider* m_language;
  HandicapTable m_table;
  QGridLayout* m_grid;
  QLabel* m_title;
  QLabel* m_percentHead;
  std::vector<Row> m_rows;
  QPushButton* m_add;
  IssueLines* m_issues;
};

// An ordered list of options: move up, down, delete, and a choice that adds what is missing.
class TieBreakerList : public QWidget {
  Q_OBJECT
public:
  TieBreakerList(const LanguageProvider* language, QStringList options, QWidget* parent = nullptr);
  void setValues(const QStringList& values);
  // Draws the lines again, their buttons' states included.
  void refresh() { rebuild(); }

Q_SIGNALS:
  void valuesEdited(const QStringList& values);

private:
  void rebuild();
  // Focuses a line's up (0), down (1) or delete (2) button, or what stands nearest.
  void focusButton(int line, int which);
  const LanguageProvider* m_language;
  QStringList m_options;
  QStringList m_values;
  QVBoxLayout* m_lines;
  std::vector<std::array<QPushButton*, 3>> m_buttons;  // up, down, delete per line
  QComboBox* m_add;
  bool m_built = false;
};

// Catch points of a made-up catch under the rules, with a helper rating's deduction; the inputs
// are the editor's own and never stored.
class TestCalculator : public QWidget {
  Q_OBJECT
public:
  TestCalculator(const LanguageProvider* language, QWidget* parent = nullptr);
  void setRules(const RuleSet& rules, bool withHelper);
  QString resultText() const;

private:
  void recompute();
  const LanguageProvider* m_language;
  RuleSet m_rules;
  bool m_withHelper = false;
  NumberInput* m_fish;
  NumberInput* m_weight;
  QLabel* m_helperLabel;
  ValueCombo* m_helper;
  QLabel* m_result;
  QLabel* m_fishLabel;
  QLabel* m_weightLabel;
};

// Sets a line edit's text unless it already shows it or the user is typing in it.
void setTextKeepingTyping(QLineEdit* edit, const QString& text);

}  // namespace kelvora
