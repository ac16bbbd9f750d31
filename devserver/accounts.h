// The reference server's accounts: users with roles, login with a throttle, session and upload
// tokens (kept only as digests).
#pragma once

#include "core/model/json.h"
#include "devserver/secrets.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::test {

enum class Role { Admin, Scorer, Viewer };

std::string roleName(Role role);
std::optional<Role> parseRole(std::string_view text);

struct ServerUser {
  std::string id;
  std::string username;
  std::string name;
  Role role = Role::Viewer;
  std::string passwordHash;
};

// The user as the API reports it: {id, name, role}.
Json userJson(const ServerUser& user);

struct LoginLimits {
  int maxFailures = 5;                        // failed logins of one user name before 429
  std::chrono::milliseconds lockout{60'000};  // how long 429 lasts after the last failure
  // The clock the lockout is measured with; tests pass one they move by hand.
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
};

enum class LoginOutcome { LoggedIn, WrongCredentials, TooManyAttempts };

struct LoginResult {
  LoginOutcome outcome = LoginOutcome::WrongCredentials;
  std::string token;                 // set when logged in
  const ServerUser* user = nullptr;  // set when logged in
};

class Accounts {
 public:
  Accounts(HashStrength strength, LoginLimits limits);

  // Throws std::invalid_argument for an empty or taken user name (compared without case).
  const ServerUser& addUser(const std::string& username, std::string_view password,
                            const std::string& name, Role role);
  // Both throw std::invalid_argument for an unknown user name.
  void setRole(std::string_view username, Role role);
  void setPassword(std::string_view username, std::string_view password);

  const ServerUser* findByUsername(std::string_view username) const;
  const ServerUser* findById(std::string_view id) const;
  const std::vector<ServerUser>& users() const { return m_users; }

  LoginResult login(std::string_view username, std::string_view password);
  void forgetLoginFailures() { m_failures.clear(); }

  // A new session for the user; returns its token.
  std::string openSession(const ServerUser& user);
  const ServerUser* sessionUser(std::string_view token) const;
  bool endSession(std::string_view token);

  // Registers an upload token for publishing on behalf of the user.
  void addUploadToken(std::string_view token, std::string_view username);
  const ServerUser* uploadTokenUser(std::string_view token) const;

  // Users, sessions and upload tokens for the data file; the throttle is not kept.
  Json toJson() const;
  // Replaces everything from the data file's form; throws std::runtime_error when it is not one.
  void loadJson(const Json& json);

 private:
  struct Failures {
    int count = 0;
    std::chrono::steady_clock::time_point last;
  };

  ServerUser* mutableUser(std::string_view username);

  HashStrength m_strength;
  LoginLimits m_limits;
  std::vector<ServerUser> m_users;
  int m_nextUserNumber = 1;
  std::map<std::string, std::string, std::less<>> m_sessions;      // token digest -> user id
  std::map<std::string, std::string, std::less<>> m_uploadTokens;  // token digest -> user id
  std::map<std::string, Failures, std::less<>> m_failures;         // lower-case user name
};

}  // namespace kelvora::test
