// The reference server under a flood without an account: connections that announce a body and
// stall, one client address taking every slot, logins that each want 64 MiB for their password
// check, large bodies from nobody, and the answer a full server still owes.
#include "devserver/reference_server.h"
#include "server_calls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvora::test {
namespace {

std::string loginRequest(int port, const std::string& body) {
  return "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Password checks held in the check until released, counted as they come and wait.
struct HeldChecks {
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0, most = 0, waiting = 0;
  bool released = false;

  void install(LoginLimits& limits) {
    limits.beforePasswordCheck = [this] {
      std::unique_lock lock(mutex);
      most = std::max(most, ++inside);
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
      --inside;
    };
    limits.passwordCheckWaits = [this] {
      std::lock_guard lock(mutex);
      ++waiting;
      changed.notify_all();
    };
  }
  // Waits until the condition holds; false after 20 s.
  template <class Condition>
  bool until(Condition condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), condition);
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
  }
};

class ServerFloodTest : public ::testing::Test {
 protected:
  void start() {
    server = std::make_unique<ReferenceServer>(options);
    server->addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
    server->addUser("sue", "sue-pass", "Sue Scorer", Role::Scorer);
  }

  int login(const std::string& username, const std::string& password) {
    return call(server->baseUrl(), "POST", "/api/v1/login", loginBody(username, password)).status;
  }

  ReferenceServerOptions options;
  std::unique_ptr<ReferenceServer> server;
};

TEST_F(ServerFloodTest, ConnectionsThatAnnounceABodyAndStallCannotShutOutALogin) {
  options.http.maxConnections = 4;
  start();
  const std::string head =
      "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
      "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n";
  std::vector<int> stalled;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The attack goes on: every slot is taken again by a connection that never sends its body.
    for (std::size_t i = 0; i < options.http.maxConnections; ++i) {
      const int fd = connectTo(server->port());
      ASSERT_GE(fd, 0);
      sendText(fd, head);
      stalled.push_back(fd);
    }
    EXPECT_EQ(login("sam", "sam-pass"), 200);
  }
  for (int fd : stalled) ::close(fd);
}

TEST_F(ServerFloodTest, ABodyThatStopsComingIsCutOffAtTheIdleLimit) {
  options.http.idleTimeout = std::chrono::milliseconds(200);
  options.http.bodyTimeout = std::chrono::milliseconds(60'000);
  start();
  const std::string body = loginBody("sam", "sam-pass");
  const std::string request = loginRequest(server->port(), body);
  // The head and half the body, then silence: answered long before the body's own deadline.
  EXPECT_EQ(rawStatus(server->port(), request.substr(0, request.size() - body.size() / 2)), 408);
}

TEST_F(ServerFloodTest, ALargeBodyIsReadOnlyFromALoggedInSender) {
  start();
  const std::string token = server->openSession("sam");
  server->addUploadToken("upload-1", "sue");
  const std::string port = std::to_string(server->port());
  const std::string large(64 * 1024, ' ');
  struct Case {
    const char* what;
    std::string path;
    std::string credentials;  // header lines
    int status;               // answered before the body is sent; 0: waits for the body
  };
  const Case cases[] = {
      {"no session", "/api/v1/sync", "", 401},
      {"an ended session", "/api/v1/sync", "X-Kelvora-Session: nope\r\n", 401},
      {"a login", "/api/v1/login", "", 401},
      {"a wrong upload token", "/api/publish.php", "X-Kelvora-Token: nope\r\n", 401},
      {"a live session", "/api/v1/sync", "X-Kelvora-Session: " + token + "\r\n", 0},
      {"an upload token", "/api/publish.php", "X-Kelvora-Token: upload-1\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = connectTo(server->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendText(fd, "POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                 "\r\nContent-Type: application/json\r\n" + c.credentials +
                                 "Content-Length: " + std::to_string(large.size()) + "\r\n\r\n"));
    // Refused unread: the body is never sent.
    if (c.status != 0) {
      EXPECT_EQ(readStatus(fd), c.status);
    } else {
      ASSERT_TRUE(sendText(fd, large));
      EXPECT_EQ(readStatus(fd), 400);  // read, and found to be no JSON
    }
    ::close(fd);
  }
}

TEST_F(ServerFloodTest, PasswordChecksRunAtMostTheBoundAtOnceAndTheRestWaitTheirTurn) {
  HeldChecks checks;
  checks.install(options.loginLimits);
  options.loginLimits.maxConcurrentPasswordChecks = 1;
  start();
  int statuses[3] = {};
  std::vector<std::thread> logins;
  auto loginAs = [&](int i, const char* username, const char* password) {
    logins.emplace_back([&, i, username, password] { statuses[i] = login(username, password); });
  };
  {
    // However the checks below end, the logins are let go and waited for.
    struct LetGo {
      HeldChecks& checks;
      std::vector<std::thread>& logins;
      ~LetGo() {
        checks.release();
        for (std::thread& login : logins) login.join();
      }
    } letGo{checks, logins};
    loginAs(0, "sam", "sam-pass");
    ASSERT_TRUE(checks.until([&] { return checks.inside == 1; }));
    // An unknown user name costs a check as well, and waits like any other.
    loginAs(1, "nobody", "sam-pass");
    loginAs(2, "sue", "sue-pass");
    EXPECT_TRUE(checks.until([&] { return checks.waiting == 2; }));
    EXPECT_EQ(checks.most, 1);
  }
  EXPECT_EQ(checks.most, 1);
  EXPECT_EQ(statuses[0], 200);
  EXPECT_EQ(statuses[1], 401);
  EXPECT_EQ(statuses[2], 200);
}

// Logins held in their password check keep their connections busy, so that the slots are full.
class BusyServerTest : public ServerFloodTest {
 protected:
  void holdLogins(int count, const char* from) {
    for (int i = 0; i < count; ++i) {
      const int fd = connectTo(server->port(), from);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(sendText(fd, loginRequest(server->port(), loginBody("sam", "sam-pass"))));
      held.push_back(fd);
    }
    ASSERT_TRUE(checks.until([&] { return checks.inside == static_cast<int>(held.size()); }));
  }
  void TearDown() override {
    checks.release();
    for (int fd : held) {
      EXPECT_EQ(readStatus(fd), 200);
      ::close(fd);
    }
  }

  HeldChecks checks;
  std::vector<int> held;
};

TEST_F(BusyServerTest, AFullServerAnswers503RatherThanResettingTheConnection) {
  checks.install(options.loginLimits);
  options.loginLimits.maxConcurrentPasswordChecks = 2;
  options.http.maxConnections = 2;
  start();
  holdLogins(2, nullptr);
  // A request still being sent when the answer is written: closing over it would reset the
  // connection, and the client would never read the answer.
  const std::string request = loginRequest(server->port(), std::string(16 << 20, ' '));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rawStatus(server->port(), request), 503);
  }
}

TEST_F(BusyServerTest, OneClientAddressHoldsOnlyItsShareOfTheSlots) {
  checks.install(options.loginLimits);
  options.loginLimits.maxConcurrentPasswordChecks = 2;
  options.http.maxConnectionsPerAddress = 2;
  start();
  holdLogins(2, "127.0.0.2");
  const std::string request =
      "GET /c/none HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) + "\r\n\r\n";
  const int again = connectTo(server->port(), "127.0.0.2");
  ASSERT_GE(again, 0);
  EXPECT_TRUE(sendText(again, request));
  EXPECT_EQ(readStatus(again), 503);
  ::close(again);
  EXPECT_EQ(rawStatus(server->port(), request), 404);  // another client is served
}

}  // namespace
}  // namespace kelvora::test
