// The tab of a selection-trials competition: the section and division being selected for, the
// trialists, the draw, every trialist's places, Tarnby point and selectors' mark, and the totals
// best first with the share of the national ranking list loaded from the stored championships.
#pragma once

#include "core/championships/ranking_list.h"
#include "ui/screens/competition/competition_tab.h"
#include "ui/texts/translate.h"
#include "ui/widgets/pdf_button.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class TrialsTable;
class ValueCombo;
class WarningBlock;

class TrialsTab : public CompetitionTab {
  Q_OBJECT
public:
  // What the ranking list is computed for.
  struct RankingQuery {
    std::string section;
    std::optional<std::string> division;  // none for the disabled anglers' section
    int year = 0;
    bool operator==(const RankingQuery&) const = default;
  };
  // Loads the ranking list and answers once, later; nothing when the load failed.
  using RankingLoader = std::function<void(const RankingQuery&, std::function<void(std::optional<std::vector<RankingEntry>>)>)>;

  TrialsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);
  ~TrialsTab() override;

  void showRecord(const CompetitionView& view) override;
  void reset() override;
  bool fillsPage() const override { return true; }

  // In place of the store's records (tests answer loads in their own order).
  void setRankingLoader(RankingLoader loader) { m_loader = std::move(loader); }

  // The year ranked against: the first day of the dates, else the clock's year.
  int year() const;
  const std::vector<RankingEntry>& rankingList() const { return m_ranking; }
  TrialsTable* table() const { return m_table; }
  QLineEdit* nameField() const { return m_name; }
  QPushButton* addButton() const { return m_add; }
  QPushButton* drawButton() const { return m_draw; }

private:
  void render();
  void loadRanking();
  void loadFromStore(const RankingQuery& query, std::function<void(std::optional<std::vector<RankingEntry>>)> done);
  void addTrialist();
  void draw();
  bool isDrawn() const;
  PdfButton::ExportsProvider pdfExports(bool scoreCards);

  CompetitionView m_view;
  std::optional<Language> m_optionsLanguage;  // the language the choices were filled in
  std::vector<RankingEntry> m_ranking;
  std::optional<RankingQuery> m_query;  // the choice the newest load was made for
  int m_loadSerial = 0;
  RankingLoader m_loader;

  QLabel* m_sectionLabel;
  ValueCombo* m_section;
  QLabel* m_divisionLabel;
  ValueCombo* m_division;
  QWidget* m_divisionBox = nullptr;
  WarningBlock* m_needSection;
  QLineEdit* m_name;
  QPushButton* m_add;
  QPushButton* m_draw;
  PdfButton* m_drawPdf = nullptr;
  PdfButton* m_scoreCardsPdf = nullptr;
  TrialsTable* m_table;
  QLabel* m_note;
};

}  // namespace kelvora
