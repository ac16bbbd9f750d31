// Saves the publish settings one write at a time, so that answers of the credential store that
// come back out of order can never leave an older token stored than the last one asked for.
#pragma once

#include "data/publish/publish_settings.h"

#include <QObject>

#include <memory>
#include <optional>

namespace kelvora {

class PublishSettingsSaver : public QObject {
  Q_OBJECT
public:
  // The store must outlive every write still under way (the run's services do).
  explicit PublishSettingsSaver(PublishSettingsStore& store, QObject* parent = nullptr);

  // Starts the write at once when none is under way; otherwise keeps only these settings for the
  // write that follows. A write still waiting when this object goes is carried out all the same.
  void save(const PublishSettings& settings);

  bool isIdle() const;
  // The settings last asked for, while a write of them is under way or waiting.
  std::optional<PublishSettings> unsaved() const;

Q_SIGNALS:
  // A write failed; the text names what could not be kept.
  void saveFailed(const QString& error);

private:
  struct State;
  static void writeNext(const std::shared_ptr<State>& state);
  std::shared_ptr<State> m_state;
};

}  // namespace kelvora
