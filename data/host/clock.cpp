/*
 * Supplies the real time and timers, with the readings derived from now(): stamps are in UTC,
 * while dates and shown times use the local zone, so the two can name different days.
 */
#include "data/host/clock.h"

#include "core/model/dates.h"

#include <QTimer>

#include <utility>

namespace kelvora {
namespace {

class QtTimer : public Timer {
 public:
  QtTimer() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      // The callback may restart or stop this timer; keep our own copy while it runs.
      std::function<void()> fire = m_fire;
      if (fire) fire();
    });
  }

  void start(int ms, bool repeat, std::function<void()> fire) override {
    m_fire = std::move(fire);
    m_timer.setSingleShot(!repeat);
    // Starting a QTimer that is already running restarts it, so an earlier firing is dropped and
    // only the new callback remains.
    m_timer.start(ms);
  }
  void stop() override { m_timer.stop(); }
  bool isActive() const override { return m_timer.isActive(); }

 private:
  QTimer m_timer;
  std::function<void()> m_fire;
};

}  // namespace

std::string Clock::nowIso() const { return isoTimestamp(now()); }

QDateTime Clock::localNow() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::LocalTime);
}

std::chrono::system_clock::time_point SystemClock::now() const {
  return std::chrono::system_clock::now();
}

std::string SystemClock::todayIso() const {
  // At 23:30 UTC a user two hours ahead already gets the next day.
  return localNow().date().toString(Qt::ISODate).toStdString();
}

std::unique_ptr<Timer> SystemClock::createTimer() { return std::make_unique<QtTimer>(); }

}  // namespace kelvora
