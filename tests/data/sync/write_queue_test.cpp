/*
 * Drives a queue that runs asynchronous steps one at a time, where a step ends by calling the
 * callback it was given. The tests append to a log or count calls from inside the steps, wait
 * until the queue is idle or a callback has fired, then compare the full order of events. Steps
 * and callbacks capture the locals of their test by reference, so each test has to wait for its
 * work to end before it returns.
 */
#include "data/sync/write_queue.h"

#include "support/memory_record_store.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

using test::waitFor;

// A step that finishes `delayMs` after it started, noting its start and end in `log`.
WriteQueue::Step loggedStep(std::vector<std::string>& log, std::string name, int delayMs) {
  // The name and `finished` are copied into the timer callback because it runs after this step has
  // returned. Only `log` is held by reference and must outlive the timer.
  return [&log, name, delayMs](WriteQueue::Finished finished) {
    log.push_back(name + " start");
    QTimer::singleShot(delayMs, [&log, name, finished] {
      log.push_back(name + " end");
      finished();
    });
  };
}

TEST(WriteQueue, RunsStepsOneAfterAnotherInQueuedOrder) {
  WriteQueue queue;
  std::vector<std::string> log;
  // The first step is the slowest: a later one must still wait for it.
  queue.enqueue(loggedStep(log, "a", 30));
  queue.enqueue(loggedStep(log, "b", 0));
  queue.enqueue(loggedStep(log, "c", 5));
  EXPECT_TRUE(log.empty());  // nothing runs inside enqueue
  ASSERT_TRUE(waitFor([&] { return queue.isIdle(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "b start", "b end", "c start",
                                           "c end"}));
}

TEST(WriteQueue, AFailedStepFailsOnlyItsOwnCaller) {
  WriteQueue queue;
  std::vector<std::string> outcomes;
  using Result = HostResult<int>;
  // Turns success and failure into one kind of text, so a single list shows both the order and the
  // result each caller got.
  auto record = [&](Result r) {
    outcomes.push_back(r.ok() ? std::to_string(r.value()) : r.error().toStdString());
  };
  queue.enqueueFor<Result>([](auto finish) { finish(Result(1)); }, record);
  queue.enqueueFor<Result>([](auto finish) { finish(Result(HostError{QStringLiteral("broken")})); },
                           record);
  queue.enqueueFor<Result>([](auto finish) { finish(Result(3)); }, record);
  ASSERT_TRUE(waitFor([&] { return outcomes.size() == 3; }));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"1", "broken", "3"}));
}

TEST(WriteQueue, AStepFinishingTwiceDoesNotLetTheNextOneOverlap) {
  WriteQueue queue;
  std::vector<std::string> log;
  // Ends twice in a row. Were the second call counted, it would release "c" while "b" is still in
  // its 20 ms, and "c start" would land before "b end".
  queue.enqueue([&](WriteQueue::Finished finished) {
    log.push_back("a");
    finished();
    finished();
  });
  queue.enqueue(loggedStep(log, "b", 20));
  queue.enqueue(loggedStep(log, "c", 0));
  ASSERT_TRUE(waitFor([&] { return queue.isIdle(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b start", "b end", "c start", "c end"}));
}

TEST(WriteQueue, FlushAndWaitRunsPendingEditsAndEverythingQueuedMeanwhile) {
  WriteQueue queue;
  std::vector<std::string> log;
  QObject screen;
  bool pendingEdit = true;
  // The flag lets this callback queue its edit once, however often it is called. The edit lands
  // behind "earlier", which was queued before the flush.
  queue.addPendingFlush(&screen, [&] {
    if (!pendingEdit) return;
    pendingEdit = false;
    queue.enqueue([&](WriteQueue::Finished finished) {
      log.push_back("edit");
      // A write that queues another one (a save followed by a merge) is waited for too.
      queue.enqueue(loggedStep(log, "merge", 10));
      finished();
    });
  });
  queue.enqueue(loggedStep(log, "earlier", 10));
  bool closed = false;
  queue.flushAndWait([&] {
    log.push_back("closed");
    closed = true;
  });
  ASSERT_TRUE(waitFor([&] { return closed; }));
  EXPECT_EQ(log, (std::vector<std::string>{"earlier start", "earlier end", "edit", "merge start",
                                           "merge end", "closed"}));
}

TEST(WriteQueue, ForgetsThePendingFlushOfAGoneOwner) {
  WriteQueue queue;
  int flushes = 0;
  {
    // Destroyed at the end of this block, before the flush, without being removed by hand. `other`
    // below is still alive at the flush, so it tests the explicit removal instead.
    QObject screen;
    queue.addPendingFlush(&screen, [&] { ++flushes; });
  }
  QObject other;
  queue.addPendingFlush(&other, [&] { ++flushes; });
  queue.removePendingFlush(&other);
  bool done = false;
  queue.flushAndWait([&] { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(flushes, 0);
}

}  // namespace
}  // namespace kelvora
