// A window's close filter: a window closes only after the writes it started have landed, and not
// without a question while something could not be saved.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelvora {

class WriteQueue;

// Keeps a window open while the queue still has writes: its first close is refused, the field
// being typed in hands over what it holds, pending edits are flushed, and the window is closed
// again once the queue has run dry. When some edit's last save failed even so, the user is asked
// first and the window stays open unless the answer is to close all the same.
class CloseGuard : public QObject {
  Q_OBJECT

 public:
  // Asks whether to close although edits could not be saved; `answer` hears true to close.
  using AskToClose = std::function<void(QObject* context, std::function<void(bool)> answer)>;

  // Watches `window` (anything whose close() slot sends it a close event); the queue must
  // outlive the window. Without `askToClose` the window closes once the queue has run dry.
  CloseGuard(WriteQueue& queue, QObject* window, AskToClose askToClose = {});

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void commitFocusedField();
  void flushed();
  void release();

  WriteQueue& m_queue;
  QPointer<QObject> m_window;
  AskToClose m_askToClose;
  QPointer<QWidget> m_committed;  // the field that had the focus, given it back when staying open
  bool m_waiting = false;
  bool m_released = false;
};

}  // namespace kelvora
