// The two guide settings: whether the folded "How to" guides show at all, and each topic's fold.
#pragma once

#include "ui/texts/help_topic_id.h"

#include <QObject>
#include <QString>

namespace kelvora {

class KeyValueStorage;

inline constexpr auto kGuidesVisibleKey = QLatin1StringView("kelvora.howto.show");

// "kelvora.howto." + the topic id.
QString howToStateKey(HelpTopicId topic);

// Shared by every guide box and the settings checkbox; a change reaches all of them at once.
class GuideSettings : public QObject {
  Q_OBJECT
public:
  // The storage must outlive the settings.
  explicit GuideSettings(KeyValueStorage& storage, QObject* parent = nullptr);

  // Anything but "off", absent included, shows the guides. Read from storage on every call.
  bool guidesVisible() const;
  // False when the choice could not be stored; nothing changes then.
  bool setGuidesVisible(bool show);

  // True only when the topic's guide was last opened; never toggled or "closed" is folded.
  bool isOpen(HelpTopicId topic) const;
  void setOpen(HelpTopicId topic, bool open);

Q_SIGNALS:
  void guidesVisibleChanged(bool show);

private:
  KeyValueStorage& m_storage;
};

}  // namespace kelvora
