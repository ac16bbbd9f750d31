/*
 * Runs the sync loop's timers and timestamps from one simulated millisecond counter. The counter
 * lives in a State that the clock and its timers share, so a timer can still take itself off the
 * list after the clock is gone. advance() moves the counter to a timer's due time before calling
 * back, so a callback that reads now() sees that time and not the final target.
 */
#include "support/manual_sync_clock.h"

#include "core/model/dates.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace kelvora::test {

class ManualSyncClock::Timer : public SyncTimer {
 public:
  explicit Timer(std::shared_ptr<State> state) : m_state(std::move(state)) {
    m_state->timers.push_back(this);
  }
  ~Timer() override { std::erase(m_state->timers, this); }

  void start(int ms, bool repeat, std::function<void()> fire) override {
    m_interval = ms;
    m_repeat = repeat;
    m_due = m_state->now + ms;
    m_fire = std::move(fire);
    m_active = true;
  }
  void stop() override { m_active = false; }
  bool isActive() const override { return m_active; }

  std::int64_t due() const { return m_due; }
  void fire() {
    if (m_repeat) {
      // Counted from the old due time, so repeats keep their spacing: a 100 ms timer started at 0
      // is due at 100, 200 and 300.
      m_due += std::max(m_interval, 1);
    } else {
      m_active = false;
    }
    std::function<void()> fire = m_fire;
    if (fire) fire();
  }

 private:
  std::shared_ptr<State> m_state;
  int m_interval = 0;
  bool m_repeat = false;
  bool m_active = false;
  std::int64_t m_due = 0;
  std::function<void()> m_fire;
};

std::unique_ptr<SyncTimer> ManualSyncClock::createTimer() {
  return std::make_unique<Timer>(m_state);
}

std::string ManualSyncClock::now() {
  using namespace std::chrono;
  const sys_days start = year{2025} / April / 6;
  return isoTimestamp(system_clock::time_point(start + hours(10) + milliseconds(m_now)));
}

void ManualSyncClock::advance(std::int64_t ms) {
  const std::int64_t target = m_now + ms;
  while (true) {
    // Equal due times go to the timer created first, as only a strictly earlier one replaces the
    // choice.
    Timer* next = nullptr;
    for (Timer* timer : m_state->timers)
      if (timer->isActive() && timer->due() <= target && (!next || timer->due() < next->due()))
        next = timer;
    if (!next) break;
    m_now = std::max(m_now, next->due());
    next->fire();
  }
  m_now = target;
}

int ManualSyncClock::activeTimers() const {
  return static_cast<int>(std::count_if(m_state->timers.begin(), m_state->timers.end(),
                                        [](const Timer* timer) { return timer->isActive(); }));
}

}  // namespace kelvora::test
