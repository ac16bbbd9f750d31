// The reference server's accounts: users with roles, login with a throttle, session and upload
// tokens (kept only as digests), sessions that end after a time of disuse.
#pragma once

#include "core/model/json.h"
#include "devserver/secrets.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  // A session not used for this long has ended. Measured on the wall clock, since sessions are
  // kept in the data file across restarts; tests pass a clock they move by hand.
  std::chrono::milliseconds sessionIdle = std::chrono::hours(24 * 30);
  std::function<std::chrono::system_clock::time_point()> wallClock = std::chrono::system_clock::now;
  // Called without the server's lock just before a password is checked; tests hold a login there.
  std::function<void()> beforePasswordCheck;
};

// Runs slow work (a password check) with the server's lock released, and takes it again.
using RunUnlocked = std::function<void(const std::function<void()>&)>;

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
  // Both throw std::invalid_argument for an unknown user name. A new password ends the user's
  // sessions; setting the password the user already has changes nothing (and gives false).
  void setRole(std::string_view username, Role role);
  bool setPassword(std::string_view username, std::string_view password);

  const ServerUser* findByUsername(std::string_view username) const;
  const ServerUser* findById(std::string_view id) const;
  const std::vector<ServerUser>& users() const { return m_users; }

  // The password is checked through `unlocked`, so other requests go on meanwhile.
  LoginResult login(std::string_view username, std::string_view password,
                    const RunUnlocked& unlocked);
  void forgetLoginFailures() { m_failures.clear(); }

  // A new session for the user; returns its token.
  std::string openSession(const ServerUser& user);
  // The user of a live session, which counts as a use of it; nothing for an unknown or ended one.
  const ServerUser* sessionUser(std::string_view token);
  bool endSession(std::string_view token);
  // Whether sessions changed (used or ended) since the last call, so the data file is due.
  bool takeSessionChanges() { return std::exchange(m_sessionsChanged, false); }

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
  struct Session {
    std::string userId;
    std::int64_t lastUsed = 0;  // milliseconds since 1970 on the wall clock
    std::int64_t savedUse = 0;  // lastUsed as the data file was last asked to keep it
  };

  ServerUser* mutableUser(std::string_view username);
  std::int64_t nowMs() const;

  HashStrength m_strength;
  LoginLimits m_limits;
  std::vector<ServerUser> m_users;
  int m_nextUserNumber = 1;
  std::map<std::string, Session, std::less<>> m_sessions;          // token digest -> session
  std::map<std::string, std::string, std::less<>> m_uploadTokens;  // token digest -> user id
  std::map<std::string, Failures, std::less<>> m_failures;         // lower-case user name
  bool m_sessionsChanged = false;
};

}  // namespace kelvora::test
