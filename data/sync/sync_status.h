// What the user sees of the sync: the state of the last run, the count of competitions waiting to
// be uploaded, and the notices through which screens learn that stored data changed under them.
#pragma once

#include "data/sync/api_error.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kelvora {

enum class SyncState { Idle, Syncing, Offline, Error };

// "idle", "syncing", "offline", "error".
QString syncStateName(SyncState state);

struct SyncStatus {
  SyncState state = SyncState::Idle;
  int pending = 0;                 // competitions with changes not yet on the server
  std::optional<QString> lastSync;  // ISO time of the last successful run
  std::optional<QString> error;     // message of the last failed run
  // The kind of the server call that failed it; none when it failed on this computer.
  std::optional<ApiErrorKind> errorKind;
  // The error as the user's sentence, where the catalogue has one.
  std::optional<UserText> errorText = std::nullopt;
  bool operator==(const SyncStatus&) const = default;
};

// The fields to change; a field left empty keeps its value.
struct SyncStatusPatch {
  std::optional<SyncState> state;
  std::optional<int> pending;
  std::optional<std::optional<QString>> lastSync;
  std::optional<std::optional<QString>> error;
  std::optional<UserText> errorText = std::nullopt;  // taken, or cleared, with error
  std::optional<std::optional<ApiErrorKind>> errorKind;
};

// The one status of a run of the application.
class SyncStatusModel : public QObject {
  Q_OBJECT

 public:
  explicit SyncStatusModel(QObject* parent = nullptr) : QObject(parent) {}

  const SyncStatus& status() const { return m_status; }
  // Merges the given fields, then tells every listener.
  void setSyncStatus(const SyncStatusPatch& patch);

 Q_SIGNALS:
  void changed(const kelvora::SyncStatus& status);

 private:
  SyncStatus m_status;
};

// Calls `show` with the current status now and after every change, while `context` lives.
void useSyncStatus(QObject* context, SyncStatusModel& model,
                   std::function<void(const SyncStatus&)> show);

// The data-changed notices: a record id, "_library", or the empty text after a whole run.
class DataChangedNotices {
 public:
  using Listener = std::function<void(const std::string&)>;

  // Adds the listener; the function given back removes it (and may outlive this object only if
  // it is never called after it).
  std::function<void()> onDataChanged(Listener listener);
  // Calls every listener present when the notice starts; one removed meanwhile is skipped.
  void notifyDataChanged(const std::string& id);

 private:
  std::map<int, Listener> m_listeners;
  int m_next = 0;
};

}  // namespace kelvora
