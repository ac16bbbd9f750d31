/*
 * Picks a handler for one HTTP request by its path and turns the outcome into a Reply; it also
 * builds the server's data at start-up. Handlers check the method first, then, where a user is
 * needed, the session or upload token, and only after that the body. A refusal is either returned
 * through errorReply or thrown as ApiFailure, which routeRequest turns into the same JSON form.
 * The start-up half relies on its members being initialised in a fixed order.
 */
#include "devserver/api_failure.h"
#include "devserver/legacy_data_file.h"
#include "devserver/public_page.h"
#include "devserver/server_data.h"

#include <chrono>
#include <optional>

namespace kelvora::test {
namespace {

constexpr std::string_view kApiPrefix = "/api/v1/";
constexpr std::string_view kPublishPath = "/api/publish.php";
constexpr std::string_view kPagePrefix = "/c/";
constexpr std::string_view kUpdatesPrefix = "/updates/";

Reply jsonReply(const Json& body) {
  Reply reply;
  reply.body = toJsonText(body);
  return reply;
}

Reply methodNotAllowed(const char* allowed) {
  Reply reply = errorReply(405, "This address does not take that method.");
  reply.headers.emplace_back("Allow", allowed);
  return reply;
}

// Called only by handlers that need a body, so malformed JSON sent with a GET or a logout is
// ignored. The parser's own message is preferred to the general one.
const Json& requestBody(const RequestJson& body) {
  if (!body.error.empty()) throw ApiFailure(400, body.error);
  if (!body.value) throw ApiFailure(400, "The request body is not valid JSON.");
  return *body.value;
}

// Never returns without a user: a missing or unknown token throws 401. Some callers drop the
// result and call it just for that check.
const ServerUser& sessionUser(ServerData& data, const HttpRequest& request) {
  const std::string token = request.header("X-Kelvora-Session");
  if (token.empty()) throw ApiFailure(401, "Log in first.");
  const ServerUser* user = data.accounts.sessionUser(token);
  if (!user) throw ApiFailure(401, "The session has ended; log in again.");
  return *user;
}

Reply login(ServerData& data, const RequestJson& request, const RunUnlocked& unlocked) {
  const Json& body = requestBody(request);
  // value() works only on objects, so any other body is read as two nulls. A body of [1] therefore
  // ends in the 400 below, as does a numeric password.
  const Json username = body.is_object() ? body.value("username", Json()) : Json();
  const Json password = body.is_object() ? body.value("password", Json()) : Json();
  if (!username.is_string() || !password.is_string())
    throw ApiFailure(400, "A login needs username and password as text.");
  LoginResult result = data.accounts.login(username.get_ref<const std::string&>(),
                                           password.get_ref<const std::string&>(), unlocked);
  // Only LoggedIn leaves the switch without returning, so result.user is dereferenced for a
  // successful login alone.
  switch (result.outcome) {
    case LoginOutcome::TooManyAttempts:
      return errorReply(429, "Too many failed logins; wait a minute and try again.");
    case LoginOutcome::WrongCredentials:
      return errorReply(401, "Wrong user name or password.");
    case LoginOutcome::LoggedIn:
      break;
  }
  return jsonReply({{"ok", true}, {"token", result.token}, {"user", userJson(*result.user)}});
}

Reply accountApi(ServerData& data, const HttpRequest& request, const RequestJson& body,
                 const RunUnlocked& unlocked, std::string_view endpoint) {
  const std::string& method = request.method;
  if (endpoint == "login") {
    if (method != "POST") return methodNotAllowed("POST");
    return login(data, body, unlocked);
  }
  if (endpoint == "logout") {
    if (method != "POST") return methodNotAllowed("POST");
    // Called for its throw: logging out with an unknown session gives 401, not ok.
    sessionUser(data, request);
    data.accounts.endSession(request.header("X-Kelvora-Session"));
    return jsonReply({{"ok", true}});
  }
  if (endpoint == "me") {
    if (method != "GET" && method != "HEAD") return methodNotAllowed("GET");
    return jsonReply({{"ok", true}, {"user", userJson(sessionUser(data, request))}});
  }
  if (endpoint == "competitions") {
    if (method != "GET" && method != "HEAD") return methodNotAllowed("GET");
    sessionUser(data, request);
    return jsonReply({{"ok", true}, {"competitions", data.competitions.list()}});
  }
  if (endpoint == "sync") {
    if (method != "POST") return methodNotAllowed("POST");
    const ServerUser& user = sessionUser(data, request);
    Reply reply;
    // sync gives the finished body text, so it does not pass through jsonReply. The user is looked
    // up first, so a bad body without a session gets 401, not 400.
    reply.body = data.competitions.sync(user, requestBody(body));
    return reply;
  }
  return errorReply(404, "There is no such API call.");
}

// An upload token takes precedence over a session. If both headers are sent and the token is
// invalid, the request fails with 401 even when the session is good.
const ServerUser& publisher(ServerData& data, const HttpRequest& request) {
  const std::string uploadToken = request.header("X-Kelvora-Token");
  const std::string session = request.header("X-Kelvora-Session");
  const ServerUser* user = nullptr;
  if (!uploadToken.empty()) {
    user = data.accounts.uploadTokenUser(uploadToken);
    if (!user) throw ApiFailure(401, "The upload token is not valid.");
  } else if (!session.empty()) {
    user = data.accounts.sessionUser(session);
    if (!user) throw ApiFailure(401, "The session has ended; log in again.");
  } else {
    throw ApiFailure(401, "Log in, or send an upload token.");
  }
  // Applies to every method of the publish address, so a viewer gets 403 for a plain GET as well.
  if (user->role == Role::Viewer) throw ApiFailure(403, "Viewers cannot publish.");
  return *user;
}

Reply publishApi(ServerData& data, const HttpRequest& request, const RequestJson& body) {
  const std::string& method = request.method;
  if (method != "GET" && method != "HEAD" && method != "POST" && method != "DELETE")
    return methodNotAllowed("GET, POST, DELETE");
  const ServerUser& user = publisher(data, request);
  if (method == "POST") {
    const std::string slug = data.publications.publish(requestBody(body), user);
    // The path is what publicPage answers to: slug "spring" gives "/c/spring".
    return jsonReply({{"ok", true}, {"slug", slug}, {"path", std::string(kPagePrefix) + slug}});
  }
  if (method == "DELETE") {
    const std::string slug = request.queryValue("slug");
    if (slug.empty()) throw ApiFailure(400, "Name the page to remove with ?slug=.");
    // The result of unpublish goes into "removed"; false is still answered with ok and no error
    // status.
    const bool removed = data.publications.unpublish(slug, user);
    return jsonReply({{"ok", true}, {"removed", removed}});
  }
  // Only GET and HEAD get here: they change nothing and tell the caller whose credentials were
  // sent.
  return jsonReply({{"ok", true}, {"user", userJson(user)}});
}

Reply publicPage(ServerData& data, const HttpRequest& request, std::string_view slug) {
  if (request.method != "GET" && request.method != "HEAD") return methodNotAllowed("GET");
  Reply reply;
  reply.contentType = "text/html; charset=utf-8";
  // The policy lets the page use inline styles and nothing else: a script, image or outside style
  // sheet added to the renderer would be blocked by the browser. It is set before the lookup, so
  // the missing page carries it too.
  reply.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'unsafe-inline'");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (const std::optional<Json> document = data.publications.find(slug)) {
    reply.body = renderPublicPage(*document);
  } else {
    reply.status = 404;
    reply.body = renderMissingPage(slug);
  }
  return reply;
}

Reply updateFile(const ServerData& data, const HttpRequest& request) {
  if (request.method != "GET" && request.method != "HEAD") return methodNotAllowed("GET");
  // The whole path, "/updates/" included, is the key. Only entries already in the map can be
  // served; the request's path is not used to open a file here.
  auto it = data.updateFiles.find(request.path);
  if (it == data.updateFiles.end()) return errorReply(404, "There is no such update file.");
  Reply reply;
  reply.contentType = it->second->contentType;
  reply.file = it->second;
  return reply;
}

Reply route(ServerData& data, const HttpRequest& request, const RequestJson& body,
            const RunUnlocked& unlocked) {
  const std::string_view path = request.path;
  // substr clips at the end of a short path, so "/api" simply compares unequal. "/api/v1/login"
  // passes on "login", while "/api/v1" without its last slash falls through to 404.
  if (path.substr(0, kApiPrefix.size()) == kApiPrefix)
    return accountApi(data, request, body, unlocked, path.substr(kApiPrefix.size()));
  if (path == kPublishPath) return publishApi(data, request, body);
  if (path.substr(0, kPagePrefix.size()) == kPagePrefix)
    return publicPage(data, request, path.substr(kPagePrefix.size()));
  if (path.substr(0, kUpdatesPrefix.size()) == kUpdatesPrefix) return updateFile(data, request);
  return errorReply(404, "Not found.");
}

}  // namespace

