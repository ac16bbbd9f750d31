// A server on 127.0.0.1 that answers the account and sync API with whatever the test scripts:
// wrong-typed values, bad revisions, bodies that are no JSON, and answers that trickle in one
// byte at a time, each byte only when the test lets it out (so no test waits on a real clock).
#pragma once

#include "core/model/json.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace kelvora::test {

class HostileServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
  };
  // The reply to one request, from its body (the sync request names its competition there).
  using Script = std::function<Reply(const std::string& requestBody)>;

  // Answers login with a scorer's session, me with that scorer, competitions with an empty list
  // and sync with revision 1 and no items, until the test scripts otherwise.
  HostileServer();
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  // http://127.0.0.1:<port>
  std::string site() const;

  // The endpoint (login, logout, me, competitions, sync) answers by the script from now on.
  void script(const std::string& endpoint, Script reply);
  // The endpoint answers with this JSON from now on.
  void answer(const std::string& endpoint, const Json& body, int status = 200);
  // The sync endpoint answers each competition by its own script; others get revision 1.
  void scriptSync(const std::string& competition, Script reply);

  // The endpoint's answers trickle from now on: the headers go out, then each byte of the body
  // only when letOut() lets it go.
  void trickle(const std::string& endpoint, bool on);
  // Lets `bytes` more bytes of trickling answers out.
  void letOut(std::size_t bytes);
  // Bytes of trickling bodies sent so far.
  std::size_t trickled() const;

  // The bodies of the requests the endpoint received, in order.
  std::vector<std::string> requests(const std::string& endpoint) const;
  // The sync request bodies for one competition, read as JSON.
  std::vector<Json> syncRequests(const std::string& competition) const;

 private:
  Reply replyTo(const std::string& endpoint, const std::string& body);

  std::unique_ptr<httplib::Server> m_http;
  std::thread m_thread;
  int m_port = 0;

  mutable std::mutex m_mutex;
  std::condition_variable m_moved;
  std::map<std::string, Script> m_scripts;
  std::map<std::string, Script> m_syncScripts;
  std::map<std::string, bool> m_trickling;
  std::map<std::string, std::vector<std::string>> m_requests;
  std::size_t m_allowance = 0;  // bytes trickling answers may still send
  std::size_t m_trickled = 0;
  bool m_stopping = false;
};

}  // namespace kelvora::test
