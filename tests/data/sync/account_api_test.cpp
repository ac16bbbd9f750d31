// The account and sync API against the reference server: answers, error kinds, headers, addresses,
// time-outs and redirects.
#include "data/sync/account_api.h"

#include "devserver/reference_server.h"
#include "support/await_call.h"
#include "support/closed_port.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::awaitCall;
using test::ReferenceServer;
using test::Role;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// {"ok":true,"k0":0,...}: an object of `members` members.
std::string wideAnswer(int members) {
  // "ok" is the first member, so the loop starts at 1: wideAnswer(3) gives
  // {"ok":true,"k1":0,"k2":0}.
  std::string text = R"({"ok":true)";
  for (int i = 1; i < members; ++i) text += ",\"k" + std::to_string(i) + "\":0";
  return text + "}";
}

// {"ok":true,"a":[[...]]} with `depth` levels in all.
std::string deepAnswer(int depth) {
  // The outer object counts as one level, so deepAnswer(3) holds two nested arrays and
  // deepAnswer(65) holds 64.
  return R"({"ok":true,"a":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

constexpr char kUnreadable[] =
    "The server's answer nests too deeply or lists too many fields in one object to be read.";

TEST(ApiAddress, TrailingSlashesGoAndAPathStays) {
  struct Case {
    const char* site;
    const char* address;
  };
  // The slashes are trimmed only at the end, so the "/kelvora" of a site below a path stays in
  // front of the API's own path.
  const Case cases[] = {
      {"https://example.org", "https://example.org/api/v1/me"},
      {"https://example.org/", "https://example.org/api/v1/me"},
      {"https://example.org///", "https://example.org/api/v1/me"},
      {"https://example.org/kelvora//", "https://example.org/kelvora/api/v1/me"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apiAddress(QString::fromUtf8(c.site), QStringLiteral("me")).toStdString(), c.address)
        << c.site;
  }
}

// Fixture with a reference server of its own for each test and a client that talks to it. Its
// session is ready for use without a login call, so a fault in apiLogin() does not spread to the
// other tests.
class AccountApiTest : public ::testing::Test {
 protected:
  AccountApiTest() {
    server.addUser("sam", "secret", "Sam", Role::Scorer);
    // The user in this session has just an id. The name "Sam" that tests see in an answer must
    // therefore have come from the server.
    session = Session{qs(server.openSession("sam")), *User::fromJson(Json{{"id", "u1"}}),
                      qs(server.baseUrl())};
  }

  // Callers have to name T, because it cannot be deduced from a lambda that still has to be
  // converted to std::function.
  template <typename T>
  ApiResult<T> await(const std::function<void(ApiCallback<T>)>& call) {
    return awaitCall<ApiResult<T>>(call);
  }

  // The plain call with which tests check whether a session, an address or a prepared answer
  // works. The session is a parameter so that they can pass a changed copy.
  ApiResult<User> me(const Session& who) {
    return await<User>([&](ApiCallback<User> done) { apiMe(client, who, std::move(done)); });
  }

  // The client is declared after the server and the clock it uses, so it is destroyed before them.
  ReferenceServer server;
  test::ManualClock clock;
  HttpClient client{clock};
  Session session;
};

TEST_F(AccountApiTest, LoginGivesASessionForTheSiteWithoutItsTrailingSlashes) {
  const QString site = qs(server.baseUrl()) + QStringLiteral("//");
  const ApiResult<Session> login = await<Session>([&](ApiCallback<Session> done) {
    apiLogin(client, site, QStringLiteral("sam"), QStringLiteral("secret"), std::move(done));
  });
  ASSERT_TRUE(login.ok()) << login.error().message.toStdString();
  EXPECT_FALSE(login.value().token.isEmpty());
  EXPECT_EQ(login.value().user.name(), QStringLiteral("Sam"));
  EXPECT_EQ(login.value().user.role(), QStringLiteral("scorer"));
  // The session must hold the trimmed address, as later calls build theirs from it.
  EXPECT_EQ(login.value().site, qs(server.baseUrl()));

  const test::LoggedRequest sent = server.requestsTo("/api/v1/login").back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.json(), (Json{{"username", "sam"}, {"password", "secret"}, {"device", "Kelvora"}}));
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  // There is no session yet at this point, so the header must be missing and not merely empty.
  EXPECT_FALSE(sent.header("X-Kelvora-Session"));

  // The new session works, and logging out ends it on the server.
  EXPECT_TRUE(me(login.value()).ok());
  const ApiResult<Json> logout = await<Json>(
      [&](ApiCallback<Json> done) { apiLogout(client, login.value(), std::move(done)); });
  ASSERT_TRUE(logout.ok());
  EXPECT_EQ(server.requestsTo("/api/v1/logout").back().body, "{}");
  // The same token worked just before the logout, so this refusal shows that the server itself has
  // ended the session.
  EXPECT_EQ(me(login.value()).error().kind, ApiErrorKind::Auth);
}

