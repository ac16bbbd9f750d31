#include "data/sync/sync_timers.h"

#include "core/model/dates.h"

#include <QTimer>

#include <utility>

namespace kelvora {
namespace {

class QtSyncTimer : public SyncTimer {
 public:
  QtSyncTimer() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      // The callback may restart or stop this timer; keep our own copy while it runs.
      std::function<void()> fire = m_fire;
      if (fire) fire();
    });
  }

  void start(int ms, bool repeat, std::function<void()> fire) override {
    m_fire = std::move(fire);
    m_timer.setSingleShot(!repeat);
    m_timer.start(ms);
  }
  void stop() override { m_timer.stop(); }
  bool isActive() const override { return m_timer.isActive(); }

 private:
  QTimer m_timer;
  std::function<void()> m_fire;
};

}  // namespace

std::unique_ptr<SyncTimer> QtSyncClock::createTimer() { return std::make_unique<QtSyncTimer>(); }

std::string QtSyncClock::now() { return nowIso(); }

}  // namespace kelvora
