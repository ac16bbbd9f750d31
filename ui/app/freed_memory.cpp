#include "ui/app/freed_memory.h"

#include <QCoreApplication>
#include <QMetaObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelvora {

namespace {

void handBack() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

FreedMemory::FreedMemory(Clock& clock) : m_timer(clock.createTimer()) {}

void FreedMemory::handBackSoon() {
  m_timer->start(0, false, [] {
    // What widgets gave up with deleteLater goes with the posted events queued before this one.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, &handBack, Qt::QueuedConnection);
  });
}

}  // namespace kelvora
