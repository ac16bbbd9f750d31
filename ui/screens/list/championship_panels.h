// The two folded tables of the competitions list that span competitions: a year's Champion of
// Champions (Halvard Cup) and the national ranking list. Both read the stored records when
// opened and compute off the window's thread; the newest request wins.
#pragma once

#include "core/championships/champion_of_champions.h"
#include "core/championships/ranking_list.h"
#include "data/store/load_records.h"
#include "ui/widgets/fold_section.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;

namespace kelvora {

class AppServices;
class ValueCombo;

// Runs `work` away from the window's thread, then `finished` on it.
using PanelRunner =
    std::function<void(std::function<void()> work, std::function<void()> finished)>;
// The application's thread pool.
PanelRunner threadPoolRunner();

class HalvardCupPanel : public FoldSection {
  Q_OBJECT
public:
  HalvardCupPanel(AppServices& services, const QString& year, QWidget* parent = nullptr);

  void setIds(std::vector<std::string> ids) { m_ids = std::move(ids); }
  void setRunner(PanelRunner runner) { m_runner = std::move(runner); }
  // The table shown, or nothing before the first computation.
  const std::optional<std::vector<ChampionStanding>>& standings() const { return m_standings; }
  QTableWidget* table() const { return m_table; }
  void close() { setOpen(false); }

private:
  void compute();
  void render();

  AppServices& m_services;
  QString m_year;
  std::vector<std::string> m_ids;
  PanelRunner m_runner;
  int m_generation = 0;
  std::optional<std::vector<ChampionStanding>> m_standings;
  QWidget* m_content;
  QLabel* m_none;
  QTableWidget* m_table;
  QLabel* m_hint;
};

class RankingListPanel : public FoldSection {
  Q_OBJECT
public:
  RankingListPanel(AppServices& services, QWidget* parent = nullptr);

  // Loads them again when they changed while the panel is open.
  void setIds(std::vector<std::string> ids);
  void setRunner(PanelRunner runner) { m_runner = std::move(runner); }
  // Seniors, A and the current year again.
  void resetInputs();

  const std::string& section() const { return m_section; }
  const std::string& division() const { return m_division; }
  int year() const { return m_year; }
  bool recordsLoaded() const { return static_cast<bool>(m_records); }
  const std::vector<RankingEntry>& entries() const { return m_entries; }
  RankingWindow window() const;

  ValueCombo* sectionChoice() const { return m_sectionChoice; }
  ValueCombo* divisionChoice() const { return m_divisionChoice; }
  QLineEdit* yearField() const { return m_yearField; }
  QTableWidget* table() const { return m_table; }

private:
  void load();
  void compute();
  void retranslate();
  void render();

  AppServices& m_services;
  std::vector<std::string> m_ids;
  PanelRunner m_runner;
  int m_loadGeneration = 0;
  int m_computeGeneration = 0;
  std::optional<StoredRecords> m_records;
  std::vector<RankingEntry> m_entries;
  std::string m_section = "seniors";
  std::string m_division = "A";
  int m_year = 0;
  QWidget* m_content;
  ValueCombo* m_sectionChoice;
  ValueCombo* m_divisionChoice;
  QLineEdit* m_yearField;
  QLabel* m_windowText;
  QLabel* m_none;
  QTableWidget* m_table;
  QLabel* m_hint;
};

}  // namespace kelvora
