/*
 * Keeps at most one write under way and one waiting, and a newer request replaces the waiting one.
 * With A being written, saving B and then C writes A and C, never B.
 */
#include "ui/screens/settings/publish_settings_saver.h"

#include <QPointer>

#include <utility>

namespace kelvora {

struct PublishSettingsSaver::State {
  PublishSettingsStore* store = nullptr;
  QPointer<PublishSettingsSaver> owner;
  std::optional<PublishSettings> writing;
  std::optional<PublishSettings> waiting;
};

PublishSettingsSaver::PublishSettingsSaver(PublishSettingsStore& store, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()) {
  m_state->store = &store;
  m_state->owner = this;
}

void PublishSettingsSaver::save(const PublishSettings& settings) {
  m_state->waiting = settings;
  if (!m_state->writing) writeNext(m_state);
}

bool PublishSettingsSaver::isIdle() const { return !m_state->writing && !m_state->waiting; }

std::optional<PublishSettings> PublishSettingsSaver::unsaved() const {
  // The waiting settings are newer than those being written, so they win.
  return m_state->waiting ? m_state->waiting : m_state->writing;
}

void PublishSettingsSaver::writeNext(const std::shared_ptr<State>& state) {
  // Moves the waiting settings up and empties their place; with nothing waiting, writing becomes
  // empty too, which ends the chain and makes the saver idle.
  state->writing = std::exchange(state->waiting, std::nullopt);
  if (!state->writing) return;
  // The state, not the owner, carries the chain: a page closed mid-write still saves what was typed.
  state->store->savePublishSettings(*state->writing, [state](HostResult<HostDone> saved) {
    if (!saved.ok() && state->owner) Q_EMIT state->owner->saveFailed(saved.error());
    writeNext(state);
  });
}

}  // namespace kelvora
