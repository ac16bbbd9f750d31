// The publish API against the reference server: which credentials are sent where, the endpoint,
// the requests, and every failure mapped to its key.
#include "data/publish/publish_api.h"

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

// The result of User::fromJson is dereferenced unchecked, so this JSON must remain one that it
// accepts. The default token is the value the header cases below expect to see sent.
Session sessionFor(const QString& site, const QString& token = QStringLiteral("session-token")) {
  return Session{token, *User::fromJson(Json{{"id", "u1"}, {"role", "scorer"}}), site};
}

// Only the slug varies, since it is the key under which the tests look the document up on the
// server and remove it again.
Json sampleDocument(const std::string& slug) {
  return Json{{"format", "kelvora-results"}, {"version", 1},   {"slug", slug},
              {"name", "Vaal Oewer"},        {"teams", Json::array()}};
}

TEST(PublishEndpoint, TrailingSlashesGoAndAPathStays) {
  struct Case {
    const char* site;
    const char* endpoint;
  };
  const Case cases[] = {
      {"https://example.org", "https://example.org/api/publish.php"},
      {"https://example.org/", "https://example.org/api/publish.php"},
      {"https://example.org///", "https://example.org/api/publish.php"},
      {"https://example.org/kelvora", "https://example.org/kelvora/api/publish.php"},
      {"https://example.org/kelvora//", "https://example.org/kelvora/api/publish.php"},
  };
  for (const Case& c : cases) {
    const PublishSettings settings{QString::fromUtf8(c.site), {}};
    EXPECT_EQ(publishEndpoint(settings).toStdString(), c.endpoint) << c.site;
  }
  // The public page address trims the site in the same way, then adds "/c/" and the slug.
  EXPECT_EQ(publicPageAddress({QStringLiteral("https://example.org/k/"), {}},
                              QStringLiteral("vaal-1234abcd")),
            QStringLiteral("https://example.org/k/c/vaal-1234abcd"));
}

// The order of choice under test: an upload token that is not blank after trimming wins; otherwise
// the session token is used, but only if the session's site and the configured one are the same
// server and path; otherwise the call is refused with a key that says why.
TEST(PublishAuthHeader, UploadTokenFirstThenTheSessionOfTheSameServer) {
  const QString site = QStringLiteral("https://example.org");
  struct Case {
    const char* name;
    const char* siteUrl;
    const char* token;
    std::optional<Session> session;
    std::optional<HttpHeader> header;  // none: refused
    // Read only by the cases without a header. Those that leave it out expect NoToken, so only the
    // OtherSite cases have to name it.
    PublishErrorKey refusal = PublishErrorKey::NoToken;
  };
  const Case cases[] = {
      {"upload token alone", "https://example.org", "up", std::nullopt,
       HttpHeader("X-Kelvora-Token", "up")},
      {"upload token trimmed, beats the session", "https://example.org", "  up \t",
       sessionFor(site), HttpHeader("X-Kelvora-Token", "up")},
      {"spaces only count as none", "https://example.org", "   ", sessionFor(site),
       HttpHeader("X-Kelvora-Session", "session-token")},
      {"same server written differently", "HTTPS://Example.org:443//", "", sessionFor(site),
       HttpHeader("X-Kelvora-Session", "session-token")},
      {"nothing at all", "https://example.org", "", std::nullopt, std::nullopt},
      {"session without token", "https://example.org", "", sessionFor(site, QString()),
       std::nullopt},
      // The session token belongs to its own server and goes nowhere else.
      {"session of another host", "https://elsewhere.example", "", sessionFor(site), std::nullopt,
       PublishErrorKey::OtherSite},
      {"session of another scheme", "http://example.org", "", sessionFor(site), std::nullopt,
       PublishErrorKey::OtherSite},
      {"session of another port", "https://example.org:8443", "", sessionFor(site), std::nullopt,
       PublishErrorKey::OtherSite},
      {"session of another path", "https://example.org/other", "", sessionFor(site), std::nullopt,
       PublishErrorKey::OtherSite},
  };
  for (const Case& c : cases) {
    const PublishSettings settings{QString::fromUtf8(c.siteUrl), QString::fromUtf8(c.token)};
    const PublishResult<HttpHeader> header = publishAuthHeader(settings, c.session);
    if (c.header) {
      // ASSERT rather than EXPECT, because the next line takes the value out of the result and may
      // do so only on success.
      ASSERT_TRUE(header.ok()) << c.name;
      EXPECT_EQ(header.value(), *c.header) << c.name;
    } else {
      ASSERT_FALSE(header.ok()) << c.name;
      EXPECT_EQ(header.error().key, c.refusal) << c.name;
      // Told where the session belongs, the user can tell which address to use.
      EXPECT_EQ(header.error().message,
                c.refusal == PublishErrorKey::OtherSite ? site : QStringLiteral("publishNoToken"))
          << c.name;
    }
  }
}

