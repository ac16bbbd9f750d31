#include "ui/app/close_guard.h"

#include "data/sync/write_queue.h"

#include <QEvent>
#include <QMetaObject>

namespace kelvora {

CloseGuard::CloseGuard(WriteQueue& queue, QObject* window)
    : QObject(window), m_queue(queue), m_window(window) {
  window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window || event->type() != QEvent::Close || m_released)
    return QObject::eventFilter(watched, event);
  event->ignore();
  if (!m_waiting) {
    m_waiting = true;
    m_queue.flushAndWait([self = QPointer<CloseGuard>(this)] {
      if (!self || !self->m_window) return;
      self->m_released = true;
      QMetaObject::invokeMethod(self->m_window, "close", Qt::QueuedConnection);
    });
  }
  return true;
}

}  // namespace kelvora
