// A real HTTP server on 127.0.0.1 that answers Kelvora's requests to the makers' web server:
// the account and sync API (/api/v1/...), the publish API (/api/publish.php), the public pages
// (/c/<slug>) and the update files (/updates/...). Tests drive it through the hooks below; the
// standalone development server runs the same class with a data file (an SQLite database).
//
//   ReferenceServer server;                          // a free port, nothing on disk
//   server.addUser("sam", "secret", "Sam", Role::Scorer);
//   const std::string token = server.openSession("sam");  // or log in over HTTP
//   ... point the client at server.baseUrl(), let it sync ...
//   EXPECT_EQ(server.revision(recordId), 1);
//   EXPECT_EQ(server.requestsTo("/api/v1/sync").back().json()["since"], 0);
//
// Requests are read, checked and parsed side by side; what they change happens one at a time,
// each change in one transaction of the database that is stored before it is answered.
#pragma once

#include "core/model/json.h"
#include "devserver/accounts.h"
#include "devserver/http_listener.h"
#include "devserver/secrets.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora::test {

struct ServerData;
class ClosingListener;

struct ReferenceServerOptions {
  int port = 0;          // 0: a free port
  std::string dataFile;  // the database; empty: nothing is kept on disk
  // The JSON data file of earlier versions: when it exists, it is moved into the database once
  // and renamed with ".imported" added.
  std::string jsonDataFile;
  HashStrength hashStrength = HashStrength::Fast;
  LoginLimits loginLimits;
  // What one account may store of competition entries and published pages, in bytes of JSON.
  std::int64_t maxStoredPerAccount = 32 * 1024 * 1024;
  // Above 0, the most pages of 4 KiB the database may grow to: tests fill the disk with it.
  std::int64_t maxDatabasePages = 0;
  bool keepRequestLog = true;
  HttpLimits http;  // body size, time-outs for headers and bodies, connections
  // Called with one line ("POST /api/v1/sync 200") after each answer; never sees bodies or headers.
  std::function<void(const std::string&)> accessLog;
};

struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;  // the raw text after "?", without it
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (compared without case).
  std::optional<std::string> header(std::string_view name) const;
  // The body as JSON; null when it is not JSON.
  Json json() const;
};

class ReferenceServer {
 public:
  // Opens the data file (when one is named; its integrity is checked), moves the JSON data file
  // of earlier versions into it, and starts listening on 127.0.0.1. Throws std::runtime_error
  // when a data file cannot be used or the port cannot be bound; the files are then left as they
  // were.
  explicit ReferenceServer(ReferenceServerOptions options = {});
  ~ReferenceServer();
  ReferenceServer(const ReferenceServer&) = delete;
  ReferenceServer& operator=(const ReferenceServer&) = delete;

  int port() const { return m_port; }
  // "http://127.0.0.1:<port>", without a trailing slash.
  std::string baseUrl() const;

  // Accounts. Unknown user names throw std::invalid_argument.
  std::string addUser(const std::string& username, std::string_view password,
                      const std::string& name, Role role);  // gives the user's id
  void setRole(std::string_view username, Role role);
  void setPassword(std::string_view username, std::string_view password);
  bool hasUser(std::string_view username) const;
  std::string openSession(std::string_view username);  // a session token without a login
  void addUploadToken(std::string_view token, std::string_view username);
  void forgetLoginFailures();

  // Competitions and the library (id "_library").
  void deleteCompetition(std::string_view id);  // answered as deleted from now on
  void purgeCompetition(std::string_view id);   // gone, as if never uploaded
  void refuseScorerUploads(const std::string& id, bool refuse);
  // Runs a sync request as that user would send it, without HTTP; gives the answer. Throws
  // ApiFailure (api_failure.h) with the status and error text when the server would refuse it.
  Json syncAs(std::string_view username, const Json& request);
  std::optional<std::int64_t> revision(std::string_view id) const;
  Json values(std::string_view id) const;  // live key -> value; null for an unknown id
  Json competitions() const;               // what `competitions` lists

  // Publishing.
  std::optional<Json> publishedDocument(std::string_view slug) const;

  // Update files under /updates/; the path begins with "/updates/".
  void setUpdateFile(const std::string& path, std::string bytes,
                     std::string contentType = "application/octet-stream",
                     bool announceLength = true);
  void setUpdateManifest(const Json& manifest);  // /updates/latest.json
  void removeUpdateFile(std::string_view path);

  // Failures. The next `count` requests whose path begins with `pathPrefix` (every request when
  // it is empty) answer `status` with `body` and change nothing.
  void failNext(int count, int status, std::string body, std::string pathPrefix = {});
  // Requests that arrive from now on, and whose path begins with `pathPrefix` (every request
  // when it is empty), are logged, then wait unanswered until releaseAnswers(). Holding may start
  // again right after a release; the requests released stay released.
  void holdAnswers(std::string pathPrefix = {});
  void releaseAnswers();
  int heldCount() const;
  // Stops answering while every state is kept: each new connection is closed at once without an
  // answer. Answers already under way (or held) still complete. comeBack() answers again on the
  // same port.
  void goDown();
  void comeBack();
  bool isDown() const;

  // The request log, oldest first.
  std::vector<LoggedRequest> requests() const;
  std::vector<LoggedRequest> requestsTo(std::string_view path) const;
  std::size_t requestCount() const;
  void clearRequests();

 private:
  struct FailRule {
    int remaining;
    int status;
    std::string body;
    std::string pathPrefix;
  };
  void listen();
  // Before a body is read: a large one only from a live session or upload token.
  std::optional<HttpResponse> admit(const HttpRequest& head, std::size_t bodyLength);
  HttpResponse handle(const HttpRequest& request);

  ReferenceServerOptions m_options;
  std::atomic<int> m_port{0};  // read by the connections' threads
  mutable std::mutex m_mutex;
  std::condition_variable m_releaseCondition;
  std::unique_ptr<ServerData> m_data;
  std::deque<FailRule> m_failRules;
  std::vector<LoggedRequest> m_log;
  bool m_holding = false;
  std::string m_holdPrefix;
  int m_held = 0;
  std::uint64_t m_releases = 0;               // counts releaseAnswers()
  std::unique_ptr<ClosingListener> m_closer;  // holds the port while down
  std::unique_ptr<HttpListener> m_listener;
  std::vector<std::unique_ptr<HttpListener>> m_retired;  // gone down; joined at the end
};

}  // namespace kelvora::test
