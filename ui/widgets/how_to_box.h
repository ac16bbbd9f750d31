// A folded "How to: <topic>" card at the top of a screen; opened, it shows the topic's guide.
#pragma once

#include "ui/texts/help_topic_id.h"

#include <QFrame>
#include <QPointer>

class QPushButton;

namespace kelvora {

class GuideBody;
class GuideSettings;
class LanguageProvider;

// Hidden, taking no room, while the guides are switched off; shows again when they are switched
// on. The fold state is read from the settings when the box is made and stored at every toggle.
class HowToBox : public QFrame {
  Q_OBJECT
public:
  HowToBox(HelpTopicId topic, GuideSettings& settings, const LanguageProvider* language,
           QWidget* parent = nullptr);

  HelpTopicId topic() const { return m_topic; }
  bool isOpen() const { return m_open; }

  // Shows another topic and keeps the present fold state (one box serving several tabs).
  void setTopic(HelpTopicId topic);
  // Takes the stored fold state of the present topic again.
  void reloadOpenState();
  // What a click on the summary line does: fold or unfold, and store it under the present topic.
  void toggle();

  QPushButton* summaryButton() const { return m_summary; }

private:
  void applyOpen();
  void applyVisibility(bool show);
  void renderSummary();

  HelpTopicId m_topic;
  QPointer<GuideSettings> m_settings;
  QPointer<const LanguageProvider> m_language;
  QPushButton* m_summary;
  GuideBody* m_body;
  bool m_open = false;
};

}  // namespace kelvora
