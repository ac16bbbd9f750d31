#include "data/sync/record_sync.h"

#include <QPointer>

#include <set>
#include <utility>

namespace kelvora {

namespace {

Json changesJson(const std::vector<Change>& changes) {
  Json list = Json::array();
  for (const Change& change : changes)
    list.push_back(Json{{"key", change.key}, {"value", change.value}, {"time", change.time}});
  return list;
}

// The answer's revision; a malformed answer changes nothing and fails the exchange.
std::optional<std::int64_t> answerRevision(const Json& answer) {
  const auto rev = answer.find("rev");
  if (rev == answer.end() || !rev->is_number_integer()) return std::nullopt;
  return rev->get<std::int64_t>();
}

SyncError malformedSyncAnswer() {
  return SyncError::fromApi(
      ApiError(ApiErrorKind::Server, QStringLiteral("The server's sync answer lacks its revision.")));
}

// The keys of the entries queued after the ones that were sent.
std::set<std::string, std::less<>> pendingKeys(const std::vector<OutboxEntry>& entries,
                                               std::int64_t upTo) {
  std::set<std::string, std::less<>> keys;
  for (const OutboxEntry& entry : entries)
    if (entry.seq > upTo) keys.insert(entry.key);
  return keys;
}

}  // namespace

std::vector<ChangeItem> answerItems(const Json& answer) {
  std::vector<ChangeItem> items;
  const auto list = answer.find("items");
  if (list == answer.end() || !list->is_array()) return items;
  items.reserve(list->size());
  for (const Json& item : *list) {
    if (!item.is_object()) continue;
    const auto key = item.find("key");
    if (key == item.end() || !key->is_string()) continue;
    items.push_back(ChangeItem{key->get<std::string>(), item.value("value", Json())});
  }
  return items;
}

RecordSync::RecordSync(RecordStore& store, WriteQueue& queue, HttpClient& client,
                       const SessionState& sessions, const Clock& clock, Wiring wiring,
                       QObject* parent)
    : QObject(parent),
      m_store(store),
      m_queue(queue),
      m_client(client),
      m_sessions(sessions),
      m_clock(clock),
      m_wiring(std::move(wiring)) {}

std::string RecordSync::now() const { return m_clock.nowIso(); }

void RecordSync::send(const Session& session, const std::string& id, std::int64_t since,
                      Json changes, ApiCallback<Json> done) {
  apiSync(m_client, session, id, since, changes, std::move(done));
}

void RecordSync::prepareUpload(const std::string& id,
                               std::function<void(PreparedUpload)> done) {
  using Result = PreparedUpload;
  QPointer<RecordSync> self(this);
  auto step = [self, id](std::function<void(Result)> finish) {
    if (!self) return finish({{}, QStringLiteral("The sync has closed.")});
    RecordStore& store = self->m_store;
    // The store answers in call order, so the three reads see one state.
    auto plan = std::make_shared<UploadPlan>();
    auto failed = std::make_shared<std::optional<QString>>();
    store.syncStates([plan, failed, id](const StoreResult<RevisionMap>& revisions) {
      if (!revisions.ok()) {
        failed->emplace(revisions.error());
        return;
      }
      const auto it = revisions.value().find(id);
      if (it != revisions.value().end()) plan->since = it->second;
    });
    auto entries = std::make_shared<std::vector<OutboxEntry>>();
    store.outbox(id, [entries, failed](const StoreResult<std::vector<OutboxEntry>>& read) {
      if (!read.ok()) {
        failed->emplace(read.error());
        return;
      }
      *entries = read.value();
    });
    store.get(id, [self, plan, failed, entries,
                   finish](const StoreResult<std::optional<CompetitionRecord>>& stored) {
      if (!stored.ok()) failed->emplace(stored.error());
      if (*failed) return finish({{}, **failed});
      plan->local = stored.value();
      // A viewer sends nothing and so removes nothing.
      if (!self || !self->m_sessions.canEdit()) return finish({std::move(*plan), {}});
      if (!entries->empty()) plan->upTo = entries->back().seq;
      if (plan->since) {
        for (OutboxEntry& entry : *entries)
          plan->changes.push_back(
              Change{std::move(entry.key), std::move(entry.value), std::move(entry.time)});
      } else if (plan->local) {
        // Never exchanged: the whole record goes up, every key with one time.
        const std::string time = self->now();
        for (const auto& entry : flattenRecord(*plan->local))
          plan->changes.push_back(Change{entry.key, entry.value, time});
      }
      finish({std::move(*plan), {}});
    });
  };
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

void RecordSync::syncRecord(const std::string& id, SyncDone done) {
  const std::optional<Session>& current = m_sessions.session();
  if (!current) return done(std::nullopt);
  auto exchange = std::make_shared<Exchange>();
  exchange->id = id;
  exchange->session = *current;
  exchange->done = std::move(done);
  QPointer<RecordSync> self(this);
  prepareUpload(id, [self, exchange](PreparedUpload prepared) {
    if (!self) return;
    if (prepared.error) return exchange->done(SyncError::fromStore(*prepared.error));
    exchange->plan = std::move(prepared.plan);
    self->send(exchange->session, exchange->id, exchange->plan.since.value_or(0),
               changesJson(exchange->plan.changes), [self, exchange](ApiResult<Json> answer) {
                 if (self) self->afterFirstAnswer(exchange, std::move(answer));
               });
  });
}

void RecordSync::afterFirstAnswer(std::shared_ptr<Exchange> exchange, ApiResult<Json> answer) {
  if (!answer.ok()) {
    if (answer.error().kind != ApiErrorKind::Forbidden)
      return exchange->done(SyncError::fromApi(answer.error()));
    // Refused: drop what was sent, forget the revision and fetch the server's copy whole.
    StoreBatch reset;
    if (exchange->plan.upTo > 0) reset.removeOutbox(exchange->id, exchange->plan.upTo);
    reset.setSyncState(exchange->id, std::nullopt);
    QPointer<RecordSync> self(this);
    m_store.write(std::move(reset), [self, exchange](const StoreResult<HostDone>& written) {
      if (!self) return;
      if (!written.ok()) return exchange->done(SyncError::fromStore(written.error()));
      self->refetch(exchange);
    });
    return;
  }
  exchange->answer = std::move(answer.value());
  if (!answerRevision(exchange->answer)) return exchange->done(malformedSyncAnswer());
  // Changes since a revision cannot rebuild a record that is not stored here.
  const std::vector<ChangeItem> items = answerItems(exchange->answer);
  if (exchange->plan.since && !exchange->plan.local && !items.empty() && !hasDeletedMark(items))
    return refetch(exchange);
  merge(exchange);
}

void RecordSync::refetch(std::shared_ptr<Exchange> exchange) {
  QPointer<RecordSync> self(this);
  send(exchange->session, exchange->id, 0, Json::array(),
       [self, exchange](ApiResult<Json> answer) {
         if (!self) return;
         if (!answer.ok()) return exchange->done(SyncError::fromApi(answer.error()));
         exchange->answer = std::move(answer.value());
         if (!answerRevision(exchange->answer)) return exchange->done(malformedSyncAnswer());
         self->merge(exchange);
       });
}

void RecordSync::merge(std::shared_ptr<Exchange> exchange) {
  QPointer<RecordSync> self(this);
  m_queue.enqueue([self, exchange](WriteQueue::Finished finished) {
    if (!self) return finished();
    // Ends the step, then tells the caller.
    auto end = [self, exchange, finished](const StoreResult<HostDone>& written,
                                         bool notify) {
      finished();
      if (!written.ok()) return exchange->done(SyncError::fromStore(written.error()));
      if (notify && self && self->m_wiring.notify) self->m_wiring.notify(exchange->id);
      exchange->done(std::nullopt);
    };
    RecordStore& store = self->m_store;
    const std::string& id = exchange->id;
    store.outbox(id, [self, exchange, end](const StoreResult<std::vector<OutboxEntry>>& outbox) {
      if (!self || !outbox.ok())
        return end(HostError{outbox.ok() ? QStringLiteral("The sync has closed.") : outbox.error()},
                   false);
      const std::int64_t upTo = exchange->plan.upTo;
      const auto pending = pendingKeys(outbox.value(), upTo);
      const std::vector<ChangeItem> items = answerItems(exchange->answer);
      // A change not sent yet wins over the server's value for its key until it is sent.
      std::vector<ChangeItem> incoming;
      for (const ChangeItem& item : items)
        if (!pending.contains(item.key)) incoming.push_back(item);

      // What was sent, the new revision and the merged copy land together or not at all, so a
      // failed merge leaves the next run to send the same changes again.
      auto batch = std::make_shared<StoreBatch>();
      if (upTo > 0) batch->removeOutbox(exchange->id, upTo);
      batch->setSyncState(exchange->id, *answerRevision(exchange->answer));
      const bool deleted = hasDeletedMark(items) && !pending.contains("deleted");
      if (!deleted && incoming.empty())
        return self->m_store.write(std::move(*batch),
                                   [end](const auto& written) { end(written, false); });

      self->m_store.get(exchange->id, [self, exchange, batch, deleted, end,
                                       incoming = std::move(incoming)](
                                          const StoreResult<std::optional<CompetitionRecord>>& got) {
        if (!self || !got.ok())
          return end(HostError{got.ok() ? QStringLiteral("The sync has closed.") : got.error()},
                     false);
        const std::optional<CompetitionRecord>& stored = got.value();
        bool changed = false;
        if (deleted) {
          if (stored) batch->remove(exchange->id);
          changed = stored.has_value();
        } else {
          ChangeMap before = stored ? flattenRecord(*stored) : ChangeMap();
          ChangeMap merged = applyChanges(before, incoming);
          if (!stored || !diffChangeMaps(before, merged).empty()) {
            if (auto rebuilt = rebuildRecord(exchange->id, std::move(merged), self->now())) {
              batch->save(std::move(*rebuilt));
              changed = true;
            }
          }
        }
        self->m_store.write(std::move(*batch),
                            [end, changed](const auto& written) { end(written, changed); });
      });
    });
  });
}

void RecordSync::downloadRecord(
    const std::string& id,
    std::function<void(std::optional<CompetitionRecord>, std::optional<SyncError>)> done) {
  if (!m_sessions.session()) return done(std::nullopt, std::nullopt);
  QPointer<RecordSync> self(this);
  m_store.write(StoreBatch().setSyncState(id, std::nullopt),
                [self, id, done](const StoreResult<HostDone>& reset) {
                  if (!self) return;
                  if (!reset.ok()) return done(std::nullopt, SyncError::fromStore(reset.error()));
                  self->syncRecord(id, [self, id, done](std::optional<SyncError> failed) {
                    if (!self) return;
                    if (failed) return done(std::nullopt, std::move(failed));
                    self->m_store.get(
                        id, [done](const StoreResult<std::optional<CompetitionRecord>>& stored) {
                          if (!stored.ok())
                            return done(std::nullopt, SyncError::fromStore(stored.error()));
                          done(stored.value(), std::nullopt);
                        });
                  });
                });
}

}  // namespace kelvora
