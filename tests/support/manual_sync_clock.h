// Timers and a clock for the sync loop that move only when a test says so.
#pragma once

#include "data/sync/sync_timers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora::test {

class ManualSyncClock : public SyncClock {
 public:
  std::unique_ptr<SyncTimer> createTimer() override;
  // 2025-04-06T10:00:00.000Z plus the time moved so far.
  std::string now() override;

  // Moves time forward, firing every timer that falls due, earliest first.
  void advance(std::int64_t ms);
  std::int64_t elapsed() const { return m_now; }
  // The timers that are waiting to fire.
  int activeTimers() const;

 private:
  class Timer;
  struct State {
    std::int64_t now = 0;
    std::vector<Timer*> timers;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
  std::int64_t& m_now = m_state->now;
};

}  // namespace kelvora::test
