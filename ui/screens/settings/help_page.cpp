/*
 * Builds one link and one card per help topic in a single pass over helpTopicOrder(), and keeps
 * links, cards and titles in three vectors that share that order. A topic is found again by its
 * position there, which jumpTo() uses to scroll and retranslate() to number the titles. The order
 * must therefore stay the same for as long as the page lives.
 */
#include "ui/screens/settings/help_page.h"

#include "ui/app/app_services.h"
#include "ui/screens/common/screen_page.h"
#include "ui/texts/help_topics.h"
#include "ui/widgets/card.h"
#include "ui/widgets/guide_body.h"
#include "ui/widgets/labels.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

// "3. Draw": the topic's place from 1, as on the index and its card.
QString numberedTitle(std::size_t index, HelpTopicId topic, Language lang) {
  return QString::number(index + 1) + QStringLiteral(". ") + helpTopic(topic).title.in(lang);
}

// A topic missing from the order gives order.size(), one past the last valid position.
std::size_t orderIndex(HelpTopicId topic) {
  const auto& order = helpTopicOrder();
  return static_cast<std::size_t>(std::find(order.begin(), order.end(), topic) - order.begin());
}

}  // namespace

HelpPage::HelpPage(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
  const ScreenPage page = makeScreenPage(this);
  m_scroll = page.scroll;
  m_heading = page.heading;
  QWidget* inner = m_scroll->widget();
  m_hint = makeHint(inner);
  page.column->addWidget(m_hint);

  auto* index = new QWidget(inner);
  index->setObjectName(QStringLiteral("help-index"));
  auto* indexLayout = new QVBoxLayout(index);
  indexLayout->setContentsMargins(0, 0, 0, 0);
  indexLayout->setSpacing(2);
  page.column->addWidget(index);
  // One entry goes into m_links, m_titles and m_cards per turn, so index i means the same topic in
  // all three.
  for (const HelpTopicId topic : helpTopicOrder()) {
    auto* link = new QPushButton(index);
    setLook(link, ButtonLook::link);
    link->setCursor(Qt::PointingHandCursor);
    indexLayout->addWidget(link, 0, Qt::AlignLeft);
    connect(link, &QPushButton::clicked, this, [this, topic] { jumpTo(topic); });
    m_links.push_back(link);

    auto* card = new Card(inner);
    card->setObjectName(QStringLiteral("help-") + helpTopicName(topic));
    m_titles.push_back(addCardTitle(card));
    // Always open: the guides' visibility setting does not reach the help page.
    card->body()->addWidget(new GuideBody(topic, &services.language(), card));
    page.column->addWidget(card);
    m_cards.push_back(card);
  }
  page.column->addStretch(1);
  connect(&services.language(), &LanguageProvider::languageChanged, this, &HelpPage::retranslate);
  retranslate();
}

// at() throws std::out_of_range for a topic that is not in the order.
Card* HelpPage::topicCard(HelpTopicId topic) const { return m_cards.at(orderIndex(topic)); }

void HelpPage::jumpTo(HelpTopicId topic) {
  // The card is a child of the scrolled widget, so its y() is already the scroll offset. The
  // scroll bar limits the value to its maximum, so a card near the end may stop below the top
  // edge.
  m_scroll->verticalScrollBar()->setValue(topicCard(topic)->y());
}

void HelpPage::retranslate() {
  const Language lang = m_services.language().lang();
  const Translate t = m_services.language().t();
  m_heading->setText(t(TextKey::help));
  m_hint->setText(t(TextKey::helpHint));
  const auto& order = helpTopicOrder();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const QString title = numberedTitle(i, order[i], lang);
    m_links[i]->setText(title);
    m_titles[i]->setText(title);
  }
}

}  // namespace kelvora
