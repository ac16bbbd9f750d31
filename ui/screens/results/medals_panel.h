// The medals view of the results tab: who has no category (and so no medal), the medal count per
// region and the medallists of every category, each category in its own card.
#pragma once

#include "core/championships/medals.h"
#include "core/model/competition.h"

#include <QWidget>

#include <vector>

class QLabel;
class QTableView;

namespace kelvora {

class Card;
class LanguageProvider;
class ResultTableModel;
class WarningBlock;

class MedalsPanel : public QWidget {
  Q_OBJECT
public:
  explicit MedalsPanel(const LanguageProvider* language, QWidget* parent = nullptr);

  // Updates in place; category cards come and go only when the number of categories changes.
  void showMedals(const CompetitionRecord& record, const MedalResult& medals);

  WarningBlock* uncategorisedNote() const { return m_note; }
  ResultTableModel* regionModel() const { return m_regionModel; }
  // One per category, in the result's order.
  struct CategoryCard {
    Card* card;
    QLabel* heading;
    QLabel* empty;
    ResultTableModel* model;
    QTableView* view;
  };
  const std::vector<CategoryCard>& categoryCards() const { return m_categories; }

private:
  CategoryCard addCategoryCard();

  const LanguageProvider* m_language;
  WarningBlock* m_note;
  QLabel* m_regionHeading;
  ResultTableModel* m_regionModel;
  QWidget* m_categoryArea;
  std::vector<CategoryCard> m_categories;
};

}  // namespace kelvora
