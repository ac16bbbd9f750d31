// The reference server under attack: deep and wide JSON, values no record can hold, bodies beyond
// the limit, slow clients, requests from a page in the user's browser, deletions and pages of
// another user, and sessions that should have ended.
#include "devserver/reference_server.h"
#include "server_calls.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace kelvora::test {
namespace {

// JSON text of a list nested `depth` levels deep.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Fixture whose server keeps its data in a file in a fresh folder for each test. SetUp() does not
// start the server, because a test first sets its limits, hooks or clock in `options` and then
// calls start(). Calling server.reset() and start() again reopens the same file, which is how the
// tests play a restart.
class ServerHardeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshTestFolder("kelvora-server-hardening");
    options.dataFile = (folder / "data.sqlite").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The users are added only when the data file does not know them yet. A second start() in a test
  // therefore finds the users, passwords and sessions the first one left, and does not put back
  // the password "sam-pass" after a test has changed it.
  void start() {
    server = std::make_unique<ReferenceServer>(options);
    if (!server->hasUser("ada")) {
      server->addUser("ada", "ada-pass", "Ada Admin", Role::Admin);
      server->addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
      server->addUser("sue", "sue-pass", "Sue Scorer", Role::Scorer);
    }
  }

  Answer post(const std::string& path, const std::string& token, const std::string& body) {
    return call(server->baseUrl(), "POST", path, body, {{"X-Kelvora-Session", token}});
  }

  // The head must end with a line break but without the blank line, since the length header and
  // the blank line are added here. The length is counted from the body, so an empty body is
  // announced as 0.
  std::string request(const std::string& head, const std::string& body = {}) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  std::filesystem::path folder;
  ReferenceServerOptions options;
  std::unique_ptr<ReferenceServer> server;
};

TEST_F(ServerHardeningTest, ValuesTheDataFileCouldNotReadBackAreRefused) {
  start();
  const std::string token = server->openSession("sam");
  // The value alone is 508 lists deep. Here it sits inside the request, the list of changes and
  // the change, 511 levels in all; in the page below it sits inside one object, 509 levels.
  const std::string deep = R"({"competition":"c1","since":0,"changes":[{"key":"meta","value":)" +
                           nested(508) + R"(,"time":"2025-04-05T09:30:00.000Z"}]})";
  EXPECT_EQ(post("/api/v1/sync", token, deep).status, 400);
  const std::string page =
      R"({"format":"kelvora-results","version":1,"slug":"dam","x":)" + nested(508) + "}";
  EXPECT_EQ(post("/api/publish.php", token, page).status, 400);
  // What is accepted is read back after a restart.
  const Json value = parseJson(nested(40));
  ASSERT_EQ(post("/api/v1/sync", token, toJsonText(syncBody("c1", 0, {change("x", value)}))).status,
            200);
  // The old server has to be gone before start() runs: assigning a new one would build it while
  // the old one still had the data file open.
  server.reset();
  start();
  // The whole competition is compared, so this also shows that the refused request above left no
  // "meta" behind.
  EXPECT_EQ(server->values("c1"), (Json{{"x", value}}));
}

