// Card places on a long page: which cards exist as the view moves, what a given-up card leaves
// behind, and that nothing outlives the page.
#include "ui/widgets/card_place.h"

#include "support/memory_record_store.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kelvora {
namespace {

constexpr int kPlaces = 40;
constexpr int kCardHeight = 100;
constexpr int kViewHeight = 300;

// A scroll area 300 pixels high over forty places whose cards (a line field each) are 100 high.
class CardPlaceTest : public ::testing::Test {
 protected:
  CardPlaceTest() : view(std::make_unique<QScrollArea>()) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kPlaces; ++i) {
      auto* place = new CardPlace(
          [this](QWidget* at) {
            auto* card = new QLineEdit(at);
            card->setFixedHeight(kCardHeight);
            ++*alive;
            QObject::connect(card, &QObject::destroyed, [alive = alive] { --*alive; });
            return card;
          },
          page);
      place->setEstimatedHeight(kCardHeight);
      column->addWidget(place);
      places.push_back(place);
    }
    view->setWidget(page);
    view->setWidgetResizable(true);
    view->resize(400, kViewHeight + 2 * view->frameWidth());
    view->show();
    // The window would give its first field the focus, and a focused card stays.
    view->setFocus();
    makeFirstCards(places, viewHeightAround(places.front()));
    settle();
  }

  void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::vector<int> made() const {
    std::vector<int> indexes;
    for (int i = 0; i < kPlaces; ++i)
      if (places[i]->card()) indexes.push_back(i);
    return indexes;
  }

  std::shared_ptr<int> alive = std::make_shared<int>(0);
  std::unique_ptr<QScrollArea> view;
  std::vector<CardPlace*> places;
};

TEST_F(CardPlaceTest, OnlyTheCardsNearTheViewAreMade) {
  // The three in view and one view's height below it.
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(made(), expected);
  EXPECT_EQ(*alive, 6);
}

TEST_F(CardPlaceTest, ScrollingAwayGivesCardsUpAndKeepsThePageHeight) {
  const int pageHeight = view->widget()->height();
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  settle();
  const std::vector<int> made = this->made();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.front(), kPlaces - 6);  // one view above the last three
  EXPECT_EQ(made.back(), kPlaces - 1);
  EXPECT_EQ(*alive, static_cast<int>(made.size()));
  EXPECT_EQ(places.front()->height(), kCardHeight);
  EXPECT_EQ(view->widget()->height(), pageHeight);

  view->verticalScrollBar()->setValue(0);
  settle();
  EXPECT_NE(places.front()->card(), nullptr);
  EXPECT_EQ(places.back()->card(), nullptr);
}

TEST_F(CardPlaceTest, ACardHoldingTheFocusStaysWhenScrolledAway) {
  QApplication::setActiveWindow(view.get());
  places.front()->card()->setFocus();
  ASSERT_TRUE(test::waitFor([&] { return places.front()->card()->hasFocus(); }));
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  settle();
  EXPECT_NE(places.front()->card(), nullptr);
  EXPECT_EQ(places[1]->card(), nullptr);
}

TEST_F(CardPlaceTest, AHiddenPageGivesItsCardsUpAndMakesThemAgainWhenShown) {
  view->widget()->hide();
  settle();
  EXPECT_TRUE(made().empty());
  EXPECT_EQ(*alive, 0);
  view->widget()->show();
  settle();
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(made(), expected);
}

// Owners fill a card once it is made: the first cards are as many as that content fills the
// view, even where no height is known beforehand.
TEST(FirstCards, FillTheViewByWhatTheCardsHoldOnceFilled) {
  QScrollArea view;
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  std::vector<CardPlace*> places;
  for (int i = 0; i < kPlaces; ++i) {
    auto* place = new CardPlace([](QWidget* at) { return new QWidget(at); }, page);
    QObject::connect(place, &CardPlace::made, [](QWidget* card) {
      auto* content = new QLineEdit(card);
      content->setFixedHeight(kCardHeight);
      (new QVBoxLayout(card))->addWidget(content);
    });
    column->addWidget(place);
    places.push_back(place);
  }
  view.setWidget(page);
  view.setWidgetResizable(true);
  view.resize(400, kViewHeight + 2 * view.frameWidth());
  view.show();
  makeFirstCards(places, viewHeightAround(places.front()));
  const auto made = std::count_if(places.begin(), places.end(), [](CardPlace* place) { return place->card(); });
  EXPECT_EQ(made, kViewHeight / kCardHeight);
}

TEST_F(CardPlaceTest, ThePageTakesEveryCardWithIt) {
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  settle();
  ASSERT_GT(*alive, 0);
  view.reset();
  settle();
  EXPECT_EQ(*alive, 0);
}

}  // namespace
}  // namespace kelvora
