/*
 * Runs queued steps one at a time from the event loop. enqueue and stepFinished post startNext,
 * and m_startScheduled keeps a second call from being posted while one is due. m_running stays set
 * until the step calls its finished function, so a step that never does so holds up the queue and
 * everyone waiting in flushAndWait.
 */
#include "data/sync/write_queue.h"

#include <QMetaObject>

#include <algorithm>

namespace kelvora {

WriteQueue::WriteQueue(QObject* parent) : QObject(parent) {}

void WriteQueue::enqueue(Step step) {
  m_waiting.push_back(std::move(step));
  if (!m_running && !m_startScheduled) {
    // Started from the event loop: a caller never sees its step run inside enqueue, and steps
    // that finish at once do not nest one inside the other.
    m_startScheduled = true;
    QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
  }
}

void WriteQueue::startNext() {
  m_startScheduled = false;
  if (m_running) return;
  if (m_waiting.empty()) {
    // Moved out first, since a waiter may call flushAndWait again; its new entry then waits for
    // the next idle turn.
    auto waiters = std::move(m_idleWaiters);
    m_idleWaiters.clear();
    for (auto& waiter : waiters) waiter();
    Q_EMIT idle();
    return;
  }
  Step step = std::move(m_waiting.front());
  m_waiting.pop_front();
  m_running = true;
  // Shared by all copies of the finished function, so a repeated call cannot end a later step
  // early and let two overlap.
  auto called = std::make_shared<bool>(false);
  QPointer<WriteQueue> self(this);
  step([self, called] {
    if (*called || !self) return;
    *called = true;
    self->stepFinished();
  });
}

void WriteQueue::stepFinished() {
  m_running = false;
  // Posted even when nothing waits, because that last turn releases the idle waiters and emits
  // idle.
  if (!m_startScheduled) {
    m_startScheduled = true;
    QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
  }
}

void WriteQueue::addPendingFlush(QObject* owner, std::function<void()> flush,
                                 std::function<bool()> unsaved) {
  // Registering again replaces the owner's entry; entries of destroyed owners go at the same time.
  removePendingFlush(owner);
  m_pendingFlushes.push_back({owner, std::move(flush), std::move(unsaved)});
}

void WriteQueue::removePendingFlush(QObject* owner) {
  std::erase_if(m_pendingFlushes,
                [owner](const PendingFlush& entry) { return !entry.owner || entry.owner == owner; });
}

bool WriteQueue::hasUnsavedWork() const {
  return std::any_of(m_pendingFlushes.begin(), m_pendingFlushes.end(), [](const PendingFlush& entry) {
    return entry.owner && entry.unsaved && entry.unsaved();
  });
}

void WriteQueue::flushAndWait(std::function<void()> done) {
  const auto flushes = m_pendingFlushes;  // a flush may register or remove others
  for (const PendingFlush& entry : flushes)
    if (entry.owner) entry.flush();
  m_idleWaiters.push_back(std::move(done));
  if (!m_running && !m_startScheduled) {
    m_startScheduled = true;
    QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
  }
}

}  // namespace kelvora
