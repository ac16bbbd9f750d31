#include "devserver/accounts.h"

#include <algorithm>
#include <stdexcept>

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

void Accounts::setPassword(std::string_view username, std::string_view password) {
  ServerUser* user = mutableUser(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  user->passwordHash = hashPassword(password, m_strength);
}

const ServerUser* Accounts::findByUsername(std::string_view username) const {
  return const_cast<Accounts*>(this)->mutableUser(username);
}

const ServerUser* Accounts::findById(std::string_view id) const {
  for (const auto& user : m_users)
    if (user.id == id) return &user;
  return nullptr;
}

LoginResult Accounts::login(std::string_view username, std::string_view password) {
  const auto now = m_limits.clock();
  const std::string folded = foldCase(username);
  auto failures = m_failures.find(folded);
  if (failures != m_failures.end() && failures->second.count >= m_limits.maxFailures) {
    if (now - failures->second.last < m_limits.lockout)
      return {LoginOutcome::TooManyAttempts, {}, nullptr};
    m_failures.erase(failures);
  }

  const ServerUser* user = findByUsername(username);
  const bool matches = user ? verifyPassword(user->passwordHash, password)
                            : (verifyAgainstDummy(password, m_strength), false);
  if (!matches) {
    Failures& entry = m_failures[folded];
    ++entry.count;
    entry.last = now;
    return {LoginOutcome::WrongCredentials, {}, nullptr};
  }
  m_failures.erase(folded);
  return {LoginOutcome::LoggedIn, openSession(*user), user};
}

std::string Accounts::openSession(const ServerUser& user) {
  std::string token = newToken();
  m_sessions[tokenDigest(token)] = user.id;
  return token;
}

const ServerUser* Accounts::sessionUser(std::string_view token) const {
  if (token.empty()) return nullptr;
  auto it = m_sessions.find(tokenDigest(token));
  return it == m_sessions.end() ? nullptr : findById(it->second);
}

bool Accounts::endSession(std::string_view token) {
  return m_sessions.erase(tokenDigest(token)) > 0;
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
  auto digests = [](const std::map<std::string, std::string, std::less<>>& tokens) {
    Json list = Json::array();
    for (const auto& [digest, userId] : tokens)
      list.push_back({{"digest", digest}, {"userId", userId}});
    return list;
  };
  return Json{{"nextUserNumber", m_nextUserNumber},
              {"users", std::move(users)},
              {"sessions", digests(m_sessions)},
              {"uploadTokens", digests(m_uploadTokens)}};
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
  auto readTokens = [](const Json& list, const char* what) {
    std::map<std::string, std::string, std::less<>> tokens;
    if (!list.is_array()) throw std::runtime_error(std::string("the ") + what + " are not a list");
    for (const Json& entry : list) {
      if (!entry.is_object())
        throw std::runtime_error(std::string("one of the ") + what + " is not an object");
      tokens[requireText(entry, "digest", what)] = requireText(entry, "userId", what);
    }
    return tokens;
  };
  auto sessions = readTokens(json.value("sessions", Json::array()), "sessions");
  auto uploadTokens = readTokens(json.value("uploadTokens", Json::array()), "upload tokens");
  const Json next = json.value("nextUserNumber", Json(1));
  if (!next.is_number_integer()) throw std::runtime_error("nextUserNumber is not a whole number");

  m_users = std::move(users);
  m_sessions = std::move(sessions);
  m_uploadTokens = std::move(uploadTokens);
  m_nextUserNumber = std::max(next.get<int>(), static_cast<int>(m_users.size()) + 1);
  m_failures.clear();
}

}  // namespace kelvora::test
