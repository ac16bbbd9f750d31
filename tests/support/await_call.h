// Waits in a local event loop for one asynchronous answer (tests only).
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kelvora::test {

// Starts the call with a callback and gives what the callback received; throws when nothing came
// within the time-out.
template <typename R>
R awaitCall(const std::function<void(std::function<void(R)>)>& call, int timeoutMs = 20000) {
  std::optional<R> answer;
  QEventLoop loop;
  call([&](R result) {
    answer.emplace(std::move(result));
    loop.quit();
  });
  if (!answer) {
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (!answer) throw std::runtime_error("no answer came within the time-out");
  return std::move(*answer);
}

}  // namespace kelvora::test