TEST_F(ServerHardeningTest, BodiesAreNeverReadBeyondTheLimit) {
  start();
  // The head is left open, without length or blank line, so that each case can end it with framing
  // headers of its own.
  const std::string head =
      "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
      "\r\nContent-Type: application/json\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // The chunked body is complete and valid JSON, so its 411 is about the missing length alone.
  // 67108865 is 64 * 1024 * 1024 + 1, one byte over 64 MiB, and no body follows it: the answer has
  // to come from the announced number.
  const Case cases[] = {
      {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 411},
      {"compressed", head + "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd", 415},
      {"announced beyond the limit", head + "Content-Length: 67108865\r\n\r\n", 413},
      {"a length that is not a number", head + "Content-Length: 12x\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rawStatus(server->port(), c.request), c.status);
  }
  // The same head with a plain, correct length logs in, so the refusals above were due to the
  // framing and not to the rest of the head.
  EXPECT_EQ(rawStatus(server->port(), request(head, loginBody("sam", "sam-pass"))), 200);
}

TEST_F(ServerHardeningTest, OverWideJsonIsRefusedBeforeItIsBuilt) {
  start();
  std::string wide = R"({"competition":"c1","since":0,"changes":[],"x":{"k":0)";
  // Each name is different, k and then k0 to k199999, so that 200,001 members remain even where
  // equal names would be merged. The text is only two levels deep, which keeps any depth limit out
  // of the test.
  for (int i = 0; i < 200'000; ++i) wide += ",\"k" + std::to_string(i) + "\":0";
  wide += "}}";
  const Answer answer = post("/api/v1/sync", server->openSession("sam"), wide);
  EXPECT_EQ(answer.status, 400);
  // Status 400 could come from other checks as well; the message shows that it was the count of
  // members.
  EXPECT_NE(answer.body.value("error", "").find("too many members"), std::string::npos);
}

// A login waits in its password check, as a slow hash would; the server answers others meanwhile.
TEST_F(ServerHardeningTest, APasswordCheckHoldsUpNoOtherRequest) {
  std::mutex mutex;
  std::condition_variable changed;
  bool checking = false, release = false;
  // Runs inside the server's password check. It reports that the check has begun, then waits with
  // the mutex released, so that the test can take the mutex to look at `checking` and set
  // `release`. The limit of 20 s lets a failing test end instead of hanging.
  options.loginLimits.beforePasswordCheck = [&] {
    std::unique_lock lock(mutex);
    checking = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
  };
  start();
  const std::string token = server->openSession("sue");
  int loginStatus = 0;
  std::thread login([&] {
    loginStatus =
        call(server->baseUrl(), "POST", "/api/v1/login", loginBody("sam", "sam-pass")).status;
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return checking; }));
  }
  // `release` is still false here, so the login is still held in its check while this request is
  // answered.
  EXPECT_EQ(call(server->baseUrl(), "GET", "/api/v1/me", {}, {{"X-Kelvora-Session", token}}).status,
            200);
  {
    // The flag is changed under the mutex. Otherwise the change and its notification could fall
    // between the waiter's look at the flag and its sleep, and the waiter would sleep on until its
    // 20 s are over.
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  // The thread writes `loginStatus` without a lock; joining it first is what makes the read below
  // well ordered.
  login.join();
  EXPECT_EQ(loginStatus, 200);
}

// A socket that sends a piece of its request, then waits 50 ms for an answer, again and again.
// Gives the answer's status, or -1 when none came within the bound.
int dripUntilAnswered(int port, const std::string& start, const std::string& drop) {
  const int fd = connectTo(port);
  int status = -1;
  if (fd >= 0 && sendText(fd, start)) {
    // 200 rounds of 50 ms bound the wait at about 10 s.
    for (int i = 0; i < 200; ++i) {
      pollfd ready{fd, POLLIN, 0};
      // poll also reports a closed or failed connection as ready, so readStatus() may find no
      // answer here.
      if (::poll(&ready, 1, 50) > 0) {
        status = readStatus(fd);
        break;
      }
      if (!sendText(fd, drop)) break;
    }
  }
  ::close(fd);
  return status;
}

TEST_F(ServerHardeningTest, SlowClientsAreCutOffAtTheirDeadline) {
  // A piece arrives about every 50 ms, some six within each 300 ms deadline. The connection never
  // falls silent, so what is tested is the total time and not a pause.
  options.http.headerTimeout = std::chrono::milliseconds(300);
  options.http.bodyTimeout = std::chrono::milliseconds(300);
  start();
  const std::string head =
      "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
      "\r\nContent-Type: application/json\r\n";
  // Each drop is a complete header line, and the blank line that would end the head never comes.
  EXPECT_EQ(dripUntilAnswered(server->port(), head, "X-Drip: 1\r\n"), 408);
  // Here the head is complete and the body drips. One byte at the start and at most 200 more stay
  // far below the announced 10000, so the request cannot finish by itself.
  EXPECT_EQ(dripUntilAnswered(server->port(), head + "Content-Length: 10000\r\n\r\n{", " "), 408);
}

TEST_F(ServerHardeningTest, ClientsThatStallHoldUpNobodyElse) {
  start();
  const std::string token = server->openSession("sam");
  std::vector<int> stalled;
  for (int i = 0; i < 32; ++i) {
    const int fd = connectTo(server->port());
    ASSERT_GE(fd, 0);
    // The blank line is missing, so the server has to go on waiting for the rest of each head. The
    // sockets stay open until the real request below has been answered.
    sendText(fd, "GET /api/v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    stalled.push_back(fd);
  }
  httplib::Client client(server->baseUrl());
  // Bounds the wait, so that a server held up by the stalled connections fails the test after 3 s.
  client.set_read_timeout(std::chrono::seconds(3));
  const auto answer = client.Get("/api/v1/me", {{"X-Kelvora-Session", token}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  for (int fd : stalled) ::close(fd);
}

TEST_F(ServerHardeningTest, OnlyRequestsMeantForThisServerAreAnswered) {
  start();
  const std::string port = std::to_string(server->port());
  struct Case {
    std::string host;  // empty: no Host header
    std::string contentType;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, "application/json", 200},
      {"localhost:" + port, "application/json; charset=utf-8", 200},
      {"LOCALHOST:" + port, "Application/JSON", 200},
      {"localhost", "application/json", 200},
      {"evil.example:" + port, "application/json", 421},
      {"127.0.0.1.evil.example:" + port, "application/json", 421},
      {"127.0.0.1:1" + port, "application/json", 421},
      {"", "application/json", 421},
      {"127.0.0.1:" + port + "\r\nHost: 127.0.0.1:" + port, "application/json", 400},
      {"127.0.0.1:" + port, "text/plain", 415},
      {"127.0.0.1:" + port, "application/x-www-form-urlencoded", 415},
      {"127.0.0.1:" + port, "", 415},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " / " + c.contentType);
    std::string head = "POST /api/v1/login HTTP/1.1\r\n";
    // An empty field leaves the header out altogether, which is a different case from sending it
    // with no value.
    if (!c.host.empty()) head += "Host: " + c.host + "\r\n";
    if (!c.contentType.empty()) head += "Content-Type: " + c.contentType + "\r\n";
    EXPECT_EQ(rawStatus(server->port(), request(head, loginBody("sam", "sam-pass"))), c.status);
  }
}

TEST_F(ServerHardeningTest, OnlyAnAdminOrTheCreatorDeletes) {
  start();
  const std::string ada = server->openSession("ada"), sam = server->openSession("sam"),
                    sue = server->openSession("sue");
  struct Case {
    const std::string& by;
    int status;
  };
  // Sam creates the competition and the page in every round, so these are another scorer, the
  // creator and an admin.
  const Case cases[] = {{sue, 403}, {sam, 200}, {ada, 200}};
  int number = 0;
  for (const Case& c : cases) {
    // The trace shows the number before it is raised: trace 0 belongs to "c1" and "page-1".
    SCOPED_TRACE(number);
    const std::string id = "c" + std::to_string(++number);
    const std::string slug = "page-" + std::to_string(number);
    // The revision given to syncBody() follows the changes already accepted: 0 to create, 1 after
    // "meta", 2 after "x". Each round uses a new id and starts at 0 again.
    ASSERT_EQ(post("/api/v1/sync", sam, toJsonText(syncBody(id, 0, {change("meta", meta(id, ""))})))
                  .status,
              200);
    ASSERT_EQ(post("/api/publish.php", sam,
                   toJsonText(Json{{"format", "kelvora-results"}, {"version", 1}, {"slug", slug}}))
                  .status,
              200);
    // Another scorer may edit, but not delete.
    EXPECT_EQ(post("/api/v1/sync", c.by, toJsonText(syncBody(id, 1, {change("x", 1)}))).status,
              200);
    EXPECT_EQ(
        post("/api/v1/sync", c.by, toJsonText(syncBody(id, 2, {change("deleted", true)}))).status,
        c.status);
    // This relies on competitions() listing this round's competition last, and on a deleted one
    // staying in the list with a "deleted" entry.
    EXPECT_EQ(server->competitions().back().contains("deleted"), c.status == 200);
    EXPECT_EQ(call(server->baseUrl(), "DELETE", "/api/publish.php?slug=" + slug, {},
                   {{"X-Kelvora-Session", c.by}})
                  .status,
              c.status);
    EXPECT_EQ(server->publishedDocument(slug).has_value(), c.status != 200);
  }
}

TEST_F(ServerHardeningTest, ANewPasswordEndsTheUsersSessions) {
  start();
  const std::string sam = server->openSession("sam"), sue = server->openSession("sue");
  auto me = [&](const std::string& token) {
    return call(server->baseUrl(), "GET", "/api/v1/me", {}, {{"X-Kelvora-Session", token}}).status;
  };
  server->setPassword("sam", "sam-pass");  // the same password, as at every development start
  EXPECT_EQ(me(sam), 200);
  server->setPassword("sam", "new-pass");
  EXPECT_EQ(me(sam), 401);
  EXPECT_EQ(me(sue), 200);
  // start() finds the users in the data file and adds none, so both answers below depend on what
  // was stored: Sam's ended session and Sue's live one.
  server.reset();
  start();  // and it stays ended
  EXPECT_EQ(me(sam), 401);
  EXPECT_EQ(me(sue), 200);
}

TEST_F(ServerHardeningTest, SessionsEndAfterATimeOfDisuse) {
  // A fixed time, 50 years of 365 days after the epoch. The hook reads `now` by reference, so the
  // test moves the server's clock by changing the variable and never has to sleep.
  auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  options.loginLimits.wallClock = [&now] { return now; };
  options.loginLimits.sessionIdle = std::chrono::hours(2);
  start();
  auto me = [&](const std::string& token) {
    return call(server->baseUrl(), "GET", "/api/v1/me", {}, {{"X-Kelvora-Session", token}}).status;
  };
  const std::string token = server->openSession("sam");
  // With a limit of 120 minutes, 119 is just inside it and 121 just beyond. After three rounds 357
  // minutes have passed since the session was opened, so it can only be alive because each use
  // renewed it.
  for (int use = 0; use < 3; ++use) {  // each use keeps it alive for the next two hours
    now += std::chrono::minutes(119);
    EXPECT_EQ(me(token), 200);
  }
  server.reset();
  now += std::chrono::minutes(119);
  start();  // the last use was kept across the restart
  EXPECT_EQ(me(token), 200);
  now += std::chrono::minutes(121);
  EXPECT_EQ(me(token), 401);

  // A last use that lies ahead of a clock put right does not hold the session open.
  const std::string later = server->openSession("sam");
  now += std::chrono::hours(1);
  EXPECT_EQ(me(later), 200);
  // The last use now lies a year ahead. If it stayed recorded that way, the session would still be
  // open after the 121 minutes below; the use in between has to replace it with the earlier time.
  now -= std::chrono::hours(24 * 365);
  EXPECT_EQ(me(later), 200);  // the use counts as now
  now += std::chrono::minutes(121);
  EXPECT_EQ(me(later), 401);
}

// One value no record can hold would make the competition unreadable on every other device.
TEST_F(ServerHardeningTest, ValuesTheirKeysCannotHoldAreRefusedWhole) {
  start();
  const std::string token = server->openSession("sam");
  // Puts the competition in place with rules that can be read. The loop needs its revision to
  // exist and compares the stored rules with these after each refusal.
  ASSERT_EQ(post("/api/v1/sync", token,
                 toJsonText(syncBody(
                     "c1", 0, {change("meta", meta("Vaal", "")), change("rules", ruleSet())})))
                .status,
            200);
  // Still an object with a "structure", but with two of its members gone, so a check of the outer
  // type alone would let it through.
  Json unreadableRules = ruleSet();
  unreadableRules["structure"].erase("rotation");
  unreadableRules["structure"].erase("zones");
  struct Case {
    const char* key;
    Json value;
    int status;
  };
  // The refused cases come first, while the stored rules and meta are still those from above. Null
  // is refused for "rules" and "meta" but accepted for a team.
  const Case cases[] = {
      {"rules", 5, 400},
      {"rules", "Senior", 400},
      {"rules", unreadableRules, 400},
      {"rules", nullptr, 400},
      {"meta", Json::array(), 400},
      {"meta", {{"name", 7}}, 400},
      {"meta", {{"name", "Dam"}, {"competition", "x"}}, 400},
      {"meta", nullptr, 400},
      {"draw", Json::object(), 400},
      {"team:t1", "Alpha", 400},
      {"team:t1", {{"name", "Alpha"}, {"_o", "first"}}, 400},
      {"angler:a1", Json::array(), 400},
      {"heavy:h1", 2.5, 400},
      {"day:1", true, 400},
      {"catch:1:a1", 3, 400},
      {"pen:1:a1", "2", 400},
      {"tpen:1:t1", Json::object(), 400},
      {"bonus:1:t1", 1, 400},
      {"deleted", "yes", 400},
      // What the program itself sends.
      {"rules", ruleSet(), 200},
      {"meta", meta("Dam", "5 April"), 200},
      {"draw", Json::array({{{"A", {"t1", ""}}}}), 200},
      {"team:t1", {{"id", "t1"}, {"name", "Alpha"}, {"_o", 0}}, 200},
      {"day:1", {{"day", 1}, {"subZones", Json::array()}}, 200},
      {"catch:1:a1", {{"fish", 3}, {"weightKg", 2.5}}, 200},
      {"pen:1:a1", 1.5, 200},
      {"bonus:1:t1", false, 200},
      {"team:t1", nullptr, 200},
      {"later:kind", 5, 200},  // a kind of key this version does not know
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + toJsonText(c.value));
    // Read anew in each round, because accepted cases raise the revision. The good change stands
    // first in the request, so a server that stored changes one by one would already have kept it
    // on reaching the bad one, and the revision would show it.
    const auto before = server->revision("c1");
    // Refused whole: the good change beside it is not kept either.
    const Answer answer =
        post("/api/v1/sync", token,
             toJsonText(syncBody("c1", *before, {change("pen:2:a9", 1), change(c.key, c.value)})));
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 400) {
      EXPECT_EQ(server->revision("c1"), before);
      EXPECT_EQ(server->values("c1").at("rules"), ruleSet());
    }
  }
}

