// A record store held in memory for the write-queue tests: it answers later on the event loop,
// in call order, applies a batch all or none, and can be told to refuse writes.
#pragma once

#include "data/store/record_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kelvora::test {

// Reads and writes touch the maps during the call and only the answers wait for the event loop, so
// a read issued straight after a write already sees its changes. Tests can fill and inspect the
// public maps directly.
class MemoryRecordStore : public RecordStore {
 public:
  std::map<std::string, CompetitionRecord> records;
  std::map<std::string, RuleSet> ruleSets;
  RevisionMap revisions;
  std::map<std::string, std::vector<OutboxEntry>> outboxes;
  // One counter for the outboxes of all records; from 0, the first entry added gets seq 1.
  std::int64_t lastSeq = 0;
  // Counts refused batches too.
  int writes = 0;
  // A batch for which this answers true is refused as a whole.
  std::function<bool(const StoreBatch&)> refuseWrite;

  void list(StoreCallback<std::vector<RecordSummary>> done) override {
    std::vector<RecordSummary> out;
    // Summaries come out in id order, the order of the map.
    for (const auto& [id, record] : records) out.push_back({id, record.name, record.updatedAt, {}});
    answer(std::move(done), StoreResult<std::vector<RecordSummary>>(out));
  }
  void get(const std::string& id, StoreCallback<std::optional<CompetitionRecord>> done) override {
    const auto it = records.find(id);
    // An unknown id is answered with an empty optional, not with an error.
    std::optional<CompetitionRecord> found;
    if (it != records.end()) found = it->second;
    answer(std::move(done), StoreResult<std::optional<CompetitionRecord>>(found));
  }
  void listRuleSets(StoreCallback<std::vector<RuleSet>> done) override {
    std::vector<RuleSet> out;
    for (const auto& [id, rules] : ruleSets) out.push_back(rules);
    answer(std::move(done), StoreResult<std::vector<RuleSet>>(out));
  }
  void syncStates(StoreCallback<RevisionMap> done) override {
    answer(std::move(done), StoreResult<RevisionMap>(revisions));
  }
  void outbox(const std::string& id, StoreCallback<std::vector<OutboxEntry>> done) override {
    const auto it = outboxes.find(id);
    answer(std::move(done), StoreResult<std::vector<OutboxEntry>>(
                                it == outboxes.end() ? std::vector<OutboxEntry>() : it->second));
  }
  void outboxIds(StoreCallback<std::vector<std::string>> done) override {
    std::vector<std::string> ids;
    // An outbox emptied by RemoveOutbox keeps its key in the map, so it has to be skipped here.
    for (const auto& [id, entries] : outboxes)
      if (!entries.empty()) ids.push_back(id);
    answer(std::move(done), StoreResult<std::vector<std::string>>(ids));
  }

  void write(StoreBatch batch, StoreCallback<HostDone> done) override {
    ++writes;
    // Asked before any step is applied, so a refused batch leaves the maps untouched.
    if (refuseWrite && refuseWrite(batch)) {
      answer(std::move(done), StoreResult<HostDone>(HostError{QStringLiteral("disk full")}));
      return;
    }
    // Steps run in batch order, so the later of two saves of one id wins.
    for (const auto& step : batch.steps()) std::visit([this](const auto& s) { apply(s); }, step);
    answer(std::move(done), StoreResult<HostDone>(HostDone{}));
  }

  std::vector<OutboxEntry> entriesOf(const std::string& id) const {
    const auto it = outboxes.find(id);
    return it == outboxes.end() ? std::vector<OutboxEntry>() : it->second;
  }

 private:
  template <typename T>
  static void answer(StoreCallback<T> done, StoreResult<T> result) {
    // Queued even when the caller is on the application's thread, so the callback does not run
    // inside the store call. The lambda owns its result, so later writes cannot change an answer
    // that is still waiting. The application object must exist by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done), result = std::move(result)] { done(result); },
        Qt::QueuedConnection);
  }

  void apply(const StoreBatch::SaveRecord& s) { records.insert_or_assign(s.record.id, s.record); }
  void apply(const StoreBatch::RemoveRecord& s) { records.erase(s.id); }
  void apply(const StoreBatch::SaveRuleSet& s) { ruleSets.insert_or_assign(s.rules.id, s.rules); }
  void apply(const StoreBatch::RemoveRuleSet& s) { ruleSets.erase(s.id); }
  void apply(const StoreBatch::SetSyncState& s) {
    // A step without a revision drops the id's entry instead of storing an empty one.
    if (s.rev)
      revisions[s.id] = *s.rev;
    else
      revisions.erase(s.id);
  }
  void apply(const StoreBatch::AddOutbox& s) {
    for (const auto& change : s.changes)
      outboxes[s.id].push_back({++lastSeq, change.key, change.value, change.time});
  }
  void apply(const StoreBatch::RemoveOutbox& s) {
    // The bound is inclusive: of entries 1, 2 and 3, upTo 2 leaves 3, so changes queued later
    // survive.
    std::erase_if(outboxes[s.id], [&](const OutboxEntry& e) { return e.seq <= s.upTo; });
  }
};

// Runs the event loop until `done` is true or 30 seconds have passed (a loaded machine under the
// sanitizers is slow; a passing test never waits that long).
inline bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the time limit, so one that already holds returns true without
  // running any events.
  while (!done()) {
    if (clock.elapsed() > 30000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace kelvora::test
