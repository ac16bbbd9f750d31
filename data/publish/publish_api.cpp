/*
 * Sends authenticated requests to the publish endpoint and reduces each outcome to a JSON object
 * or a PublishError. The requests for testing, publishing and taking down differ only in method,
 * body and query, and share publishRequest, which checks the address, picks the authentication
 * header, sends and then sorts the answer. An error found before sending is still answered later,
 * through the event loop. The other functions build addresses and turn error kinds into text keys.
 */
#include "data/publish/publish_api.h"

#include <QUrl>

#include <utility>

namespace kelvora {

namespace {

// Scheme, host, port (the scheme's default when none is written) and path all agree.
bool sameServer(const QString& left, const QString& right) {
  const QUrl a(withoutTrailingSlashes(left).trimmed());
  const QUrl b(withoutTrailingSlashes(right).trimmed());
  // An address without a host matches nothing, not even itself, so two empty addresses never
  // release a session token.
  if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
  auto port = [](const QUrl& url) {
    return url.port(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                            : 80);
  };
  // Scheme and host ignore case, but the path does not: "/App" and "/app" count as different
  // servers. Dot segments are resolved first, so "/x/../app" equals "/app".
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b) &&
         a.adjusted(QUrl::NormalizePathSegments).path() ==
             b.adjusted(QUrl::NormalizePathSegments).path();
}

}  // namespace

QString publishErrorTextKey(PublishErrorKey key) {
  // Without a default label, a compiler that checks enum switches can point out a key added later.
  // Server leaves the switch and shares the final return.
  switch (key) {
    case PublishErrorKey::NoToken:
      return QStringLiteral("publishNoToken");
    case PublishErrorKey::Offline:
      return QStringLiteral("publishOffline");
    case PublishErrorKey::BadToken:
      return QStringLiteral("publishBadToken");
    case PublishErrorKey::NotHttps:
      return QStringLiteral("siteNotHttps");
    case PublishErrorKey::BadAddress:
      return QStringLiteral("siteAddressInvalid");
    case PublishErrorKey::OtherSite:
      return QStringLiteral("publishOtherSite");
    case PublishErrorKey::NotKelvora:
      return QStringLiteral("publishNotKelvora");
    case PublishErrorKey::Server:
      break;
  }
  return QStringLiteral("publishServer");
}

bool publishErrorShowsMessage(PublishErrorKey key) {
  return key == PublishErrorKey::Server || key == PublishErrorKey::NotKelvora ||
         key == PublishErrorKey::OtherSite;
}

// An empty text is replaced by the text key, so PublishError(PublishErrorKey::NoToken) carries the
// message "publishNoToken".
PublishError::PublishError(PublishErrorKey errorKey, QString text)
    : key(errorKey), message(text.isEmpty() ? publishErrorTextKey(errorKey) : std::move(text)) {}

QString publishEndpoint(const PublishSettings& settings) {
  return withoutTrailingSlashes(settings.siteUrl) + QStringLiteral("/api/publish.php");
}

QString publicPageAddress(const PublishSettings& settings, const QString& slug) {
  return withoutTrailingSlashes(settings.siteUrl) + QStringLiteral("/c/") + slug;
}

PublishResult<HttpHeader> publishAuthHeader(const PublishSettings& settings,
                                            const std::optional<Session>& session) {
  const QString token = settings.token.trimmed();
  // The upload token is preferred even when there is a session. One of blanks only is empty after
  // trimming and falls through to the session.
  if (!token.isEmpty()) return HttpHeader{"X-Kelvora-Token", token.toUtf8()};
  if (!session || session->token.isEmpty()) return PublishError(PublishErrorKey::NoToken);
  if (!sameServer(settings.siteUrl, session->site)) {
    return PublishError(PublishErrorKey::OtherSite, session->site);
  }
  return HttpHeader{"X-Kelvora-Session", session->token.toUtf8()};
}

void publishRequest(HttpClient& client, const PublishSettings& settings,
                    const std::optional<Session>& session, const QByteArray& method,
                    const std::optional<QByteArray>& body, const QString& query,
                    PublishCallback<Json> done) {
  // The address is judged before the credentials, so a refused address is reported as such even
  // when there is no token either.
  const AddressRefusal refusal = secretAddressRefusal(QUrl(publishEndpoint(settings)));
  PublishResult<HttpHeader> auth =
      refusal == AddressRefusal::notHttps       ? PublishError(PublishErrorKey::NotHttps)
      : refusal == AddressRefusal::notAnAddress ? PublishError(PublishErrorKey::BadAddress)
                                                : publishAuthHeader(settings, session);
  if (!auth.ok()) {
    // Answer after the call returns, as every network answer does.
    QMetaObject::invokeMethod(
        &client, [done = std::move(done), error = auth.error()]() { done(error); },
        Qt::QueuedConnection);
    return;
  }
  HttpCall call;
  call.url = publishEndpoint(settings) + query;
  call.method = method;
  call.body = body;
  call.headers = {{"Content-Type", "application/json"}, auth.value()};
  call.secret = true;
  client.sendReadingJson(call, [done = std::move(done)](HttpOutcome outcome, JsonAnswer answer) {
    // No status means that no HTTP answer came back, so there is nothing further to sort.
    if (!outcome.status) {
      done(PublishError(PublishErrorKey::Offline, outcome.transportError));
      return;
    }
    const int status = *outcome.status;
    // Keeps server failures out of the NotKelvora branch: a 502 with an HTML page becomes Server,
    // while a 404 or 200 with an HTML page becomes NotKelvora with "HTTP 404" or "HTTP 200".
    const bool serverFailed = status >= 500 || answer.isRefused();
    // Tested before the body is looked at, so a 403 is a bad token whether or not it brings JSON.
    if (status == 401 || status == 403) {
      done(PublishError(PublishErrorKey::BadToken));
    } else if (!answer.isObject() && !serverFailed) {
      done(PublishError(PublishErrorKey::NotKelvora, QStringLiteral("HTTP %1").arg(status)));
    } else if (status < 200 || status > 299 || !answer.isOk()) {
      done(PublishError(PublishErrorKey::Server, answer.failureText(status)));
    } else {
      done(answer.takeObject());
    }
  });
}

void testPublishConnection(HttpClient& client, const PublishSettings& settings,
                           const std::optional<Session>& session, PublishCallback<Json> done) {
  publishRequest(client, settings, session, "GET", std::nullopt, {}, std::move(done));
}

void publishResults(HttpClient& client, const PublishSettings& settings,
                    const std::optional<Session>& session, const Json& document,
                    PublishCallback<Json> done) {
  publishRequest(client, settings, session, "POST", QByteArray::fromStdString(toJsonText(document)),
                 {}, std::move(done));
}

void unpublishResults(HttpClient& client, const PublishSettings& settings,
                      const std::optional<Session>& session, const QString& slug,
                      PublishCallback<Json> done) {
  // Percent-encoded as a URI component: only A-Z a-z 0-9 - _ . ! ~ * ' ( ) stay.
  const QByteArray encoded = QUrl::toPercentEncoding(slug, "!*'()");
  publishRequest(client, settings, session, "DELETE", std::nullopt,
                 QStringLiteral("?slug=") + QString::fromLatin1(encoded), std::move(done));
}

}  // namespace kelvora
