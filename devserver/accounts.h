// The reference server's accounts: users with roles, login with a throttle and a queue for the
// password checks, session and upload tokens (kept only as digests), sessions that end after a
// time of disuse. Users, sessions and tokens live in the server's database.
#pragma once

#include "core/model/json.h"
#include "devserver/secrets.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::test {

class ServerDatabase;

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

// User names compare without case (ASCII letters), as people type them.
std::string foldCase(std::string_view text);

struct LoginLimits {
  int maxFailures = 5;                        // failed logins of one user name before 429
  std::chrono::milliseconds lockout{60'000};  // how long 429 lasts after the last failure
  // The clock the lockout is measured with; tests pass one they move by hand.
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
  // A session not used for this long has ended. Measured on the wall clock, since sessions are
  // kept across restarts; tests pass a clock they move by hand.
  std::chrono::milliseconds sessionIdle = std::chrono::hours(24 * 30);
  std::function<std::chrono::system_clock::time_point()> wallClock = std::chrono::system_clock::now;
  // A password check takes 64 MiB at the interactive strength, for unknown user names too: this
  // many run at once, further logins wait their turn in arrival order.
  int maxConcurrentPasswordChecks = 2;
  // A login beyond this many sessions of one user ends the one used longest ago.
  int maxSessionsPerUser = 50;
  // Called without the server's lock just before a password is checked; tests hold a login there.
  std::function<void()> beforePasswordCheck;
  // Called when a password check has to wait for its turn; tests watch the queue with it.
  std::function<void()> passwordCheckWaits;
};

// Runs slow work (a password check) with the server's lock released, and takes it again.
using RunUnlocked = std::function<void(const std::function<void()>&)>;

enum class LoginOutcome { LoggedIn, WrongCredentials, TooManyAttempts };

struct LoginResult {
  LoginOutcome outcome = LoginOutcome::WrongCredentials;
  std::string token;                 // set when logged in
  const ServerUser* user = nullptr;  // set when logged in
};

// At most `capacity` holders at once; the others wait, first come first served.
class TurnQueue {
 public:
  explicit TurnQueue(int capacity) : m_capacity(capacity < 1 ? 1 : capacity) {}
  // Waits for a turn; `waits` is called first when there is none free.
  void enter(const std::function<void()>& waits);
  void leave();

 private:
  std::mutex m_mutex;
  std::condition_variable m_turn;
  int m_capacity;
  std::uint64_t m_nextTicket = 0;
  std::uint64_t m_finished = 0;
};

class Accounts {
 public:
  // Reads the users of the database, which outlives the accounts.
  Accounts(ServerDatabase& db, HashStrength strength, LoginLimits limits);

  // Throws std::invalid_argument for an empty or taken user name (compared without case).
  const ServerUser& addUser(const std::string& username, std::string_view password,
                            const std::string& name, Role role);
  // Both throw std::invalid_argument for an unknown user name. A new password ends the user's
  // sessions; setting the password the user already has changes nothing (and gives false).
  void setRole(std::string_view username, Role role);
  bool setPassword(std::string_view username, std::string_view password);

  const ServerUser* findByUsername(std::string_view username) const;
  const ServerUser* findById(std::string_view id) const;

  // The password is checked through `unlocked`, so other requests go on meanwhile.
  LoginResult login(std::string_view username, std::string_view password,
                    const RunUnlocked& unlocked);
  void forgetLoginFailures() { m_failures.clear(); }

  // A new session for the user; returns its token.
  std::string openSession(const ServerUser& user);
  // The user of a live session, which counts as a use of it; nothing for an unknown or ended one.
  const ServerUser* sessionUser(std::string_view token);
  bool endSession(std::string_view token);

  // Registers an upload token for publishing on behalf of the user.
  void addUploadToken(std::string_view token, std::string_view username);
  const ServerUser* uploadTokenUser(std::string_view token) const;

 private:
  struct Failures {
    int count = 0;
    std::chrono::steady_clock::time_point last;
  };

  ServerUser* mutableUser(std::string_view username);
  std::int64_t nowMs() const;

  ServerDatabase& m_db;
  HashStrength m_strength;
  LoginLimits m_limits;
  TurnQueue m_passwordChecks;
  std::deque<ServerUser> m_users;  // as the database holds them; a deque keeps their addresses
  // Uses of sessions newer than the database holds: a use is written only every so often.
  std::map<std::string, std::int64_t, std::less<>> m_recentUse;  // token digest -> ms since 1970
  std::map<std::string, Failures, std::less<>> m_failures;       // lower-case user name
};

}  // namespace kelvora::test
