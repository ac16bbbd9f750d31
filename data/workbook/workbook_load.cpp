// The import on a worker thread.
#include "data/workbook/workbook_import.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <new>

namespace kelvora {

// The promise sits in a shared_ptr because QPromise can only be moved, while the pool's task must
// be copyable. The lambda's own copy of the bytes keeps them alive after the caller returns.
QFuture<WorkbookLoad> loadTrevanWorkbook(QByteArray bytes, QThreadPool* pool) {
  auto promise = std::make_shared<QPromise<WorkbookLoad>>();
  QFuture<WorkbookLoad> future = promise->future();
  promise->start();
  (pool != nullptr ? pool : QThreadPool::globalInstance())->start([promise, bytes] {
    WorkbookLoad load;
    try {
      load.imported = importTrevanWorkbook(bytes);
    } catch (const WorkbookError& error) {
      load.failure = error;
    } catch (const std::bad_alloc&) {
      // bad_alloc derives from std::exception, so its handler must stand before the general one to
      // give its own message.
      load.failure =
          WorkbookError(WorkbookError::Kind::Unreadable, "The workbook is too large to read.");
    } catch (const std::exception& error) {
      load.failure =
          WorkbookError(WorkbookError::Kind::Unreadable, "The workbook could not be read.", {},
                        QString::fromUtf8(error.what()));
    }
    // The result must go in before finish(), since a finished promise takes no more results.
    promise->addResult(std::move(load));
    promise->finish();
  });
  return future;
}

}  // namespace kelvora
