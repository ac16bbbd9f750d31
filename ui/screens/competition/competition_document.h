// The open competition apart from its widgets: the edited record and its base, the unsaved and
// read-only flags and the current results. Tabs hand it changes; it recomputes at once and saves
// 400 ms after the last change through the local edits.
#pragma once

#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "ui/screens/competition/competition_view.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvora {

class AppServices;
class Clock;
class DataChangedNotices;
class LocalEdits;
class RecordStore;
class SessionState;
class Timer;
class WriteQueue;

inline constexpr int kSaveDelayMs = 400;

// The results the tabs show: those of the record, or without days when the days cannot be scored,
// so the tabs stay usable while the data are repaired.
CompetitionResults resultsOf(const CompetitionRecord& record);

// The record with a new rule set. Its days are fitted to the rules only when they are valid and
// differ from `laidOutBy` (the rule fields the days were last fitted to) in a field the layout
// reads; `laidOutBy` then follows the valid rules.
CompetitionRecord withRules(CompetitionRecord record, RuleSet rules, DayLayoutRules& laidOutBy);

// Whether handing the view's record these rules would lay out a day otherwise while catches are
// entered, so that the user is asked first.
bool movesEnteredCatches(const CompetitionView& view, const RuleSet& rules);

using RecordChange = std::function<CompetitionRecord(const CompetitionRecord&)>;

class CompetitionDocument : public QObject {
  Q_OBJECT

 public:
  // Gives the record as the server has it (and as stored afterwards), or nothing.
  using Download = std::function<void(const std::string& id,
                                      std::function<void(std::optional<CompetitionRecord>)> done)>;

  struct Parts {
    Clock& clock;
    RecordStore& store;  // read here; written only through the edits
    LocalEdits& edits;
    WriteQueue& queue;  // flushes a waiting save before the application closes
    SessionState& sessions;
    DataChangedNotices& notices;
    Download download;
  };
  // The run's parts, downloading through the sync loop.
  static Parts partsOf(AppServices& services);

  enum class Status {
    loading,      // reading the store
    downloading,  // not stored: fetching it from the server
    failed,       // neither stored nor downloaded
    unreadable,   // stored, but the store could not read it
    shown,        // a record is held
  };

  // Starts loading the record at once. Everything in `parts` must outlive this object.
  CompetitionDocument(Parts parts, std::string id, QObject* parent = nullptr);
  // Hands a waiting or failed save to the write queue; an answer coming later is ignored.
  ~CompetitionDocument() override;

  const std::string& id() const { return m_id; }
  Status status() const { return m_status; }
  // Present while the status is shown.
  const std::optional<CompetitionRecord>& record() const { return m_record; }
  const std::optional<CompetitionRecord>& base() const { return m_base; }
  const CompetitionResults& results() const { return m_results; }
  bool isUnsaved() const { return m_unsaved; }
  // The last save failed and nothing has been changed since.
  bool saveFailed() const { return m_saveFailed; }
  bool isReadOnly() const { return m_readOnly; }
  bool hasCatches() const;
  bool isTrials() const;
  // What a tab is shown; valid until the next change.
  CompetitionView view() const;

  // The change entry points; dropped for a read-only user and while no record is held.
  void change(const RecordChange& change);
  void changeCompetition(const CompetitionChange& change);
  void changeRules(const RuleSetChange& change);

  // Saves a waiting edit now, and retries one whose save failed (leaving, closing).
  void flush();

 Q_SIGNALS:
  void statusChanged();
  // The record or its results changed: a change, a reload or a save's result.
  void recordChanged();
  void saveStateChanged();
  void readOnlyChanged();
  // The record is no longer stored: it was deleted here or through sync.
  void gone();

 private:
  void load();
  void download();
  void take(CompetitionRecord record);
  void reload();
  void setStatus(Status status);
  void followSession();
  // After a change of the held record: its time, results, the waiting save, the signal.
  void changed();
  void markChanged();
  void save();

  Parts m_parts;
  std::string m_id;
  Status m_status = Status::loading;
  std::optional<CompetitionRecord> m_record;
  std::optional<CompetitionRecord> m_base;
  CompetitionResults m_results;
  DayLayoutRules m_laidOutBy;
  bool m_unsaved = false;
  bool m_saveFailed = false;
  bool m_readOnly = true;
  int m_edits = 0;          // counts changes, so a save's answer knows whether one came since
  int m_savesRunning = 0;
  std::unique_ptr<Timer> m_saveTimer;
  std::function<void()> m_stopNotices;
};

}  // namespace kelvora
