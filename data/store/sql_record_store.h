// The record store inside the desktop host: the tables of the application database, reached
// through the host's database operations.
#pragma once

#include "data/host/clock.h"
#include "data/host/host.h"
#include "data/store/record_store.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {

// One statement with the values bound to $1, $2, ...
struct SqlStatement {
  QString sql;
  Json values = Json::array();
  bool operator==(const SqlStatement&) const = default;
};

// The statements that carry out a batch, in order; `now` stamps saved rule sets.
std::vector<SqlStatement> batchStatements(const StoreBatch& batch, const std::string& now);

// Opens the database once, as it is constructed; every call waits for that open and fails with
// its error when it failed. Calls run one after the other, each to its end before the next
// starts, so the statements of one batch run as one transaction that nothing else interleaves.
class SqlRecordStore : public RecordStore {
public:
  // host and clock must outlive the store's pending answers; the clock gives the time a rule set
  // is saved at.
  SqlRecordStore(Host& host, const Clock& clock);
  ~SqlRecordStore() override;

  void list(StoreCallback<std::vector<RecordSummary>> done) override;
  void get(const std::string& id, StoreCallback<std::optional<CompetitionRecord>> done) override;
  void listRuleSets(StoreCallback<std::vector<RuleSet>> done) override;
  void syncStates(StoreCallback<RevisionMap> done) override;
  void outbox(const std::string& id, StoreCallback<std::vector<OutboxEntry>> done) override;
  void outboxIds(StoreCallback<std::vector<std::string>> done) override;
  void write(StoreBatch batch, StoreCallback<HostDone> done) override;

  class Engine;

private:
  std::shared_ptr<Engine> m_engine;
};

}  // namespace kelvora
