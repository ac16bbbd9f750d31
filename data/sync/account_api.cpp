/*
 * Calls the account and sync API and turns its answers into typed results. Each endpoint function
 * builds its request and hands it to apiRequest, which sorts the outcome into an ApiError or the
 * answer's JSON object. Login, me and competitions then read what they need out of that object and
 * report a Server error when it is not there, while logout and sync pass the object on whole.
 * Nothing is kept between calls: the session comes in as an argument and the result leaves through
 * the callback.
 */
#include "data/sync/account_api.h"

#include <QSysInfo>

#include <utility>

namespace kelvora {

namespace {

// A field of another type counts as absent, so one odd optional field does not cost the caller the
// whole entry.
std::optional<std::string> optionalText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The kind is Server but fromServer stays false, since the sentence is written here and not sent
// by the server.
ApiError malformedAnswer(const char* what) {
  return ApiError(ApiErrorKind::Server,
                  QStringLiteral("The server's answer lacks %1.").arg(QString::fromLatin1(what)));
}

}  // namespace

// Only the id is required. Every other field falls back to its default when it is missing or has
// the wrong type.
std::optional<RemoteCompetition> remoteCompetitionFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  std::optional<std::string> id = optionalText(json, "id");
  if (!id || id->empty()) return std::nullopt;
  RemoteCompetition entry;
  entry.id = std::move(*id);
  entry.name = optionalText(json, "name").value_or(std::string());
  const auto rev = json.find("rev");
  // A revision sent as text, such as "7", leaves rev at 0.
  if (rev != json.end() && rev->is_number_integer()) entry.rev = rev->get<std::int64_t>();
  entry.updatedAt = optionalText(json, "updatedAt").value_or(std::string());
  entry.dates = optionalText(json, "dates");
  const auto deleted = json.find("deleted");
  // Only a JSON true marks the entry deleted; 1 or "true" does not.
  entry.deleted = deleted != json.end() && deleted->is_boolean() && deleted->get<bool>();
  entry.createdBy = optionalText(json, "createdBy");
  entry.updatedByName = optionalText(json, "updatedByName");
  return entry;
}

// Unset optional fields and a false deleted are left out, which remoteCompetitionFromJson reads
// back as the same defaults.
Json remoteCompetitionToJson(const RemoteCompetition& entry) {
  Json json{{"id", entry.id}, {"name", entry.name}, {"rev", entry.rev}, {"updatedAt", entry.updatedAt}};
  if (entry.dates) json["dates"] = *entry.dates;
  if (entry.deleted) json["deleted"] = true;
  if (entry.createdBy) json["createdBy"] = *entry.createdBy;
  if (entry.updatedByName) json["updatedByName"] = *entry.updatedByName;
  return json;
}

// The switch has no default, so a compiler can warn when a new kind is not handled. Server leaves
// through the last return, which also gives the function a value on every path.
QString apiErrorKindName(ApiErrorKind kind) {
  switch (kind) {
    case ApiErrorKind::Offline:
      return QStringLiteral("offline");
    case ApiErrorKind::Auth:
      return QStringLiteral("auth");
    case ApiErrorKind::Forbidden:
      return QStringLiteral("forbidden");
    case ApiErrorKind::TooMany:
      return QStringLiteral("tooMany");
    case ApiErrorKind::NotHttps:
      return QStringLiteral("notHttps");
    case ApiErrorKind::BadAddress:
      return QStringLiteral("badAddress");
    case ApiErrorKind::Server:
      break;
  }
  return QStringLiteral("server");
}

// An empty text makes the kind's name the message, and that is never marked as the server's own
// words, even when serverText is true.
ApiError::ApiError(ApiErrorKind errorKind, QString text, bool serverText)
    : kind(errorKind),
      message(text.isEmpty() ? apiErrorKindName(errorKind) : text),
      fromServer(serverText && !text.isEmpty()) {}

// The slashes are stripped here so that a site typed with one at its end does not give "//api".
QString apiAddress(const QString& site, const QString& endpoint) {
  return withoutTrailingSlashes(site) + QStringLiteral("/api/v1/") + endpoint;
}

