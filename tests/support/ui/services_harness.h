// The run's services over a fake host and a hand-moved clock, for screen tests: questions are
// answered by the test, and a login goes to a reference server. The records live in the local
// store over storage in memory, or in the database store over a real SQLite file that the native
// host's database service opens, as a user's program has them.
#pragma once

#include "data/host/key_value_storage.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"
#include "ui/app/app_services.h"
#include "ui/widgets/confirmer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

class QTemporaryDir;

namespace kelvora {

class HostRuntime;

namespace test {

class ReferenceServer;

// Answers every question with the answer set beforehand, and keeps what was asked.
class ScriptedConfirmer : public Confirmer {
 public:
  void ask(const ConfirmOptions& options, QObject* context, std::function<void(bool)> answer) override;

  bool nextAnswer = true;
  std::vector<ConfirmOptions> asked;
};

// Where the records are kept: the local store in memory, or the database store in a SQLite file.
enum class StoreKind { memory, sql };
std::ostream& operator<<(std::ostream& out, StoreKind kind);

// The fake host, whose database operations go to the native host's database service when one
// is given. A database operation named in `failing` fails as the fake's does.
class DatabaseFakeHost : public FakeHost {
 public:
  void useDatabaseOf(Host* native) { m_native = native; }

  void dbLoad(const QString& database, HostCallback<QString> done) override;
  void dbExecute(const QString& db, const QString& sql, const Json& values,
                 HostCallback<ExecuteResult> done) override;
  void dbSelect(const QString& db, const QString& sql, const Json& values,
                HostCallback<Json> done) override;
  void dbClose(const QString& db, HostCallback<HostDone> done) override;

 private:
  bool native(const char* operation) const;
  Host* m_native = nullptr;
};

class ServicesHarness {
 public:
  // Builds and starts the services; the clock starts at 2025-04-06T10:00:00.000Z. For the sql
  // kind, `databaseBytes` is what the database file holds before the services open it.
  explicit ServicesHarness(StoreKind kind = StoreKind::memory,
                           std::optional<QByteArray> databaseBytes = std::nullopt);
  ~ServicesHarness();

  AppServices& operator*() { return *services; }
  AppServices* operator->() { return services.get(); }

  // Logs in at the server (false when that failed) and sets the session.
  bool login(const ReferenceServer& server, const QString& user, const QString& password);
  // Moves the clock on, then runs the event loop until the sync loop and the write queue rest.
  bool advanceAndSettle(std::int64_t ms);

  // The database file of the sql kind.
  QString databaseFile() const;

  const StoreKind kind;
  MemoryKeyValueStorage storage;
  DatabaseFakeHost host;

 private:
  std::unique_ptr<QTemporaryDir> m_folder;    // the database file's, for the sql kind
  std::unique_ptr<HostRuntime> m_runtime;

 public:
  ManualClock* clock = nullptr;
  ScriptedConfirmer* confirmer = nullptr;
  std::unique_ptr<AppServices> services;
};

}  // namespace test
}  // namespace kelvora
