// A window closes only after the writes it started have landed.
#include "ui/app/close_guard.h"

#include "support/memory_record_store.h"
#include "data/sync/write_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::waitFor;

// Stands in for a window: close() sends it a close event and closes when nobody refused it.
class FakeWindow : public QObject {
  Q_OBJECT

 public:
  bool closed = false;
  int closeAttempts = 0;

  Q_SLOT void close() {
    ++closeAttempts;
    QEvent event(QEvent::Close);
    QCoreApplication::sendEvent(this, &event);
    if (event.isAccepted()) closed = true;
  }
};

TEST(CloseGuard, ClosesTheWindowOnlyOnceTheQueueHasRunDry) {
  WriteQueue queue;
  FakeWindow window;
  new CloseGuard(queue, &window);
  bool written = false;
  queue.addPendingFlush(&window, [&] {
    queue.enqueue([&](WriteQueue::Finished finished) {
      QTimer::singleShot(20, [&, finished] {
        written = true;
        finished();
      });
    });
  });

  window.close();
  EXPECT_FALSE(window.closed);
  window.close();  // a second click while waiting changes nothing
  ASSERT_TRUE(waitFor([&] { return window.closed; }));
  EXPECT_TRUE(written);
  EXPECT_EQ(window.closeAttempts, 3);
}

}  // namespace
}  // namespace kelvora

#include "close_guard_test.moc"
