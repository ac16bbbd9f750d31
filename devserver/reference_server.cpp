/*
 * Serves HTTP on loopback for tests and for a standalone server. The listener calls admit() with a
 * request's head and handle() with the whole request, both on its own threads. handle() checks and
 * parses without the lock, then takes m_mutex to log, hold, fail or route the request. The hooks
 * that tests call take the same mutex, so accounts, competitions, the request log and the failure
 * rules change one at a time. Going down and coming back swaps the listener for a ClosingListener
 * on the same port while m_data stays in place.
 */
#include "devserver/reference_server.h"

#include "devserver/api_failure.h"
#include "devserver/closing_listener.h"
#include "devserver/server_data.h"

#include <stdexcept>

namespace kelvora::test {
namespace {

LoggedRequest logEntry(const HttpRequest& request) {
  return {request.method, request.path, request.query, request.headers, request.body};
}

// A file takes the place of the reply's body. The length is announced unless a file asks
// otherwise, so a reply without a file has it announced.
HttpResponse toResponse(const Reply& reply) {
  HttpResponse response;
  response.status = reply.status;
  response.contentType = reply.contentType;
  response.headers = reply.headers;
  response.body = reply.file ? reply.file->bytes : reply.body;
  response.announceLength = !reply.file || reply.file->announceLength;
  return response;
}

}  // namespace

std::optional<std::string> LoggedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsNoCase(key, name)) return value;
  return std::nullopt;
}

Json LoggedRequest::json() const {
  try {
    return parseJson(body);
  } catch (const JsonError&) {
    return Json();
  }
}

namespace {

ServerDataOptions dataOptions(const ReferenceServerOptions& options) {
  ServerDataOptions data;
  data.database.path = options.dataFile;
  data.database.maxPages = options.maxDatabasePages;
  data.jsonDataFile = options.jsonDataFile;
  data.hashStrength = options.hashStrength;
  data.loginLimits = options.loginLimits;
  data.maxStoredPerAccount = options.maxStoredPerAccount;
  return data;
}

}  // namespace

// The body and the ServerData options read m_options, since `options` has been moved from. m_data
// is built before listen() because a request may arrive as soon as the listener exists.
ReferenceServer::ReferenceServer(ReferenceServerOptions options)
    : m_options(std::move(options)), m_data(std::make_unique<ServerData>(dataOptions(m_options))) {
  m_port = m_options.port;
  listen();
}

// Held requests wait inside handle(), so they are released before the listeners are destroyed;
// otherwise their threads would never finish. The inner block gives the mutex back first, because
// those threads need it to go on.
ReferenceServer::~ReferenceServer() {
  {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    // The waiting threads test this counter, not m_holding, which only keeps later requests from
    // being held.
    ++m_releases;
  }
  m_releaseCondition.notify_all();
  // The listeners go while m_data and the mutex still exist, as requests being finished use both.
  m_closer.reset();
  m_listener.reset();
  m_retired.clear();
}

void ReferenceServer::listen() {
  m_listener = std::make_unique<HttpListener>(
      m_port, m_options.http, [this](const HttpRequest& request) { return handle(request); },
      [this](const HttpRequest& head, std::size_t length) { return admit(head, length); },
      m_options.accessLog);
  // With port 0 the system picks a free one. The real number is kept for baseUrl(), for the Host
  // check and for comeBack(), which binds it again.
  m_port = m_listener->port();
}

std::string ReferenceServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_port);
}

std::optional<HttpResponse> ReferenceServer::admit(const HttpRequest& head,
                                                   std::size_t bodyLength) {
  // Nothing means the body may be read. 16384 bytes pass here without a login; 16385 need a token
  // or session.
  if (bodyLength <= kAnonymousBodyBytes) return std::nullopt;
  if (auto foreign = refuseForeignRequest(head, m_port, bodyLength))
    return toResponse(errorReply(foreign->status, foreign->message));
  const std::string uploadToken = head.header("X-Kelvora-Token");
  const std::string session = head.header("X-Kelvora-Session");
  // Taken only for the account lookups, which use the same data as handle(). The check of the head
  // above needs no lock.
  std::lock_guard lock(m_mutex);
  try {
    if ((!uploadToken.empty() && m_data->accounts.uploadTokenUser(uploadToken)) ||
        (!session.empty() && m_data->accounts.sessionUser(session)))
      return std::nullopt;
  } catch (const std::exception& fault) {
    return toResponse(errorReply(500, std::string("The server failed: ") + fault.what()));
  }
  return toResponse(
      errorReply(401, "Log in first: a body this large is only read from a session."));
}

