// The new-competition form of the competitions list: days, section, division, level, rule set
// and officials, with the name made from them; Create only once the form is complete.
#pragma once

#include "ui/screens/list/competition_list_entries.h"
#include "ui/widgets/card.h"

#include <QPointer>

#include <vector>

class QLabel;
class QPushButton;

namespace kelvora {

class Clock;
class DateField;
class LanguageProvider;
class OfficialsEditor;
class SuggestField;
class ValueCombo;

class NewCompetitionForm : public Card {
  Q_OBJECT
public:
  // The clock gives the date fields' today.
  NewCompetitionForm(const LanguageProvider* language, const Clock& clock, QWidget* parent = nullptr);

  const NewCompetitionValues& values() const { return m_values; }
  // Forgets every value (the list was left).
  void clearValues();
  // The rule sets offered; the chosen one stays chosen while it is offered.
  void setOfferedRuleSets(std::vector<RuleSet> offered);
  const std::vector<RuleSet>& offeredRuleSets() const { return m_offered; }
  // Shows that a create is under way (Create disabled).
  void setBusy(bool busy);
  // Puts the focus into the first day.
  void focusFirstDay();

  DateField* firstDayField() const { return m_first; }
  DateField* lastDayField() const { return m_last; }
  ValueCombo* sectionChoice() const { return m_section; }
  ValueCombo* divisionChoice() const { return m_division; }
  SuggestField* levelField() const { return m_level; }
  ValueCombo* ruleSetChoice() const { return m_ruleSet; }
  OfficialsEditor* officialsEditor() const { return m_officials; }
  QPushButton* createButton() const { return m_create; }
  QPushButton* cancelButton() const { return m_cancel; }
  QLabel* nameLabel() const { return m_name; }

Q_SIGNALS:
  // Create was pressed on a complete form.
  void createRequested(const kelvora::NewCompetitionValues& values);
  void cancelRequested();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void retranslate();
  void refresh();
  void setFirstDay(const std::optional<QString>& iso);
  void submit();

  QPointer<const LanguageProvider> m_language;
  NewCompetitionValues m_values;
  std::vector<RuleSet> m_offered;
  bool m_busy = false;
  QLabel* m_title;
  QLabel* m_nameCaption;
  QLabel* m_name;
  QLabel* m_firstCaption;
  DateField* m_first;
  QLabel* m_lastCaption;
  DateField* m_last;
  QLabel* m_sectionCaption;
  ValueCombo* m_section;
  QWidget* m_divisionBox;
  QLabel* m_divisionCaption;
  ValueCombo* m_division;
  QLabel* m_levelCaption;
  SuggestField* m_level;
  QLabel* m_ruleSetCaption;
  ValueCombo* m_ruleSet;
  OfficialsEditor* m_officials;
  QPushButton* m_create;
  QPushButton* m_cancel;
};

}  // namespace kelvora
