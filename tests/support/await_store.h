// Store calls that wait for their answer in a local event loop (tests and benchmarks only).
#pragma once

#include "data/store/record_store.h"
#include "support/await_host.h"

namespace kelvora::test {

// Turns the store's callback calls into plain calls that return the answer. A public method wraps
// one store call in a lambda and hands it to wait, which passes it on to awaitHost; that runs a
// local event loop until the callback fires, and throws after 20 seconds without one. The store is
// held by reference, so it has to outlive the wrapper.
class BlockingStore {
public:
  explicit BlockingStore(RecordStore& store) : m_store(store) {}

  StoreResult<std::vector<RecordSummary>> list() {
    return wait<std::vector<RecordSummary>>([&](auto done) { m_store.list(done); });
  }
  StoreResult<std::optional<CompetitionRecord>> get(const std::string& id) {
    return wait<std::optional<CompetitionRecord>>([&](auto done) { m_store.get(id, done); });
  }
  StoreResult<std::vector<RuleSet>> listRuleSets() {
    return wait<std::vector<RuleSet>>([&](auto done) { m_store.listRuleSets(done); });
  }
  StoreResult<RevisionMap> syncStates() {
    return wait<RevisionMap>([&](auto done) { m_store.syncStates(done); });
  }
  StoreResult<std::vector<OutboxEntry>> outbox(const std::string& id) {
    return wait<std::vector<OutboxEntry>>([&](auto done) { m_store.outbox(id, done); });
  }
  StoreResult<std::vector<std::string>> outboxIds() {
    return wait<std::vector<std::string>>([&](auto done) { m_store.outboxIds(done); });
  }
  StoreResult<HostDone> write(StoreBatch batch) {
    // The lambda runs once, so the batch can be moved out of the parameter.
    return wait<HostDone>([&](auto done) { m_store.write(std::move(batch), done); });
  }

private:
  template <typename T, typename Call>
  StoreResult<T> wait(Call call) {
    return awaitHost<T>([&](StoreCallback<T> done) { call(std::move(done)); });
  }

  RecordStore& m_store;
};

}  // namespace kelvora::test
