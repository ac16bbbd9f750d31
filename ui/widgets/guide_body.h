// The text of one help topic: intro, numbered steps and, under "Tips", the tips.
#pragma once

#include "ui/texts/help_topic_id.h"
#include "ui/texts/translate.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kelvora {

class LanguageProvider;

// The topic's body as rich text in the given language; every text is escaped.
QString guideBodyHtml(HelpTopicId topic, Language lang);

// Follows the language: a change re-renders at once.
class GuideBody : public QWidget {
  Q_OBJECT
public:
  GuideBody(HelpTopicId topic, const LanguageProvider* language, QWidget* parent = nullptr);

  HelpTopicId topic() const { return m_topic; }
  void setTopic(HelpTopicId topic);

private:
  void render();

  HelpTopicId m_topic;
  QPointer<const LanguageProvider> m_language;
  QLabel* m_text;
};

}  // namespace kelvora
