#include "ui/app/close_guard.h"

#include "data/sync/write_queue.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

namespace kelvora {

CloseGuard::CloseGuard(WriteQueue& queue, QObject* window, AskToClose askToClose)
    : QObject(window), m_queue(queue), m_window(window), m_askToClose(std::move(askToClose)) {
  window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window || event->type() != QEvent::Close || m_released)
    return QObject::eventFilter(watched, event);
  event->ignore();
  if (!m_waiting) {
    m_waiting = true;
    commitFocusedField();
    m_queue.flushAndWait([self = QPointer<CloseGuard>(this)] {
      if (self && self->m_window) self->flushed();
    });
  }
  return true;
}

void CloseGuard::commitFocusedField() {
  // An open list (a field's suggestions, a choice's entries) holds on to the field's edit: a
  // field whose suggestions show does not hear that it lost the focus.
  for (int open = 0; open < 4 && QApplication::activePopupWidget(); ++open)
    QApplication::activePopupWidget()->close();
  // A field that stores when editing ends (a level, a number of days) does so when it loses the
  // focus; that must happen before the flush, not as the window goes.
  auto* window = qobject_cast<QWidget*>(m_window.data());
  QWidget* focused = window ? window->focusWidget() : nullptr;
  m_committed = focused;
  if (focused && focused->hasFocus()) focused->clearFocus();
}

void CloseGuard::flushed() {
  if (!m_askToClose || !m_queue.hasUnsavedWork()) return release();
  QPointer<CloseGuard> self(this);
  m_askToClose(this, [self](bool close) {
    if (!self) return;
    if (close) return self->release();
    // Staying open: the user goes on where the typing was.
    self->m_waiting = false;
    if (self->m_committed) self->m_committed->setFocus(Qt::OtherFocusReason);
  });
}

void CloseGuard::release() {
  m_released = true;
  QMetaObject::invokeMethod(m_window, "close", Qt::QueuedConnection);
}

}  // namespace kelvora
