// Waits in a local event loop for one host answer (tests only).
#pragma once

#include "data/host/host.h"

#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <stdexcept>

namespace kelvora::test {

template <typename T>
HostResult<T> awaitHost(const std::function<void(HostCallback<T>)>& call) {
  std::optional<HostResult<T>> answer;
  QEventLoop loop;
  call([&](HostResult<T> result) {
    answer.emplace(std::move(result));
    loop.quit();
  });
  if (!answer) {
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (!answer) throw std::runtime_error("the host did not answer within 20 s");
  return std::move(*answer);
}

}  // namespace kelvora::test
