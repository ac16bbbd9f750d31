/*
 * Stores the guide choices as words in the key-value storage and reads them back on each query, so
 * no copy here can go stale. A stored visibility is announced by signal; a stored fold is not.
 */
#include "ui/texts/guide_settings.h"

#include "data/host/key_value_storage.h"
#include "ui/texts/help_topics.h"

#include <QtGlobal>

namespace kelvora {

QString howToStateKey(HelpTopicId topic) {
  return QStringLiteral("kelvora.howto.") + helpTopicName(topic);
}

GuideSettings::GuideSettings(KeyValueStorage& storage, QObject* parent)
    : QObject(parent), m_storage(storage) {}

bool GuideSettings::guidesVisible() const {
  return m_storage.getItem(kGuidesVisibleKey) != QStringLiteral("off");
}

// The signal follows only a successful write, so listeners that call guidesVisible again read the
// new value.
bool GuideSettings::setGuidesVisible(bool show) {
  if (!m_storage.setItem(kGuidesVisibleKey, show ? QStringLiteral("on") : QStringLiteral("off"))) {
    qWarning("The guide setting could not be stored.");
    return false;
  }
  Q_EMIT guidesVisibleChanged(show);
  return true;
}

bool GuideSettings::isOpen(HelpTopicId topic) const {
  return m_storage.getItem(howToStateKey(topic)) == QStringLiteral("open");
}

void GuideSettings::setOpen(HelpTopicId topic, bool open) {
  if (!m_storage.setItem(howToStateKey(topic), open ? QStringLiteral("open") : QStringLiteral("closed"))) {
    qWarning("The fold state of a guide could not be stored.");
  }
}

}  // namespace kelvora
