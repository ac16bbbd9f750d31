// The table of the trials tab: a row of fields per trialist (name, number, colours, PoC, the
// four sessions, Tarnby, selectors) with the figures of his total, best total first. Rows keep
// their widgets; the order follows the totals once the focus has left the table, so that a row
// never moves under the cursor.
#pragma once

#include "core/championships/trials.h"
#include "ui/texts/translate.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;

namespace kelvora {

struct TrialsTableEdits {
  // Changes one angler of the competition (creating his trial record where the edit needs it).
  std::function<void(const std::string& anglerId, std::function<void(Angler&)> edit)> editAngler;
  std::function<void(const std::string& anglerId)> remove;
};

class TrialsTable : public QWidget {
  Q_OBJECT
public:
  TrialsTable(TrialsTableEdits edits, QWidget* parent = nullptr);
  ~TrialsTable() override;

  // Rows for every total, figures updated in place; the order changes now unless the focus is in
  // the table, else when it leaves.
  void showTotals(const Competition& competition, const std::vector<TrialTotal>& totals,
                  const Translate& t, bool readOnly);

  // The angler ids in the order shown.
  std::vector<std::string> shownOrder() const { return m_order; }
  QWidget* field(const std::string& anglerId, const QString& name) const;
  QLabel* label(const std::string& anglerId, const QString& name) const;

private:
  struct Row;
  Row& rowFor(const std::string& anglerId);
  void updateRow(Row& row, const Angler& angler, const TrialTotal& total, const Translate& t, bool readOnly);
  void placeRows();
  void renderHeads(const Translate& t);
  bool hasFocusInside() const;

  TrialsTableEdits m_edits;
  QGridLayout* m_grid;
  std::vector<QLabel*> m_heads;
  std::map<std::string, std::unique_ptr<Row>> m_rows;
  std::vector<std::string> m_order;    // as placed in the grid
  std::vector<std::string> m_pending;  // as the totals order them
};

// Sets the value at a session's index of a list of four, created with nulls where absent.
void setSessionNumber(std::optional<SessionNumbers>& list, int session, std::optional<double> value);

}  // namespace kelvora