// Runs the publish calls against a live ReferenceServer. The helpers read settings and session at
// the moment of the call, so a test changes these members and calls again to try other credentials
// or another address. By default no upload token is set and the scorer's session is used.
class PublishApiTest : public ::testing::Test {
 protected:
  PublishApiTest() {
    server.addUser("sam", "secret", "Sam", Role::Scorer);
    server.addUser("vic", "secret", "Vic", Role::Viewer);
    server.addUploadToken("upload-sam", "sam");
    // The added slash makes the configured address differ in text from the session's site, so the
    // tests that use the session also rely on the two being recognised as the same server.
    settings.siteUrl = qs(server.baseUrl()) + QStringLiteral("/");
    session = sessionFor(qs(server.baseUrl()), qs(server.openSession("sam")));
  }

  // This method shares its name with the namespace test. Qualified names such as
  // test::LoggedRequest still work inside the fixture, because lookup of a name before :: ignores
  // functions.
  PublishResult<Json> test() {
    return awaitCall<PublishResult<Json>>([&](PublishCallback<Json> done) {
      testPublishConnection(client, settings, session, std::move(done));
    });
  }
  PublishResult<Json> publish(const Json& document) {
    return awaitCall<PublishResult<Json>>([&](PublishCallback<Json> done) {
      publishResults(client, settings, session, document, std::move(done));
    });
  }
  PublishResult<Json> unpublish(const QString& slug) {
    return awaitCall<PublishResult<Json>>([&](PublishCallback<Json> done) {
      unpublishResults(client, settings, session, slug, std::move(done));
    });
  }

  ReferenceServer server;
  // Must stay above client, which is constructed with it: members are built in order of
  // declaration and destroyed in reverse.
  test::ManualClock clock;
  HttpClient client{clock};
  PublishSettings settings;
  std::optional<Session> session;
};

TEST_F(PublishApiTest, TestConnectionWithTheSessionOrTheUploadToken) {
  ASSERT_TRUE(test().ok());
  test::LoggedRequest sent = server.requestsTo("/api/publish.php").back();
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("X-Kelvora-Session"), session->token.toStdString());
  EXPECT_FALSE(sent.header("X-Kelvora-Token"));

  // The session stays set, so this half also shows that the upload token takes precedence and that
  // only one of the two credentials is ever sent with a request.
  settings.token = QStringLiteral("upload-sam");
  ASSERT_TRUE(test().ok());
  sent = server.requestsTo("/api/publish.php").back();
  EXPECT_EQ(sent.header("X-Kelvora-Token"), "upload-sam");
  EXPECT_FALSE(sent.header("X-Kelvora-Session"));
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
}

TEST_F(PublishApiTest, PublishSendsTheDocumentAndUnpublishRemovesIt) {
  const Json document = sampleDocument("vaal-oewer-1234abcd");
  const PublishResult<Json> published = publish(document);
  ASSERT_TRUE(published.ok()) << published.error().message.toStdString();
  const test::LoggedRequest sent = server.requestsTo("/api/publish.php").back();
  EXPECT_EQ(sent.method, "POST");
  // Compared as text, so the body has to be exactly what toJsonText gives; the check on
  // publishedDocument then compares the parsed value the server kept.
  EXPECT_EQ(sent.body, toJsonText(document));
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(server.publishedDocument("vaal-oewer-1234abcd"), document);

  ASSERT_TRUE(unpublish(QStringLiteral("vaal-oewer-1234abcd")).ok());
  EXPECT_EQ(server.requestsTo("/api/publish.php").back().method, "DELETE");
  EXPECT_EQ(server.requestsTo("/api/publish.php").back().query, "slug=vaal-oewer-1234abcd");
  EXPECT_FALSE(server.publishedDocument("vaal-oewer-1234abcd"));
}

