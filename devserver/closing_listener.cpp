#include "devserver/closing_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kelvora::test {

ClosingListener::ClosingListener(int port) {
  m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_socket < 0)
    throw std::runtime_error(std::string("cannot open a socket: ") + std::strerror(errno));
  const int yes = 1;
  ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_socket, 16) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(m_socket);
    throw std::runtime_error("cannot hold 127.0.0.1:" + std::to_string(port) + ": " + reason);
  }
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
  if (m_thread.joinable()) m_thread.join();
  ::close(m_socket);
}

}  // namespace kelvora::test
