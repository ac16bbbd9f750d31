/*
 * Builds a help topic's text as HTML and shows it in a single label. A new topic or language runs
 * render(), which builds the whole text again from the topic's data, so nothing has to be kept in
 * step.
 */
#include "ui/widgets/guide_body.h"

#include "ui/texts/help_topics.h"
#include "ui/texts/language.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The tag sets the marks, numbers for "ol" and bullets for "ul". It goes into the HTML as it is,
// unlike the item texts, so pass a plain tag name.
void appendList(QString& html, const char* tag, const std::vector<LocalText>& items, Language lang) {
  html += QLatin1Char('<') + QLatin1StringView(tag) + QLatin1Char('>');
  for (const LocalText& item : items) {
    html += QStringLiteral("<li>") + item.in(lang).toHtmlEscaped() + QStringLiteral("</li>");
  }
  html += QStringLiteral("</") + QLatin1StringView(tag) + QLatin1Char('>');
}

}  // namespace

QString guideBodyHtml(HelpTopicId topic, Language lang) {
  const HelpTopic& help = helpTopic(topic);
  QString html = QStringLiteral("<p>") + help.intro.in(lang).toHtmlEscaped() + QStringLiteral("</p>");
  appendList(html, "ol", help.steps, lang);
  // Without tips the heading goes too, or it would stand above an empty list.
  if (!help.tips.empty()) {
    html += QStringLiteral("<p><b>") + makeTranslator(lang)(TextKey::helpTips).toHtmlEscaped() +
            QStringLiteral("</b></p>");
    appendList(html, "ul", help.tips, lang);
  }
  return html;
}

GuideBody::GuideBody(HelpTopicId topic, const LanguageProvider* language, QWidget* parent)
    : QWidget(parent), m_topic(topic), m_language(language), m_text(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_text->setTextFormat(Qt::RichText);
  m_text->setWordWrap(true);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_text);
  // Without a provider, only setTopic() renders the text again.
  if (language) connect(language, &LanguageProvider::languageChanged, this, &GuideBody::render);
  render();
}

void GuideBody::setTopic(HelpTopicId topic) {
  if (topic == m_topic) return;
  m_topic = topic;
  render();
}

void GuideBody::render() {
  m_text->setText(guideBodyHtml(m_topic, languageOf(m_language)));
}

}  // namespace kelvora
