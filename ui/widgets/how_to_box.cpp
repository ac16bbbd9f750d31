/*
 * Joins a folding title line and a GuideBody, and follows two separate settings. Whether guides
 * are shown at all hides or shows the whole box; whether this topic is open lives in m_open, which
 * applyOpen() turns into a shown or hidden body and the matching arrow. A language change redraws
 * only the title line here, since GuideBody listens for it itself.
 */
#include "ui/widgets/how_to_box.h"

#include "ui/texts/guide_settings.h"
#include "ui/texts/help_topics.h"
#include "ui/texts/language.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/guide_body.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

HowToBox::HowToBox(HelpTopicId topic, GuideSettings& settings, const LanguageProvider* language,
                   QWidget* parent)
    : QFrame(parent),
      m_topic(topic),
      m_settings(&settings),
      m_language(language),
      m_summary(new QPushButton(this)),
      m_body(new GuideBody(topic, language, this)) {
  setObjectName(QStringLiteral("howToBox"));
  m_summary->setObjectName(QStringLiteral("howToSummary"));
  m_summary->setCursor(Qt::PointingHandCursor);
  m_summary->setFlat(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(8);
  layout->addWidget(m_summary);
  layout->addWidget(m_body);
  connect(m_summary, &QPushButton::clicked, this, &HowToBox::toggle);
  connect(&settings, &GuideSettings::guidesVisibleChanged, this, &HowToBox::applyVisibility);
  if (language) connect(language, &LanguageProvider::languageChanged, this, &HowToBox::renderSummary);
  m_open = settings.isOpen(topic);
  applyOpen();
  renderSummary();
  // Nothing is done when guides are on: showing a box that has no parent yet would open it as a
  // window of its own.
  if (!settings.guidesVisible()) hide();
}

void HowToBox::setTopic(HelpTopicId topic) {
  if (topic == m_topic) return;
  m_topic = topic;
  m_body->setTopic(topic);
  renderSummary();
}

void HowToBox::reloadOpenState() {
  if (m_settings) m_open = m_settings->isOpen(m_topic);
  applyOpen();
}

void HowToBox::toggle() {
  m_open = !m_open;
  // Once the settings object is gone the box still folds, but the state is no longer stored.
  if (m_settings) m_settings->setOpen(m_topic, m_open);
  applyOpen();
  renderSummary();
}

void HowToBox::applyOpen() {
  m_body->setVisible(m_open);
  renderSummary();
}

void HowToBox::applyVisibility(bool show) {
  // m_open stays as it is, so the box comes back folded or open as it was.
  setVisible(show);
}

void HowToBox::renderSummary() {
  const Language lang = languageOf(m_language);
  const QString title = helpTopic(m_topic).title.in(lang);
  // The topic's title is filled in first, so that foldSummaryText() doubles an "&" in it as well.
  m_summary->setText(foldSummaryText(m_open, makeTranslator(lang)(TextKey::howTo, {{"topic", title}})));
}

}  // namespace kelvora
