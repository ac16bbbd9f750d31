// Exchanges one competition record, or the rule-set library, with the server in one sync request:
// sends the local changes since the last exchange with the revision last received, and merges the
// answer into the local copy. Requests run outside the write queue, so the user may go on editing;
// preparation and merge are queue steps.
#pragma once

#include "core/model/competition.h"
#include "data/host/clock.h"
#include "data/store/record_store.h"
#include "data/sync/account_api.h"
#include "data/sync/change_map.h"
#include "data/sync/session.h"
#include "data/sync/write_queue.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvora {

// Why a sync step failed: an API error (with its kind) or a store error (no kind).
struct SyncError {
  std::optional<ApiErrorKind> apiKind;
  QString message;
  // The failure is this record's alone (its stored copy cannot be read, or the server's answer
  // would leave it unreadable): the other records still sync.
  bool recordOnly = false;
  // The message as the user's sentence, where the catalogue has one.
  std::optional<UserText> text = std::nullopt;

  static SyncError fromApi(const ApiError& error) {
    return {error.kind, error.message, false, error.text};
  }
  static SyncError fromStore(const QString& message) {
    return {std::nullopt, message, false, std::nullopt};
  }
  static SyncError fromStore(const HostError& error) {
    return {std::nullopt, error.message, false, error.text};
  }
  static SyncError ofRecord(const QString& message, std::optional<UserText> text = std::nullopt) {
    return {std::nullopt, message, true, std::move(text)};
  }
  static SyncError ofRecord(const HostError& error) { return ofRecord(error.message, error.text); }
  bool isApi(ApiErrorKind kind) const { return apiKind == kind; }
};

// Empty on success.
using SyncDone = std::function<void(std::optional<SyncError>)>;

// What one exchange of a record sends.
struct UploadPlan {
  std::optional<std::int64_t> since;        // the stored revision
  std::optional<CompetitionRecord> local;   // the stored copy
  std::vector<Change> changes;
  std::int64_t upTo = 0;  // the last outbox entry read; 0 when none or nothing is sent
};

class RecordSync : public QObject {
  Q_OBJECT

 public:
  struct Wiring {
    // Called with a record id or "_library" after a merge changed stored data.
    std::function<void(const std::string&)> notify;
  };

  // Everything passed must outlive this object; `clock` stamps uploaded changes and merged
  // records.
  RecordSync(RecordStore& store, WriteQueue& queue, HttpClient& client,
             const SessionState& sessions, const Clock& clock, Wiring wiring,
             QObject* parent = nullptr);

  // Reads what an exchange of the record sends, as one step of the write queue; `error` is the
  // store's when it could not be read.
  struct PreparedUpload {
    UploadPlan plan;
    std::optional<QString> error;
  };
  void prepareUpload(const std::string& id, std::function<void(PreparedUpload)> done);
  // Exchanges the record under the current session and merges the answer; nothing without one.
  void syncRecord(const std::string& id, SyncDone done);
  // Fetches the record whole from the server and gives it as stored afterwards, or nothing when
  // nobody is logged in or the answer could not build it.
  void downloadRecord(const std::string& id,
                      std::function<void(std::optional<CompetitionRecord>, std::optional<SyncError>)>
                          done);
  // Exchanges the rule-set library; only an admin's (by this session's role) library goes up.
  void syncLibrary(const Session& session, SyncDone done);

 private:
  // One exchange under way: what was sent and the answer that is merged.
  struct Exchange {
    std::string id;
    Session session;
    UploadPlan plan;
    std::int64_t rev = 0;  // the answer's
    std::vector<ChangeItem> items;
    SyncDone done;
  };

  std::string now() const;
  void send(const Session& session, const std::string& id, std::int64_t since, Json changes,
            ApiCallback<Json> done);
  void afterFirstAnswer(std::shared_ptr<Exchange> exchange, ApiResult<Json> answer);
  // Takes the answer's revision and items into the exchange; false for an answer without a
  // valid revision, which changes nothing.
  static bool takeAnswer(Exchange& exchange, Json answer);
  void refetch(std::shared_ptr<Exchange> exchange);
  void merge(std::shared_ptr<Exchange> exchange);
  void mergeLibrary(const std::shared_ptr<Exchange>& exchange);

  RecordStore& m_store;
  WriteQueue& m_queue;
  HttpClient& m_client;
  const SessionState& m_sessions;
  const Clock& m_clock;
  Wiring m_wiring;
};

// The answer's items as changes, their values moved out of it; items without a text key are left
// out.
std::vector<ChangeItem> answerItems(Json answer);

// What an answer's items do to the stored copy of a record: the record to save, its removal, or
// the reason nothing of the answer may be stored (a value no client writes under its key). Items
// whose keys have unsent local changes are passed over. A pure function, run off the window's
// thread.
struct MergedAnswer {
  std::optional<SyncError> refused;
  std::optional<CompetitionRecord> save;
  bool remove = false;
};
MergedAnswer mergeAnswer(const std::string& id, std::vector<ChangeItem> items,
                         const std::set<std::string, std::less<>>& pending,
                         const std::optional<CompetitionRecord>& stored,
                         const std::string& updatedAt);

// The answer's revision: a whole number from 0 to 2^53 - 1, which a later request can send back as
// it came; nothing for an answer without one, which changes nothing and fails its exchange with
// malformedSyncAnswer().
std::optional<std::int64_t> answerRevision(const Json& answer);
SyncError malformedSyncAnswer();

}  // namespace kelvora
