// The record store: competition records, the rule-set library, sync revisions and the outbox of
// changes waiting for the server. One instance per run, over the host's database when there is a
// host and over local storage when there is none.
#pragma once

#include "core/model/competition.h"
#include "core/model/json.h"
#include "core/model/rule_set.h"
#include "data/host/host.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelvora {

class Clock;
class KeyValueStorage;

// One line of the competitions list.
struct RecordSummary {
  std::string id;
  std::string name;
  std::string updatedAt;
  std::optional<std::string> dates;  // absent when the competition has none
  bool operator==(const RecordSummary&) const = default;
};

// One keyed change of a record (or of the library, "_library"); a null value deletes the key.
struct Change {
  std::string key;
  Json value;
  std::string time;  // ISO 8601 UTC of the edit
  bool operator==(const Change&) const = default;
};

// A queued change as read back, with its place in the queue.
struct OutboxEntry {
  std::int64_t seq = 0;
  std::string key;
  Json value;  // null: the key is deleted
  std::string time;
  bool operator==(const OutboxEntry&) const = default;
};

// Record id (or "_library") to the revision last received from the server.
using RevisionMap = std::map<std::string, std::int64_t>;

// The highest upTo a caller passes to clear a whole outbox (2^53 - 1).
inline constexpr std::int64_t kWholeOutbox = 9007199254740991;

// The id under which the rule-set library syncs and queues its changes.
inline constexpr char kLibraryId[] = "_library";

template <typename T>
using StoreResult = HostResult<T>;
template <typename T>
using StoreCallback = std::function<void(StoreResult<T>)>;

// Writes that belong together (a save and its outbox entries, a removal and its deletion mark):
// the store applies all of them or, when one fails, none.
class StoreBatch {
public:
  struct SaveRecord {
    CompetitionRecord record;
  };
  struct RemoveRecord {
    std::string id;
  };
  struct SaveRuleSet {
    RuleSet rules;
  };
  struct RemoveRuleSet {
    std::string id;
  };
  struct SetSyncState {
    std::string id;
    std::optional<std::int64_t> rev;  // nullopt forgets the revision
  };
  struct AddOutbox {
    std::string id;
    std::vector<Change> changes;
  };
  struct RemoveOutbox {
    std::string id;
    std::int64_t upTo = 0;
  };
  using Step = std::variant<SaveRecord, RemoveRecord, SaveRuleSet, RemoveRuleSet, SetSyncState,
                            AddOutbox, RemoveOutbox>;

  StoreBatch& save(CompetitionRecord record);
  StoreBatch& remove(std::string id);
  StoreBatch& saveRuleSet(RuleSet rules);
  StoreBatch& removeRuleSet(std::string id);
  StoreBatch& setSyncState(std::string id, std::optional<std::int64_t> rev);
  StoreBatch& addOutbox(std::string id, std::vector<Change> changes);
  StoreBatch& removeOutbox(std::string id, std::int64_t upTo);

  const std::vector<Step>& steps() const { return m_steps; }
  bool empty() const { return m_steps.empty(); }

private:
  std::vector<Step> m_steps;
};

// Every method answers later through its callback, on the caller's thread and never inside the
// call; calls are answered in the order they were made, and a read sees every write made before
// it. A failure names what could not be read (a record or rule set by its id) and changes nothing.
class RecordStore {
public:
  virtual ~RecordStore() = default;

  // Every stored record, newest updatedAt first.
  virtual void list(StoreCallback<std::vector<RecordSummary>> done) = 0;
  // The normalised record, or nullopt when the id is not stored.
  virtual void get(const std::string& id, StoreCallback<std::optional<CompetitionRecord>> done) = 0;
  // Every library rule set, brought up to date, in the store's name order.
  virtual void listRuleSets(StoreCallback<std::vector<RuleSet>> done) = 0;
  virtual void syncStates(StoreCallback<RevisionMap> done) = 0;
  // That id's queued changes in seq order.
  virtual void outbox(const std::string& id, StoreCallback<std::vector<OutboxEntry>> done) = 0;
  // Every id with at least one queued change, each once.
  virtual void outboxIds(StoreCallback<std::vector<std::string>> done) = 0;

  // Applies the batch's writes in order, all or none.
  virtual void write(StoreBatch batch, StoreCallback<HostDone> done) = 0;

  // Inserts the record or replaces the stored one with the same id.
  void save(CompetitionRecord record, StoreCallback<HostDone> done);
  // Removes the record; its outbox entries and revision stay.
  void remove(std::string id, StoreCallback<HostDone> done);
  void saveRuleSet(RuleSet rules, StoreCallback<HostDone> done);
  void removeRuleSet(std::string id, StoreCallback<HostDone> done);
  // Stores the revision, or forgets it for nullopt.
  void setSyncState(std::string id, std::optional<std::int64_t> rev, StoreCallback<HostDone> done);
  // Appends the changes in list order, each with a new seq; all of them or none.
  void addOutbox(std::string id, std::vector<Change> changes, StoreCallback<HostDone> done);
  // Removes that id's entries with seq up to and including upTo.
  void removeOutbox(std::string id, std::int64_t upTo, StoreCallback<HostDone> done);
};

// The run's store: over the host's database when there is a host, else over the local storage.
// The clock stamps saved rule sets. The caller owns the store and keeps the one instance for the
// run; the host, storage and clock must outlive it.
std::unique_ptr<RecordStore> createRecordStore(Host* host, KeyValueStorage& localStorage,
                                               const Clock& clock);

}  // namespace kelvora
