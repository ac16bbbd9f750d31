// The help page: every help topic in one column, each always open, under an index that jumps to
// the topic's card.
#pragma once

#include "ui/texts/help_topic_id.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kelvora {

class AppServices;
class Card;

class HelpPage : public QWidget {
  Q_OBJECT
public:
  explicit HelpPage(AppServices& services, QWidget* parent = nullptr);

  // The index's links, in the help order.
  const std::vector<QPushButton*>& indexLinks() const { return m_links; }
  // The topic's card (named "help-" and the topic's id).
  Card* topicCard(HelpTopicId topic) const;
  // Scrolls so that the topic's card is at the top.
  void jumpTo(HelpTopicId topic);
  QScrollArea* scrollArea() const { return m_scroll; }

private:
  void retranslate();

  AppServices& m_services;
  QScrollArea* m_scroll;
  QLabel* m_heading;
  QLabel* m_hint;
  std::vector<QPushButton*> m_links;
  std::vector<Card*> m_cards;
  std::vector<QLabel*> m_titles;
};

}  // namespace kelvora
