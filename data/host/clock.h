// The run's one clock: the current time, today's date and timers. Everything that stamps, dates
// or waits asks it, so tests set the date and move time by hand instead of sleeping.
#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kelvora {

// One timer: at most one pending firing (or one repeating schedule) at a time.
class Timer {
 public:
  virtual ~Timer() = default;
  // Cancels whatever was pending and calls `fire` after `ms` milliseconds, again every `ms` when
  // `repeat` is set.
  virtual void start(int ms, bool repeat, std::function<void()> fire) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  virtual std::chrono::system_clock::time_point now() const = 0;
  // Today in the user's time zone, YYYY-MM-DD.
  virtual std::string todayIso() const = 0;
  // A timer on the calling thread's event loop (or on the hand-moved time of a test clock).
  virtual std::unique_ptr<Timer> createTimer() = 0;

  // Now as every stored time stamp: ISO 8601 UTC with milliseconds.
  std::string nowIso() const;
  // Now in the user's time zone, for times shown or printed.
  QDateTime localNow() const;
};

// The system's clock and Qt's timers.
class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override;
  std::string todayIso() const override;
  std::unique_ptr<Timer> createTimer() override;
};

}  // namespace kelvora
