// Every change the user makes reaches the record store here, as one step of the write queue:
// edits of an open competition, new and imported competitions, deletions, and the library's rule
// sets. Each step leaves what the next sync run needs (the changed keys in the outbox, or no
// revision so the record goes up whole) and then restarts the sync timer.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "data/host/clock.h"
#include "data/store/record_store.h"
#include "data/sync/change_map.h"
#include "data/sync/edit_merge.h"
#include "data/sync/session.h"
#include "data/sync/write_queue.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// A sync run follows this long after the last write.
inline constexpr int kSyncDelayAfterWriteMs = 1500;

class LocalEdits {
 public:
  struct Wiring {
    // Whether the current user is an admin: only an admin's library changes go to the server.
    std::function<bool()> isAdmin;
    // Restarts the sync timer with the delay in milliseconds.
    std::function<void(int)> scheduleSync;
  };

  // The store, the queue and the clock (which stamps each step's changes) must outlive this
  // object and every step it queued.
  LocalEdits(RecordStore& store, WriteQueue& queue, const Clock& clock, Wiring wiring);

  // Merges the keys the user changed between base and edited into the stored copy, saves it and
  // queues those changes, both in one write. Gives the record as saved.
  void commitEdit(CompetitionRecord base, CompetitionRecord edited,
                  StoreCallback<CompetitionRecord> done);
  // Applies `change` to the stored copy of competition `id` and saves it with the keys that
  // changed in the outbox, read and written in one step so that an edit saved before it stays.
  // Gives the record as saved, or nullopt when nothing is stored under the id.
  void changeStored(std::string id, std::function<void(Competition&)> change,
                    StoreCallback<std::optional<CompetitionRecord>> done);
  // Saves a new or imported record whole; without a revision the next sync uploads it whole.
  void saveNewRecord(CompetitionRecord record, StoreCallback<HostDone> done);
  // Removes the record and queues `deleted` for a synchronised one; a record never synchronised
  // leaves no trace, its queued changes included.
  void deleteRecord(std::string id, StoreCallback<HostDone> done);
  void saveLibraryRuleSet(RuleSet rules, StoreCallback<HostDone> done);
  void removeLibraryRuleSet(std::string id, StoreCallback<HostDone> done);

 private:
  std::string now() const;
  void scheduleSync() const;
  // Writes the batch; on success restarts the sync timer before `done` hears of it.
  void writeThenSchedule(StoreBatch batch, StoreCallback<HostDone> done);

  RecordStore& m_store;
  WriteQueue& m_queue;
  const Clock& m_clock;
  Wiring m_wiring;
  EditMerger m_merger;
};

// The run's wiring: the role of the current session (read when each step runs) and the sync
// timer. The session state must outlive the LocalEdits that use it.
LocalEdits::Wiring sessionWiring(const SessionState& sessions,
                                 std::function<void(int)> scheduleSync);

}  // namespace kelvora
