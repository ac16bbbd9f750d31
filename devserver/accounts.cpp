#include "devserver/accounts.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kelvora::test {
namespace {

// User names compare without case (ASCII letters), as people type them.
std::string foldCase(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return folded;
}

std::string requireText(const Json& object, const char* key, const char* what) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string())
    throw std::runtime_error(std::string(what) + " without the text field \"" + key + "\"");
  return it->get<std::string>();
}

// A use of a session moves its time in memory at once, but asks for the data file to be written
// only this much later: writing on every request would rewrite the whole file each time.
constexpr std::int64_t kSessionSaveStepMs = 60LL * 60 * 1000;

}  // namespace

std::string roleName(Role role) {
  switch (role) {
    case Role::Admin:
      return "admin";
    case Role::Scorer:
      return "scorer";
    case Role::Viewer:
      return "viewer";
  }
  return "viewer";
}

std::optional<Role> parseRole(std::string_view text) {
  if (text == "admin") return Role::Admin;
  if (text == "scorer") return Role::Scorer;
  if (text == "viewer") return Role::Viewer;
  return std::nullopt;
}

Json userJson(const ServerUser& user) {
  return Json{{"id", user.id}, {"name", user.name}, {"role", roleName(user.role)}};
}

Accounts::Accounts(HashStrength strength, LoginLimits limits)
    : m_strength(strength), m_limits(limits) {}

const ServerUser& Accounts::addUser(const std::string& username, std::string_view password,
                                    const std::string& name, Role role) {
  if (username.empty()) throw std::invalid_argument("a user needs a user name");
  if (findByUsername(username)) throw std::invalid_argument("the user name is taken: " + username);
  ServerUser user;
  do {
    user.id = "user-" + std::to_string(m_nextUserNumber++);
  } while (findById(user.id));
  user.username = username;
  user.name = name;
  user.role = role;
  user.passwordHash = hashPassword(password, m_strength);
  m_users.push_back(std::move(user));
  return m_users.back();
}

ServerUser* Accounts::mutableUser(std::string_view username) {
  const std::string folded = foldCase(username);
  for (auto& user : m_users)
    if (foldCase(user.username) == folded) return &user;
  return nullptr;
}

void Accounts::setRole(std::string_view username, Role role) {
  ServerUser* user = mutableUser(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  user->role = role;
}

bool Accounts::setPassword(std::string_view username, std::string_view password) {
  ServerUser* user = mutableUser(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  if (verifyPassword(user->passwordHash, password)) return false;
  user->passwordHash = hashPassword(password, m_strength);
  // Whoever logged in with the old password is logged out.
  std::erase_if(m_sessions, [&](const auto& entry) { return entry.second.userId == user->id; });
  m_sessionsChanged = true;
  return true;
}

const ServerUser* Accounts::findByUsername(std::string_view username) const {
  return const_cast<Accounts*>(this)->mutableUser(username);
}

const ServerUser* Accounts::findById(std::string_view id) const {
  for (const auto& user : m_users)
    if (user.id == id) return &user;
  return nullptr;
}

LoginResult Accounts::login(std::string_view username, std::string_view password,
                            const RunUnlocked& unlocked) {
  const auto now = m_limits.clock();
  const std::string folded = foldCase(username);
  auto failures = m_failures.find(folded);
  if (failures != m_failures.end() && failures->second.count >= m_limits.maxFailures) {
    if (now - failures->second.last < m_limits.lockout)
      return {LoginOutcome::TooManyAttempts, {}, nullptr};
    m_failures.erase(failures);
  }
  // Counted as a failure until it succeeds: logins checked at the same time cannot slip past the
  // throttle together.
  Failures& entry = m_failures[folded];
  ++entry.count;
  entry.last = now;

  const ServerUser* user = findByUsername(username);
  const std::optional<std::string> hash =
      user ? std::optional<std::string>(user->passwordHash) : std::nullopt;
  bool matches = false;
  unlocked([&] {
    if (m_limits.beforePasswordCheck) m_limits.beforePasswordCheck();
    matches =
        hash ? verifyPassword(*hash, password) : (verifyAgainstDummy(password, m_strength), false);
  });
  // The users may have changed while the lock was released.
  user = findByUsername(username);
  if (!matches || !user || user->passwordHash != *hash)
    return {LoginOutcome::WrongCredentials, {}, nullptr};
  m_failures.erase(folded);
  return {LoginOutcome::LoggedIn, openSession(*user), user};
}

std::int64_t Accounts::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             m_limits.wallClock().time_since_epoch())
      .count();
}

std::string Accounts::openSession(const ServerUser& user) {
  std::string token = newToken();
  const std::int64_t now = nowMs();
  m_sessions[tokenDigest(token)] = {user.id, now, now};
  m_sessionsChanged = true;
  return token;
}

