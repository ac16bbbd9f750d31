// The folded card of a competition's details on the teams tab: the first and last day, the dates
// text as typed when it cannot be read, and the venue, organisers and officials.
#pragma once

#include "core/model/competition.h"
#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/teams/teams_model.h"
#include "ui/widgets/fold_section.h"

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace kelvora {

class Clock;
class DateField;
class LanguageProvider;
class OfficialsEditor;

class CompetitionDetailsCard : public FoldSection {
  Q_OBJECT
public:
  // Every change goes to the competition through `change`; the clock gives the date fields' today.
  CompetitionDetailsCard(const LanguageProvider* language, const Clock& clock,
                         std::function<void(CompetitionChange)> change, QWidget* parent = nullptr);

  // Updates in place; a field being typed in keeps its text.
  void setCompetition(const Competition& competition);
  void setReadOnly(bool readOnly);

  DateField* firstDayField() const { return m_first; }
  DateField* lastDayField() const { return m_last; }
  OfficialsEditor* officialsEditor() const { return m_officials; }
  QLabel* summaryLabel() const { return m_summaryDetails; }

private:
  void pick();
  void showDays(const DayPick& days);
  void retranslate();

  const LanguageProvider* m_language;
  std::function<void(CompetitionChange)> m_change;
  std::optional<std::string> m_dates;  // as stored, for the "as typed" line
  DayPick m_stored;  // the days the stored dates text gives
  QLabel* m_summaryDetails;
  QLabel* m_firstLabel;
  QLabel* m_lastLabel;
  DateField* m_first;
  DateField* m_last;
  QLabel* m_asTyped;
  OfficialsEditor* m_officials;
};

}  // namespace kelvora