TEST_F(AccountApiTest, WrongPasswordAndTooManyAttemptsKeepTheServersMessage) {
  server.addUser("kim", "right", "Kim", Role::Viewer);
  auto login = [&](const char* password) {
    return await<Session>([&](ApiCallback<Session> done) {
      apiLogin(client, qs(server.baseUrl()), QStringLiteral("kim"), QString::fromLatin1(password),
               std::move(done));
    });
  };
  const ApiResult<Session> wrong = login("wrong");
  EXPECT_EQ(wrong.error().kind, ApiErrorKind::Auth);
  EXPECT_EQ(wrong.error().message, QStringLiteral("Wrong user name or password."));
  // With the attempt above this makes six wrong passwords. After them even the right one is
  // refused, with TooMany instead of Auth.
  for (int i = 0; i < 5; ++i) login("wrong");
  EXPECT_EQ(login("right").error().kind, ApiErrorKind::TooMany);
}

TEST_F(AccountApiTest, MeSendsTheSessionTokenToTheSite) {
  // A session whose site still has slashes at its end must reach the same path, so the trimming
  // cannot be left to the login alone.
  session.site += QStringLiteral("///");
  const ApiResult<User> user = me(session);
  ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
  EXPECT_EQ(user.value().name(), QStringLiteral("Sam"));
  // Exactly one request also rules out a silent second try.
  ASSERT_EQ(server.requestsTo("/api/v1/me").size(), 1u);
  const test::LoggedRequest sent = server.requestsTo("/api/v1/me").back();
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.header("X-Kelvora-Session"), session.token.toStdString());
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_TRUE(sent.body.empty());
}

TEST_F(AccountApiTest, AnEmptyTokenSendsNoSessionHeader) {
  session.token.clear();
  EXPECT_EQ(me(session).error().kind, ApiErrorKind::Auth);
  EXPECT_FALSE(server.requestsTo("/api/v1/me").back().header("X-Kelvora-Session"));
}

TEST_F(AccountApiTest, FailedAnswersAreClassifiedInOrder) {
  struct Case {
    int status;
    std::string body;
    ApiErrorKind kind;
    const char* message;
  };
  // The status is judged before the body: 401, 403 and 429 have kinds of their own, and the
  // {"ok":true} in the 403 answer changes nothing. The message is the server's "error" text where
  // there is one to read, else a fixed word or "HTTP" with the status. The last case shows the
  // same order, since a body too wide to read still gives Auth when the status is 401.
  const Case cases[] = {
      {401, "{}", ApiErrorKind::Auth, "auth"},
      {401, R"({"ok":false,"error":"Session over"})", ApiErrorKind::Auth, "Session over"},
      {403, R"({"ok":true})", ApiErrorKind::Forbidden, "forbidden"},
      {429, R"({"error":"Slow down"})", ApiErrorKind::TooMany, "Slow down"},
      {500, "<html>Internal error</html>", ApiErrorKind::Server, "HTTP 500"},
      {503, R"({"ok":false,"error":"Maintenance"})", ApiErrorKind::Server, "Maintenance"},
      {200, R"({"ok":false,"error":"Broken"})", ApiErrorKind::Server, "Broken"},
      {200, R"({"ok":false})", ApiErrorKind::Server, "HTTP 200"},
      {200, "not json", ApiErrorKind::Server, "HTTP 200"},
      {200, R"([true])", ApiErrorKind::Server, "HTTP 200"},
      {200, "", ApiErrorKind::Server, "HTTP 200"},
      // A redirect is never followed, and its body is not believed.
      {302, R"({"ok":true,"error":"moved"})", ApiErrorKind::Server, "HTTP 302"},
      // Read, these would take the window's thread for seconds or its stack.
      {200, wideAnswer(10001), ApiErrorKind::Server, kUnreadable},
      {200, deepAnswer(65), ApiErrorKind::Server, kUnreadable},
      {401, wideAnswer(10001), ApiErrorKind::Auth, "auth"},
  };
  for (const Case& c : cases) {
    // The prepared answer serves one request, so it is set again before the call in every case.
    server.failNext(1, c.status, c.body, "/api/v1/me");
    const ApiResult<User> answer = me(session);
    ASSERT_FALSE(answer.ok()) << c.status << " " << c.body;
    EXPECT_EQ(answer.error().kind, c.kind) << c.status << " " << c.body;
    EXPECT_EQ(answer.error().message.toStdString(), c.message) << c.status << " " << c.body;
    // Only the server's own words are shown as they came; the rest is the client's detail.
    const bool serverWords =
        c.status != 302 && c.body.find(std::string("\"") + c.message + "\"") != std::string::npos;
    // The message counts as the server's own if the body holds it in quotes. "Slow down" is found
    // in {"error":"Slow down"}, while "HTTP 200" does not occur in "not json".
    EXPECT_EQ(answer.error().fromServer, serverWords) << c.status << " " << c.body;
  }
}

