/*
 * Turns each change of the user into a step of the write queue that ends in a single batch for the
 * record store. Steps that build on stored data read it inside the step, so they see the store as
 * it is when their turn comes, not when the call was made. Each path through a step calls its
 * finish callback once, with the result or the error. The sync timer restarts only after a
 * successful write.
 */
#include "data/sync/local_edits.h"

#include <memory>
#include <utility>

namespace kelvora {

LocalEdits::LocalEdits(RecordStore& store, WriteQueue& queue, const Clock& clock, Wiring wiring)
    : m_store(store), m_queue(queue), m_clock(clock), m_wiring(std::move(wiring)) {}

std::string LocalEdits::now() const { return m_clock.nowIso(); }

void LocalEdits::scheduleSync() const {
  // An empty function is allowed and means that nothing is scheduled; calling it unchecked would
  // throw.
  if (m_wiring.scheduleSync) m_wiring.scheduleSync(kSyncDelayAfterWriteMs);
}

void LocalEdits::writeThenSchedule(StoreBatch batch, StoreCallback<HostDone> done) {
  m_store.write(std::move(batch), [this, done = std::move(done)](const StoreResult<HostDone>& written) {
    // A failed write leaves the timer alone, yet the caller still gets the result.
    if (written.ok()) scheduleSync();
    done(written);
  });
}

namespace {

// Gives all items of one step the same time: an edit touching `meta` and `catch:1:a4` yields two
// changes with equal stamps. A null value, which marks a removed key, passes through unchanged.
std::vector<Change> timed(const std::vector<ChangeItem>& items, const std::string& time) {
  std::vector<Change> changes;
  changes.reserve(items.size());
  for (const auto& item : items) changes.push_back(Change{item.key, item.value, time});
  return changes;
}

}  // namespace

void LocalEdits::commitEdit(CompetitionRecord base, CompetitionRecord edited,
                            StoreCallback<CompetitionRecord> done) {
  using Result = StoreResult<CompetitionRecord>;
  // One shared state through the step's callbacks, so that no record is copied on the way.
  struct Pending {
    CompetitionRecord base;
    CompetitionRecord edited;
    EditChanges edit;
    CompetitionRecord merged;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(base), std::move(edited), {}, {}});
  auto step = [this, pending](std::function<void(Result)> finish) {
    // Must come before the merge, which moves `edited` away; the id is copied out below for the
    // same reason.
    pending->edit = m_merger.changes(pending->base, pending->edited);
    const std::string id = pending->edited.id;
    m_store.get(id, [this, id, pending,
                     finish](const StoreResult<std::optional<CompetitionRecord>>& stored) {
      if (!stored.ok()) return finish(HostError{stored.error()});
      EditChanges& edit = pending->edit;
      // The stored copy may be absent here; the merged record is saved all the same, unlike in
      // changeStored, which then writes nothing.
      pending->merged =
          m_merger.merge(edit, pending->base, std::move(pending->edited), stored.value());
      StoreBatch batch;
      batch.save(pending->merged);
      // Without changed keys the record is still saved and the timer restarted, but nothing is
      // queued.
      if (!edit.changes.empty()) batch.addOutbox(id, timed(edit.changes, now()));
      // The save and its outbox entries land together or not at all.
      m_store.write(std::move(batch), [this, pending, finish](const StoreResult<HostDone>& written) {
        if (!written.ok()) return finish(HostError{written.error()});
        scheduleSync();
        finish(std::move(pending->merged));
      });
    });
  };
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

void LocalEdits::changeStored(std::string id, std::function<void(Competition&)> change,
                              StoreCallback<std::optional<CompetitionRecord>> done) {
  using Result = StoreResult<std::optional<CompetitionRecord>>;
  auto step = [this, id = std::move(id), change = std::move(change)](std::function<void(Result)> finish) {
    m_store.get(id, [this, change, finish](const Result& stored) {
      // A read error and a missing record both go back as they came, and `change` is not called.
      if (!stored.ok() || !stored.value()) return finish(stored);
      // `change` works on a copy, because the stored record is still needed as the before side of
      // the comparison.
      auto changed = std::make_shared<CompetitionRecord>(*stored.value());
      change(changed->competition);
      const EditChanges edit = editChanges(*stored.value(), *changed);
      // A change without effect ends here: no write, no new `updatedAt`, no timer restart.
      if (edit.changes.empty()) return finish(stored);
      // The clock is read once, so the record and its outbox entries carry the same time.
      changed->updatedAt = now();
      StoreBatch batch;
      batch.save(*changed).addOutbox(changed->id, timed(edit.changes, changed->updatedAt));
      m_store.write(std::move(batch), [this, changed, finish](const StoreResult<HostDone>& written) {
        if (!written.ok()) return finish(HostError{written.error()});
        scheduleSync();
        finish(std::optional<CompetitionRecord>(std::move(*changed)));
      });
    });
  };
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

void LocalEdits::saveNewRecord(CompetitionRecord record, StoreCallback<HostDone> done) {
  using Result = StoreResult<HostDone>;
  auto step = [this, record = std::move(record)](std::function<void(Result)> finish) {
    writeThenSchedule(StoreBatch().save(record), std::move(finish));
  };
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

void LocalEdits::deleteRecord(std::string id, StoreCallback<HostDone> done) {
  using Result = StoreResult<HostDone>;
  auto step = [this, id = std::move(id)](std::function<void(Result)> finish) {
    m_store.syncStates([this, id, finish](const StoreResult<RevisionMap>& revisions) {
      // Without the revisions it is unknown whether a deletion must be queued, so nothing is
      // removed.
      if (!revisions.ok()) return finish(HostError{revisions.error()});
      StoreBatch batch;
      batch.remove(id);
      // A known revision means the record has been synchronised, so the deletion itself has to go
      // out.
      if (revisions.value().contains(id))
        batch.addOutbox(id, {Change{"deleted", Json(true), now()}});
      else
        batch.removeOutbox(id, kWholeOutbox);  // never synchronised: leave no trace
      writeThenSchedule(std::move(batch), finish);
    });
  };
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

void LocalEdits::saveLibraryRuleSet(RuleSet rules, StoreCallback<HostDone> done) {
  using Result = StoreResult<HostDone>;
  auto step = [this, rules = std::move(rules)](std::function<void(Result)> finish) {
    StoreBatch batch;
    batch.saveRuleSet(rules);
    // The role is asked when the step runs, not when it is queued. A missing isAdmin counts as no;
    // the rule set is then saved locally only. For an admin, id `r1` is queued under kLibraryId as
    // `rs:r1`.
    if (m_wiring.isAdmin && m_wiring.isAdmin())
      batch.addOutbox(kLibraryId, {Change{"rs:" + rules.id, rules.toJson(), now()}});
    writeThenSchedule(std::move(batch), std::move(finish));
  };
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

void LocalEdits::removeLibraryRuleSet(std::string id, StoreCallback<HostDone> done) {
  using Result = StoreResult<HostDone>;
  auto step = [this, id = std::move(id)](std::function<void(Result)> finish) {
    StoreBatch batch;
    batch.removeRuleSet(id);
    // Same key as on saving, but with a null value to mark the removal.
    if (m_wiring.isAdmin && m_wiring.isAdmin())
      batch.addOutbox(kLibraryId, {Change{"rs:" + id, Json(), now()}});
    writeThenSchedule(std::move(batch), std::move(finish));
  };
  m_queue.enqueueFor<Result>(std::move(step), std::move(done));
}

LocalEdits::Wiring sessionWiring(const SessionState& sessions,
                                 std::function<void(int)> scheduleSync) {
  LocalEdits::Wiring wiring;
  wiring.isAdmin = [&sessions] {
    const auto& session = sessions.session();
    // Without a session the answer is false.
    return session && session->user.role() == QStringLiteral("admin");
  };
  wiring.scheduleSync = std::move(scheduleSync);
  return wiring;
}

}  // namespace kelvora
