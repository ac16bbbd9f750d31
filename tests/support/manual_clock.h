// A clock whose time moves only when a test says so, with timers that fire as it moves.
#pragma once

#include "data/host/clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora::test {

class ManualClock : public Clock {
 public:
  // Starts at 2025-04-06T10:00:00.000Z.
  ManualClock();

  std::chrono::system_clock::time_point now() const override;
  // The date of now() in UTC: the test clock's time zone.
  std::string todayIso() const override;
  std::unique_ptr<Timer> createTimer() override;

  // Sets the time without firing any timer, as when the computer's clock is set.
  void setNow(std::chrono::system_clock::time_point time);
  // Moves time forward, firing every timer that falls due, earliest first.
  void advance(std::int64_t ms);
  // Milliseconds moved by advance() so far.
  std::int64_t elapsed() const { return m_state->now; }
  // The timers that are waiting to fire.
  int activeTimers() const;

 private:
  class ManualTimer;
  struct State {
    std::int64_t now = 0;
    std::vector<ManualTimer*> timers;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
  std::chrono::system_clock::time_point m_origin;
};

}  // namespace kelvora::test
