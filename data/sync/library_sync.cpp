// The rule-set library's exchange: an admin's library goes up, everyone's follows the server.
#include "core/model/rules_file.h"
#include "data/sync/record_sync.h"

#include <QPointer>

#include <set>
#include <utility>

namespace kelvora {
namespace {

// The rule set with id "abc" travels under the key "rs:abc". mergeLibrary skips keys without this
// prefix and cuts it off to get the id back.
constexpr std::string_view kRuleSetKeyPrefix = "rs:";

// The rule set a library item carries, checked and migrated as a rules file would be; nothing for
// a value that is no rule set or of a newer schema.
std::optional<RuleSet> receivedRuleSet(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  Json file = Json::object();
  // The item is a bare object while the parser expects a file, so the format mark is added here,
  // and the loop leaves out a received "format" that would replace it.
  file["format"] = std::string(kRulesFileFormat);
  for (auto it = value.begin(); it != value.end(); ++it)
    if (it.key() != "format") file[it.key()] = it.value();
  try {
    return parseRulesFile(toJsonText(file, 2));
  } catch (const std::exception&) {
    // One unreadable item yields nothing, and mergeLibrary goes on with the others.
    return std::nullopt;
  }
}

}  // namespace

// Three store reads fill shared state, and the last one's callback sends the request. That
// callback relies on what the first two left behind, so they must be answered in the order they
// are made. Errors are only noted until then, which keeps `done` from being called once for each
// failed read.
void RecordSync::syncLibrary(const Session& session, SyncDone done) {
  auto exchange = std::make_shared<Exchange>();
  exchange->id = kLibraryId;
  exchange->session = session;
  exchange->done = std::move(done);
  const bool admin = session.user.role() == QStringLiteral("admin");
  QPointer<RecordSync> self(this);

  // Read directly, not through the queue: the answer's merge is the queued part.
  auto failed = std::make_shared<std::optional<QString>>();
  m_store.syncStates([exchange, failed](const StoreResult<RevisionMap>& revisions) {
    if (!revisions.ok()) {
      failed->emplace(revisions.error());
      return;
    }
    const auto it = revisions.value().find(kLibraryId);
    // A missing or negative revision leaves `since` unset, which marks the first exchange: 0 is
    // sent to the server, and an admin uploads everything.
    if (it != revisions.value().end() && it->second >= 0) exchange->plan.since = it->second;
  });
  auto ruleSets = std::make_shared<std::vector<RuleSet>>();
  m_store.listRuleSets([ruleSets, failed](const StoreResult<std::vector<RuleSet>>& listed) {
    if (!listed.ok()) {
      failed->emplace(listed.error());
      return;
    }
    *ruleSets = listed.value();
  });
  m_store.outbox(kLibraryId, [self, exchange, failed, ruleSets,
                              admin](const StoreResult<std::vector<OutboxEntry>>& outbox) {
    if (!self) return;
    if (!outbox.ok()) failed->emplace(outbox.error());
    if (*failed) return exchange->done(SyncError::fromStore(**failed));
    UploadPlan& plan = exchange->plan;
    Json changes = Json::array();
    // For anyone else the list stays empty and the request only fetches.
    if (admin) {
      if (!plan.since) {
        // The first exchange uploads the whole library ahead of the queued changes.
        const std::string time = self->now();
        // A rule set with a queued change goes up twice, first from here and then from the outbox
        // with that entry's own time.
        for (const RuleSet& rules : *ruleSets)
          changes.push_back(Json{{"key", std::string(kRuleSetKeyPrefix) + rules.id},
                                 {"value", rules.toJson()},
                                 {"time", time}});
      }
      for (const OutboxEntry& entry : outbox.value())
        changes.push_back(Json{{"key", entry.key}, {"value", entry.value}, {"time", entry.time}});
      // Takes the last entry's number as the highest, so the outbox must be listed in ascending
      // order. With entries 4, 5 and 7 sent, upTo is 7, and a change queued during the request
      // stays above it.
      if (!outbox.value().empty()) plan.upTo = outbox.value().back().seq;
    }
    self->send(exchange->session, exchange->id, plan.since.value_or(0), std::move(changes),
               [self, exchange](ApiResult<Json> answer) {
                 if (!self) return;
                 if (!answer.ok()) return exchange->done(SyncError::fromApi(answer.error()));
                 // mergeLibrary reads the items and the revision from the exchange, so an answer
                 // that cannot be taken ends here, before anything is written.
                 if (!takeAnswer(*exchange, std::move(answer.value())))
                   return exchange->done(malformedSyncAnswer());
                 self->mergeLibrary(exchange);
               });
  });
}

void RecordSync::mergeLibrary(const std::shared_ptr<Exchange>& exchange) {
  QPointer<RecordSync> self(this);
  // Each path below calls finished() once, and ahead of `done` where both are called, so the queue
  // is released before the caller goes on.
  m_queue.enqueue([self, exchange](WriteQueue::Finished finished) {
    if (!self) return finished();
    self->m_store.outbox(kLibraryId, [self, exchange, finished](
                                         const StoreResult<std::vector<OutboxEntry>>& outbox) {
      // The outbox is read afresh because changes may have been queued while the request was under
      // way. If the read worked but the object is gone, the caller is told that the sync has
      // closed.
      if (!self || !outbox.ok()) {
        finished();
        return exchange->done(SyncError::fromStore(
            outbox.ok() ? QStringLiteral("The sync has closed.") : outbox.error()));
      }
      const std::int64_t upTo = exchange->plan.upTo;
      // Keys changed here after the upload was put together. With upTo 7 and entry 8 for "rs:abc",
      // the server's "rs:abc" is passed over, so the newer local change survives and stays queued.
      std::set<std::string, std::less<>> pending;
      for (const OutboxEntry& entry : outbox.value())
        if (entry.seq > upTo) pending.insert(entry.key);

      const std::vector<ChangeItem>& items = exchange->items;
      StoreBatch batch;
      if (upTo > 0) batch.removeOutbox(kLibraryId, upTo);
      for (const ChangeItem& item : items) {
        if (!item.key.starts_with(kRuleSetKeyPrefix) || pending.contains(item.key)) continue;
        // A null value means the rule set was deleted on the server.
        if (item.value.is_null()) {
          batch.removeRuleSet(item.key.substr(kRuleSetKeyPrefix.size()));
        } else if (std::optional<RuleSet> rules = receivedRuleSet(item.value)) {
          batch.saveRuleSet(std::move(*rules));
        }
      }
      // Past items that were refused too: they come again only once they change on the server.
      batch.setSyncState(kLibraryId, exchange->rev);
      // Counts items as they came, so the notice goes out even if all of them were skipped.
      const bool received = !items.empty();
      self->m_store.write(std::move(batch), [self, exchange, finished,
                                             received](const StoreResult<HostDone>& written) {
        finished();
        if (!written.ok()) return exchange->done(SyncError::fromStore(written.failure()));
        // The object may have gone during the write, so it is tested again; `done` is called
        // either way.
        if (received && self && self->m_wiring.notify) self->m_wiring.notify(kLibraryId);
        exchange->done(std::nullopt);
      });
    });
  });
}

}  // namespace kelvora
