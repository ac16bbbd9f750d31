// Holds a port while the reference server is down: every connection is accepted and closed at
// once, unanswered.
#pragma once

#include <atomic>
#include <thread>

namespace kelvora::test {

class ClosingListener {
 public:
  // Listens on 127.0.0.1:port; throws std::runtime_error when the port cannot be bound.
  explicit ClosingListener(int port);
  ~ClosingListener();
  ClosingListener(const ClosingListener&) = delete;
  ClosingListener& operator=(const ClosingListener&) = delete;

 private:
  int m_socket = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace kelvora::test
