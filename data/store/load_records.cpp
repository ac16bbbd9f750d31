/*
 * Reads records as a chain: each answer from the store starts the next get, and the collected list
 * is handed over once the ids run out, while a failed read ends the chain with nothing.
 * loadAllRecords first lists the ids and then feeds them to the same chain. The store is held by
 * reference, so it must outlive the reading.
 */
#include "data/store/load_records.h"

#include "data/store/record_store.h"

#include <utility>

namespace kelvora {

void loadRecords(RecordStore& store, std::vector<std::string> ids, StoredRecordsCallback done) {
  struct Load {
    RecordStore& store;
    std::vector<std::string> ids;
    std::vector<CompetitionRecord> records;
    StoredRecordsCallback done;
    std::size_t next = 0;
  };
  auto load = std::make_shared<Load>(Load{store, std::move(ids), {}, std::move(done)});
  auto step = std::make_shared<std::function<void()>>();
  *step = [load, weakStep = std::weak_ptr<std::function<void()>>(step)] {
    if (load->next == load->ids.size()) {
      load->done(std::make_shared<const std::vector<CompetitionRecord>>(std::move(load->records)));
      return;
    }
    const std::string& id = load->ids[load->next++];
    // The function refers to itself only weakly, as a strong reference would keep it alive
    // forever; the callback waiting in the store holds the strong one until the next step has
    // started.
    auto keep = weakStep.lock();
    load->store.get(id, [load, keep](StoreResult<std::optional<CompetitionRecord>> got) {
      if (!got.ok()) {
        load->done(std::nullopt);
        return;
      }
      if (got.value()) load->records.push_back(std::move(*got.value()));
      (*keep)();
    });
  };
  (*step)();
}

void loadAllRecords(RecordStore& store, StoredRecordsCallback done) {
  store.list([&store, done = std::move(done)](StoreResult<std::vector<RecordSummary>> listed) {
    if (!listed.ok()) return done(std::nullopt);
    std::vector<std::string> ids;
    ids.reserve(listed.value().size());
    for (const RecordSummary& summary : listed.value()) ids.push_back(summary.id);
    loadRecords(store, std::move(ids), done);
  });
}

}  // namespace kelvora
