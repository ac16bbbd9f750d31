// The record store without the desktop host: the same data in four entries of the local storage,
// each a JSON text that every call reads whole and every write rewrites whole.
#pragma once

#include "data/host/key_value_storage.h"
#include "data/store/record_store.h"

#include <QCollator>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

inline constexpr char kCompetitionsKey[] = "kelvora.competitions";
inline constexpr char kRuleSetsKey[] = "kelvora.ruleSets";
inline constexpr char kSyncStateKey[] = "kelvora.syncState";
inline constexpr char kOutboxKey[] = "kelvora.outbox";

// Differs from the database store where a reader would notice: rule sets and the list are ordered
// by a locale-aware comparison, a save replaces createdAt too, and no rule-set save time is kept.
// An entry that cannot be read fails the call and stays as it is; when the storage refuses a
// write, the call fails and every entry keeps its previous text.
class LocalRecordStore : public RecordStore {
public:
  // storage must outlive the store.
  explicit LocalRecordStore(KeyValueStorage& storage);

  void list(StoreCallback<std::vector<RecordSummary>> done) override;
  void get(const std::string& id, StoreCallback<std::optional<CompetitionRecord>> done) override;
  void listRuleSets(StoreCallback<std::vector<RuleSet>> done) override;
  void syncStates(StoreCallback<RevisionMap> done) override;
  void outbox(const std::string& id, StoreCallback<std::vector<OutboxEntry>> done) override;
  void outboxIds(StoreCallback<std::vector<std::string>> done) override;
  void write(StoreBatch batch, StoreCallback<HostDone> done) override;

private:
  // The entry's JSON, or fallback when it is missing or holds null; throws StoreError.
  Json read(const char* key, Json fallback) const;
  Json all() const;       // the stored records
  Json allRules() const;  // the library rule sets
  Json allOutbox() const;
  RevisionMap revisions() const;
  // Orders texts as the user interface compares them.
  bool before(const std::string& a, const std::string& b) const;

  KeyValueStorage& m_storage;
  QCollator m_collator;
  // The list's lines in stored order, kept after the first list: only this store writes the
  // records during a run, and each of its writes keeps them true.
  std::optional<std::vector<RecordSummary>> m_lines;
  // The context of the answers still to come: they go with the store.
  std::unique_ptr<QObject> m_answers = std::make_unique<QObject>();
};

}  // namespace kelvora