const ServerUser* Accounts::sessionUser(std::string_view token) {
  if (token.empty()) return nullptr;
  auto it = m_sessions.find(tokenDigest(token));
  if (it == m_sessions.end()) return nullptr;
  Session& session = it->second;
  const std::int64_t now = nowMs();
  if (now - session.lastUsed > m_limits.sessionIdle.count()) {
    m_sessions.erase(it);
    m_sessionsChanged = true;
    return nullptr;
  }
  session.lastUsed = std::max(session.lastUsed, now);
  if (session.lastUsed - session.savedUse >= kSessionSaveStepMs) {
    session.savedUse = session.lastUsed;
    m_sessionsChanged = true;
  }
  return findById(session.userId);
}

bool Accounts::endSession(std::string_view token) {
  const bool ended = m_sessions.erase(tokenDigest(token)) > 0;
  m_sessionsChanged = m_sessionsChanged || ended;
  return ended;
}

void Accounts::addUploadToken(std::string_view token, std::string_view username) {
  const ServerUser* user = findByUsername(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  if (token.empty()) throw std::invalid_argument("an upload token cannot be empty");
  m_uploadTokens[tokenDigest(token)] = user->id;
}

const ServerUser* Accounts::uploadTokenUser(std::string_view token) const {
  if (token.empty()) return nullptr;
  auto it = m_uploadTokens.find(tokenDigest(token));
  return it == m_uploadTokens.end() ? nullptr : findById(it->second);
}

Json Accounts::toJson() const {
  Json users = Json::array();
  for (const auto& user : m_users)
    users.push_back({{"id", user.id},
                     {"username", user.username},
                     {"name", user.name},
                     {"role", roleName(user.role)},
                     {"passwordHash", user.passwordHash}});
  Json sessions = Json::array();
  for (const auto& [digest, session] : m_sessions)
    sessions.push_back(
        {{"digest", digest}, {"userId", session.userId}, {"lastUsed", session.lastUsed}});
  Json uploadTokens = Json::array();
  for (const auto& [digest, userId] : m_uploadTokens)
    uploadTokens.push_back({{"digest", digest}, {"userId", userId}});
  return Json{{"nextUserNumber", m_nextUserNumber},
              {"users", std::move(users)},
              {"sessions", std::move(sessions)},
              {"uploadTokens", std::move(uploadTokens)}};
}

void Accounts::loadJson(const Json& json) {
  if (!json.is_object()) throw std::runtime_error("the accounts are not a JSON object");
  const Json userList = json.value("users", Json::array());
  if (!userList.is_array()) throw std::runtime_error("the users are not a list");
  std::vector<ServerUser> users;
  for (const Json& entry : userList) {
    if (!entry.is_object()) throw std::runtime_error("a user is not a JSON object");
    ServerUser user;
    user.id = requireText(entry, "id", "a user");
    user.username = requireText(entry, "username", "a user");
    user.name = requireText(entry, "name", "a user");
    auto role = parseRole(requireText(entry, "role", "a user"));
    if (!role) throw std::runtime_error("the user " + user.username + " has an unknown role");
    user.role = *role;
    user.passwordHash = requireText(entry, "passwordHash", "a user");
    users.push_back(std::move(user));
  }
  // Each entry with its digest, user id and the entry itself for further fields.
  auto readTokens = [](const Json& list, const char* what, const auto& keep) {
    if (!list.is_array()) throw std::runtime_error(std::string("the ") + what + " are not a list");
    for (const Json& entry : list) {
      if (!entry.is_object())
        throw std::runtime_error(std::string("one of the ") + what + " is not an object");
      keep(requireText(entry, "digest", what), requireText(entry, "userId", what), entry);
    }
  };
  std::map<std::string, Session, std::less<>> sessions;
  const std::int64_t now = nowMs();
  readTokens(json.value("sessions", Json::array()), "sessions",
             [&](std::string digest, std::string userId, const Json& entry) {
               // Sessions of files written before their use was kept count as used now.
               const Json lastUsed = entry.value("lastUsed", Json(now));
               if (!lastUsed.is_number_integer())
                 throw std::runtime_error("a session's lastUsed is not a whole number");
               const auto used = lastUsed.get<std::int64_t>();
               sessions[std::move(digest)] = {std::move(userId), used, used};
             });
  std::map<std::string, std::string, std::less<>> uploadTokens;
  readTokens(json.value("uploadTokens", Json::array()), "upload tokens",
             [&](std::string digest, std::string userId, const Json&) {
               uploadTokens[std::move(digest)] = std::move(userId);
             });
  const Json next = json.value("nextUserNumber", Json(1));
  if (!next.is_number_integer()) throw std::runtime_error("nextUserNumber is not a whole number");

  m_users = std::move(users);
  m_sessions = std::move(sessions);
  m_uploadTokens = std::move(uploadTokens);
  m_nextUserNumber = std::max(next.get<int>(), static_cast<int>(m_users.size()) + 1);
  m_failures.clear();
}

}  // namespace kelvora::test
