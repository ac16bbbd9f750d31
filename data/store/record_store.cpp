/*
 * Queues writes as the steps of a batch and offers each single write as a batch of one step handed
 * to the virtual write(), so a store has one write path to implement. The builders append in call
 * order and return the same batch for chaining. The factory at the end picks the store for the
 * run.
 */
#include "data/store/record_store.h"

#include "data/host/clock.h"
#include "data/host/key_value_storage.h"
#include "data/store/local_record_store.h"
#include "data/store/sql_record_store.h"

#include <utility>

namespace kelvora {

StoreBatch& StoreBatch::save(CompetitionRecord record) {
  m_steps.emplace_back(SaveRecord{std::move(record)});
  return *this;
}

StoreBatch& StoreBatch::remove(std::string id) {
  m_steps.emplace_back(RemoveRecord{std::move(id)});
  return *this;
}

StoreBatch& StoreBatch::saveRuleSet(RuleSet rules) {
  m_steps.emplace_back(SaveRuleSet{std::move(rules)});
  return *this;
}

StoreBatch& StoreBatch::removeRuleSet(std::string id) {
  m_steps.emplace_back(RemoveRuleSet{std::move(id)});
  return *this;
}

// A rev of 0 is stored like any other number; only nullopt forgets.
StoreBatch& StoreBatch::setSyncState(std::string id, std::optional<std::int64_t> rev) {
  m_steps.emplace_back(SetSyncState{std::move(id), rev});
  return *this;
}

// The whole list is one step. In the SQL store three changes become three inserts, and an empty
// list gives no statement yet still answers with success.
StoreBatch& StoreBatch::addOutbox(std::string id, std::vector<Change> changes) {
  m_steps.emplace_back(AddOutbox{std::move(id), std::move(changes)});
  return *this;
}

StoreBatch& StoreBatch::removeOutbox(std::string id, std::int64_t upTo) {
  m_steps.emplace_back(RemoveOutbox{std::move(id), upTo});
  return *this;
}

void RecordStore::save(CompetitionRecord record, StoreCallback<HostDone> done) {
  // The chained call returns a reference to the temporary batch, so write()'s by-value parameter
  // is copied from it within this statement; a reference kept for longer would dangle.
  write(StoreBatch().save(std::move(record)), std::move(done));
}

void RecordStore::remove(std::string id, StoreCallback<HostDone> done) {
  write(StoreBatch().remove(std::move(id)), std::move(done));
}

void RecordStore::saveRuleSet(RuleSet rules, StoreCallback<HostDone> done) {
  write(StoreBatch().saveRuleSet(std::move(rules)), std::move(done));
}

void RecordStore::removeRuleSet(std::string id, StoreCallback<HostDone> done) {
  write(StoreBatch().removeRuleSet(std::move(id)), std::move(done));
}

void RecordStore::setSyncState(std::string id, std::optional<std::int64_t> rev,
                               StoreCallback<HostDone> done) {
  write(StoreBatch().setSyncState(std::move(id), rev), std::move(done));
}

void RecordStore::addOutbox(std::string id, std::vector<Change> changes,
                            StoreCallback<HostDone> done) {
  write(StoreBatch().addOutbox(std::move(id), std::move(changes)), std::move(done));
}

void RecordStore::removeOutbox(std::string id, std::int64_t upTo, StoreCallback<HostDone> done) {
  write(StoreBatch().removeOutbox(std::move(id), upTo), std::move(done));
}

std::unique_ptr<RecordStore> createRecordStore(Host* host, KeyValueStorage& localStorage,
                                               const Clock& clock) {
  // With a host, localStorage goes unused.
  if (host) return std::make_unique<SqlRecordStore>(*host, clock);
  return std::make_unique<LocalRecordStore>(localStorage);
}

}  // namespace kelvora
