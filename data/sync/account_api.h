// The client of the makers' web server's account and sync API: one request function with its
// error kinds, and the endpoints login, logout, me, competitions and sync.
#pragma once

#include "core/model/json.h"
#include "data/sync/api_error.h"
#include "data/sync/http_client.h"
#include "data/sync/session.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

struct ApiRequestOptions {
  QByteArray method = "GET";
  std::optional<QByteArray> body;
};

// One entry of the server's competitions list.
struct RemoteCompetition {
  std::string id;
  std::string name;
  std::int64_t rev = 0;
  std::string updatedAt;
  std::optional<std::string> dates;
  bool deleted = false;
  std::optional<std::string> createdBy;
  std::optional<std::string> updatedByName;

  bool operator==(const RemoteCompetition&) const = default;
};

// An entry of the list as the server sends it, and back; entries without a text id cannot be
// synced and give nothing.
std::optional<RemoteCompetition> remoteCompetitionFromJson(const Json& json);
Json remoteCompetitionToJson(const RemoteCompetition& entry);

// "<site without trailing slashes>/api/v1/<endpoint>".
QString apiAddress(const QString& site, const QString& endpoint);

// Sends one request (with X-Kelvora-Session only for a non-empty token) and gives the answer's
// JSON object, or the error: 401 auth, 403 forbidden, 429 tooMany, any other status outside
// 200-299 or an `ok` that is not true server, no answer offline. Since every call carries the
// token or the password, nothing is sent to a plain http site elsewhere (notHttps) nor to what is
// no web address (badAddress).
void apiRequest(HttpClient& client, const QString& site, const QString& endpoint,
                const ApiRequestOptions& options, const QString& token, ApiCallback<Json> done);

// "Windows", "Mac" or "Kelvora": the system the login comes from.
QString loginDevice();

void apiLogin(HttpClient& client, const QString& site, const QString& username,
              const QString& password, ApiCallback<Session> done);
void apiLogout(HttpClient& client, const Session& session, ApiCallback<Json> done);
void apiMe(HttpClient& client, const Session& session, ApiCallback<User> done);
void apiCompetitions(HttpClient& client, const Session& session,
                     ApiCallback<std::vector<RemoteCompetition>> done);
// Gives the whole answer ({ok, rev, items}).
void apiSync(HttpClient& client, const Session& session, const std::string& competitionId,
             std::int64_t since, const Json& changes, ApiCallback<Json> done);

}  // namespace kelvora
