/*
 * Sets up running application services for a test, with a fake host, a clock moved by hand and
 * questions answered from a script. The constructor hands the clock, the confirmer and, for the
 * memory kind, the store over to the services, and keeps plain pointers to the first two for the
 * test to steer. For the sql kind the database calls pass through the fake host to a native host
 * on a temporary folder. Everything the services use must outlive them, so the destructor takes
 * them down first.
 */
#include "support/ui/services_harness.h"

#include "data/store/local_record_store.h"
#include "data/sync/account_api.h"
#include "devserver/reference_server.h"
#include "src/host_runtime.h"
#include "src/native_host.h"
#include "support/await_call.h"
#include "support/memory_record_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace kelvora::test {

// Answers before ask returns. The question is recorded first, so if the answer leads straight to
// another question, `asked` keeps them in order.
void ScriptedConfirmer::ask(const ConfirmOptions& options, QObject*, std::function<void(bool)> answer) {
  asked.push_back(options);
  answer(nextAnswer);
}

std::ostream& operator<<(std::ostream& out, StoreKind kind) {
  return out << (kind == StoreKind::sql ? "sql" : "memory");
}

// False without a native host or when the operation is in `failing`; the caller then falls back to
// the fake's method. The name must be spelt as the method is.
bool DatabaseFakeHost::native(const char* operation) const {
  return m_native && !failing.contains(QLatin1String(operation));
}

void DatabaseFakeHost::dbLoad(const QString& database, HostCallback<QString> done) {
  if (!native("dbLoad")) return FakeHost::dbLoad(database, std::move(done));
  // The fake's own method doesn't run on this path, so the call is noted here.
  calls.append(QStringLiteral("dbLoad"));
  m_native->dbLoad(database, std::move(done));
}

void DatabaseFakeHost::dbExecute(const QString& db, const QString& sql, const Json& values,
                                 HostCallback<ExecuteResult> done) {
  if (!native("dbExecute")) return FakeHost::dbExecute(db, sql, values, std::move(done));
  calls.append(QStringLiteral("dbExecute"));
  m_native->dbExecute(db, sql, values, std::move(done));
}

void DatabaseFakeHost::dbSelect(const QString& db, const QString& sql, const Json& values,
                                HostCallback<Json> done) {
  if (!native("dbSelect")) return FakeHost::dbSelect(db, sql, values, std::move(done));
  calls.append(QStringLiteral("dbSelect"));
  m_native->dbSelect(db, sql, values, std::move(done));
}

void DatabaseFakeHost::dbClose(const QString& db, HostCallback<HostDone> done) {
  if (!native("dbClose")) return FakeHost::dbClose(db, std::move(done));
  calls.append(QStringLiteral("dbClose"));
  m_native->dbClose(db, std::move(done));
}

ServicesHarness::ServicesHarness(StoreKind storeKind, std::optional<QByteArray> databaseBytes)
    : kind(storeKind) {
  AppServices::Options options;
  auto manual = std::make_unique<ManualClock>();
  // Taken before the move; it stays good only while the services keep the clock alive.
  clock = manual.get();
  options.clock = std::move(manual);
  if (kind == StoreKind::memory) {
    options.store = std::make_unique<LocalRecordStore>(storage);
  } else {
    // Without a store of its own the services open the database through the host.
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) throw std::runtime_error("no temporary folder for the database");
    HostRuntime::Options host;
    host.folders = appFoldersBelow(m_folder->path(), QStringLiteral("org.example.kelvora"));
    host.credentialService = QStringLiteral("kelvora-test-harness");
    if (databaseBytes) {
      QFile file(databaseFile());
      // open doesn't create missing folders, so they are made first. The file closes at the end of
      // this block, which puts the bytes on disk before the runtime and the services start.
      if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
          file.write(*databaseBytes) != databaseBytes->size())
        throw std::runtime_error("the database file could not be written");
    }
    m_runtime = std::make_unique<HostRuntime>(host);
    // The local options named `host` hide the member, hence `this->`.
    this->host.useDatabaseOf(&m_runtime->host());
  }
  auto scripted = std::make_unique<ScriptedConfirmer>();
  confirmer = scripted.get();
  options.confirmer = std::move(scripted);
  services = std::make_unique<AppServices>(&host, storage, std::move(options));
  bool started = false;
  // Starting answers through a callback, so the event loop runs until it has come.
  services->start([&] { started = true; });
  waitFor([&] { return started; });
}

// For the sql kind only: m_folder is null for the memory kind. The folder arguments must match
// those given to the runtime in the constructor.
QString ServicesHarness::databaseFile() const {
  return appFoldersBelow(m_folder->path(), QStringLiteral("org.example.kelvora")).config +
         QStringLiteral("/kelvora.db");
}

ServicesHarness::~ServicesHarness() {
  // Store answers still on their way (a chain of reads a screen started) arrive while the store
  // is there: they are posted to the application, not to the store, and would reach it gone.
  for (int pass = 0; pass < 32; ++pass) QCoreApplication::processEvents();
  // The store answers through the host: the services go before the host's runtime.
  services.reset();
}

bool ServicesHarness::login(const ReferenceServer& server, const QString& user, const QString& password) {
  auto session = awaitCall<ApiResult<Session>>([&](auto done) {
    apiLogin(services->http(), QString::fromStdString(server.baseUrl()), user, password, done);
  });
  // A failed login leaves the session as it was.
  if (!session.ok()) return false;
  services->session().setSession(session.value());
  return true;
}

bool ServicesHarness::advanceAndSettle(std::int64_t ms) {
  clock->advance(ms);
  // Both must rest at the same moment, as either may still have work when the other is done.
  return waitFor([&] { return !services->syncLoop().isRunning() && services->queue().isIdle(); });
}

}  // namespace kelvora::test
