// The form of one whole rule set, used by a competition's rules tab and by the rule-set library.
// It hands every change back as a new rule set, shows the validation findings under the fields
// they concern, and updates in place when given the rule set again.
#pragma once

#include "core/model/rule_set.h"
#include "core/model/rule_validation.h"
#include "ui/texts/text_key.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace kelvora {

class Card;
class Clock;
class IssueLines;
class LanguageProvider;


// The choices the editor offers, in the order shown.
const QStringList& zoneTieBreakerOptions();
const QStringList& individualTieBreakerOptions();
const QStringList& teamTieBreakerOptions();

class RulesEditor : public QWidget {
  Q_OBJECT
public:
  // The clock gives the date field's today and must outlive the editor.
  RulesEditor(const LanguageProvider* language, const Clock& clock, QWidget* parent = nullptr);

  // Updates every field in place; what the user is typing stays.
  void setRules(const RuleSet& rules);
  const RuleSet& rules() const { return m_rules; }
  const std::vector<RuleIssue>& issues() const { return m_issues; }

  // Whether the handicap options show even with empty tables: true but for a competition outside
  // the disabled section.
  void setForDisabled(bool forDisabled);
  bool showsHandicaps() const;

  // A viewer's editor: its fields take no input and changes are dropped.
  void setReadOnly(bool readOnly);
  bool isReadOnly() const { return m_readOnly; }

Q_SIGNALS:
  void rulesEdited(const kelvora::RuleSet& rules);

private:
  struct Row {
    TextKey label;
    std::optional<TextKey> hint;
    std::string path;  // the field path whose issues show under the control; empty for none
    QWidget* control;
    QLabel* labelWidget;
    QWidget* cell;
    QLabel* hintWidget;
    IssueLines* issueLines;
  };

  Card* addCard(TextKey title, QWidget* parent);
  QGridLayout* formOf(Card* card);
  Row& addRow(QGridLayout* form, TextKey label, std::string path, std::optional<TextKey> hint,
              QWidget* control);
  void setRowVisible(const Row& row, bool visible);
  // Applies an edit to a copy of the latest rule set and hands it on; dropped when read-only or
  // while the fields are being filled.
  void change(const std::function<void(RuleSet&)>& edit);
  void apply();
  void applyReadOnly();
  void placeCalculator();

  void buildGeneral(QWidget* parent);
  void buildStructure(QWidget* parent);
  void buildCatch(QWidget* parent);
  void buildHandicaps(QWidget* parent);
  void buildCalculator(QWidget* parent);
  void buildSpecies();
  void buildZonePlacing(QWidget* parent);
  void buildIndividual(QWidget* parent);
  void buildTeam(QWidget* parent);
  void buildMedals(QWidget* parent);

  const LanguageProvider* m_language;
  const Clock& m_clock;
  RuleSet m_rules;
  std::vector<RuleIssue> m_issues;
  bool m_forDisabled = true;
  bool m_readOnly = false;
  bool m_applying = false;

  QVBoxLayout* m_column;
  QWidget* m_top;
  QWidget* m_bottom;
  std::vector<std::pair<QLabel*, TextKey>> m_titles;
  std::vector<Row> m_rows;
  // Each fills its controls from m_rules; run in order by apply().
  std::vector<std::function<void()>> m_updates;
  Card* m_handicapsCard = nullptr;
  Card* m_calculatorCard = nullptr;
  bool m_calculatorWide = false;
};

}  // namespace kelvora
