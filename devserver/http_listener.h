// A small HTTP/1.1 server on 127.0.0.1 for the reference server: one request per connection, a
// thread per connection, and hard limits on everything a client sends. A client that sends its
// request slowly is cut off at a deadline and holds up nobody else; a body is only ever read up
// to its announced Content-Length, so what is stored can never exceed the body limit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace kelvora::test {

struct HttpLimits {
  std::size_t maxBody = 64u * 1024u * 1024u;
  std::size_t maxHead = 64u * 1024u;  // request line and headers together
  std::size_t maxHeaders = 100;
  // The whole request line and headers must arrive within headerTimeout, the whole body within
  // bodyTimeout after them; the answer must be taken within writeTimeout.
  std::chrono::milliseconds headerTimeout{10'000};
  std::chrono::milliseconds bodyTimeout{30'000};
  std::chrono::milliseconds writeTimeout{30'000};
  std::size_t maxConnections = 128;  // beyond that a new connection is answered 503
};

struct HttpRequest {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // percent-decoded, without the query
  std::string query;   // the raw text after "?", without it
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (compared without case); empty when there is none.
  std::string header(std::string_view name) const;
  // The first query parameter of that name, percent-decoded ("+" is a space); empty when absent.
  std::string queryValue(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool announceLength = true;  // false: sent in chunks without Content-Length
};

bool equalsNoCase(std::string_view a, std::string_view b);

// A socket listening on 127.0.0.1:port (0: a free port) with SO_REUSEADDR alone: the port can be
// taken again after going down, but never shared with a second server at the same time. Sets
// `bound` to the port; throws std::runtime_error when it cannot listen.
int listenOnLoopback(int port, int& bound);

class HttpListener {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // Called with "METHOD path status" after each answer.
  using AccessLog = std::function<void(const std::string&)>;

  // Listens on 127.0.0.1:port (0: a free port). Throws std::runtime_error when it cannot.
  HttpListener(int port, HttpLimits limits, Handler handler, AccessLog accessLog = {});
  // Stops listening and waits for every connection to end; live ones are cut.
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  int port() const { return m_port; }
  // Closes the port at once; answers under way still complete.
  void stop();

 private:
  void acceptLoop();
  void serve(int connection);
  void finishConnection(int connection);

  HttpLimits m_limits;
  Handler m_handler;
  AccessLog m_accessLog;
  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  std::mutex m_connectionsMutex;
  std::condition_variable m_connectionsDone;
  std::set<int> m_connections;  // sockets of live connections
};

}  // namespace kelvora::test
