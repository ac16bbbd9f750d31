/*
 * Holds one open competition for its screen and carries it between the record store, the tabs and
 * the local edits. Construction starts a store read that falls back to a download, and take()
 * turns either answer into the shown record. The change methods edit the held record, recompute
 * the results and restart the save timer; save() then commits the difference between the base and
 * the record. m_unsaved guards that cycle: while it is set, neither a notice nor a finished reload
 * replaces what the user typed. Answers arrive through callbacks that hold a QPointer, so one that
 * comes after the document's destruction does nothing.
 */
#include "ui/screens/competition/competition_document.h"

#include "core/draw/day_layout.h"
#include "core/model/rule_validation.h"
#include "core/model/sections.h"
#include "data/host/clock.h"
#include "data/store/record_store.h"
#include "data/sync/local_edits.h"
#include "data/sync/session.h"
#include "data/sync/sync_status.h"
#include "data/sync/write_queue.h"
#include "ui/app/app_services.h"

#include <QPointer>

#include <exception>

namespace kelvora {

CompetitionResults resultsOf(const CompetitionRecord& record) {
  try {
    return computeResults(record.rules, record.competition);
  } catch (const std::exception&) {
    // The days are dropped from a copy only, so the caller's record keeps them and can still be
    // repaired.
    Competition withoutDays = record.competition;
    withoutDays.days.clear();
    return computeResults(record.rules, withoutDays);
  }
}

CompetitionRecord withRules(CompetitionRecord record, RuleSet rules) {
  record.rules = std::move(rules);
  // Rules that do not validate are kept in the record all the same, with the days left as they
  // were.
  if (validateRuleSet(record.rules).empty()) {
    record.competition = fitDaysToRules(record.rules, record.competition);
  }
  return record;
}

CompetitionDocument::Parts CompetitionDocument::partsOf(AppServices& services) {
  RecordSync& sync = services.syncLoop().recordSync();
  return Parts{
      services.clock(),
      services.store(),
      services.edits(),
      services.queue(),
      services.session(),
      services.notices(),
      [&sync](const std::string& id, std::function<void(std::optional<CompetitionRecord>)> done) {
        // The sync error is dropped here: the document learns only that no record came, and shows
        // that as failed.
        sync.downloadRecord(id, [done = std::move(done)](std::optional<CompetitionRecord> record,
                                                         std::optional<SyncError>) {
          done(std::move(record));
        });
      },
  };
}

CompetitionDocument::CompetitionDocument(Parts parts, std::string id, QObject* parent)
    : QObject(parent),
      m_parts(std::move(parts)),
      m_id(std::move(id)),
      m_readOnly(!m_parts.sessions.canEdit()),
      m_saveTimer(m_parts.clock.createTimer()) {
  connect(&m_parts.sessions, &SessionState::sessionChanged, this, &CompetitionDocument::followSession);
  // While the status is loading or downloading a notice is ignored too, because the read or
  // download under way ends in take() or an error by itself.
  m_stopNotices = m_parts.notices.onDataChanged([this](const std::string& changedId) {
    // A notice never replaces unsaved changes, and one for another record is not ours.
    if (changedId != m_id || m_unsaved) return;
    if (m_status == Status::shown || m_status == Status::unreadable) reload();
  });
  m_parts.queue.addPendingFlush(this, [this] { flush(); }, [this] { return m_unsaved && m_saveFailed; });
  load();
}

// The notices and the pending flush both call back into this object, so they are taken away before
// the last save starts.
CompetitionDocument::~CompetitionDocument() {
  if (m_stopNotices) m_stopNotices();
  m_parts.queue.removePendingFlush(this);
  flush();
}

bool CompetitionDocument::hasCatches() const {
  // The qualified name is needed: inside the class the member of the same name hides the free
  // function.
  return m_record && kelvora::hasCatches(m_record->competition);
}

bool CompetitionDocument::isTrials() const {
  return m_record && kelvora::isTrials(m_record->competition);
}

// The view points into this object, so no record is copied; its record is null until one has been
// taken.
CompetitionView CompetitionDocument::view() const {
  CompetitionView view;
  view.record = m_record ? &*m_record : nullptr;
  view.results = &m_results;
  view.readOnly = m_readOnly;
  view.hasCatches = hasCatches();
  return view;
}

void CompetitionDocument::setStatus(Status status) {
  if (m_status == status) return;
  m_status = status;
  Q_EMIT statusChanged();
}

void CompetitionDocument::load() {
  QPointer<CompetitionDocument> self(this);
  // A failed read and a missing record are kept apart: only a record that is not stored is
  // downloaded, while one that cannot be read is reported.
  m_parts.store.get(m_id, [self](StoreResult<std::optional<CompetitionRecord>> result) {
    if (!self) return;
    if (!result.ok()) {
      self->setStatus(Status::unreadable);
    } else if (result.value()) {
      self->take(std::move(*result.value()));
    } else {
      self->download();
    }
  });
}

void CompetitionDocument::download() {
  setStatus(Status::downloading);
  QPointer<CompetitionDocument> self(this);
  // A screen left meanwhile is gone, and the download's outcome with it.
  m_parts.download(m_id, [self](std::optional<CompetitionRecord> record) {
    if (!self) return;
    if (!record) {
      self->setStatus(Status::failed);
      return;
    }
    self->take(std::move(*record));
  });
}

// Base and record start out equal, so the first save commits just what was changed since.
// Everything is in place before the first signal, because listeners read the record and results at
// once.
void CompetitionDocument::take(CompetitionRecord record) {
  m_base = record;
  m_record = std::move(record);
  m_results = resultsOf(*m_record);
  setStatus(Status::shown);
  Q_EMIT recordChanged();
}

// m_unsaved is tested again in the answer, since the user may have typed while the store was
// reading. A missing record emits gone() and leaves the held one untouched.
void CompetitionDocument::reload() {
  QPointer<CompetitionDocument> self(this);
  m_parts.store.get(m_id, [self](StoreResult<std::optional<CompetitionRecord>> result) {
    // What was read is older than what the user typed since.
    if (!self || self->m_unsaved) return;
    if (!result.ok()) {
      // Keep what is shown; a record that never came shows why.
      if (self->m_status != Status::shown) self->setStatus(Status::unreadable);
      return;
    }
    if (!result.value()) {
      Q_EMIT self->gone();
      return;
    }
    self->take(std::move(*result.value()));
  });
}

void CompetitionDocument::followSession() {
  const bool readOnly = !m_parts.sessions.canEdit();
  // A session can change without changing the right to edit; then there is nothing to tell.
  if (readOnly == m_readOnly) return;
  m_readOnly = readOnly;
  Q_EMIT readOnlyChanged();
  // The view handed to the tabs carries the read-only flag, so they must be shown the record again
  // although its content is the same.
  if (m_record) Q_EMIT recordChanged();
}

void CompetitionDocument::change(const RecordChange& change) {
  if (m_readOnly || !m_record) return;
  m_record = change(*m_record);
  changed();
}

void CompetitionDocument::changeCompetition(const CompetitionChange& competitionChange) {
  if (m_readOnly || !m_record) return;
  // In place: the rest of the record is not copied on every keystroke.
  m_record->competition = competitionChange(m_record->competition);
  changed();
}

void CompetitionDocument::changed() {
  m_record->updatedAt = m_parts.clock.nowIso();
  m_results = resultsOf(*m_record);
  markChanged();
  Q_EMIT recordChanged();
}

void CompetitionDocument::changeRules(const RuleSetChange& rulesChange) {
  change([&](const CompetitionRecord& old) { return withRules(old, rulesChange(old.rules)); });
}

// Listeners hear only of a change in what the save state reads. With changes at 0, 100 and 300 ms,
// the first emits the signal, the others stay silent, and the one save starts at 700 ms.
void CompetitionDocument::markChanged() {
  ++m_edits;
  const bool stateChanges = !m_unsaved || m_saveFailed;
  m_unsaved = true;
  m_saveFailed = false;
  m_saveTimer->start(kSaveDelayMs, false, [this] { save(); });
  if (stateChanges) Q_EMIT saveStateChanged();
}

void CompetitionDocument::flush() {
  // An active timer means a change no save has picked up yet. A failed save has no timer left, so
  // it is retried here, but not while another save is still running.
  if (m_saveTimer->isActive() || (m_unsaved && m_saveFailed && m_savesRunning == 0)) save();
}

void CompetitionDocument::save() {
  // When flush() calls, the timer is still running and would save the same change a second time.
  m_saveTimer->stop();
  if (!m_record || !m_base) return;
  const int editsAtStart = m_edits;
  const bool stateChanges = m_saveFailed;
  m_saveFailed = false;
  ++m_savesRunning;
  if (stateChanges) Q_EMIT saveStateChanged();
  QPointer<CompetitionDocument> self(this);
  // The answer needs exactly what was sent, and m_record may have moved on by then, so a copy
  // travels with the callback.
  CompetitionRecord saving = *m_record;
  m_parts.edits.commitEdit(
      *m_base, saving,
      [self, editsAtStart, saving](StoreResult<CompetitionRecord> result) {
        if (!self) return;
        --self->m_savesRunning;
        if (!result.ok()) {
          // Stays unsaved; the next change (or leaving) saves the whole difference again.
          self->m_saveFailed = self->m_edits == editsAtStart;
          Q_EMIT self->saveStateChanged();
          return;
        }
        // Say the save began with m_edits at 3 and a keystroke made it 4: the stored record must
        // not replace the newer one, so only the base moves and the state stays unsaved.
        if (self->m_edits != editsAtStart) {
          // A newer change has its own timer: it is saved against what was just stored.
          self->m_base = saving;
          return;
        }
        // No change came since, so the record as the edits gave it back becomes both base and
        // record. The base is copied first because the next line moves the value out.
        self->m_base = result.value();
        self->m_record = std::move(result.value());
        self->m_results = resultsOf(*self->m_record);
        self->m_unsaved = false;
        Q_EMIT self->saveStateChanged();
        Q_EMIT self->recordChanged();
      });
}

}  // namespace kelvora
