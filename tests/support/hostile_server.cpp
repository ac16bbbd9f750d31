/*
 * Runs an HTTP server on its own thread whose replies come from scripts looked up by endpoint
 * name. A request passes through replyTo, which records the body and runs the script; the reply
 * then goes out whole or, for a trickling endpoint, byte by byte as letOut grants allowance. The
 * test thread and the server's threads share the scripts, the request log and the counters under
 * m_mutex. Scripts run with that mutex released, because the sync script locks it again.
 */
#include "support/hostile_server.h"

#include <httplib.h>

#include <stdexcept>
#include <utility>

namespace kelvora::test {

namespace {

constexpr char kApi[] = "/api/v1/";

HostileServer::Reply jsonReply(const Json& body, int status = 200) {
  return {status, toJsonText(body)};
}

}  // namespace

HostileServer::HostileServer() : m_http(std::make_unique<httplib::Server>()) {
  answer("login", Json{{"ok", true},
                       {"token", "hostile-token"},
                       {"user", Json{{"id", "u1"}, {"name", "Sam"}, {"role", "scorer"}}}});
  answer("logout", Json{{"ok", true}});
  answer("me",
         Json{{"ok", true}, {"user", Json{{"id", "u1"}, {"name", "Sam"}, {"role", "scorer"}}}});
  answer("competitions", Json{{"ok", true}, {"competitions", Json::array()}});
  script("sync", [this](const std::string& body) {
    Json request;
    try {
      request = parseJson(body);
    } catch (const JsonError&) {
      return jsonReply(Json{{"ok", false}, {"error", "not JSON"}}, 400);
    }
    Script own;
    {
      std::lock_guard lock(m_mutex);
      const auto it = m_syncScripts.find(request.value("competition", std::string()));
      // Copied so that it can run after the lock is released; a competition's script may then call
      // back into this server.
      if (it != m_syncScripts.end()) own = it->second;
    }
    if (own) return own(body);
    return jsonReply(Json{{"ok", true}, {"rev", 1}, {"items", Json::array()}});
  });

  const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
    // sizeof counts the closing null, so 9 - 1 = 8 characters are cut: "/api/v1/sync" becomes
    // "sync". The routes below guarantee the prefix.
    const std::string endpoint = request.path.substr(sizeof kApi - 1);
    const Reply reply = replyTo(endpoint, request.body);
    response.status = reply.status;
    bool trickling = false;
    {
      std::lock_guard lock(m_mutex);
      trickling = m_trickling[endpoint];
    }
    if (!trickling) {
      response.set_content(reply.body, "application/json");
      return;
    }
    // One byte at a time, each when the test allows it; the server's end lets the wait go.
    response.set_chunked_content_provider(
        "application/json", [this, body = reply.body](size_t offset, httplib::DataSink& sink) {
          if (offset >= body.size()) {
            sink.done();
            return true;
          }
          std::unique_lock lock(m_mutex);
          m_moved.wait(lock, [this] { return m_stopping || m_allowance > 0; });
          // Returning false breaks off the answer, so a handler with no allowance left does not
          // hold up the shutdown.
          if (m_stopping) return false;
          // The allowance is shared by all trickling answers. After letOut(3), a lone body
          // {"ok":true} sends its first three bytes and waits for more.
          --m_allowance;
          ++m_trickled;
          // Released before the write, so a slow client does not block the test's calls.
          lock.unlock();
          return sink.write(body.data() + offset, 1);
        });
  };
  m_http->Get(R"(/api/v1/[a-z]+)", handle);
  m_http->Post(R"(/api/v1/[a-z]+)", handle);
  m_port = m_http->bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("the hostile server could not bind");
  m_thread = std::thread([this] { m_http->listen_after_bind(); });
  while (!m_http->is_running()) std::this_thread::yield();
}

HostileServer::~HostileServer() {
  {
    // The flag must be set and the waiters woken before the join; a handler still waiting for
    // allowance would otherwise keep the server thread from ending.
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_moved.notify_all();
  m_http->stop();
  m_thread.join();
}

std::string HostileServer::site() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void HostileServer::script(const std::string& endpoint, Script reply) {
  std::lock_guard lock(m_mutex);
  // Replaces the earlier script. Doing this for "sync" also removes the lookup by competition, so
  // scripts set with scriptSync are no longer used.
  m_scripts[endpoint] = std::move(reply);
}

void HostileServer::answer(const std::string& endpoint, const Json& body, int status) {
  const Reply reply = jsonReply(body, status);
  script(endpoint, [reply](const std::string&) { return reply; });
}

void HostileServer::scriptSync(const std::string& competition, Script reply) {
  std::lock_guard lock(m_mutex);
  m_syncScripts[competition] = std::move(reply);
}

void HostileServer::trickle(const std::string& endpoint, bool on) {
  std::lock_guard lock(m_mutex);
  m_trickling[endpoint] = on;
}

void HostileServer::letOut(std::size_t bytes) {
  {
    std::lock_guard lock(m_mutex);
    // Unused allowance adds up, so bytes may be let out before the request arrives.
    m_allowance += bytes;
  }
  m_moved.notify_all();
}

std::size_t HostileServer::trickled() const {
  std::lock_guard lock(m_mutex);
  return m_trickled;
}

std::vector<std::string> HostileServer::requests(const std::string& endpoint) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_requests.find(endpoint);
  return it == m_requests.end() ? std::vector<std::string>() : it->second;
}

std::vector<Json> HostileServer::syncRequests(const std::string& competition) const {
  std::vector<Json> found;
  // requests() takes the lock itself and returns a copy; holding m_mutex here would deadlock, as
  // it is not recursive.
  for (const std::string& body : requests("sync")) {
    try {
      Json request = parseJson(body);
      if (request.value("competition", std::string()) == competition)
        found.push_back(std::move(request));
    } catch (const JsonError&) {
    }
  }
  return found;
}

HostileServer::Reply HostileServer::replyTo(const std::string& endpoint, const std::string& body) {
  Script reply;
  {
    std::lock_guard lock(m_mutex);
    // Logged before the script runs, and for unknown endpoints too, so a client that has its
    // answer will find its request in the log.
    m_requests[endpoint].push_back(body);
    const auto it = m_scripts.find(endpoint);
    if (it != m_scripts.end()) reply = it->second;
  }
  if (!reply) return jsonReply(Json{{"ok", false}, {"error", "unknown endpoint"}}, 404);
  return reply(body);
}

}  // namespace kelvora::test
