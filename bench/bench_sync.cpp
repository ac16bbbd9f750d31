// A sync run over 100 stored competitions (24 teams, 4 days, every angler with a catch) in the
// database store, against the reference server on 127.0.0.1: once with nothing to exchange and
// once with one changed catch in every competition. The server's own work is part of the figure.
#include "data/store/sql_record_store.h"
#include "data/store_sql/store_host.h"
#include "data/sync/local_edits.h"
#include "data/sync/sync_loop.h"
#include "devserver/reference_server.h"
#include "support/await_call.h"
#include "support/await_store.h"
#include "support/store_records.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace kelvora {
namespace {

// The constructor and changeEveryRecord both count to this, so each id from record-0 to record-99
// that an edit looks up was stored first.
constexpr int kRecords = 100;

struct SyncBench {
  SyncBench() {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are static and outlast the constructor.
    static int argc = 1;
    static char name[] = "bench_sync";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    test::ReferenceServerOptions options;
    options.keepRequestLog = false;
    server = std::make_unique<test::ReferenceServer>(options);
    server->addUser("ada", "pw-ada", "Ada", test::Role::Admin);
    runtime = test::hostBelow(dir.path());
    store = std::make_unique<SqlRecordStore>(runtime->host(), clock);
    sessions = std::make_unique<SessionState>(nullptr, storage);
    loop = std::make_unique<SyncLoop>(
        SyncLoop::Parts{*store, queue, http, *sessions, storage, clock});
    edits = std::make_unique<LocalEdits>(*store, queue, clock, sessionWiring(*sessions, {}));

    auto login = test::awaitCall<ApiResult<Session>>([&](auto done) {
      apiLogin(http, QString::fromStdString(server->baseUrl()), QStringLiteral("ada"),
               QStringLiteral("pw-ada"), done);
    });
    if (!login.ok()) throw std::runtime_error("could not log in");
    sessions->setSession(login.value());
    StoreBatch batch;
    for (int i = 0; i < kRecords; ++i)
      batch.save(test::laidOutRecord("record-" + std::to_string(i), i, {24, 4}));
    if (!test::BlockingStore(*store).write(std::move(batch)).ok())
      throw std::runtime_error("could not store the records");
    // This untimed run does the first upload, which would otherwise fall into the figure of
    // whichever benchmark came first.
    syncAll();
    if (loop->status().status().state != SyncState::Idle)
      throw std::runtime_error("the first upload failed");
  }

  // Turns the callback of the sync loop into a blocking call. The callback may refer to locals
  // because the function does not return before it has run. If it runs before exec, quit has no
  // loop to stop and exec would then wait for ever, hence the flag.
  void syncAll() {
    QEventLoop wait;
    bool finished = false;
    loop->syncAll([&] {
      finished = true;
      wait.quit();
    });
    if (!finished) wait.exec();
  }

  // One changed catch in every record, committed as the competition screen would.
  void changeEveryRecord(int round) {
    test::BlockingStore blocking(*store);
    for (int i = 0; i < kRecords; ++i) {
      const std::string id = "record-" + std::to_string(i);
      CompetitionRecord base = *blocking.get(id).value();
      CompetitionRecord edited = base;
      auto& catches = edited.competition.days.front().catches;
      const std::string angler = edited.competition.anglers.front().id;
      Catch changed = catches.find(angler) ? *catches.find(angler) : Catch{};
      // Round 1 gives 1.001 kg and round 5 gives 1.005 kg, so successive rounds commit different
      // weights and each leaves something to send.
      changed.weightKg = 1.0 + round * 0.001;
      catches.set(angler, changed);
      auto saved = test::awaitHost<CompetitionRecord>(
          [&](auto done) { edits->commitEdit(base, edited, done); });
      if (!saved.ok()) throw std::runtime_error("could not commit an edit");
    }
  }

  // Members are destroyed from the last to the first: edits, loop and sessions go before the
  // queue, storage, store and clock they were given, and the folder goes after the runtime that
  // works below it.
  std::unique_ptr<QCoreApplication> app;
  QTemporaryDir dir;
  std::unique_ptr<test::ReferenceServer> server;
  std::unique_ptr<HostRuntime> runtime;
  SystemClock clock;
  std::unique_ptr<SqlRecordStore> store;
  MemoryKeyValueStorage storage;
  WriteQueue queue;
  HttpClient http{clock};
  std::unique_ptr<SessionState> sessions;
  std::unique_ptr<SyncLoop> loop;
  std::unique_ptr<LocalEdits> edits;
};

// Both benchmarks share this instance, built at the first call and so before their timed loops.
// Stored records and sync state carry over from one to the other.
SyncBench& bench() {
  static SyncBench instance;
  return instance;
}

void BM_SyncRunNothingToDo(benchmark::State& state) {
  SyncBench& b = bench();
  for (auto _ : state) b.syncAll();
  if (b.loop->status().status().state != SyncState::Idle) state.SkipWithError("the run failed");
}
// Real time counts the waiting for the server, which the CPU time of this thread would leave out.
BENCHMARK(BM_SyncRunNothingToDo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SyncRunOneChangeEach(benchmark::State& state) {
  SyncBench& b = bench();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.changeEveryRecord(++round);
    state.ResumeTiming();
    b.syncAll();
  }
  // Pending must be zero as well, since a run that left edits in the queue would have been timed
  // for less work than it stands for.
  if (b.loop->status().status().state != SyncState::Idle ||
      b.loop->status().status().pending != 0)
    state.SkipWithError("the run failed");
}
// The count is fixed because the library would choose it from the timed part alone, while every
// iteration also commits 100 edits off the clock.
BENCHMARK(BM_SyncRunOneChangeEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace kelvora
