/*
 * A thread polls the listening socket for at most 20 ms at a time and looks at m_stop in between,
 * so the destructor need not wait for a connection.
 */
#include "devserver/closing_listener.h"

#include "devserver/http_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvora::test {

ClosingListener::ClosingListener(int port) {
  int bound = 0;
  m_socket = listenOnLoopback(port, bound);
  m_thread = std::thread([this] {
    while (!m_stop) {
      pollfd ready{m_socket, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) ::close(connection);
    }
  });
}

ClosingListener::~ClosingListener() {
  m_stop = true;
  // Joined before the socket is closed, so the thread cannot poll a closed descriptor.
  if (m_thread.joinable()) m_thread.join();
  ::close(m_socket);
}

}  // namespace kelvora::test
