// The editors of one angler's line in a team's table, kept for as long as the angler is in the
// team, so that a line moving (a swap, a new angler above) keeps its focus and typed text.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "ui/screens/teams/teams_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kelvora {

class Clock;
class DateField;
class NumberInput;
class SuggestField;
class ValueCombo;

using ComboOptions = QList<std::pair<QString, QString>>;

// The table's columns in their order; optional ones are left out when not shown.
enum class TeamColumn { zone, angler, affiliationNo, birthDate, sex, helper, category, nominated, poc, loanFrom, remove };
std::vector<TeamColumn> shownColumns(const TeamsColumns& columns);

// The angler's name field: never narrower than the least, cut with an ellipsis below the room
// a whole usual name needs.
constexpr int kLeastNameWidth = 90;
constexpr int kWholeNameWidth = 180;

// How wide a reserve's substitute choice is, showing the label: the zone column keeps this room
// wherever the rules allow reserves, so a reserve added later does not widen the table.
int substituteChoiceWidth(const QString& reserveLabel);

// The choices of the helper or category column: "–" (the empty value), then the table's keys.
ComboOptions handicapOptions(const HandicapTable& table);

// What every line of a card shows alike.
struct AnglerCellsContext {
  ComboOptions helperOptions;
  ComboOptions categoryOptions;
  ComboOptions substituteOptions;  // the reserve's choice: "" for Reserve, then an index per option
  int substituteWidth = 0;         // substituteChoiceWidth of the reserve's label
  bool flagged = false;            // the angler has an eligibility finding
  bool readOnly = false;
  Translate t{Language::af};
};

class AnglerCells : public QObject {
  Q_OBJECT
public:
  // `edit` applies a change to the angler; `substitute` takes the index of a substitute option;
  // `remove` asks to delete him. The widgets are children of `table`; the clock gives the birth
  // date's today.
  AnglerCells(std::string anglerId, QWidget* table, const Clock& clock,
              std::function<void(std::function<void(Angler&)>)> edit, std::function<void(int)> substitute,
              std::function<void()> remove);
  // Hides the editors and deletes them and this once control is back in the event loop, so a
  // line removed from inside one of its own signals is not deleted under it.
  void discard();

  const std::string& anglerId() const { return m_id; }
  // The widget of a column (the substitute choice for the zone column).
  QWidget* widget(TeamColumn column) const;
  // Fills every editor from the angler; the one being typed in keeps its text.
  void update(const Angler& angler, const AnglerCellsContext& context);
  void hideAll();
  // Whether the widget is one of these editors or inside one.
  bool holds(const QWidget* widget) const;

  QLineEdit* nameField() const { return m_name; }
  NumberInput* affiliationField() const { return m_affiliation; }
  DateField* birthDateField() const { return m_birthDate; }
  ValueCombo* sexChoice() const { return m_sex; }
  ValueCombo* helperChoice() const { return m_helper; }
  ValueCombo* categoryChoice() const { return m_category; }
  QCheckBox* nominatedBox() const { return m_nominated; }
  QCheckBox* pocBox() const { return m_poc; }
  SuggestField* loanField() const { return m_loan; }
  ValueCombo* substituteChoice() const { return m_substitute; }
  QPushButton* removeButton() const { return m_remove; }

private:
  void setOptions(ValueCombo* combo, ComboOptions& shown, const ComboOptions& options);
  static void setValue(ValueCombo* combo, const std::optional<QString>& value);

  std::string m_id;
  ValueCombo* m_substitute;
  QLineEdit* m_name;
  NumberInput* m_affiliation;
  DateField* m_birthDate;
  ValueCombo* m_sex;
  ValueCombo* m_helper;
  ValueCombo* m_category;
  QWidget* m_nominatedCell;
  QCheckBox* m_nominated;
  QWidget* m_pocCell;
  QCheckBox* m_poc;
  SuggestField* m_loan;
  QPushButton* m_remove;
  // What the choices show, so that an unchanged value does not rebuild them.
  ComboOptions m_substituteShown, m_sexShown, m_helperShown, m_categoryShown;
  std::optional<bool> m_readOnly;
  std::optional<bool> m_flagged;
};

}  // namespace kelvora