TEST_F(PublishApiTest, TheSlugIsPercentEncodedAsAComponent) {
  // Letters, digits and _.~!*'()- pass unchanged. Everything else is encoded byte by byte in
  // UTF-8: the space becomes %20 and not +, "ç" becomes the two bytes %C3%A7, and a literal %
  // becomes %25. Left as they are, & and # would cut the slug short. The result is ignored because
  // only the logged query matters here.
  unpublish(QStringLiteral("a b/ç?&=#+%_.~!*'()-"));
  EXPECT_EQ(server.requestsTo("/api/publish.php").back().query,
            "slug=a%20b%2F%C3%A7%3F%26%3D%23%2B%25_.~!*'()-");
}

TEST_F(PublishApiTest, WithoutCredentialsNothingLeavesTheMachine) {
  // Two spaces count as no upload token, so both cases fall through to the session. The address
  // itself is the server's own and valid, which leaves the credentials as the only ground for
  // refusal.
  const PublishSettings bare{settings.siteUrl, QStringLiteral("  ")};
  const struct {
    std::optional<Session> who;
    PublishErrorKey key;
    QString message;
  } cases[] = {
      {std::nullopt, PublishErrorKey::NoToken, QStringLiteral("publishNoToken")},
      // Logged in elsewhere: the session token goes nowhere else, and the user is told where.
      {sessionFor(QStringLiteral("https://other.example"), session->token),
       PublishErrorKey::OtherSite, QStringLiteral("https://other.example")},
  };
  for (const auto& c : cases) {
    const auto answer = awaitCall<PublishResult<Json>>([&](PublishCallback<Json> done) {
      publishResults(client, bare, c.who, sampleDocument("x-1"), std::move(done));
    });
    EXPECT_EQ(answer.error().key, c.key);
    EXPECT_EQ(answer.error().message, c.message);
  }
  // The log must be empty: both refusals are decided before a request is made, not by the server's
  // answer.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(PublishApiTest, TokensTravelOnlyOverHttpsOrToThisComputer) {
  const struct {
    const char* site;
    PublishErrorKey key;
  } cases[] = {
      {"http://kelvora.example.org", PublishErrorKey::NotHttps},
      {"kelvora.example.org", PublishErrorKey::BadAddress},
      {"https://", PublishErrorKey::BadAddress},
  };
  for (const auto& c : cases) {
    // Whatever credentials there are, the address is what is wrong.
    for (const char* token : {"upload-sam", ""}) {
      settings.siteUrl = QString::fromLatin1(c.site);
      settings.token = QString::fromLatin1(token);
      // This session belongs to yet another server. If credentials were checked before the
      // address, the empty token would give OtherSite here instead of the expected key.
      session =
          sessionFor(QStringLiteral("https://other.example"), QStringLiteral("session-token"));
      const PublishResult<Json> answer = publish(sampleDocument("vaal-1"));
      ASSERT_FALSE(answer.ok()) << c.site << " " << token;
      EXPECT_EQ(answer.error().key, c.key) << c.site << " " << token;
    }
  }
}

