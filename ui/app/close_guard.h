// A window's close filter: a window closes only after the writes it started have landed.
#pragma once

#include <QObject>
#include <QPointer>

namespace kelvora {

class WriteQueue;

// Keeps a window open while the queue still has writes: its first close is refused, pending
// edits are flushed, and the window is closed again once the queue has run dry.
class CloseGuard : public QObject {
  Q_OBJECT

 public:
  // Watches `window` (anything whose close() slot sends it a close event); the queue must
  // outlive the window.
  CloseGuard(WriteQueue& queue, QObject* window);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WriteQueue& m_queue;
  QPointer<QObject> m_window;
  bool m_waiting = false;
  bool m_released = false;
};

}  // namespace kelvora
