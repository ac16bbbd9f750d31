// Work on a worker thread whose result comes back to the application's thread: what an answer of
// the server sets off may take long, and the window must go on answering meanwhile.
#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace kelvora {

// Runs `work` on the global thread pool and hands its result to `done` on the application's
// thread, on a later turn of its event loop. The result travels behind a pointer, never copied.
// `work` must not throw; `done` always runs (it checks for itself whether its owner is still
// there), so that a step of the write queue waiting on it always ends.
template <class T>
void runOffThread(std::function<T()> work, std::function<void(T)> done) {
  auto promise = std::make_shared<QPromise<std::shared_ptr<T>>>();
  QFuture<std::shared_ptr<T>> result = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
    promise->addResult(std::make_shared<T>(work()));
    promise->finish();
  });
  result.then(QCoreApplication::instance(),
              [done = std::move(done)](std::shared_ptr<T> value) { done(std::move(*value)); });
}

}  // namespace kelvora
