// One client of the sync tests: its own local storage, credential store, record store, write queue,
// session and sync loop, with timers that move only when the test says so.
#pragma once

#include "data/host/key_value_storage.h"
#include "data/store/local_record_store.h"
#include "data/sync/account_api.h"
#include "data/sync/local_edits.h"
#include "data/sync/sync_loop.h"

#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/await_call.h"
#include "support/await_store.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora::test {

// Forwards to another store and refuses the writes it is told to refuse.
class RefusingStore : public RecordStore {
 public:
  explicit RefusingStore(RecordStore& inner) : m_inner(inner) {}
  std::function<bool(const StoreBatch&)> refuseWrite;

  void list(StoreCallback<std::vector<RecordSummary>> done) override { m_inner.list(done); }
  void get(const std::string& id, StoreCallback<std::optional<CompetitionRecord>> done) override {
    m_inner.get(id, done);
  }
  void listRuleSets(StoreCallback<std::vector<RuleSet>> done) override {
    m_inner.listRuleSets(done);
  }
  void syncStates(StoreCallback<RevisionMap> done) override { m_inner.syncStates(done); }
  void outbox(const std::string& id, StoreCallback<std::vector<OutboxEntry>> done) override {
    m_inner.outbox(id, done);
  }
  void outboxIds(StoreCallback<std::vector<std::string>> done) override { m_inner.outboxIds(done); }
  void write(StoreBatch batch, StoreCallback<HostDone> done) override {
    if (refuseWrite && refuseWrite(batch)) {
      // Answered later, in order, like every store answer.
      m_inner.syncStates([done](const StoreResult<RevisionMap>&) {
        done(HostError{QStringLiteral("disk full")});
      });
      return;
    }
    m_inner.write(std::move(batch), done);
  }

 private:
  RecordStore& m_inner;
};

inline bool batchSetsRevision(const StoreBatch& batch) {
  for (const auto& step : batch.steps())
    if (std::holds_alternative<StoreBatch::SetSyncState>(step) &&
        std::get<StoreBatch::SetSyncState>(step).rev)
      return true;
  return false;
}

class SyncClient {
 public:
  MemoryKeyValueStorage storage;
  FakeHost host;  // its credential store keeps the session token
  LocalRecordStore localStore{storage};
  RefusingStore store{localStore};
  WriteQueue queue;
  ManualClock clock;
  HttpClient http{clock};
  SessionState sessions{&host, storage};
  SyncLoop loop{{store, queue, http, sessions, storage, clock}};
  LocalEdits edits{store, queue, clock,
                   sessionWiring(sessions, [this](int ms) { loop.scheduleSync(ms); })};
  BlockingStore blocking{store};
  std::vector<std::string> notices;

  SyncClient() {
    loop.notices().onDataChanged([this](const std::string& id) { notices.push_back(id); });
  }

  void login(ReferenceServer& server, const std::string& username, const std::string& password) {
    auto session = awaitCall<ApiResult<Session>>([&](auto done) {
      apiLogin(http, QString::fromStdString(server.baseUrl()), QString::fromStdString(username),
               QString::fromStdString(password), done);
    });
    ASSERT_TRUE(session.ok()) << session.error().message.toStdString();
    sessions.setSession(session.value());
  }

  // One whole sync run.
  void sync() {
    bool finished = false;
    loop.syncAll([&] { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; })) << "the sync run did not end";
  }

  // Runs the event loop until the run that a timer started has ended.
  void waitForRun() {
    ASSERT_TRUE(waitFor([&] { return !loop.isRunning() && queue.isIdle(); }));
  }

  void saveNew(const CompetitionRecord& record) {
    ASSERT_TRUE(awaitStore<HostDone>([&](auto done) { edits.saveNewRecord(record, done); }).ok());
  }

  // Takes the stored record as base, changes it and commits the edit.
  void edit(const std::string& id, const std::function<void(CompetitionRecord&)>& change) {
    std::optional<CompetitionRecord> base = stored(id);
    ASSERT_TRUE(base) << id << " is not stored";
    CompetitionRecord edited = *base;
    change(edited);
    ASSERT_TRUE(awaitStore<CompetitionRecord>(
                    [&](auto done) { edits.commitEdit(*base, edited, done); })
                    .ok());
  }

  std::optional<CompetitionRecord> stored(const std::string& id) {
    auto got = blocking.get(id);
    EXPECT_TRUE(got.ok());
    return got.ok() ? got.value() : std::nullopt;
  }
  std::vector<OutboxEntry> outbox(const std::string& id) { return blocking.outbox(id).value(); }
  std::optional<std::int64_t> revision(const std::string& id) {
    const RevisionMap revisions = blocking.syncStates().value();
    const auto it = revisions.find(id);
    return it == revisions.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
  }
  std::vector<RuleSet> library() { return blocking.listRuleSets().value(); }
  int pending() {
    return awaitCall<int>([&](std::function<void(int)> done) { loop.countPending(done); });
  }
  const SyncStatus& status() { return loop.status().status(); }

  std::optional<CompetitionRecord> download(const std::string& id) {
    using Answer = std::pair<std::optional<CompetitionRecord>, std::optional<SyncError>>;
    Answer answer = awaitCall<Answer>([&](std::function<void(Answer)> done) {
      loop.recordSync().downloadRecord(
          id, [done](std::optional<CompetitionRecord> record, std::optional<SyncError> failed) {
            done({std::move(record), std::move(failed)});
          });
    });
    EXPECT_FALSE(answer.second) << answer.second->message.toStdString();
    return answer.first;
  }

 private:
  template <typename T>
  StoreResult<T> awaitStore(const std::function<void(StoreCallback<T>)>& call) {
    return awaitHost<T>(call);
  }
};

// Runs the event loop until the n-th request to the path (counted from the last clearRequests)
// has arrived and waits, held.
inline bool waitForHeldRequest(const ReferenceServer& server, std::string_view path,
                               std::size_t n) {
  return waitFor([&] { return server.requestsTo(path).size() == n && server.heldCount() == 1; });
}

// Lets the held requests go and holds the next ones again, before the client can send another.
inline void releaseOne(ReferenceServer& server, const std::string& pathPrefix) {
  server.releaseAnswers();
  server.holdAnswers(pathPrefix);
}

// Sets the angler's catch on a day of a record.
inline void setCatch(CompetitionRecord& record, int day, const std::string& angler, int fish,
                     double kg) {
  Catch c;
  c.fish = fish;
  c.weightKg = kg;
  record.competition.days[static_cast<std::size_t>(day - 1)].catches.set(angler, c);
}

inline std::optional<double> catchKg(const std::optional<CompetitionRecord>& record, int day,
                                     const std::string& angler) {
  if (!record) return std::nullopt;
  const Catch* c = record->competition.days[static_cast<std::size_t>(day - 1)].catches.find(angler);
  if (!c) return std::nullopt;
  return c->weightKg;
}

}  // namespace kelvora::test
