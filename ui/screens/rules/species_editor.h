// The species card of the rules editor: the score-card columns with their bag limits, and the
// species with the column each is entered in.
#pragma once

#include "core/model/rule_set.h"
#include "core/model/rule_validation.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class IssueLines;
class LanguageProvider;
class NumberInput;
class ValueCombo;

// Names and notes show in the interface language but are stored as typed, so an untouched
// default name keeps its stored form.
class SpeciesEditor : public QWidget {
  Q_OBJECT
public:
  SpeciesEditor(const LanguageProvider* language, QWidget* parent = nullptr);
  // The issues of every field; the editor shows those of catch.groups and catch.species.
  void setRules(const RuleSet& rules, const std::vector<RuleIssue>& issues);

Q_SIGNALS:
  // The `catch` section with the columns or the species changed.
  void catchEdited(const CatchRules& catchRules);

private:
  struct GroupRow {
    QLineEdit* name;
    NumberInput* bagLimit;
    QPushButton* remove;
  };
  struct SpeciesRow {
    QLineEdit* name;
    ValueCombo* group;
    QCheckBox* weighed;
    NumberInput* minLength;
    QLineEdit* notes;
    QPushButton* remove;
  };
  void addGroupRow();
  void addSpeciesRow();
  void placeSpeciesHeads(bool withGroup);
  void editGroups(const std::vector<CatchGroup>& groups);
  void editSpecies(const std::vector<Species>& species);

  const LanguageProvider* m_language;
  CatchRules m_catch;
  QLabel* m_groupsHint;
  QGridLayout* m_groupGrid;
  QLabel* m_groupHead;
  QLabel* m_bagLimitHead;
  std::vector<GroupRow> m_groupRows;
  QPushButton* m_addGroup;
  IssueLines* m_groupIssues;
  QLabel* m_speciesHint;
  QGridLayout* m_speciesGrid;
  std::vector<QLabel*> m_speciesHeads;
  std::vector<SpeciesRow> m_speciesRows;
  QPushButton* m_addSpecies;
  IssueLines* m_speciesIssues;
};

}  // namespace kelvora
