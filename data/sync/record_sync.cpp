/*
 * Carries one record through an exchange as a chain of callbacks that share an Exchange object.
 * syncRecord lets prepareUpload read revision, outbox and copy in one queue step, sends the
 * request outside the queue, and afterFirstAnswer then either fetches the record whole or goes on
 * to merge. merge is a second queue step: it reads the outbox again, computes the result off the
 * thread through mergeAnswer and writes it as one batch. UploadPlan::upTo links the two steps,
 * since it separates the entries that were sent from those queued during the request. Callbacks
 * hold a QPointer because this object may be gone when an answer arrives.
 */
#include "data/sync/record_sync.h"

#include "core/model/change_values.h"
#include "data/sync/off_thread.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace kelvora {

namespace {

// Starting from an explicit array makes an empty list go out as [] and not as null.
Json changesJson(const std::vector<Change>& changes) {
  Json list = Json::array();
  for (const Change& change : changes)
    list.push_back(Json{{"key", change.key}, {"value", change.value}, {"time", change.time}});
  return list;
}

}  // namespace

// An answer that is no object has no "rev" to find and gives nothing, as does a fractional number
// such as 5.0, which JSON holds as a float and not as an integer.
std::optional<std::int64_t> answerRevision(const Json& answer) {
  const auto rev = answer.find("rev");
  if (rev == answer.end() || !rev->is_number_integer()) return std::nullopt;
  // Parsed non-negative integers are held as unsigned. The bound is tested before the cast,
  // because a value such as 2^63 would turn negative as a signed number.
  if (rev->is_number_unsigned()) {
    const auto value = rev->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(kWholeOutbox)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  // Signed integers land here, such as a parsed -1 or a value built in code from a signed type, so
  // the lower bound needs its own test.
  const auto value = rev->get<std::int64_t>();
  if (value < 0 || value > kWholeOutbox) return std::nullopt;
  return value;
}

// Built as an API error of kind Server, which fromApi turns into an error with recordOnly false:
// the failure is not put down to a single record.
SyncError malformedSyncAnswer() {
  ApiError malformed(ApiErrorKind::Server,
                     QStringLiteral("The server's sync answer lacks a valid revision."));
  malformed.text = UserText{QStringLiteral("syncAnswerNoRevision"), {}};
  return SyncError::fromApi(malformed);
}

namespace {

// The first value the items brought into the merged map that no client writes under its key, as
// the error of the record's exchange; nothing when every one can be stored. An item that a later
// one replaced or removed, or that leaves the stored value as it was, is not judged.
std::optional<SyncError> unmergeableValue(const std::string& id, const ChangeMap& before,
                                          const ChangeMap& merged,
                                          const std::vector<ChangeItem>& items) {
  for (const ChangeItem& item : items) {
    // The lookup goes to the merged map and not to the item's own value, so two items for one key
    // are both judged by the value that remained.
    const Json* value = merged.find(item.key);
    if (!value) continue;
    if (const Json* old = before.find(item.key); old && *old == *value) continue;
    if (const auto fault = changeValueFault(item.key, *value)) {
      const QString key = QString::fromStdString(item.key);
      const QString record = QString::fromStdString(id);
      const QString why = QString::fromStdString(*fault);  // the check's own words
      // The arg() overload with several strings fills all places in one pass, so a key or fault
      // text that itself contains "%2" is left as it is.
      return SyncError::ofRecord(
          QStringLiteral("The server sent %1 of the competition %2 in a form that cannot be "
                         "stored (%3); the competition was left as it was.")
              .arg(key, record, why),
          UserText{QStringLiteral("syncValueRefused"),
                   {{"key", key}, {"id", record}, {"fault", why}}});
    }
  }
  return std::nullopt;
}

// The keys of the entries queued after the ones that were sent.
std::set<std::string, std::less<>> pendingKeys(const std::vector<OutboxEntry>& entries,
                                               std::int64_t upTo) {
  // With upTo 5, entries numbered 4, 5 and 7 give just the key of 7. With upTo 0 nothing was sent,
  // so entries numbered from 1 up all count as pending.
  std::set<std::string, std::less<>> keys;
  for (const OutboxEntry& entry : entries)
    if (entry.seq > upTo) keys.insert(entry.key);
  return keys;
}

}  // namespace

std::vector<ChangeItem> answerItems(Json answer) {
  std::vector<ChangeItem> items;
  const auto list = answer.find("items");
  // An answer without a list of items is no error: merge then stores its revision and leaves the
  // copy alone.
  if (list == answer.end() || !list->is_array()) return items;
  items.reserve(list->size());
  for (Json& item : *list) {
    // A malformed item is skipped by itself, and the rest of the list is still taken.
    if (!item.is_object()) continue;
    const auto key = item.find("key");
    if (key == item.end() || !key->is_string()) continue;
    const auto value = item.find("value");
    // An item with a key but no value is treated like one with an explicit null. Key and value are
    // separate members of the item, so moving one out leaves the other intact.
    items.push_back(ChangeItem{std::move(key->get_ref<std::string&>()),
                               value == item.end() ? Json() : std::move(*value)});
  }
  return items;
}

MergedAnswer mergeAnswer(const std::string& id, std::vector<ChangeItem> items,
                         const std::set<std::string, std::less<>>& pending,
                         const std::optional<CompetitionRecord>& stored,
                         const std::string& updatedAt) {
  MergedAnswer merged;
  // A deletion from the server outweighs the other items of the answer, so it is tested first. If
  // "deleted" has an unsent local change, the mark is filtered out below with the other pending
  // keys and the remaining items are merged as usual.
  if (hasDeletedMark(items) && !pending.contains("deleted")) {
    // Without a stored copy there is nothing to remove; the empty result lets the caller store
    // just the new revision.
    merged.remove = stored.has_value();
    return merged;
  }
  // A change not sent yet wins over the server's value for its key until it is sent.
  std::erase_if(items, [&](const ChangeItem& item) { return pending.contains(item.key); });
  // With items for a and b and a pending change to a, only b is left to apply. If both are pending
  // the list is empty and the copy stays as it is.
  if (items.empty()) return merged;
  // The old map is kept beside the new one because both checks below compare them. Without a
  // stored copy the merge starts from an empty map, and the items must supply the whole record.
  ChangeMap before = stored ? flattenRecord(*stored) : ChangeMap();
  ChangeMap after = applyChanges(before, items);
  // A value no client writes would leave the record unreadable or empty a list of it: then
  // nothing of the answer is stored, and what was sent stays queued for the next run.
  if ((merged.refused = unmergeableValue(id, before, after, items))) return merged;
  // An answer that repeats what is stored gives no save, so the record keeps its update time and
  // merge sends no notice.
  if (stored && diffChangeMaps(before, after).empty()) return merged;
  // The update time is passed in and not read here, which keeps the result dependent on the
  // arguments alone.
  merged.save = rebuildRecord(id, std::move(after), updatedAt);
  // Without its meta or rules there is no record to store: storing the revision alone would
  // drop the answer for good.
  if (!merged.save) {
    const QString record = QString::fromStdString(id);
    merged.refused = SyncError::ofRecord(
        QStringLiteral("The server's answer would leave the competition %1 without meta or rules; "
                       "the competition was left as it was.")
            .arg(record),
        UserText{QStringLiteral("syncRecordIncomplete"), {{"id", record}}});
  }
  return merged;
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
  // The queue may run the step later, when this object is gone, so the step holds a QPointer in
  // place of this.
  QPointer<RecordSync> self(this);
  auto step = [self, id](std::function<void(Result)> finish) {
    if (!self) return finish({{}, QStringLiteral("The sync has closed.")});
    RecordStore& store = self->m_store;
    // The store answers in call order, so the three reads see one state.
    auto plan = std::make_shared<UploadPlan>();
    // Plan, error and entries are shared because the step may return before the reads answer. The
    // first two reads just fill them; the last one calls finish, so the step ends once.
    auto failed = std::make_shared<std::optional<QString>>();
    store.syncStates([plan, failed, id](const StoreResult<RevisionMap>& revisions) {
      if (!revisions.ok()) {
        failed->emplace(revisions.error());
        return;
      }
      // A negative revision (kept by an older version) could never be sent: none is taken.
      const auto it = revisions.value().find(id);
      if (it != revisions.value().end() && it->second >= 0) plan->since = it->second;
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
      // An error of any of the three reads ends up here. If several fail, the last one recorded is
      // reported.
      if (*failed) return finish({{}, **failed});
      // The copy is set before the test for a viewer, because afterFirstAnswer and its choice to
      // fetch the record whole depend on it. A viewer's plan keeps upTo at 0, so queued entries
      // stay in the outbox.
      plan->local = stored.value();
      // A viewer sends nothing and so removes nothing.
      if (!self || !self->m_sessions.canEdit()) return finish({std::move(*plan), {}});
      // Relies on the outbox coming in ascending order: entries 3, 4 and 6 give upTo 6. It is also
      // set when the whole copy goes up in place of the entries, so merge removes them then too.
      if (!entries->empty()) plan->upTo = entries->back().seq;
      // With a revision the queued entries are enough. Without one the stored copy is sent, and if
      // there is none either, the list stays empty and the request just asks from revision 0.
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
  // The queue step covers the reads and not the request. An edit made while the request runs gets
  // a number above upTo and is treated as pending by merge.
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

void RecordSync::syncRecord(const std::string& id, SyncDone done) {
  const std::optional<Session>& current = m_sessions.session();
  // With nobody logged in this reports success, having read and sent nothing.
  if (!current) return done(std::nullopt);
  auto exchange = std::make_shared<Exchange>();
  exchange->id = id;
  // The session is copied, so a second request of the same exchange uses the same login even if
  // the current session changes in between.
  exchange->session = *current;
  exchange->done = std::move(done);
  QPointer<RecordSync> self(this);
  prepareUpload(id, [self, exchange](PreparedUpload prepared) {
    if (!self) return;
    // A store that could not be read counts as a failure of this record alone, so ofRecord is used
    // and not fromStore.
    if (prepared.error) return exchange->done(SyncError::ofRecord(*prepared.error));
    exchange->plan = std::move(prepared.plan);
    // A record without a stored revision asks from 0, that is, for everything.
    self->send(exchange->session, exchange->id, exchange->plan.since.value_or(0),
               changesJson(exchange->plan.changes), [self, exchange](ApiResult<Json> answer) {
                 if (self) self->afterFirstAnswer(exchange, std::move(answer));
               });
  });
}

void RecordSync::afterFirstAnswer(std::shared_ptr<Exchange> exchange, ApiResult<Json> answer) {
  if (!answer.ok()) {
    // Any other failure leaves outbox and revision untouched, so the next run sends the same
    // changes again.
    if (answer.error().kind != ApiErrorKind::Forbidden)
      return exchange->done(SyncError::fromApi(answer.error()));
    // Refused: drop what was sent, forget the revision and fetch the server's copy whole.
    StoreBatch reset;
    // Entries queued after upTo are kept, and merge lets them win over the fetched values. With
    // upTo 0 there is nothing to drop.
    if (exchange->plan.upTo > 0) reset.removeOutbox(exchange->id, exchange->plan.upTo);
    reset.setSyncState(exchange->id, std::nullopt);
    QPointer<RecordSync> self(this);
    // The second request waits for this write; if the write fails, the exchange ends here without
    // fetching.
    m_store.write(std::move(reset), [self, exchange](const StoreResult<HostDone>& written) {
      if (!self) return;
      if (!written.ok()) return exchange->done(SyncError::fromStore(written.failure()));
      self->refetch(exchange);
    });
    return;
  }
  if (!takeAnswer(*exchange, std::move(answer.value())))
    return exchange->done(malformedSyncAnswer());
  // Changes since a revision cannot rebuild a record that is not stored here.
  const std::vector<ChangeItem>& items = exchange->items;
  // For example, since is 12, no copy is stored and the answer brings one changed key: the rest of
  // the record would be missing. A deletion needs no copy, and an empty answer has nothing to
  // build, so both go straight to merge.
  if (exchange->plan.since && !exchange->plan.local && !items.empty() && !hasDeletedMark(items))
    return refetch(exchange);
  merge(exchange);
}

bool RecordSync::takeAnswer(Exchange& exchange, Json answer) {
  // The revision is read first, because answerItems takes the answer over and an invalid one must
  // leave the exchange unchanged.
  const std::optional<std::int64_t> rev = answerRevision(answer);
  if (!rev) return false;
  exchange.rev = *rev;
  exchange.items = answerItems(std::move(answer));
  return true;
}

void RecordSync::refetch(std::shared_ptr<Exchange> exchange) {
  QPointer<RecordSync> self(this);
  // Revision 0 with no changes asks for the whole record. The plan stays as it was, so merge still
  // knows which entries the first request carried. The answer goes straight to merge, so an
  // exchange fetches at most once.
  send(exchange->session, exchange->id, 0, Json::array(),
       [self, exchange](ApiResult<Json> answer) {
         if (!self) return;
         if (!answer.ok()) return exchange->done(SyncError::fromApi(answer.error()));
         if (!self->takeAnswer(*exchange, std::move(answer.value())))
           return exchange->done(malformedSyncAnswer());
         self->merge(exchange);
       });
}

void RecordSync::merge(std::shared_ptr<Exchange> exchange) {
  QPointer<RecordSync> self(this);
  // Every path through this step has to call finished, which is why early exits go through fail or
  // end.
  m_queue.enqueue([self, exchange](WriteQueue::Finished finished) {
    if (!self) return finished();
    // Ends the step, then tells the caller.
    auto fail = [exchange, finished](SyncError error) {
      // The step is over before the caller's code runs, so what the caller starts next does not
      // run inside it.
      finished();
      exchange->done(std::move(error));
    };
    auto end = [self, exchange, finished, fail](const StoreResult<HostDone>& written, bool notify) {
      if (!written.ok()) return fail(SyncError::fromStore(written.failure()));
      finished();
      // Listeners hear of the change before the caller is told. If this object is gone by now the
      // notice is dropped, but the exchange still reports success.
      if (notify && self && self->m_wiring.notify) self->m_wiring.notify(exchange->id);
      exchange->done(std::nullopt);
    };
    const auto closed = [] { return SyncError::fromStore(QStringLiteral("The sync has closed.")); };
    // The outbox is read anew, as the plan's entries are those from before the request and the
    // user may have edited since.
    self->m_store.outbox(exchange->id, [self, exchange, end, fail, closed](
                                           const StoreResult<std::vector<OutboxEntry>>& outbox) {
      if (!self) return fail(closed());
      if (!outbox.ok()) return fail(SyncError::ofRecord(outbox.failure()));
      const std::int64_t upTo = exchange->plan.upTo;
      auto pending = std::make_shared<const std::set<std::string, std::less<>>>(
          pendingKeys(outbox.value(), upTo));

      // What was sent, the new revision and the merged copy land together or not at all, so a
      // failed merge leaves the next run to send the same changes again.
      auto batch = std::make_shared<StoreBatch>();
      // The batch is only filled here. It is written at the end, and dropping it on a refusal
      // keeps the sent entries and the old revision.
      if (upTo > 0) batch->removeOutbox(exchange->id, upTo);
      batch->setSyncState(exchange->id, exchange->rev);
      const std::vector<ChangeItem>& items = exchange->items;
      // False when the items are absent or all have pending local changes: with a pending and an
      // answer for just a, the copy need not be read or merged.
      const bool touchesCopy = (hasDeletedMark(items) && !pending->contains("deleted")) ||
                               std::any_of(items.begin(), items.end(), [&](const ChangeItem& item) {
                                 return !pending->contains(item.key);
                               });
      // The revision still moves on and the sent entries go, but stored data stays the same, so no
      // notice is given.
      if (!touchesCopy)
        return self->m_store.write(std::move(*batch),
                                   [end](const auto& written) { end(written, false); });

      self->m_store.get(exchange->id, [self, exchange, pending, batch, end, fail,
                                       closed](StoreResult<std::optional<CompetitionRecord>> got) {
        if (!self) return fail(closed());
        // A copy that cannot be read fails this record alone, and the unwritten batch leaves its
        // entries queued.
        if (!got.ok()) return fail(SyncError::ofRecord(got.failure()));
        // A large answer takes a while to merge: away from the window, which goes on answering.
        runOffThread<MergedAnswer>(
            [id = exchange->id, items = std::move(exchange->items), pending,
             stored = std::move(got.value()), now = self->now()]() mutable {
              // An exception must not leave the worker, or the queue step would have no result to
              // end with. It becomes a refusal and takes the same path as a value that cannot be
              // stored.
              try {
                // Works on values captured beforehand, among them the time, so neither the store
                // nor this object is touched away from its thread.
                return mergeAnswer(id, std::move(items), *pending, stored, now);
              } catch (const std::exception& error) {
                MergedAnswer failed;
                const QString record = QString::fromStdString(id);
                const QString reason = QString::fromUtf8(error.what());
                failed.refused = SyncError::ofRecord(
                    QStringLiteral("The server's answer for the competition %1 could not be "
                                   "merged: %2")
                        .arg(record, reason),
                    UserText{QStringLiteral("syncMergeFailed"),
                             {{"id", record}, {"reason", reason}}});
                return failed;
              }
            },
            [self, exchange, batch, end, fail, closed](MergedAnswer merged) {
              if (!self) return fail(closed());
              if (merged.refused) return fail(std::move(*merged.refused));
              if (merged.remove) batch->remove(exchange->id);
              // If the merge found no difference, the batch still stores the revision and drops
              // the sent entries, but without a notice.
              const bool changed = merged.remove || merged.save;
              if (merged.save) batch->save(std::move(*merged.save));
              self->m_store.write(std::move(*batch),
                                  [end, changed](const auto& written) { end(written, changed); });
            });
      });
    });
  });
}

void RecordSync::downloadRecord(
    const std::string& id,
    std::function<void(std::optional<CompetitionRecord>, std::optional<SyncError>)> done) {
  // Both results empty means nobody is logged in; it is not reported as an error.
  if (!m_sessions.session()) return done(std::nullopt, std::nullopt);
  QPointer<RecordSync> self(this);
  // Without a stored revision, prepareUpload leaves since empty and syncRecord asks from 0. For a
  // user who may edit, an existing local copy goes up whole in that same request.
  m_store.write(StoreBatch().setSyncState(id, std::nullopt),
                [self, id, done](const StoreResult<HostDone>& reset) {
                  if (!self) return;
                  if (!reset.ok()) return done(std::nullopt, SyncError::fromStore(reset.failure()));
                  self->syncRecord(id, [self, id, done](std::optional<SyncError> failed) {
                    if (!self) return;
                    if (failed) return done(std::nullopt, std::move(failed));
                    // syncRecord reports just success or failure, so the merged record is read
                    // back from the store. It is empty if the answer removed the record or brought
                    // none.
                    self->m_store.get(
                        id, [done](const StoreResult<std::optional<CompetitionRecord>>& stored) {
                          if (!stored.ok())
                            return done(std::nullopt, SyncError::fromStore(stored.failure()));
                          done(stored.value(), std::nullopt);
                        });
                  });
                });
}

}  // namespace kelvora
