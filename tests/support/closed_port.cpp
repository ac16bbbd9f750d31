/*
 * Provides local endpoints for testing refused connections and redirects. refusingPort lets the
 * system pick a free port, then closes it and keeps only the number. RedirectServer binds in its
 * constructor, listens on its own thread and returns once the server is running, so baseUrl can be
 * used at once; its destructor stops the server and joins the thread.
 */
#include "support/closed_port.h"

#include <QHostAddress>
#include <QTcpServer>

#include <httplib.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace kelvora::test {

int refusingPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port");
  const int port = server.serverPort();
  server.close();
  return port;
}

struct RedirectServer::State {
  httplib::Server http;
  std::thread thread;
  int port = 0;
  // Atomic because handlers run on the server's threads while the test reads the count.
  std::atomic<int> requests{0};
};

RedirectServer::RedirectServer(int status, std::string target) : m_state(std::make_unique<State>()) {
  auto handler = [this, status, target](const httplib::Request& request,
                                        httplib::Response& response) {
    ++m_state->requests;
    // A request for /a?b=1 is redirected to the target followed by /a?b=1.
    const std::string location = target + request.target;  // the path with its raw query
    response.status = status;
    response.set_header("Location", location);
    response.set_content("{\"ok\":true,\"error\":\"moved\"}", "application/json");
  };
  m_state->http.set_keep_alive_max_count(1);  // one request per connection: a quick stop
  m_state->http.Get(".*", handler);
  m_state->http.Post(".*", handler);
  m_state->http.Delete(".*", handler);
  m_state->port = m_state->http.bind_to_any_port("127.0.0.1");
  if (m_state->port <= 0) throw std::runtime_error("the redirect server could not bind");
  m_state->thread = std::thread([this] { m_state->http.listen_after_bind(); });
  while (!m_state->http.is_running()) std::this_thread::yield();
}

RedirectServer::~RedirectServer() {
  // Stopping makes listen_after_bind return; without it the join would wait forever.
  m_state->http.stop();
  if (m_state->thread.joinable()) m_state->thread.join();
}

std::string RedirectServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_state->port);
}

int RedirectServer::requestCount() const { return m_state->requests.load(); }

}  // namespace kelvora::test
