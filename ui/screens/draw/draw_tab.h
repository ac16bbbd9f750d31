// The draw tab of the competition screen: makes the peg draw, shows it day by day and zone by
// zone, and lets the officials move teams, put reserves in, undo the last draw and print it.
#pragma once

#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/draw/draw_zone_card.h"
#include "ui/widgets/pdf_button.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kelvora {

class CardPlace;
class SegmentedButtons;
class WarningBlock;

class DrawTab : public CompetitionTab {
  Q_OBJECT
public:
  DrawTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);
  ~DrawTab() override;

  void showRecord(const CompetitionView& view) override;
  // Forgets the chosen day, an open question and the undo.
  void reset() override;

  // The parts a test or a picture looks at.
  QPushButton* drawButton() const { return m_draw; }
  QPushButton* undoButton() const { return m_undo; }
  SegmentedButtons* dayButtons() const { return m_days; }
  PdfButton* dayPdfButton() const { return m_dayPdf; }
  PdfButton* allDaysPdfButton() const { return m_allPdf; }
  QLabel* noDrawLabel() const { return m_noDraw; }
  QStringList warnings() const;
  // The shown zone cards, in zone order.
  std::vector<DrawZoneCard*> zoneCards() const;
  int chosenDay() const;
  bool isDrawing() const { return m_drawing; }
  bool isQuestionOpen() const { return m_questionOpen; }

Q_SIGNALS:
  // A draw made off the window's thread has been handed back.
  void drawLanded();

private:
  void render();
  void renderToolbar(const Translate& t, const std::vector<int>& days, int day);
  void renderWarnings(const QStringList& texts);
  void renderZones(const Translate& t, int day);
  PdfButton::ExportsProvider pdfExports(bool allDays);
  void pressDraw();
  void draw();
  void undo();
  CompetitionChange drawChange(const RuleSet& rules, std::optional<DrawOrder> made);
  DrawZoneCard* makeZoneCard(QWidget* place);
  // A card was made in the place of the zone at `index`: it shows that zone.
  void zoneCardMade(std::size_t index, DrawZoneCard* card);

  CompetitionView m_view;
  std::optional<int> m_day;                  // none: the first day
  std::optional<DrawOrder> m_previousDraw;   // the one step of undo
  bool m_questionOpen = false;
  int m_question = 0;                        // a reset makes an open question's answer void
  bool m_drawing = false;
  std::vector<int> m_shownDays;
  Language m_daysLanguage = Language::af;
  DrawRowContext m_context;

  QPushButton* m_draw;
  QPushButton* m_undo;
  SegmentedButtons* m_days;
  PdfButton* m_dayPdf;
  PdfButton* m_allPdf;
  QLabel* m_hint;
  QVBoxLayout* m_warningsLayout;
  std::vector<WarningBlock*> m_warnings;
  QLabel* m_noDraw;
  QWidget* m_cards;
  // A zone's card is made only while its place is near the view; the shown day's zones, kept for
  // cards made later.
  std::vector<CardPlace*> m_zonePlaces;
  std::vector<DrawZoneRows> m_zones;
  int m_rowHeight = 34;  // a card's height per row, learnt from a made card
};

}  // namespace kelvora
