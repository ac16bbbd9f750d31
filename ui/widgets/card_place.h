// The place of a card that is costly in widgets (a team's table of anglers, a zone of the draw, a
// sub-zone's score card) on a long page. Every widget under the style sheet costs over ten
// kilobytes, so a page of sixty such cards would hold hundreds of megabytes: a place makes its
// card only while it lies near the view of the scroll areas around it, and gives the card up
// when it lies far away or its page is hidden. Given up, a place keeps the height its card had,
// so the page does not move under the user's eyes.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace kelvora {

class CardPlace : public QWidget {
  Q_OBJECT
 public:
  // Makes the card, a child of the place.
  using Make = std::function<QWidget*(QWidget* place)>;

  explicit CardPlace(Make make, QWidget* parent = nullptr);

  // Null while the card is not made.
  QWidget* card() const { return m_card; }
  // Makes the card now, unless it is made.
  QWidget* make();
  // Makes the card and scrolls the nearest view around the place to it, as a user reaching it.
  QWidget* reveal();
  // Gives the card up, unless it holds the focus.
  void release();
  // The height the place takes while its card is not made; once made, the card's own.
  void setEstimatedHeight(int height);
  int estimatedHeight() const { return m_estimatedHeight; }

 Q_SIGNALS:
  // The card was made: its owner shows its data in it.
  void made(QWidget* card);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes or gives up the card, from where the place lies in the views around it.
  void followView();
  void scheduleFollow();
  void watchViews();

  Make m_make;
  QPointer<QWidget> m_card;
  int m_estimatedHeight = 0;
  bool m_followScheduled = false;
  std::vector<QPointer<QScrollArea>> m_views;  // nearest first
  bool m_watching = false;
};

// Makes the cards of the first places, as many as their estimated heights fill `height`: the
// view a page opens on shows them at once rather than a frame later. A copy: a made card may
// make its owner lay the places out anew.
void makeFirstCards(std::vector<CardPlace*> places, int height);

// The height of the nearest scroll area's view around `widget`, or 0 without one.
int viewHeightAround(const QWidget* widget);

}  // namespace kelvora