// The order decides what tests see: a request is logged, then perhaps held, then matched against
// the failure rules, and only then refused as foreign or routed. A foreign request therefore
// appears in the log and can use up a failure.
HttpResponse ReferenceServer::handle(const HttpRequest& request) {
  // Checked and parsed before the lock: a large or foreign request holds up nobody else.
  const std::optional<RequestRefusal> foreign =
      refuseForeignRequest(request, m_port, request.body.size());
  // A foreign request's body is not parsed; the empty value is not used, since the refusal returns
  // before routing.
  const RequestJson body = foreign ? RequestJson{} : readRequestJson(request.body);

  // A unique_lock, because both the wait below and `unlocked` must give the mutex up for a while.
  std::unique_lock lock(m_mutex);
  if (m_options.keepRequestLog) m_log.push_back(logEntry(request));
  if (m_holding && request.path.compare(0, m_holdPrefix.size(), m_holdPrefix) == 0) {
    ++m_held;
    // Waits for a release after its arrival, even when holding starts again at once.
    const std::uint64_t arrival = m_releases;
    // Waiting gives up the mutex, so other requests and the hooks carry on. With m_releases at 3
    // on arrival, a release makes it 4 and this request goes on, even if holdAnswers() runs again
    // before the thread wakes.
    m_releaseCondition.wait(lock, [this, arrival] { return m_releases != arrival; });
    --m_held;
  }

  // Rules are tried in the order failNext() added them, and the first match answers, so one
  // request uses up one failure of one rule.
  for (auto rule = m_failRules.begin(); rule != m_failRules.end(); ++rule) {
    if (request.path.compare(0, rule->pathPrefix.size(), rule->pathPrefix) != 0) continue;
    Reply reply;
    reply.status = rule->status;
    reply.body = rule->body;
    // After failNext(2, ...) the first match leaves 1 and the second erases the rule. The reply
    // already has its own copy of the body, and the loop is left before the erased iterator could
    // be advanced.
    if (--rule->remaining <= 0) m_failRules.erase(rule);
    return toResponse(reply);
  }
  if (foreign) return toResponse(errorReply(foreign->status, foreign->message));

  // Lets routing do slow work without holding up others. The lock is taken again whether the work
  // returns or throws, so the caller holds it in both cases; state read before the call may have
  // changed by then.
  const RunUnlocked unlocked = [&lock](const std::function<void()>& work) {
    lock.unlock();
    try {
      work();
    } catch (...) {
      lock.lock();
      throw;
    }
    lock.lock();
  };
  Reply reply;
  try {
    reply = routeRequest(*m_data, request, body, unlocked);
  } catch (const std::exception& fault) {
    // A change that could not be stored (a full disk) was rolled back whole: nothing of it, its
    // revision included, was answered to anyone.
    reply = errorReply(500, std::string("The server failed: ") + fault.what());
  }
  // The response is copied without the lock. An update file stays alive through the reply's shared
  // pointer, even if a test replaces or removes it meanwhile.
  lock.unlock();
  return toResponse(reply);
}

std::string ReferenceServer::addUser(const std::string& username, std::string_view password,
                                     const std::string& name, Role role) {
  std::lock_guard lock(m_mutex);
  return m_data->accounts.addUser(username, password, name, role).id;
}

void ReferenceServer::setRole(std::string_view username, Role role) {
  std::lock_guard lock(m_mutex);
  m_data->accounts.setRole(username, role);
}

void ReferenceServer::setPassword(std::string_view username, std::string_view password) {
  std::lock_guard lock(m_mutex);
  m_data->accounts.setPassword(username, password);
}

bool ReferenceServer::hasUser(std::string_view username) const {
  std::lock_guard lock(m_mutex);
  return m_data->accounts.findByUsername(username) != nullptr;
}

