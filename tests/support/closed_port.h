// Addresses on 127.0.0.1 that refuse connections or redirect elsewhere (tests only).
#pragma once

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace kelvora::test {

// A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
int refusingPort();

// A server on 127.0.0.1 that answers every request with `status` and Location `target` + the
// request's path and query, and counts the requests it saw.
class RedirectServer {
 public:
  RedirectServer(int status, std::string target);
  ~RedirectServer();
  RedirectServer(const RedirectServer&) = delete;
  RedirectServer& operator=(const RedirectServer&) = delete;

  std::string baseUrl() const;
  int requestCount() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kelvora::test
