#include "ui/widgets/card_place.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace kelvora {

namespace {

// A card is made within one view's height of the view, and given up beyond two: scrolling back
// and forth near the edge neither makes nor gives up a card each time.
constexpr int kMakeWithinViews = 1;
constexpr int kKeepWithinViews = 2;

}  // namespace

CardPlace::CardPlace(Make make, QWidget* parent) : QWidget(parent), m_make(std::move(make)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

QWidget* CardPlace::make() {
  if (m_card) return m_card;
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  m_card = m_make(this);
  // Filled before it shows: what the owner adds then shows with it, and its wanted height is
  // whole at once rather than after the next turn of the event loop.
  Q_EMIT made(m_card);
  // Polished now, not only when first shown: the style sheet keeps what it learnt of a widget
  // that was never polished after the widget is gone, and a card may go before it shows.
  m_card->ensurePolished();
  layout()->addWidget(m_card);
  m_card->show();
  return m_card;
}

QWidget* CardPlace::reveal() {
  QWidget* card = make();
  for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
    if (auto* view = qobject_cast<QScrollArea*>(above)) {
      view->ensureWidgetVisible(this, 0, 0);
      break;
    }
  }
  return card;
}

void CardPlace::release() {
  if (!m_card) return;
  // The window's focus too: it stays while another window is active, and comes back with it.
  for (const QWidget* focus : {QApplication::focusWidget(), window()->focusWidget()})
    if (focus && (focus == m_card || m_card->isAncestorOf(focus))) return;
  if (m_card->height() > 0) m_estimatedHeight = m_card->height();
  QWidget* card = m_card;
  m_card = nullptr;
  layout()->removeWidget(card);
  card->hide();
  // Later: the card may be where the event that brought us here came from.
  card->deleteLater();
  setFixedHeight(m_estimatedHeight);
}

void CardPlace::setEstimatedHeight(int height) {
  m_estimatedHeight = height;
  if (!m_card) setFixedHeight(height);
}

bool CardPlace::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      watchViews();
      scheduleFollow();
      break;
    case QEvent::Hide:
      // Hidden with its page (another tab, another day), not with a minimised window.
      if (!event->spontaneous()) scheduleFollow();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      scheduleFollow();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool CardPlace::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) scheduleFollow();
  return QWidget::eventFilter(watched, event);
}

void CardPlace::watchViews() {
  if (m_watching) return;
  m_watching = true;
  for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
    auto* view = qobject_cast<QScrollArea*>(above);
    if (!view) continue;
    m_views.emplace_back(view);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &CardPlace::scheduleFollow);
    view->viewport()->installEventFilter(this);
  }
}

void CardPlace::scheduleFollow() {
  if (m_followScheduled) return;
  m_followScheduled = true;
  QTimer::singleShot(0, this, &CardPlace::followView);
}

void CardPlace::followView() {
  m_followScheduled = false;
  // A hidden page (another tab, another day) shows nothing: its cards are made again with it.
  if (!isVisible()) return release();
  bool nearEnough = true;
  bool farAway = false;
  for (const QPointer<QScrollArea>& view : m_views) {
    if (!view) continue;
    QWidget* port = view->viewport();
    const QRect mine(mapTo(port, QPoint(0, 0)), size());
    const int height = port->height();
    if (!mine.intersects(port->rect().adjusted(0, -kMakeWithinViews * height, 0, kMakeWithinViews * height)))
      nearEnough = false;
    if (!mine.intersects(port->rect().adjusted(0, -kKeepWithinViews * height, 0, kKeepWithinViews * height)))
      farAway = true;
  }
  if (nearEnough) {
    make();
  } else if (farAway) {
    release();
  }
}

void makeFirstCards(std::vector<CardPlace*> places, int height) {
  int filled = 0;
  for (CardPlace* place : places) {
    if (height > 0 && filled >= height) break;
    // A card made just now is not laid out yet: its wanted height counts, not an estimate that
    // may still be nought and would make every card of the page.
    const bool wasMade = place->card() != nullptr;
    QWidget* card = place->make();
    filled += wasMade && card->height() > 0 ? card->height() : place->sizeHint().height();
  }
}

int viewHeightAround(const QWidget* widget) {
  for (const QWidget* above = widget; above; above = above->parentWidget()) {
    if (const auto* view = qobject_cast<const QScrollArea*>(above)) return view->viewport()->height();
  }
  return 0;
}

}  // namespace kelvora
