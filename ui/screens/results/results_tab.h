// The competition screen's results tab: the team results, the individual results and, when the
// rule set awards medals, the medals, with the buttons that print them and the other reports,
// and the heavy-fish panel under every view.
#pragma once

#include "core/championships/medals.h"
#include "ui/screens/competition/competition_tab.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QTableView;

namespace kelvora {

class Card;
class HeavyFishPanel;
class MedalsPanel;
class PdfButton;
class ResultTableModel;
class SegmentedButtons;

class ResultsTab : public CompetitionTab {
  Q_OBJECT
public:
  enum class View { teams, individual, medals };

  ResultsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);
  ~ResultsTab() override;

  void showRecord(const CompetitionView& view) override;
  // The view starts at the team results again.
  void reset() override;

  View shownView() const;
  void chooseView(View view);

  SegmentedButtons* viewChoice() const { return m_viewChoice; }
  ResultTableModel* teamModel() const { return m_teamModel; }
  ResultTableModel* individualModel() const { return m_individualModel; }
  QLabel* averagedNote() const { return m_averagedNote; }
  MedalsPanel* medalsPanel() const { return m_medals; }
  HeavyFishPanel* heavyFishPanel() const { return m_heavyFish; }
  // The results' buttons and then the reports row's, in the order shown.
  const std::vector<PdfButton*>& pdfButtons() const { return m_pdfButtons; }

private:
  struct Shown;
  void render();
  PdfButton* addPdfButton(QWidget* parent);

  View m_chosen = View::teams;
  std::shared_ptr<const Shown> m_shown;
  std::optional<MedalResult> m_medalResult;

  SegmentedButtons* m_viewChoice;
  QList<std::pair<QString, QString>> m_viewOptions;
  std::vector<PdfButton*> m_pdfButtons;
  QLabel* m_reportsLabel;
  Card* m_teamCard;
  ResultTableModel* m_teamModel;
  Card* m_individualCard;
  ResultTableModel* m_individualModel;
  QLabel* m_averagedNote;
  MedalsPanel* m_medals;
  HeavyFishPanel* m_heavyFish;
};

}  // namespace kelvora
