/*
 * Queues SQL work on one worker thread and sends the outcome back to the service's own thread as a
 * HostResult. Calls made from one thread run in the order they were made, so a registration or
 * folder change takes effect before a load issued after it. The worker alone touches the map of
 * ids to connections and remembered failures, which is why there is no lock. Statements look up
 * their connection there and get an error value when it is not open.
 */
#include "src/sql_service.h"

#include "src/sql_database.h"

#include <QMetaObject>

#include <map>
#include <optional>
#include <stdexcept>

namespace kelvora {

// An entry with neither connection nor loadError is not loaded or has been closed; load sets one
// or the other, never both.
struct SqlService::Databases {
  struct Entry {
    QString fileName;
    MigrationList migrations;
    std::unique_ptr<SqlDatabase> connection;
    std::optional<HostError> loadError;
  };
  std::map<QString, Entry> byId;
  QString folder;

  // The open connection behind a handle, or the error that stands in its way.
  HostResult<SqlDatabase*> open(const QString& handle) {
    const auto it = byId.find(handle);
    if (it == byId.end()) return HostError{QStringLiteral("Unknown database: %1").arg(handle)};
    // Checked before the connection, so a statement after a failed load reports the real cause and
    // not just "not loaded".
    if (it->second.loadError) return *it->second.loadError;
    if (!it->second.connection) {
      return HostError{QStringLiteral("The database %1 is not loaded.").arg(handle)};
    }
    return it->second.connection.get();
  }
};

namespace {

// Turns what the work throws into an error value, since an exception must not escape into Qt's
// event loop. SqlError is caught first: it also is a std::exception, and the general handler would
// lose its user text.
template <typename T>
HostResult<T> attempt(const std::function<T()>& work) {
  try {
    return work();
  } catch (const SqlError& error) {
    return HostError{QString::fromUtf8(error.what()), error.text()};
  } catch (const std::exception& error) {
    return HostError{QString::fromUtf8(error.what())};
  }
}

}  // namespace

SqlService::SqlService(QObject* parent)
    : QObject(parent), m_worker(new QObject), m_databases(std::make_shared<Databases>()) {
  m_thread.setObjectName(QStringLiteral("kelvora-sql"));
  m_worker->moveToThread(&m_thread);
  m_thread.start();
}

SqlService::~SqlService() {
  // The blocking call waits behind work already queued, then closes the connections on the thread
  // that used them. Called from the worker thread itself, it would deadlock.
  QMetaObject::invokeMethod(
      m_worker, [databases = m_databases] { databases->byId.clear(); },
      Qt::BlockingQueuedConnection);
  m_thread.quit();
  m_thread.wait();
  delete m_worker;
}

template <typename T>
void SqlService::run(std::function<HostResult<T>(Databases&)> work, HostCallback<T> done) {
  QMetaObject::invokeMethod(
      m_worker,
      [this, databases = m_databases, work = std::move(work), done = std::move(done)] {
        HostResult<T> result = work(*databases);
        // The object is still alive here because its destructor waits for queued work. An answer
        // not yet delivered when it dies is dropped, and its done never runs.
        QMetaObject::invokeMethod(
            this, [done, result] { done(result); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void SqlService::registerDatabase(const QString& id, MigrationList migrations) {
  static const QString kScheme = QStringLiteral("sqlite:");
  const QString fileName = id.startsWith(kScheme) ? id.mid(kScheme.size()) : QString();
  // "sqlite:notes.db" gives "notes.db"; "sqlite:", "notes.db" and "sqlite:a/b.db" throw on the
  // caller's thread, before anything is queued.
  if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
      fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String("..")) {
    throw std::invalid_argument("a database id is sqlite: followed by a file name");
  }
  run<HostDone>(
      [id, fileName, migrations = std::move(migrations)](Databases& databases) {
        // Registering an id again replaces the whole entry, which drops an open connection and
        // forgets a recorded failure.
        databases.byId[id] = {fileName, migrations, nullptr, std::nullopt};
        return HostResult<HostDone>(HostDone{});
      },
      [](HostResult<HostDone>) {});
}

void SqlService::setFolder(const QString& folder) {
  run<HostDone>(
      [folder](Databases& databases) {
        databases.folder = folder;
        return HostResult<HostDone>(HostDone{});
      },
      [](HostResult<HostDone>) {});
}

void SqlService::load(const QString& id, HostCallback<QString> done) {
  run<QString>(
      [id](Databases& databases) -> HostResult<QString> {
        const auto it = databases.byId.find(id);
        if (it == databases.byId.end())
          return HostError{QStringLiteral("Unknown database: %1").arg(id)};
        auto& entry = it->second;
        if (entry.loadError) return *entry.loadError;
        if (entry.connection) return id;
        auto connection = std::make_unique<SqlDatabase>();
        HostResult<QString> opened = attempt<QString>([&] {
          // A load before setFolder fails here and is recorded like any other failure, so the
          // folder must be set first.
          if (databases.folder.isEmpty()) throw SqlError("The database folder is not known yet.");
          connection->open(databases.folder + QLatin1Char('/') + entry.fileName, entry.migrations);
          return id;
        });
        if (opened.ok()) {
          entry.connection = std::move(connection);
        } else {
          entry.loadError = opened.failure();
        }
        return opened;
      },
      std::move(done));
}

void SqlService::execute(const QString& handle, const QString& sql, const Json& values,
                         HostCallback<ExecuteResult> done) {
  run<ExecuteResult>(
      [handle, sql, values](Databases& databases) -> HostResult<ExecuteResult> {
        HostResult<SqlDatabase*> connection = databases.open(handle);
        if (!connection.ok()) return connection.failure();
        return attempt<ExecuteResult>([&] { return connection.value()->execute(sql, values); });
      },
      std::move(done));
}

void SqlService::select(const QString& handle, const QString& sql, const Json& values,
                        HostCallback<Json> done) {
  run<Json>(
      [handle, sql, values](Databases& databases) -> HostResult<Json> {
        HostResult<SqlDatabase*> connection = databases.open(handle);
        if (!connection.ok()) return connection.failure();
        return attempt<Json>([&] { return connection.value()->select(sql, values); });
      },
      std::move(done));
}

void SqlService::close(const QString& handle, HostCallback<HostDone> done) {
  run<HostDone>(
      [handle](Databases& databases) -> HostResult<HostDone> {
        const auto it = databases.byId.find(handle);
        if (it == databases.byId.end()) {
          return HostError{QStringLiteral("Unknown database: %1").arg(handle)};
        }
        // Closing a closed database succeeds too. A recorded loadError stays, while a database
        // that had loaded can be opened again by load.
        it->second.connection.reset();
        return HostDone{};
      },
      std::move(done));
}

}  // namespace kelvora
