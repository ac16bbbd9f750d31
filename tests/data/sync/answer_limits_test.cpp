// Answers the client will not hold: larger than its limit however they come (declared, chunked
// without a length, or small on the wire and large once unpacked), and secrets that would travel
// in the clear.
#include "data/sync/account_api.h"

#include "support/await_call.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

namespace kelvora {
namespace {

using test::awaitCall;

constexpr qint64 kLimit = 1024 * 1024;
// A type the test server never compresses on its own, so each body travels as set here.
constexpr char kUnpacked[] = "application/octet-stream";

// Deflate-encoded (zlib) text of `size` zero bytes: a few kilobytes on the wire.
std::string deflatedZeros(qint64 size) {
  const QByteArray packed = qCompress(QByteArray(size, '\0'), 9);
  return packed.mid(4).toStdString();  // without qCompress's length prefix
}

// A server on 127.0.0.1 whose paths answer with bodies of every kind.
class BodyServer {
 public:
  BodyServer() {
    const std::string small = R"({"ok":true,"user":{"id":"u1"},"pad":")" +
                              std::string(kLimit - 100, 'a') + R"("})";
    m_http.Get("/small/api/v1/me", [small](const httplib::Request&, httplib::Response& response) {
      response.set_content(small, "application/json");
    });
    m_http.Get("/declared/api/v1/me", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(kLimit + 1, ' '), kUnpacked);
    });
    m_http.Get("/chunked/api/v1/me", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider(
          kUnpacked, [](size_t offset, httplib::DataSink& sink) {
            // Stops on its own well past the limit, in case the client kept reading.
            if (offset >= size_t(16 * kLimit)) {
              sink.done();
              return true;
            }
            const std::string chunk(64 * 1024, ' ');
            return sink.write(chunk.data(), chunk.size());
          });
    });
    const std::string packed = deflatedZeros(8 * kLimit);
    m_http.Get("/deflated/api/v1/me", [packed](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Encoding", "deflate");
      response.set_content(packed, kUnpacked);
    });
    m_port = m_http.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("the body server could not bind");
    m_thread = std::thread([this] { m_http.listen_after_bind(); });
    while (!m_http.is_running()) std::this_thread::yield();
  }
  ~BodyServer() {
    m_http.stop();
    m_thread.join();
  }

  QString site(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(QLatin1String(path));
  }

 private:
  httplib::Server m_http;
  std::thread m_thread;
  int m_port = 0;
};

TEST(AnswerLimits, AnswersBeyondTheLimitAreRefusedHoweverTheyCome) {
  BodyServer server;
  test::ManualClock clock;
  HttpClient client(clock);
  client.setMaxAnswerBytes(kLimit);
  const auto me = [&](const char* path) {
    return awaitCall<ApiResult<Json>>([&](ApiCallback<Json> done) {
      apiRequest(client, server.site(path), QStringLiteral("me"), {}, QStringLiteral("t"),
                 std::move(done));
    });
  };
  const ApiResult<Json> small = me("small");
  ASSERT_TRUE(small.ok()) << small.error().message.toStdString();
  EXPECT_EQ(small.value()["user"]["id"], "u1");
  for (const char* path : {"declared", "chunked", "deflated"}) {
    const ApiResult<Json> answer = me(path);
    ASSERT_FALSE(answer.ok()) << path;
    EXPECT_EQ(answer.error().kind, ApiErrorKind::Server) << path;
    EXPECT_EQ(answer.error().message,
              QStringLiteral("The server's answer is larger than 1 MiB and was not read."))
        << path;
  }
}

TEST(AnswerLimits, SecretsGoOnlyOverHttpsOrToThisComputer) {
  using enum AddressRefusal;
  struct Case {
    const char* address;
    AddressRefusal refusal;
  };
  const Case cases[] = {
      {"https://kelvora.example.org/api/v1/me", none},
      {"HTTPS://Kelvora.Example.org", none},
      {"http://127.0.0.1:8765/api/v1/me", none},
      {"http://127.1.2.3/", none},
      {"http://[::1]:8765/", none},
      {"http://localhost:8765/", none},
      {"http://LocalHost/", none},
      {"http://kelvora.example.org/api/v1/me", notHttps},
      {"http://10.0.0.7:8765/", notHttps},
      {"http://localhost.example.org/", notHttps},
      {"http://127.0.0.1.example.org/", notHttps},
      {"ftp://127.0.0.1/", notAnAddress},
      {"kelvora.example.org/api/v1/me", notAnAddress},
      {"https://", notAnAddress},
      {"", notAnAddress},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(secretAddressRefusal(QUrl(QString::fromLatin1(c.address))), c.refusal) << c.address;
  }

  // Each call of the account API carries the password or a token: to a plain http site elsewhere,
  // or to what is no web address, none is made, and the call says which.
  test::ManualClock clock;
  HttpClient client(clock);
  for (const auto& [site, kind] : {std::pair{"http://kelvora.example.org", ApiErrorKind::NotHttps},
                                   std::pair{"kelvora.example.org", ApiErrorKind::BadAddress}}) {
    const auto login = awaitCall<ApiResult<Session>>([&](ApiCallback<Session> done) {
      apiLogin(client, QString::fromLatin1(site), QStringLiteral("sam"), QStringLiteral("secret"),
               std::move(done));
    });
    ASSERT_FALSE(login.ok());
    EXPECT_EQ(login.error().kind, kind) << site;
  }
}

}  // namespace
}  // namespace kelvora
