// The publish API of the makers' web server: test the credentials, publish a results document,
// take a page down; every failure one PublishError.
#pragma once

#include "core/model/json.h"
#include "data/publish/publish_settings.h"
#include "data/host/result.h"
#include "data/sync/http_client.h"
#include "data/sync/session.h"

#include <QString>

#include <functional>
#include <optional>

namespace kelvora {

// Beyond the four of the publish API: NotHttps and BadAddress (the site's address would carry the
// token in the clear, or is no web address; nothing is sent), OtherSite (no upload token, and the
// session belongs to another server than the address) and NotKelvora (the address answers, but
// not as the makers' API: no JSON object, and no server error).
enum class PublishErrorKey {
  NoToken,
  Offline,
  BadToken,
  Server,
  NotHttps,
  BadAddress,
  OtherSite,
  NotKelvora
};

// The catalogue key of the text shown for the error: "publishNoToken", "publishOffline",
// "publishBadToken", "publishServer", "siteNotHttps", "siteAddressInvalid", "publishOtherSite",
// "publishNotKelvora". The texts of the last two hold the message as {detail}.
QString publishErrorTextKey(PublishErrorKey key);

// Whether the user reads the error's message beside its text: the server's words or the status
// (server, notKelvora), the server the session belongs to (otherSite).
bool publishErrorShowsMessage(PublishErrorKey key);

struct PublishError {
  PublishErrorKey key = PublishErrorKey::Server;
  // The server's error text or "HTTP <status>" (server, notKelvora), the network's error text
  // (offline), the session's server (otherSite), else the text key itself.
  QString message;

  PublishError() = default;
  PublishError(PublishErrorKey errorKey, QString text = {});
};

template <typename T>
using PublishResult = Result<T, PublishError>;

template <typename T>
using PublishCallback = std::function<void(PublishResult<T>)>;

// "<siteUrl without trailing slashes>/api/publish.php".
QString publishEndpoint(const PublishSettings& settings);

// The public page: "<siteUrl without trailing slashes>/c/<slug>".
QString publicPageAddress(const PublishSettings& settings, const QString& slug);

// X-Kelvora-Token with the trimmed upload token; else X-Kelvora-Session with the session's token,
// but only when the session belongs to the same server as the settings' address (a session token
// goes nowhere else: publishOtherSite); else publishNoToken.
PublishResult<HttpHeader> publishAuthHeader(const PublishSettings& settings,
                                            const std::optional<Session>& session);

// Sends method (with the body and the query text, when given) to the endpoint and gives the
// answer's JSON object. Nothing is sent when the address is neither https nor this computer (the
// token would travel in the clear) or no web address, nor when the authentication header fails.
void publishRequest(HttpClient& client, const PublishSettings& settings,
                    const std::optional<Session>& session, const QByteArray& method,
                    const std::optional<QByteArray>& body, const QString& query,
                    PublishCallback<Json> done);

// GET: succeeds when the address and the credentials work.
void testPublishConnection(HttpClient& client, const PublishSettings& settings,
                           const std::optional<Session>& session, PublishCallback<Json> done);
// POST of the document as compact JSON: succeeds when the server stored it.
void publishResults(HttpClient& client, const PublishSettings& settings,
                    const std::optional<Session>& session, const Json& document,
                    PublishCallback<Json> done);
// DELETE "?slug=<percent-encoded slug>": succeeds when the page is gone.
void unpublishResults(HttpClient& client, const PublishSettings& settings,
                      const std::optional<Session>& session, const QString& slug,
                      PublishCallback<Json> done);

}  // namespace kelvora