Reply errorReply(int status, const std::string& message) {
  Reply reply;
  reply.status = status;
  reply.body = toJsonText(Json{{"ok", false}, {"error", message}});
  return reply;
}

// Catches ApiFailure only; other exceptions, such as SqliteError, go on to the caller.
Reply routeRequest(ServerData& data, const HttpRequest& request, const RequestJson& body,
                   const RunUnlocked& unlocked) {
  try {
    return route(data, request, body, unlocked);
  } catch (const ApiFailure& failure) {
    return errorReply(failure.status(), failure.what());
  }
}

namespace {

std::int64_t nowMs(const ServerDataOptions& options) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             options.loginLimits.wallClock().time_since_epoch())
      .count();
}

}  // namespace

// A member whose constructor does the work, so that the move happens between two other members'
// initialisation. Without earlier data it does nothing; otherwise the parsed data is released once
// it is stored.
ServerData::MovedOver::MovedOver(const ServerDataOptions& options, std::optional<Json>& data,
                                 ServerDatabase& db) {
  if (!data) return;
  moveDataFileOver(options.jsonDataFile, *data, db, nowMs(options));
  data.reset();
}

// The earlier file is read before the database is opened, and its content is moved in before
// usage, accounts, competitions and publications are built on that database. C++ initialises
// members in the order the class declares them, whatever is written here, so the declarations must
// keep this order.
ServerData::ServerData(const ServerDataOptions& options)
    : earlierData(readEarlierDataFile(options.jsonDataFile, nowMs(options))),
      database(options.database),
      movedOver(options, earlierData, database),
      usage(database.connection(), options.maxStoredPerAccount),
      accounts(database, options.hashStrength, options.loginLimits),
      competitions(database, usage),
      publications(database, usage) {}

}  // namespace kelvora::test
