// Where the scorers enter the heavy fish reported at the scales and, for a possible record fish,
// the record claim's details, and print its certification. Rows are kept by fish id and updated
// in place, so typing a weight never loses the field.
#pragma once

#include "ui/screens/competition/competition_tab.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace kelvora {

class NumberInput;
class PdfButton;
class SuggestField;
class ValueCombo;

// The species a new or changed fish may take: the weighed species of the rule set in its order,
// then the species of the listed fish not yet offered, each name once.
QStringList heavyFishSpeciesOffered(const CompetitionRecord& record);

class HeavyFishPanel : public QWidget {
  Q_OBJECT
public:
  HeavyFishPanel(AppServices& services, std::function<void(CompetitionChange)> changeCompetition,
                 QWidget* parent = nullptr);
  ~HeavyFishPanel() override;

  // The record to show (shared with the PDF buttons, which build from it on a worker thread).
  void showRecord(std::shared_ptr<const CompetitionRecord> record, bool readOnly);

  struct Detail {
    QWidget* box;
    QLabel* dayLabel;
    ValueCombo* day;
    QLabel* lengthLabel;
    NumberInput* length;
    QLabel* girthLabel;
    NumberInput* girth;
    QLabel* lineLabel;
    NumberInput* line;
    QCheckBox* weighedAtOnce;
    QLabel* officialLabel;
    SuggestField* official;
    QLabel* lineClass;
    PdfButton* certificate;
  };
  struct Row {
    std::string id;
    ValueCombo* species;
    ValueCombo* angler;
    QLabel* team;
    NumberInput* weight;
    QLabel* star;
    QWidget* weightCell;
    QCheckBox* record;
    QPushButton* remove;
    std::unique_ptr<Detail> detail;  // while the fish has a record claim
    int optionsGeneration = -1;      // the choices' lists it was last given
  };
  const std::vector<std::unique_ptr<Row>>& rows() const { return m_rows; }
  QPushButton* addButton() const { return m_add; }
  QLabel* emptyText() const { return m_empty; }

private:
  Row* makeRow(const std::string& id);
  void makeDetail(Row& row);
  void placeRows();
  void fillRow(Row& row, const HeavyFish& fish, bool heaviest);
  void fillDetail(Row& row, const HeavyFish& fish, bool newOptions);
  void retranslate();
  // Applies an edit to the fish with the id in the latest competition; the list goes when empty.
  void changeFish(const std::string& id, std::function<void(HeavyFish&)> edit);
  void changeList(std::function<void(std::vector<HeavyFish>&)> edit);

  AppServices& m_services;
  std::function<void(CompetitionChange)> m_change;
  std::shared_ptr<const CompetitionRecord> m_record;
  bool m_readOnly = false;
  QLabel* m_heading;
  QLabel* m_hint;
  QLabel* m_empty;
  QWidget* m_table;
  QGridLayout* m_grid;
  std::vector<QLabel*> m_heads;
  std::vector<std::unique_ptr<Row>> m_rows;
  QList<std::pair<QString, QString>> m_speciesOptions;
  QList<std::pair<QString, QString>> m_anglerOptions;
  QList<std::pair<QString, QString>> m_dayOptions;
  int m_optionsGeneration = 0;
  QStringList m_officials;
  QPushButton* m_add;
};

}  // namespace kelvora
