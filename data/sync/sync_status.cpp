/*
 * Merges partial patches into one status and sends the whole of it to listeners after each merge,
 * even when the patch changed no value. Separately, it passes data-changed notices to registered
 * listeners; these carry only an id and are not kept for listeners added later.
 */
#include "data/sync/sync_status.h"

#include <utility>
#include <vector>

namespace kelvora {

QString syncStateName(SyncState state) {
  switch (state) {
    case SyncState::Syncing:
      return QStringLiteral("syncing");
    case SyncState::Offline:
      return QStringLiteral("offline");
    case SyncState::Error:
      return QStringLiteral("error");
    case SyncState::Idle:
      break;
  }
  return QStringLiteral("idle");
}

void SyncStatusModel::setSyncStatus(const SyncStatusPatch& patch) {
  if (patch.state) m_status.state = *patch.state;
  if (patch.pending) m_status.pending = *patch.pending;
  if (patch.lastSync) m_status.lastSync = *patch.lastSync;
  if (patch.error) {
    m_status.error = *patch.error;
    // Taken over even when the patch has none, so that an older sentence cannot stand beside a new
    // message.
    m_status.errorText = patch.errorText;
  }
  if (patch.errorKind) m_status.errorKind = *patch.errorKind;
  Q_EMIT changed(m_status);
}

void useSyncStatus(QObject* context, SyncStatusModel& model,
                   std::function<void(const SyncStatus&)> show) {
  show(model.status());
  QObject::connect(&model, &SyncStatusModel::changed, context, std::move(show));
}

std::function<void()> DataChangedNotices::onDataChanged(Listener listener) {
  // Ids only grow, so calling a removal function twice cannot remove a listener added later.
  const int id = m_next++;
  m_listeners.emplace(id, std::move(listener));
  return [this, id] { m_listeners.erase(id); };
}

void DataChangedNotices::notifyDataChanged(const std::string& id) {
  // Keys are copied first because a listener may erase entries and invalidate a running iterator.
  // One added meanwhile waits for the next notice.
  std::vector<int> keys;
  keys.reserve(m_listeners.size());
  for (const auto& [key, listener] : m_listeners) keys.push_back(key);
  for (int key : keys) {
    const auto it = m_listeners.find(key);
    if (it == m_listeners.end()) continue;
    Listener listener = it->second;  // the listener may remove itself
    listener(id);
  }
}

}  // namespace kelvora
