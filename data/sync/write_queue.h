// The one queue through which the sync layer writes to the record store: its steps run strictly
// one after another, across all records and the library, and a failed step fails only its own
// caller. Closing the application waits for it, after edits still waiting to be saved have been
// handed to it.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kelvora {

class WriteQueue : public QObject {
  Q_OBJECT

 public:
  // A step is given `finished`, which it calls exactly once when its writes are over, whether
  // they succeeded or not. Later calls are ignored.
  using Finished = std::function<void()>;
  using Step = std::function<void(Finished finished)>;

  explicit WriteQueue(QObject* parent = nullptr);

  // Queues the step behind every step queued before it. A step never starts inside this call.
  void enqueue(Step step);

  // A step whose outcome (a StoreResult<T>, HostResult<T> or the like) goes to `done` before the
  // next step starts. `run` receives the callback that ends the step with that outcome.
  template <typename Result>
  void enqueueFor(std::function<void(std::function<void(Result)>)> run,
                  std::function<void(Result)> done) {
    enqueue([run = std::move(run), done = std::move(done)](Finished finished) mutable {
      run([done = std::move(done), finished = std::move(finished)](Result result) {
        if (done) done(std::move(result));
        finished();
      });
    });
  }

  // No step running and none waiting.
  bool isIdle() const { return !m_running && m_waiting.empty(); }

  // Work that is not in the queue yet but must reach it before the application closes (an edit
  // waiting for its save delay). `flush` queues it at once; `unsaved` (optional) tells whether the
  // owner's last write failed, so that its work would be lost. Forgotten when `owner` is destroyed.
  void addPendingFlush(QObject* owner, std::function<void()> flush,
                       std::function<bool()> unsaved = {});
  void removePendingFlush(QObject* owner);
  // Some owner's last write failed: closing now loses its work.
  bool hasUnsavedWork() const;

  // Hands every pending flush its chance to queue, then calls `done` once the queue has run
  // everything, steps queued meanwhile included.
  void flushAndWait(std::function<void()> done);

 Q_SIGNALS:
  // Every step has run and none waits.
  void idle();

 private:
  void startNext();
  void stepFinished();

  std::deque<Step> m_waiting;
  bool m_running = false;
  bool m_startScheduled = false;
  struct PendingFlush {
    QPointer<QObject> owner;
    std::function<void()> flush;
    std::function<bool()> unsaved;
  };
  std::vector<PendingFlush> m_pendingFlushes;
  std::vector<std::function<void()>> m_idleWaiters;
};

}  // namespace kelvora
