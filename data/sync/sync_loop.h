// Keeps the competitions and the rule-set library in step with the server while a user is logged
// in: the sync run, the one timer that starts runs after writes, the loop that starts them
// periodically and when the window or the network comes back, the status, the count of
// competitions waiting to be uploaded and the cached server list.
#pragma once

#include "data/host/key_value_storage.h"
#include "data/store/record_store.h"
#include "data/sync/account_api.h"
#include "data/sync/record_sync.h"
#include "data/sync/session.h"
#include "data/sync/sync_status.h"
#include "data/host/clock.h"
#include "data/sync/write_queue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {

// The local-storage entry of the server's competitions list from the last successful run.
inline constexpr char kRemoteListStorageKey[] = "kelvora.remote";

inline constexpr int kSyncPeriodMs = 60'000;
inline constexpr int kSyncDelayOnReturnMs = 200;  // window focus, network back online

// The cached server list; empty when the entry is missing or cannot be read.
std::vector<RemoteCompetition> cachedRemoteList(const KeyValueStorage& storage);

// Which ids a run exchanges, each once, in this order: ids with queued changes (not the library),
// then the server's competitions that are deleted and stored here or newer than the stored
// revision, then local records (newest first) the server does not list.
struct WorkList {
  std::vector<std::string> ids;
  std::vector<std::string> forgetRevisions;  // local records the server does not list
};
WorkList syncWorkList(const std::vector<std::string>& outboxIds,
                      const std::vector<RemoteCompetition>& remote,
                      const std::vector<RecordSummary>& local, const RevisionMap& revisions);

class SyncLoop : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    RecordStore& store;
    WriteQueue& queue;
    HttpClient& client;
    SessionState& sessions;
    KeyValueStorage& storage;  // holds the cached server list
    Clock& clock;
  };

  // Everything in `parts` must outlive this object. Wires itself as the session's sync scheduler.
  explicit SyncLoop(Parts parts, QObject* parent = nullptr);
  ~SyncLoop() override;

  // One sync run; `done` (optional) is called when it ends. Failures end in the status. A call
  // while a run is under way joins it; without a session it completes at once.
  void syncAll(std::function<void()> done = {});
  bool isRunning() const { return m_running; }

  // Cancels the pending sync timer and starts one that runs syncAll after the delay.
  void scheduleSync(int delayMs = 1500);

  // Starts the periodic run and the focus and online reactions, reads the pending count and asks
  // for a run at once. Gives the function that stops them again (not a pending sync timer).
  std::function<void()> startSyncLoop();
  bool isLoopRunning() const { return m_loopRunning; }

  // Hooks for the application frame.
  void windowFocused();
  void networkOnline();

  // The number of competitions waiting to be uploaded; -1 when the store could not be read.
  void countPending(std::function<void(int)> done);

  SyncStatusModel& status() { return m_status; }
  DataChangedNotices& notices() { return m_notices; }
  RecordSync& recordSync() { return m_recordSync; }
  std::vector<RemoteCompetition> cachedRemoteList() const;

 private:
  struct Run;

  void startRun();
  void exchangeNext(std::shared_ptr<Run> run, std::size_t index);
  void finishRun(std::shared_ptr<Run> run, std::optional<SyncError> failure);
  void endRun();

  Parts m_parts;
  SyncStatusModel m_status;
  DataChangedNotices m_notices;
  RecordSync m_recordSync;
  std::unique_ptr<Timer> m_syncTimer;
  std::unique_ptr<Timer> m_periodicTimer;
  bool m_running = false;
  bool m_loopRunning = false;
  int m_loopGeneration = 0;
  std::vector<std::function<void()>> m_waiters;
};

}  // namespace kelvora
