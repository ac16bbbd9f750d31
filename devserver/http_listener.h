// A small HTTP/1.1 server on 127.0.0.1 for the reference server: one request per connection, a
// thread per connection, and hard limits on everything a client sends. A client that sends its
// request slowly is cut off at a deadline and holds up nobody else; a body is only ever read up
// to its announced Content-Length, so what is stored can never exceed the body limit, and only
// after the request's head has been admitted.
#pragma once

#include "devserver/connection_slots.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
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
  // The whole request line and headers must arrive within headerTimeout; the body within
  // bodyTimeout after them plus the time it takes at minBodyRate; and while the request is sent,
  // no silence may last longer than idleTimeout. The answer must be taken within writeTimeout.
  std::chrono::milliseconds headerTimeout{10'000};
  std::chrono::milliseconds bodyTimeout{10'000};
  std::size_t minBodyRate = 256u * 1024u;  // bytes per second
  std::chrono::milliseconds idleTimeout{5'000};
  std::chrono::milliseconds writeTimeout{30'000};
  // Beyond these, a connection still sending its request (the longest silent) is cut to make
  // room; when none is, a new connection is answered 503.
  std::size_t maxConnections = 128;
  std::size_t maxConnectionsPerAddress = 64;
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
  // Called with a request's line and headers and its announced body length before the body is
  // read: an answer refuses the request unread; nothing lets it go on.
  using Admit = std::function<std::optional<HttpResponse>(const HttpRequest&, std::size_t)>;
  // Called with "METHOD path status" after each answer.
  using AccessLog = std::function<void(const std::string&)>;

  // Listens on 127.0.0.1:port (0: a free port). Throws std::runtime_error when it cannot.
  HttpListener(int port, HttpLimits limits, Handler handler, Admit admit = {},
               AccessLog accessLog = {});
  // Stops listening and waits for every connection to end; live ones are cut.
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  int port() const { return m_port; }
  // Closes the port at once; answers under way still complete.
  void stop();

 private:
  // A refused connection, kept until the client has read its 503 and closed, or a moment passed.
  struct Closing {
    int fd;
    std::chrono::steady_clock::time_point until;
  };

  enum class Read { Complete, Refused, Gone };

  void acceptLoop();
  void refuseBusy(int connection);
  void serve(int connection);
  // Reads the request within its limits; Refused with the answer in `refusal`, Gone when the
  // client left or stayed silent from the start.
  Read readRequest(int connection, HttpRequest& request, HttpResponse& refusal);

  HttpLimits m_limits;
  Handler m_handler;
  Admit m_admit;
  AccessLog m_accessLog;
  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  ConnectionSlots m_slots;
  std::vector<Closing> m_closing;  // the accept thread's alone
};

}  // namespace kelvora::test
