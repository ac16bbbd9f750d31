// One zone of the chosen day on the draw tab: a card with the table of its slots, each row with
// its peg, a team choice (or the team's name) and an angler choice (or the angler's name).
#pragma once

#include "ui/screens/draw/draw_rows.h"
#include "ui/texts/translate.h"
#include "ui/widgets/card.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;

namespace kelvora {

// What every row of a drawing needs besides its own data; built once per drawing.
struct DrawRowContext {
  Translate t{Language::af};
  std::vector<std::pair<std::string, QString>> teams;  // id and name, in the competition's order
  int teamsVersion = 0;  // changes whenever `teams` does, so choices refill only then
  std::unordered_map<std::string, QString> teamNames;
  std::unordered_map<std::string, QString> anglerNames;
  bool readOnly = false;
};

class DrawZoneTable;

class DrawZoneCard : public Card {
  Q_OBJECT
public:
  // The user picked a team for a peg, or an entry of a slot's angler choice.
  using TeamChosen = std::function<void(const std::string& zone, int pegIndex, const std::string& teamId)>;
  using AnglerChosen = std::function<void(const std::string& anglerId, const AnglerChoice& choice)>;

  DrawZoneCard(TeamChosen teamChosen, AnglerChosen anglerChosen, QWidget* parent = nullptr);

  // Shows the zone's rows, in place while their number stays; the table is built again only when
  // it changes.
  void showZone(const DrawZoneRows& zone, const DrawRowContext& context);

  DrawZoneTable* table() const { return m_table; }

private:
  TeamChosen m_teamChosen;
  AnglerChosen m_anglerChosen;
  QLabel* m_heading;
  DrawZoneTable* m_table = nullptr;
};

// The grid of one zone's rows; paints the filler shading and the line above each later sub-zone.
class DrawZoneTable : public QWidget {
  Q_OBJECT
public:
  DrawZoneTable(int rows, DrawZoneCard::TeamChosen teamChosen,
                DrawZoneCard::AnglerChosen anglerChosen, QWidget* parent = nullptr);
  ~DrawZoneTable() override;

  int rowCount() const { return static_cast<int>(m_rows.size()); }
  void showRows(const std::string& zone, const std::vector<DrawRow>& rows,
                const DrawRowContext& context);

  // The widgets of a row (from 0), for tests and pictures: null where the row has none.
  QLabel* pegLabel(int row) const;
  QComboBox* teamChoice(int row) const;
  QLabel* teamLabel(int row) const;
  QComboBox* anglerChoice(int row) const;
  QLabel* anglerLabel(int row) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct Row;
  void showRow(Row& row, int line, const DrawRow& data, const DrawRowContext& context);
  void showTeam(Row& row, int line, const DrawRow& data, const DrawRowContext& context);
  void showAngler(Row& row, int line, const DrawRow& data, const DrawRowContext& context);
  void applyMarkStyle();

  DrawZoneCard::TeamChosen m_teamChosen;
  DrawZoneCard::AnglerChosen m_anglerChosen;
  std::string m_zone;
  QGridLayout* m_grid;
  std::vector<QLabel*> m_heads;
  std::vector<std::unique_ptr<Row>> m_rows;
};

}  // namespace kelvora
