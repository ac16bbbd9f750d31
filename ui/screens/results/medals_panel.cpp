/*
 * Builds the medals view once, as a column of a note, a region table and an area of category
 * cards, then refills it from each new medal result. showMedals first brings the number of cards
 * into line with the number of categories, adding them through addCategoryCard, and then fills
 * card i from category i. The tables are result table models whose rows come prepared from the
 * results_tables functions.
 */
#include "ui/screens/results/medals_panel.h"

#include "ui/screens/results/result_table.h"
#include "ui/screens/results/results_tables.h"
#include "ui/texts/language.h"
#include "ui/widgets/card.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/labels.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora {

MedalsPanel::MedalsPanel(const LanguageProvider* language, QWidget* parent)
    : QWidget(parent), m_language(language) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  m_note = new WarningBlock({}, this);
  m_note->hide();
  column->addWidget(m_note);

  auto* regions = new Card(this);
  m_regionHeading = new QLabel(regions);
  setLook(m_regionHeading, TextLook::heading);
  regions->body()->addWidget(m_regionHeading);
  m_regionModel = new ResultTableModel(regions);
  regions->body()->addWidget(makeResultTableView(m_regionModel, regions));
  column->addWidget(regions);

  m_categoryArea = new QWidget(this);
  // Six columns of names and figures need more than the usual card: side by side only where
  // each card still shows whole names.
  new CardColumnsLayout(CardColumnsLayout::kTeams, m_categoryArea);
  column->addWidget(m_categoryArea);
}

MedalsPanel::CategoryCard MedalsPanel::addCategoryCard() {
  auto* card = new Card(m_categoryArea);
  auto* heading = new QLabel(card);
  setLook(heading, TextLook::heading);
  // Category names are data, and QLabel's automatic format would read a name holding tags as rich
  // text.
  heading->setTextFormat(Qt::PlainText);
  auto* empty = new QLabel(card);
  setLook(empty, TextLook::muted | TextLook::small);
  auto* model = new ResultTableModel(card);
  QTableView* view = makeResultTableView(model, card);
  card->body()->addWidget(heading);
  card->body()->addWidget(empty);
  card->body()->addWidget(view);
  card->body()->addStretch(1);
  m_categoryArea->layout()->addWidget(card);
  return {card, heading, empty, model, view};
}

void MedalsPanel::showMedals(const CompetitionRecord& record, const MedalResult& medals) {
  const Translate t = translatorOf(m_language);
  if (medals.uncategorised.empty()) {
    m_note->hide();
  } else {
    m_note->setText(t(TextKey::uncategorisedNote,
                      {{"names", uncategorisedNames(record.competition, medals, t)}}));
    m_note->show();
  }
  m_regionHeading->setText(t(TextKey::medalTable));
  m_regionModel->setContent(medalRegionTable(medals, t));

  // Deleting the card also deletes its heading, text, model and view, which are its children, so
  // the entry holding their pointers has to go in the same step. With 5 cards and 3 categories,
  // the last two go and the first three are kept for reuse.
  while (m_categories.size() > medals.categories.size()) {
    delete m_categories.back().card;
    m_categories.pop_back();
  }
  while (m_categories.size() < medals.categories.size()) m_categories.push_back(addCategoryCard());
  for (std::size_t i = 0; i < medals.categories.size(); ++i) {
    const MedalCategory& category = medals.categories[i];
    const CategoryCard& card = m_categories[i];
    card.heading->setText(t(TextKey::categoryEntrants, {{"n", QString::fromStdString(category.category)},
                                                         {"count", category.entrants}}));
    const bool empty = category.medallists.empty();
    card.empty->setText(t(TextKey::noCategoryAnglers));
    card.empty->setVisible(empty);
    card.view->setVisible(!empty);
    // Set for an empty category too: a reused card may still hold another category's medallists.
    card.model->setContent(medalCategoryTable(record, category, t));
  }
}

}  // namespace kelvora
