/*
 * Brings local records and the server into step, one run at a time. startRun asks for the account,
 * then the server's list, then three store reads; syncWorkList turns these into ids that
 * exchangeNext hands to the record sync one by one, with the library last. finishRun turns the
 * outcome into a status and endRun releases the callers waiting in m_waiters. While the loop
 * lives, each path from startRun has to reach endRun, or m_running stays set and later syncAll
 * calls join a run that never ends. The callbacks hold a QPointer because an answer may come after
 * the loop is destroyed.
 */
#include "data/sync/sync_loop.h"

#include <QPointer>

#include <set>
#include <utility>

namespace kelvora {

// Shared by the callbacks of one run, which keep it alive through their shared_ptr until the last
// of them is gone.
struct SyncLoop::Run {
  Session session;  // as the run started; the library goes by its role
  std::vector<std::string> work;
  // The first failure that concerned one record alone; the run went on and ends with it.
  std::optional<SyncError> recordFailure;
};

std::vector<RemoteCompetition> cachedRemoteList(const KeyValueStorage& storage) {
  std::vector<RemoteCompetition> list;
  const std::optional<QString> text = storage.getItem(QString::fromLatin1(kRemoteListStorageKey));
  if (!text) return list;
  Json json;
  try {
    json = parseJson(text->toStdString());
  } catch (const JsonError&) {
    return list;
  }
  if (!json.is_array()) return list;
  // An entry that does not parse drops out alone; the rest of the list stays usable.
  for (const Json& entry : json)
    if (auto parsed = remoteCompetitionFromJson(entry)) list.push_back(std::move(*parsed));
  return list;
}

WorkList syncWorkList(const std::vector<std::string>& outboxIds,
                      const std::vector<RemoteCompetition>& remote,
                      const std::vector<RecordSummary>& local, const RevisionMap& revisions) {
  WorkList work;
  std::set<std::string, std::less<>> added;
  // An id with several reasons, say queued changes and a newer server revision, keeps its first
  // place and is exchanged once.
  auto add = [&](const std::string& id) {
    if (added.insert(id).second) work.ids.push_back(id);
  };
  for (const std::string& id : outboxIds)
    if (id != kLibraryId) add(id);

  std::set<std::string, std::less<>> stored;
  for (const RecordSummary& summary : local) stored.insert(summary.id);
  std::set<std::string, std::less<>> listed;
  for (const RemoteCompetition& entry : remote) {
    listed.insert(entry.id);
    if (!stored.contains(entry.id)) continue;  // only on the server: fetched when opened
    const auto rev = revisions.find(entry.id);
    // -1 lies below revision 0, so a stored record with no known revision is exchanged even when
    // the server lists it at 0. Stored 4 against listed 4 adds nothing; listed 5 adds the id.
    const std::int64_t storedRev = rev == revisions.end() ? -1 : rev->second;
    if (entry.deleted || storedRev < entry.rev) add(entry.id);
  }
  for (const RecordSummary& summary : local) {
    if (listed.contains(summary.id)) continue;
    // Never uploaded, or gone from the server: it goes up whole from revision 0.
    if (revisions.contains(summary.id)) work.forgetRevisions.push_back(summary.id);
    add(summary.id);
  }
  return work;
}

// m_notices is declared before m_recordSync, so it exists before the record sync whose callback
// uses it and is destroyed after it.
SyncLoop::SyncLoop(Parts parts, QObject* parent)
    : QObject(parent),
      m_parts(parts),
      m_recordSync(parts.store, parts.queue, parts.client, parts.sessions, parts.clock,
                   {[this](const std::string& id) { m_notices.notifyDataChanged(id); }}),
      m_syncTimer(parts.clock.createTimer()),
      m_periodicTimer(parts.clock.createTimer()) {
  m_parts.sessions.setSyncScheduler([this](int delayMs) { scheduleSync(delayMs); });
}

// The scheduler set in the constructor captures a bare `this` and the session state outlives the
// loop, so it has to be taken back here.
SyncLoop::~SyncLoop() { m_parts.sessions.setSyncScheduler({}); }

std::vector<RemoteCompetition> SyncLoop::cachedRemoteList() const {
  return kelvora::cachedRemoteList(m_parts.storage);
}

void SyncLoop::syncAll(std::function<void()> done) {
  if (!m_parts.sessions.session()) {
    if (done) done();
    return;
  }
  // Stored before the m_running test, so the caller that starts a run and those that join it are
  // released by the same endRun. Joining does not rebuild the work list: an id first queued after
  // the list was built is not added to it.
  if (done) m_waiters.push_back(std::move(done));
  if (m_running) return;  // joins the run under way
  startRun();
}

// All callers share one timer, so a burst of writes ends in one run: calls at 0, 500 and 1000 ms
// with the default delay lead to a single run at about 2500 ms.
void SyncLoop::scheduleSync(int delayMs) {
  QPointer<SyncLoop> self(this);
  m_syncTimer->start(delayMs, false, [self] {
    if (self) self->syncAll();
  });
}

std::function<void()> SyncLoop::startSyncLoop() {
  QPointer<SyncLoop> self(this);
  // A stop function works only for the start that made it: after starts 1 and 2, the function
  // holding 1 does nothing and cannot stop the newer loop.
  const int generation = ++m_loopGeneration;
  m_loopRunning = true;
  m_periodicTimer->start(kSyncPeriodMs, true, [self] {
    if (self) self->syncAll();
  });
  countPending([self](int pending) {
    // A failed read (-1) keeps the count shown so far instead of replacing it with a wrong number.
    if (!self || pending < 0) return;
    SyncStatusPatch patch;
    patch.pending = pending;
    self->m_status.setSyncStatus(patch);
  });
  // Goes through the shared timer, so a sync already pending is replaced and not followed by a
  // second one.
  scheduleSync(0);
  return [self, generation] {
    if (!self || self->m_loopGeneration != generation) return;
    self->m_periodicTimer->stop();
    self->m_loopRunning = false;
  };
}

void SyncLoop::windowFocused() {
  if (m_loopRunning) scheduleSync(kSyncDelayOnReturnMs);
}

void SyncLoop::networkOnline() {
  if (m_loopRunning) scheduleSync(kSyncDelayOnReturnMs);
}

// The first two reads park their results in shared optionals and the third combines them; a failed
// read leaves its optional empty, which ends as -1. If the loop is destroyed first, `done` is not
// called.
void SyncLoop::countPending(std::function<void(int)> done) {
  // The store answers in call order, so the three reads see one state.
  auto revisions = std::make_shared<std::optional<RevisionMap>>();
  m_parts.store.syncStates([revisions](const StoreResult<RevisionMap>& read) {
    if (read.ok()) *revisions = read.value();
  });
  auto summaries = std::make_shared<std::optional<std::vector<RecordSummary>>>();
  m_parts.store.list([summaries](const StoreResult<std::vector<RecordSummary>>& read) {
    if (read.ok()) *summaries = read.value();
  });
  QPointer<SyncLoop> self(this);
  m_parts.store.outboxIds([self, revisions, summaries,
                           done](const StoreResult<std::vector<std::string>>& ids) {
    if (!self) return;
    if (!ids.ok() || !*revisions || !*summaries) return done(-1);
    // A set, because a record can be both queued and without a revision: for an editor, a and b
    // queued with b and c lacking a revision count as 3.
    std::set<std::string, std::less<>> pending;
    for (const std::string& id : ids.value())
      if (id != kLibraryId) pending.insert(id);
    // Records never uploaded wait for an editor; a viewer's count leaves them out.
    if (self->m_parts.sessions.canEdit())
      for (const RecordSummary& summary : **summaries)
        if (!(*revisions)->contains(summary.id)) pending.insert(summary.id);
    done(static_cast<int>(pending.size()));
  });
}

void SyncLoop::startRun() {
  m_running = true;
  auto run = std::make_shared<Run>();
  // The dereference relies on the check in syncAll. It is a copy because a logout or a new login
  // may replace the session during the run.
  run->session = *m_parts.sessions.session();
  SyncStatusPatch syncing;
  syncing.state = SyncState::Syncing;
  m_status.setSyncStatus(syncing);
  QPointer<SyncLoop> self(this);

  // Asked first, so that a rejected token ends the run before the cached list or any record is
  // touched.
  apiMe(m_parts.client, run->session, [self, run](ApiResult<User> me) {
    if (!self) return;
    if (!me.ok()) return self->finishRun(run, SyncError::fromApi(me.error()));
    const std::optional<Session>& current = self->m_parts.sessions.session();
    // A role changed on the server takes effect; a logout meanwhile is not undone.
    if (toJsonText(me.value().toJson()) != toJsonText(run->session.user.toJson()) && current &&
        current->token == run->session.token) {
      // run->session itself stays as it was, so the library step at the end still gets the user
      // the run started with.
      Session refreshed = run->session;
      refreshed.user = me.value();
      self->m_parts.sessions.setSession(std::move(refreshed));
    }
    apiCompetitions(self->m_parts.client, run->session, [self, run](
                                                            ApiResult<std::vector<RemoteCompetition>>
                                                                remote) {
      if (!self) return;
      if (!remote.ok()) return self->finishRun(run, SyncError::fromApi(remote.error()));
      Json cached = Json::array();
      for (const RemoteCompetition& entry : remote.value())
        cached.push_back(remoteCompetitionToJson(entry));
      // Written as soon as the list arrives, so the cache is renewed even when a later store read
      // or exchange fails.
      self->m_parts.storage.setItem(QString::fromLatin1(kRemoteListStorageKey),
                                    QString::fromStdString(toJsonText(cached)));

      // Answers come in call order, so the outbox callback, asked for last, finds the other two
      // results filled in and dereferences them unchecked.
      RecordStore& store = self->m_parts.store;
      auto revisions = std::make_shared<std::optional<StoreResult<RevisionMap>>>();
      store.syncStates([revisions](StoreResult<RevisionMap> read) { revisions->emplace(read); });
      auto summaries =
          std::make_shared<std::optional<StoreResult<std::vector<RecordSummary>>>>();
      store.list([summaries](StoreResult<std::vector<RecordSummary>> read) {
        summaries->emplace(read);
      });
      store.outboxIds([self, run, revisions, summaries, remote = std::move(remote.value())](
                          const StoreResult<std::vector<std::string>>& ids) {
        if (!self) return;
        // One failed read ends the run: without the revisions, for instance, stored records would
        // look as if they had never been uploaded.
        for (const HostError* error :
             {(*revisions)->ok() ? nullptr : &(*revisions)->failure(),
              (*summaries)->ok() ? nullptr : &(*summaries)->failure(),
              ids.ok() ? nullptr : &ids.failure()})
          if (error) return self->finishRun(run, SyncError::fromStore(*error));
        WorkList work = syncWorkList(ids.value(), remote, (*summaries)->value(),
                                     (*revisions)->value());
        run->work = std::move(work.ids);
        if (work.forgetRevisions.empty()) return self->exchangeNext(run, 0);
        StoreBatch forget;
        // Written before the first exchange, so that a record the server does not list enters it
        // without a stored revision. If the write fails, no record is exchanged.
        for (const std::string& id : work.forgetRevisions) forget.setSyncState(id, std::nullopt);
        self->m_parts.store.write(std::move(forget), [self, run](const StoreResult<HostDone>& done) {
          if (!self) return;
          if (!done.ok()) return self->finishRun(run, SyncError::fromStore(done.failure()));
          self->exchangeNext(run, 0);
        });
      });
    });
  });
}

// Each answer starts the next index, so no two records are exchanged at the same time. An index
// equal to the size, reached at once with an empty list, leads on to the library.
void SyncLoop::exchangeNext(std::shared_ptr<Run> run, std::size_t index) {
  QPointer<SyncLoop> self(this);
  if (index < run->work.size()) {
    m_recordSync.syncRecord(run->work[index], [self, run, index](std::optional<SyncError> failed) {
      if (!self) return;
      // A record that cannot be read or merged waits with what it holds; the others go on.
      if (failed && failed->recordOnly) {
        if (!run->recordFailure) run->recordFailure = std::move(failed);
      } else if (failed) {
        // Any other failure stops here, leaving the remaining records and the library for a later
        // run.
        return self->finishRun(run, std::move(failed));
      }
      self->exchangeNext(run, index + 1);
    });
    return;
  }
  m_recordSync.syncLibrary(run->session, [self, run](std::optional<SyncError> failed) {
    // A library failure takes precedence over a record failure kept earlier.
    if (self) self->finishRun(run, failed ? std::move(failed) : run->recordFailure);
  });
}

void SyncLoop::finishRun(std::shared_ptr<Run> run, std::optional<SyncError> failure) {
  if (failure && failure->isApi(ApiErrorKind::Auth)) {
    const std::optional<Session>& current = m_parts.sessions.session();
    // The token is compared because the user may have logged in again during the run; that newer
    // session must survive the old token's rejection.
    if (current && current->token == run->session.token) m_parts.sessions.setSession(std::nullopt);
    SyncStatusPatch loggedOut;
    loggedOut.state = SyncState::Idle;
    // A patch field that holds an empty optional clears the value; leaving the field unset would
    // keep the old error.
    loggedOut.error = std::optional<QString>();
    loggedOut.errorKind = std::optional<ApiErrorKind>();
    m_status.setSyncStatus(loggedOut);
    return endRun();
  }
  // A run that went through every record tells the screens, even when one record stayed behind.
  if (!failure || failure->recordOnly) m_notices.notifyDataChanged(std::string());
  QPointer<SyncLoop> self(this);
  // The status waits for a fresh count, so state and count change in one notice. m_running stays
  // set until then, and a syncAll call in between still joins this run.
  countPending([self, failure](int pending) {
    if (!self) return;
    SyncStatusPatch patch;
    if (pending >= 0) patch.pending = pending;
    if (!failure) {
      patch.state = SyncState::Idle;
      // Only a run without any failure moves this time; one that left a record behind keeps the
      // earlier value.
      patch.lastSync = QString::fromStdString(self->m_parts.clock.nowIso());
      patch.error = std::optional<QString>();
      patch.errorKind = std::optional<ApiErrorKind>();
    } else if (failure->isApi(ApiErrorKind::Offline)) {
      // Being offline is a state of its own: an earlier error is cleared and no new one is shown.
      patch.state = SyncState::Offline;
      patch.error = std::optional<QString>();
      patch.errorKind = std::optional<ApiErrorKind>();
    } else {
      patch.state = SyncState::Error;
      patch.error = failure->message;
      patch.errorText = failure->text;
      patch.errorKind = failure->apiKind;
    }
    self->m_status.setSyncStatus(patch);
    self->endRun();
  });
}

// The flag is reset and the waiters are moved out before any is called, since a waiter may call
// syncAll again. That call then starts a new run and its callback lands in m_waiters, not in the
// list being walked.
void SyncLoop::endRun() {
  m_running = false;
  std::vector<std::function<void()>> waiters = std::move(m_waiters);
  m_waiters.clear();
  for (auto& waiter : waiters) waiter();
}

}  // namespace kelvora
