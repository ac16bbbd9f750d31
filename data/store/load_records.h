// Reading many whole records from the store, for the tables that span competitions (Champion of
// Champions, the national ranking list, a trial's seeding).
#pragma once

#include "core/model/competition.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

class RecordStore;

using StoredRecords = std::shared_ptr<const std::vector<CompetitionRecord>>;
using StoredRecordsCallback = std::function<void(std::optional<StoredRecords>)>;

// Reads every id in full, in order, leaving out those no longer stored; nothing when a read
// failed. One read at a time, so a long list never floods the store's queue. `done` runs on the
// caller's thread.
void loadRecords(RecordStore& store, std::vector<std::string> ids, StoredRecordsCallback done);

// Every stored record, in the order the store lists them (newest first).
void loadAllRecords(RecordStore& store, StoredRecordsCallback done);

}  // namespace kelvora
