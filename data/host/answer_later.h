// Answering on a later turn of the event loop, after the caller's call has returned, as every
// host operation does.
#pragma once

#include <QTimer>

#include <functional>
#include <utility>

namespace kelvora {

// `value` is anything the callback's argument can be made from.
template <typename T, typename Value>
void answerLater(std::function<void(T)> done, Value&& value) {
  QTimer::singleShot(0, [done = std::move(done), answer = T(std::forward<Value>(value))]() mutable {
    done(std::move(answer));
  });
}

}  // namespace kelvora