// The tests in the answer handler run from the most specific to the general, and each path through
// it calls done once.
void apiRequest(HttpClient& client, const QString& site, const QString& endpoint,
                const ApiRequestOptions& options, const QString& token, ApiCallback<Json> done) {
  HttpCall call;
  call.url = apiAddress(site, endpoint);
  call.method = options.method;
  call.body = options.body;
  call.headers.append(HttpHeader("Content-Type", "application/json"));
  if (!token.isEmpty()) call.headers.append(HttpHeader("X-Kelvora-Session", token.toUtf8()));
  // Every call carries the session token, or the password when it logs in.
  call.secret = true;
  client.sendReadingJson(call, [done = std::move(done)](HttpOutcome outcome, JsonAnswer answer) {
    // Nothing was sent in this case. It has to be told apart first, or the missing status below
    // would report it as offline.
    if (outcome.refusedAddress != AddressRefusal::none) {
      done(ApiError(outcome.refusedAddress == AddressRefusal::notHttps ? ApiErrorKind::NotHttps
                                                                       : ApiErrorKind::BadAddress,
                    outcome.transportError));
      return;
    }
    if (!outcome.status) {
      ApiError offline(ApiErrorKind::Offline, outcome.transportError);
      offline.text = outcome.userText;
      done(std::move(offline));
      return;
    }
    const int status = *outcome.status;
    // Keeps the server's `error` when it is a string. Otherwise the empty text makes ApiError use
    // the kind's name, so a 403 without one reads "forbidden".
    auto failWith = [&](ApiErrorKind kind) {
      const auto error = answer.object().find("error");
      const bool hasText = error != answer.object().end() && error->is_string();
      done(ApiError(kind, hasText ? QString::fromStdString(error->get<std::string>()) : QString(),
                    hasText));
    };
    // These three statuses also lie outside 200-299, so they must be picked out before the general
    // test turns them into Server.
    if (status == 401) return failWith(ApiErrorKind::Auth);
    if (status == 403) return failWith(ApiErrorKind::Forbidden);
    if (status == 429) return failWith(ApiErrorKind::TooMany);
    // A status of 200 is not enough: an answer whose isOk is false fails here too.
    if (status < 200 || status > 299 || !answer.isOk()) {
      ApiError failed(ApiErrorKind::Server, answer.failureText(status),
                      answer.serverError(status).has_value());
      failed.text = answer.refusalText();
      done(std::move(failed));
      return;
    }
    done(answer.takeObject());
  });
}

// Qt has named the Mac system both "macos" and "osx", so both are accepted. On Linux it gives the
// distribution's name, which falls through to the last return.
QString loginDevice() {
  const QString system = QSysInfo::productType();
  if (system == QStringLiteral("windows")) return QStringLiteral("Windows");
  if (system == QStringLiteral("macos") || system == QStringLiteral("osx")) {
    return QStringLiteral("Mac");
  }
  return QStringLiteral("Kelvora");
}

void apiLogin(HttpClient& client, const QString& site, const QString& username,
              const QString& password, ApiCallback<Session> done) {
  // The list of pairs becomes a JSON object because each pair starts with a string.
  const Json body{{"username", username.toStdString()},
                  {"password", password.toStdString()},
                  {"device", loginDevice().toStdString()}};
  ApiRequestOptions options{"POST", QByteArray::fromStdString(toJsonText(body))};
  // The empty token keeps the session header off, as there is no session yet.
  apiRequest(client, site, QStringLiteral("login"), options, {},
             [site = withoutTrailingSlashes(site), done = std::move(done)](ApiResult<Json> answer) {
               if (!answer.ok()) return done(answer.error());
               // A missing field is passed on as null instead of throwing, and sessionFromJson
               // decides whether the two make a session.
               std::optional<Session> session =
                   sessionFromJson(Json{{"token", answer.value().value("token", Json())},
                                        {"user", answer.value().value("user", Json())}});
               if (!session) return done(malformedAnswer("a token or a user"));
               // The session keeps the site without trailing slashes, and the later calls take
               // their address from it.
               session->site = site;
               done(std::move(*session));
             });
}

// Sends an empty JSON object as the body. The session passed in is not changed; letting go of it
// is left to the caller.
void apiLogout(HttpClient& client, const Session& session, ApiCallback<Json> done) {
  apiRequest(client, session.site, QStringLiteral("logout"), {"POST", QByteArray("{}")},
             session.token, std::move(done));
}

// The default options make this a GET without a body.
void apiMe(HttpClient& client, const Session& session, ApiCallback<User> done) {
  apiRequest(client, session.site, QStringLiteral("me"), {}, session.token,
             [done = std::move(done)](ApiResult<Json> answer) {
               if (!answer.ok()) return done(answer.error());
               std::optional<User> user = User::fromJson(answer.value().value("user", Json()));
               if (!user) return done(malformedAnswer("the user"));
               done(std::move(*user));
             });
}

void apiCompetitions(HttpClient& client, const Session& session,
                     ApiCallback<std::vector<RemoteCompetition>> done) {
  apiRequest(client, session.site, QStringLiteral("competitions"), {}, session.token,
             [done = std::move(done)](ApiResult<Json> answer) {
               if (!answer.ok()) return done(answer.error());
               const Json list = answer.value().value("competitions", Json());
               // A missing list is an error, while an empty one is a valid answer and gives an
               // empty vector.
               if (!list.is_array()) return done(malformedAnswer("the competitions list"));
               std::vector<RemoteCompetition> competitions;
               for (const Json& entry : list) {
                 // An entry without a usable id is dropped alone: of three entries, one with a
                 // numeric id, two are handed on. Deleted entries stay in, with their flag set.
                 if (auto parsed = remoteCompetitionFromJson(entry)) {
                   competitions.push_back(std::move(*parsed));
                 }
               }
               done(std::move(competitions));
             });
}

// The changes go into the body as given, and the answer is not examined beyond apiRequest's own
// checks.
void apiSync(HttpClient& client, const Session& session, const std::string& competitionId,
             std::int64_t since, const Json& changes, ApiCallback<Json> done) {
  const Json body{{"competition", competitionId}, {"since", since}, {"changes", changes}};
  apiRequest(client, session.site, QStringLiteral("sync"),
             {"POST", QByteArray::fromStdString(toJsonText(body))}, session.token,
             std::move(done));
}

}  // namespace kelvora
