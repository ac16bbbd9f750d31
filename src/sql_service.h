// The database service: registered databases opened on first load, every statement run on one
// worker thread with its own connection, answers delivered on the caller's (main) thread.
#pragma once

#include "data/host/host.h"
#include "data/host/migration.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace kelvora {

class SqlService : public QObject {
 public:
  explicit SqlService(QObject* parent = nullptr);
  // Closes every open database on the worker before it stops.
  ~SqlService() override;

  // Records a database ("sqlite:<file name>") and its migrations; nothing is opened or migrated
  // until its first load.
  void registerDatabase(const QString& id, MigrationList migrations);
  // The folder the database files lie in (the application's configuration folder).
  void setFolder(const QString& folder);

  // The first load opens and migrates; its outcome holds for the rest of the run: a failure is
  // given again to every later load and statement, never retried.
  void load(const QString& id, HostCallback<QString> done);
  void execute(const QString& handle, const QString& sql, const Json& values,
               HostCallback<ExecuteResult> done);
  void select(const QString& handle, const QString& sql, const Json& values,
              HostCallback<Json> done);
  void close(const QString& handle, HostCallback<HostDone> done);

 private:
  struct Databases;

  // Runs work on the worker thread and hands its result to done on this object's thread.
  template <typename T>
  void run(std::function<HostResult<T>(Databases&)> work, HostCallback<T> done);

  QThread m_thread;
  QObject* m_worker = nullptr;             // lives on m_thread
  std::shared_ptr<Databases> m_databases;  // touched only on m_thread
};

}  // namespace kelvora