std::string ReferenceServer::openSession(std::string_view username) {
  std::lock_guard lock(m_mutex);
  const ServerUser* user = m_data->accounts.findByUsername(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  return m_data->accounts.openSession(*user);
}

void ReferenceServer::addUploadToken(std::string_view token, std::string_view username) {
  std::lock_guard lock(m_mutex);
  m_data->accounts.addUploadToken(token, username);
}

void ReferenceServer::forgetLoginFailures() {
  std::lock_guard lock(m_mutex);
  m_data->accounts.forgetLoginFailures();
}

void ReferenceServer::deleteCompetition(std::string_view id) {
  std::lock_guard lock(m_mutex);
  if (!m_data->competitions.markDeleted(id))
    throw std::invalid_argument("no such competition: " + std::string(id));
}

void ReferenceServer::purgeCompetition(std::string_view id) {
  std::lock_guard lock(m_mutex);
  if (!m_data->competitions.purge(id))
    throw std::invalid_argument("no such competition: " + std::string(id));
}

void ReferenceServer::refuseScorerUploads(const std::string& id, bool refuse) {
  std::lock_guard lock(m_mutex);
  m_data->competitions.refuseScorerUploads(id, refuse);
}

// The store answers with JSON text, which is parsed back here. Unlike in handle(), a refusal is
// not turned into a reply but reaches the caller as an exception.
Json ReferenceServer::syncAs(std::string_view username, const Json& request) {
  std::lock_guard lock(m_mutex);
  const ServerUser* user = m_data->accounts.findByUsername(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  return parseJson(m_data->competitions.sync(*user, request));
}

std::optional<std::int64_t> ReferenceServer::revision(std::string_view id) const {
  std::lock_guard lock(m_mutex);
  return m_data->competitions.revision(id);
}

Json ReferenceServer::values(std::string_view id) const {
  std::lock_guard lock(m_mutex);
  return m_data->competitions.values(id);
}

Json ReferenceServer::competitions() const {
  std::lock_guard lock(m_mutex);
  return m_data->competitions.list();
}

std::optional<Json> ReferenceServer::publishedDocument(std::string_view slug) const {
  std::lock_guard lock(m_mutex);
  return m_data->publications.find(slug);
}

void ReferenceServer::setUpdateFile(const std::string& path, std::string bytes,
                                    std::string contentType, bool announceLength) {
  // The prefix is 9 characters long, so "/updates/" alone is refused and "/updates/a" is accepted.
  if (path.rfind("/updates/", 0) != 0 || path.size() <= 9)
    throw std::invalid_argument("update files live under /updates/: " + path);
  auto file = std::make_shared<const UpdateFile>(
      UpdateFile{std::move(bytes), std::move(contentType), announceLength});
  std::lock_guard lock(m_mutex);
  // Replaces the pointer and not the bytes, so a reply already being sent keeps the earlier file.
  m_data->updateFiles[path] = std::move(file);
}

void ReferenceServer::setUpdateManifest(const Json& manifest) {
  setUpdateFile("/updates/latest.json", toJsonText(manifest), "application/json");
}

void ReferenceServer::removeUpdateFile(std::string_view path) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_data->updateFiles.find(path); it != m_data->updateFiles.end())
    m_data->updateFiles.erase(it);
}

void ReferenceServer::failNext(int count, int status, std::string body, std::string pathPrefix) {
  // A rule with count 0 would still fail one request, because handle() matches a rule before
  // counting it down.
  if (count <= 0) return;
  std::lock_guard lock(m_mutex);
  m_failRules.push_back({count, status, std::move(body), std::move(pathPrefix)});
}

// A second call replaces the prefix. Requests already waiting stay held, as only a release wakes
// them.
void ReferenceServer::holdAnswers(std::string pathPrefix) {
  std::lock_guard lock(m_mutex);
  m_holding = true;
  m_holdPrefix = std::move(pathPrefix);
}

// Frees all waiting requests, whatever prefix held them.
void ReferenceServer::releaseAnswers() {
  {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    ++m_releases;
  }
  m_releaseCondition.notify_all();
}

// Falls as each released thread wakes, so it may still be above 0 just after releaseAnswers().
int ReferenceServer::heldCount() const {
  std::lock_guard lock(m_mutex);
  return m_held;
}

// m_closer doubles as the mark of being down, so a second call does nothing. The listener must
// stop first to free the port for the ClosingListener. It is retired and not destroyed, because
// its threads may be waiting in handle() for the mutex held here, and joining them now would never
// end.
void ReferenceServer::goDown() {
  std::lock_guard lock(m_mutex);
  if (m_closer) return;
  m_listener->stop();
  m_retired.push_back(std::move(m_listener));
  m_closer = std::make_unique<ClosingListener>(m_port);
}

void ReferenceServer::comeBack() {
  std::lock_guard lock(m_mutex);
  if (!m_closer) return;
  // The port must be free before listen() binds it again; m_port still holds the number used
  // before.
  m_closer.reset();
  listen();
}

bool ReferenceServer::isDown() const {
  std::lock_guard lock(m_mutex);
  return m_closer != nullptr;
}

std::vector<LoggedRequest> ReferenceServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_log;
}

// Matches the whole path, not a prefix; the query is kept apart and plays no part.
std::vector<LoggedRequest> ReferenceServer::requestsTo(std::string_view path) const {
  std::lock_guard lock(m_mutex);
  std::vector<LoggedRequest> matching;
  for (const auto& entry : m_log)
    if (entry.path == path) matching.push_back(entry);
  return matching;
}

std::size_t ReferenceServer::requestCount() const {
  std::lock_guard lock(m_mutex);
  return m_log.size();
}

void ReferenceServer::clearRequests() {
  std::lock_guard lock(m_mutex);
  m_log.clear();
}

}  // namespace kelvora::test
