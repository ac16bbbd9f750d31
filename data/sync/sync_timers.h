// The timers and the clock of the sync loop, behind an interface so that tests drive them by hand
// instead of waiting in real time.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kelvora {

// One timer: at most one pending firing (or one repeating schedule) at a time.
class SyncTimer {
 public:
  virtual ~SyncTimer() = default;
  // Cancels whatever was pending and calls `fire` after `ms` milliseconds, again every `ms` when
  // `repeat` is set.
  virtual void start(int ms, bool repeat, std::function<void()> fire) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

class SyncClock {
 public:
  virtual ~SyncClock() = default;
  virtual std::unique_ptr<SyncTimer> createTimer() = 0;
  // The current time as every stored time stamp (nowIso).
  virtual std::string now() = 0;
};

// Qt's timers on the calling thread's event loop and the system clock.
class QtSyncClock : public SyncClock {
 public:
  std::unique_ptr<SyncTimer> createTimer() override;
  std::string now() override;
};

}  // namespace kelvora
