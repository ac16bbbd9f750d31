/*
 * Drives timers from a millisecond counter that stands still until a test moves it. The clock and
 * its timers share one State, which holds the counter and raw pointers to the living timers; each
 * timer adds itself when built and removes itself when destroyed. Due times are compared with the
 * counter, not with the date, so moving the origin changes the date but not when a timer fires.
 */
#include "support/manual_clock.h"

#include <algorithm>
#include <utility>

namespace kelvora::test {

class ManualClock::ManualTimer : public Timer {
 public:
  explicit ManualTimer(std::shared_ptr<State> state) : m_state(std::move(state)) {
    m_state->timers.push_back(this);
  }
  ~ManualTimer() override { std::erase(m_state->timers, this); }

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
      // A step of at least 1 keeps a repeating interval of 0 from holding advance() in an endless
      // loop.
      m_due += std::max(m_interval, 1);
    } else {
      m_active = false;
    }
    // Calls a copy, since the callback may restart or destroy this timer and so replace m_fire
    // while it runs.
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

ManualClock::ManualClock() {
  using namespace std::chrono;
  m_origin = sys_days(year{2025} / April / 6) + hours(10);
}

std::chrono::system_clock::time_point ManualClock::now() const {
  return m_origin + std::chrono::milliseconds(m_state->now);
}

std::string ManualClock::todayIso() const { return nowIso().substr(0, 10); }

std::unique_ptr<Timer> ManualClock::createTimer() { return std::make_unique<ManualTimer>(m_state); }

void ManualClock::setNow(std::chrono::system_clock::time_point time) {
  // With 5000 ms elapsed, setting 12:00:00 puts the origin at 11:59:55.
  m_origin = time - std::chrono::milliseconds(m_state->now);
}

void ManualClock::advance(std::int64_t ms) {
  const std::int64_t target = m_state->now + ms;
  while (true) {
    // Searched afresh after each callback, which may have started, stopped or destroyed timers.
    ManualTimer* next = nullptr;
    for (ManualTimer* timer : m_state->timers)
      if (timer->isActive() && timer->due() <= target && (!next || timer->due() < next->due()))
        next = timer;
    if (!next) break;
    m_state->now = std::max(m_state->now, next->due());
    next->fire();
  }
  m_state->now = target;
}

int ManualClock::activeTimers() const {
  return static_cast<int>(
      std::count_if(m_state->timers.begin(), m_state->timers.end(),
                    [](const ManualTimer* timer) { return timer->isActive(); }));
}

}  // namespace kelvora::test