TEST_F(PublishApiTest, FailuresMapToTheirKeys) {
  struct Case {
    int status;
    std::string body;
    PublishErrorKey key;
    const char* message;
  };
  // 401 and 403 give BadToken whatever the body says, even {"ok":true}. Otherwise the message is
  // the body's "error" text if there is one, or "HTTP" and the status. An empty 200 or an HTML 404
  // means that no such API lives there, hence NotKelvora, while an HTML 500 stays a Server error.
  // The last case nests 64 arrays inside the object, 65 levels in all.
  const Case cases[] = {
      {401, R"({"ok":false,"error":"Token?"})", PublishErrorKey::BadToken, "publishBadToken"},
      {403, R"({"ok":true})", PublishErrorKey::BadToken, "publishBadToken"},
      {429, R"({"ok":false,"error":"Slow down"})", PublishErrorKey::Server, "Slow down"},
      {500, "<h1>Fatal error</h1>", PublishErrorKey::Server, "HTTP 500"},
      {200, R"({"ok":false})", PublishErrorKey::Server, "HTTP 200"},
      {200, R"({"ok":false,"error":"Disk full"})", PublishErrorKey::Server, "Disk full"},
      {200, "", PublishErrorKey::NotKelvora, "HTTP 200"},
      {404, "<h1>Not Found</h1>", PublishErrorKey::NotKelvora, "HTTP 404"},
      {404, R"({"ok":false,"error":"No such competition"})", PublishErrorKey::Server,
       "No such competition"},
      {302, R"({"ok":true})", PublishErrorKey::Server, "HTTP 302"},
      {200, R"({"ok":true,"a":)" + std::string(64, '[') + std::string(64, ']') + "}",
       PublishErrorKey::Server,
       "The server's answer nests too deeply or lists too many fields in one object to be read."},
  };
  for (const Case& c : cases) {
    // Arms one canned answer for this path. The publish that follows uses it up, so each case
    // meets only its own answer.
    server.failNext(1, c.status, c.body, "/api/publish.php");
    const PublishResult<Json> answer = publish(sampleDocument("vaal-1"));
    ASSERT_FALSE(answer.ok()) << c.status << " " << c.body;
    EXPECT_EQ(answer.error().key, c.key) << c.status << " " << c.body;
    EXPECT_EQ(answer.error().message.toStdString(), c.message) << c.status << " " << c.body;
  }
  // The canned answers stood in for the real handling, so none of the attempts may have stored the
  // document.
  EXPECT_FALSE(server.publishedDocument("vaal-1"));

  // The server's own refusal of a viewer.
  session = sessionFor(qs(server.baseUrl()), qs(server.openSession("vic")));
  // sessionFor gives the local User the role scorer in any case. That vic is a viewer is known
  // only to the server, through the account the fixture added.
  EXPECT_EQ(publish(sampleDocument("vaal-1")).error().key, PublishErrorKey::BadToken);
}

TEST_F(PublishApiTest, ARedirectIsAServerErrorAndIsNotFollowed) {
  // Followed, a 301 or 302 would turn the POST into a GET whose answer looks like success.
  for (int status : {301, 302, 307}) {
    // Redirects to the real server, so a client that followed would show up in that server's
    // request log.
    test::RedirectServer redirect(status, server.baseUrl());
    server.clearRequests();
    settings.siteUrl = qs(redirect.baseUrl());
    // The upload token is needed here: the session belongs to the real server, and with the
    // redirecting address it would be refused as OtherSite before any request was sent.
    settings.token = QStringLiteral("upload-sam");
    const PublishResult<Json> answer = publish(sampleDocument("vaal-1"));
    ASSERT_FALSE(answer.ok()) << status;
    EXPECT_EQ(answer.error().key, PublishErrorKey::Server);
    EXPECT_EQ(answer.error().message, QStringLiteral("HTTP %1").arg(status));
    EXPECT_EQ(server.requestCount(), 0u) << status;
  }
}

TEST_F(PublishApiTest, NoAnswerIsOffline) {
  // Keeps the wait in the second half short. The message checked at the end speaks of whole
  // seconds, and 300 ms appears there as 1 s, not 0.
  client.setIdleTimeoutMs(300);
  // Kept because the address is about to be replaced by a port that refuses connections; the
  // second half needs the real server again.
  const QString site = settings.siteUrl;
  settings.siteUrl = QStringLiteral("http://127.0.0.1:%1").arg(test::refusingPort());
  settings.token = QStringLiteral("upload-sam");
  const PublishResult<Json> refused = test();
  EXPECT_EQ(refused.error().key, PublishErrorKey::Offline);
  EXPECT_FALSE(refused.error().message.isEmpty());
  // The message must carry the particular reason for the failure and not just the general text
  // key.
  EXPECT_NE(refused.error().message, QStringLiteral("publishOffline"));

  settings.siteUrl = site;
  server.holdAnswers("/api/publish.php");
  const PublishResult<Json> hung = publish(sampleDocument("vaal-1"));
  // Released only once publish has returned, since an earlier release would let the answer arrive
  // and there would be no timeout to observe.
  server.releaseAnswers();
  EXPECT_EQ(hung.error().key, PublishErrorKey::Offline);
  EXPECT_EQ(hung.error().message, QStringLiteral("The server did not answer within 1 s."));
}

}  // namespace
}  // namespace kelvora