TEST_F(ServerHardeningTest, APageIsPublishedOverOnlyByItsPublisherOrAnAdmin) {
  start();
  const std::string ada = server->openSession("ada"), sam = server->openSession("sam"),
                    sue = server->openSession("sue");
  auto publish = [&](const std::string& by, const std::string& slug, const std::string& name) {
    return post("/api/publish.php", by,
                toJsonText(Json{
                    {"format", "kelvora-results"}, {"version", 1}, {"slug", slug}, {"name", name}}))
        .status;
  };
  ASSERT_EQ(publish(ada, "admin-page", "By Ada"), 200);
  ASSERT_EQ(publish(sam, "sam-page", "By Sam"), 200);
  struct Case {
    const std::string& by;
    const char* slug;
    int status;
  };
  const Case cases[] = {
      {sam, "admin-page", 403},
      {sue, "sam-page", 403},
      {sam, "sam-page", 200},
      {ada, "sam-page", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slug) + " " + std::to_string(c.status));
    // A copy taken before the attempt, so that a refusal can be checked against the whole document
    // and not just its name.
    const Json before = *server->publishedDocument(c.slug);
    EXPECT_EQ(publish(c.by, c.slug, "Replaced"), c.status);
    EXPECT_EQ(server->publishedDocument(c.slug)->at("name") == "Replaced", c.status == 200);
    if (c.status == 403) {
      EXPECT_EQ(*server->publishedDocument(c.slug), before);
      // The public page is fetched as well, without a session: a refused text must show up neither
      // in the stored document nor in what visitors are served.
      EXPECT_EQ(call(server->baseUrl(), "GET", std::string("/c/") + c.slug).text.find("Replaced"),
                std::string::npos);
    }
  }
  // The admin's publishing over it leaves the page its publisher's.
  EXPECT_EQ(call(server->baseUrl(), "DELETE", "/api/publish.php?slug=sam-page", {},
                 {{"X-Kelvora-Session", sam}})
                .status,
            200);
}

}  // namespace
}  // namespace kelvora::test