TEST_F(AccountApiTest, ARedirectToAnotherHostIsNotFollowed) {
  // Followed, the session token would reach the other host and the answer would look fine.
  for (int status : {301, 302, 307, 308}) {
    test::RedirectServer redirect(status, server.baseUrl());
    // Emptied in each round, so that the count at the end covers this redirect alone.
    server.clearRequests();
    // The copy keeps a token that the real server would accept, so a followed redirect would
    // succeed and be noticed.
    Session elsewhere = session;
    elsewhere.site = qs(redirect.baseUrl());
    const ApiResult<User> answer = me(elsewhere);
    ASSERT_FALSE(answer.ok()) << status;
    EXPECT_EQ(answer.error().kind, ApiErrorKind::Server);
    EXPECT_EQ(answer.error().message, QStringLiteral("HTTP %1").arg(status));
    EXPECT_EQ(redirect.requestCount(), 1);
    EXPECT_EQ(server.requestCount(), 0u) << status;
  }
}

TEST_F(AccountApiTest, NoAnswerIsOffline) {
  // A short limit keeps the unanswered request below from holding up the test.
  client.setIdleTimeoutMs(300);
  Session refused = session;
  // First way to get no answer: nothing accepts the connection. The two below are a server that
  // went down and one that takes the request but holds back its answer.
  refused.site = QStringLiteral("http://127.0.0.1:%1").arg(test::refusingPort());
  const ApiResult<User> atRefusedPort = me(refused);
  EXPECT_EQ(atRefusedPort.error().kind, ApiErrorKind::Offline);
  EXPECT_FALSE(atRefusedPort.error().message.isEmpty());

  server.goDown();
  EXPECT_EQ(me(session).error().kind, ApiErrorKind::Offline);
  server.comeBack();

  server.holdAnswers("/api/v1/me");
  const ApiResult<User> hung = me(session);
  // Released before the checks, because the last call of the test needs a server that answers
  // again.
  server.releaseAnswers();
  EXPECT_EQ(hung.error().kind, ApiErrorKind::Offline);
  // The limit of 300 ms is reported as 1 s, not as 0.
  EXPECT_EQ(hung.error().message, QStringLiteral("The server did not answer within 1 s."));
  // A server that answers again is reached at once.
  EXPECT_TRUE(me(session).ok());
}

TEST_F(AccountApiTest, SyncAndTheCompetitionsList) {
  const Json change{{"key", "meta"},
                    {"value",
                     {{"name", "Vaal"},
                      {"createdAt", "2025-04-01T08:00:00.000Z"},
                      {"competition", {{"name", "Vaal"}, {"dates", "5 April 2025"}}}}},
                    {"time", "2025-04-05T09:30:00.000Z"}};
  const ApiResult<Json> synced = await<Json>([&](ApiCallback<Json> done) {
    apiSync(client, session, "c1", 0, Json::array({change}), std::move(done));
  });
  ASSERT_TRUE(synced.ok()) << synced.error().message.toStdString();
  // The change is the first one this server gets for "c1", so the revision goes from 0 to 1.
  EXPECT_EQ(synced.value()["rev"], 1);
  const test::LoggedRequest sent = server.requestsTo("/api/v1/sync").back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.json(), (Json{{"competition", "c1"}, {"since", 0}, {"changes", {change}}}));
  EXPECT_EQ(sent.header("X-Kelvora-Session"), session.token.toStdString());

  // The list is read back from what the sync above stored, so the two calls have to stay in this
  // order.
  const auto list = await<std::vector<RemoteCompetition>>(
      [&](ApiCallback<std::vector<RemoteCompetition>> done) {
        apiCompetitions(client, session, std::move(done));
      });
  ASSERT_TRUE(list.ok()) << list.error().message.toStdString();
  ASSERT_EQ(list.value().size(), 1u);
  const RemoteCompetition& entry = list.value().front();
  EXPECT_EQ(entry.id, "c1");
  EXPECT_EQ(entry.name, "Vaal");
  EXPECT_EQ(entry.rev, 1);
  // The dates come from the "competition" object nested in the change's value.
  EXPECT_EQ(entry.dates, "5 April 2025");
  EXPECT_FALSE(entry.deleted);
  // The test sets no expected time here and checks only that the entry has one.
  EXPECT_FALSE(entry.updatedAt.empty());
}

TEST_F(AccountApiTest, AnAnswerWithoutWhatTheCallNeedsIsAServerError) {
  // The answer passes the checks on status and "ok", but has no list. It must become an error and
  // not an empty list, which would look as if there were no competitions.
  server.failNext(1, 200, R"({"ok":true})", "/api/v1/competitions");
  const auto list = await<std::vector<RemoteCompetition>>(
      [&](ApiCallback<std::vector<RemoteCompetition>> done) {
        apiCompetitions(client, session, std::move(done));
      });
  EXPECT_EQ(list.error().kind, ApiErrorKind::Server);

  // A token without a user is not enough for a session, so the login must fail as a whole.
  server.failNext(1, 200, R"({"ok":true,"token":"t"})", "/api/v1/login");
  const ApiResult<Session> login = await<Session>([&](ApiCallback<Session> done) {
    apiLogin(client, qs(server.baseUrl()), QStringLiteral("sam"), QStringLiteral("secret"),
             std::move(done));
  });
  EXPECT_EQ(login.error().kind, ApiErrorKind::Server);
}

}  // namespace
}  // namespace kelvora
