// list and get of the database store with 500 stored records of a large competition (24 teams,
// 4 days, six zones, every angler with a catch), over a real SQLite file through the native host.
#include "data/store/sql_record_store.h"
#include "data/store_sql/store_host.h"
#include "support/await_store.h"
#include "support/store_records.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace kelvora {
namespace {

constexpr int kRecords = 500;

// Member order matters, as destruction runs in reverse: the store goes before the clock and the
// runtime it was built on, the folder outlives the runtime, and the application goes last.
struct StoredRecords {
  StoredRecords() {
    // QCoreApplication keeps references to argc and argv for its whole life, hence static storage.
    // If an application already exists, none is made and app stays null.
    static int argc = 1;
    static char name[] = "bench_store";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    runtime = test::hostBelow(dir.path());
    store = std::make_unique<SqlRecordStore>(runtime->host(), clock);
    StoreBatch batch;
    for (int i = 0; i < kRecords; ++i) {
      // Ids run from record-0 to record-499, the same ones BM_StoreGet asks for.
      batch.save(test::laidOutRecord("record-" + std::to_string(i), i, {24, 4}));
    }
    if (!test::BlockingStore(*store).write(std::move(batch)).ok()) {
      throw std::runtime_error("could not store the records");
    }
  }
  std::unique_ptr<QCoreApplication> app;
  QTemporaryDir dir;
  std::unique_ptr<HostRuntime> runtime;
  SystemClock clock;
  std::unique_ptr<SqlRecordStore> store;
};

// Built on the first call and shared by both benchmarks, which call it ahead of their loops, so
// filling the database is not timed.
StoredRecords& stored() {
  static StoredRecords records;
  return records;
}

void BM_StoreList(benchmark::State& state) {
  test::BlockingStore store(*stored().store);
  for (auto _ : state) {
    auto list = store.list();
    // Neither benchmark writes, so the count must stay at kRecords.
    if (!list.ok() || list.value().size() != kRecords) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_StoreList)->Unit(benchmark::kMillisecond);

void BM_StoreGet(benchmark::State& state) {
  test::BlockingStore store(*stored().store);
  int i = 0;
  for (auto _ : state) {
    // The index wraps after record-499 to record-0, so successive passes read different records.
    auto record = store.get("record-" + std::to_string(i++ % kRecords));
    // A get can succeed and still hold no record, so both are checked.
    if (!record.ok() || !record.value()) state.SkipWithError("get failed");
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_StoreGet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora
