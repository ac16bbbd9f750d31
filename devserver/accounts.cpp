/*
 * Holds the users in memory, loaded once, and looks up sessions and upload tokens in the database
 * by the digest of the token. Changes to a user go to the database first and to memory after, so a
 * statement that throws leaves the two in step. login() counts the attempt, checks the password
 * with the server's lock released and opens a session; sessionUser() then turns the token of each
 * request back into a user and renews its time. Apart from that released stretch, the maps and the
 * user list rely on the caller's lock.
 */
#include "devserver/accounts.h"

#include "devserver/server_database.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kelvora::test {
namespace {

// A use of a session moves its time in memory at once, but is written to the database only this
// much later: writing on every request would cost a disk sync each time.
constexpr std::int64_t kSessionSaveStepMs = 60LL * 60 * 1000;

ServerUser readUser(const Statement& row) {
  ServerUser user;
  user.id = row.text(0);
  user.username = row.text(1);
  user.name = row.text(2);
  // A role text that parseRole does not know gives the role that may not change competitions,
  // instead of stopping the load.
  user.role = parseRole(row.view(3)).value_or(Role::Viewer);
  user.passwordHash = row.text(4);
  return user;
}

// Leaves the queue however the scope ends.
class Turn {
 public:
  Turn(TurnQueue& queue, const std::function<void()>& waits) : m_queue(queue) {
    m_queue.enter(waits);
  }
  ~Turn() { m_queue.leave(); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  TurnQueue& m_queue;
};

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

std::string foldCase(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) {
    // Only the bytes A to Z move, 'A' (65) to 'a' (97) for example; the bytes of other UTF-8
    // characters stay as they are, whatever the locale.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return folded;
}

void TurnQueue::enter(const std::function<void()>& waits) {
  std::unique_lock lock(m_mutex);
  const std::uint64_t ticket = m_nextTicket++;
  // With a capacity of 2, tickets 0 and 1 pass at once. Ticket 2 waits until one holder has left,
  // when 2 < 1 + 2 holds. Since the limit rises by one per leave, waiting tickets come free in the
  // order they were drawn.
  const auto free = [&] { return ticket < m_finished + static_cast<std::uint64_t>(m_capacity); };
  if (free()) return;
  // Runs with m_mutex held, so the callback must not enter or leave this same queue.
  if (waits) waits();
  m_turn.wait(lock, free);
}

void TurnQueue::leave() {
  {
    std::lock_guard lock(m_mutex);
    ++m_finished;
  }
  // All waiters are woken because only the one with the next ticket can go on; notify_one might
  // wake another, which would sleep again while the right one was never told.
  m_turn.notify_all();
}

// The queue takes its capacity from m_limits, as the parameter has been moved from by then;
// m_limits must therefore stay declared before m_passwordChecks.
Accounts::Accounts(ServerDatabase& db, HashStrength strength, LoginLimits limits)
    : m_db(db),
      m_strength(strength),
      m_limits(std::move(limits)),
      m_passwordChecks(m_limits.maxConcurrentPasswordChecks) {
  Statement users(m_db.connection(),
                  "SELECT id, username, name, role, password_hash FROM users ORDER BY number");
  while (users.step()) m_users.push_back(readUser(users));
}

const ServerUser& Accounts::addUser(const std::string& username, std::string_view password,
                                    const std::string& name, Role role) {
  if (username.empty()) throw std::invalid_argument("a user needs a user name");
  if (findByUsername(username)) throw std::invalid_argument("the user name is taken: " + username);
  ServerUser user;
  std::int64_t number = m_db.setting("next_user_number", 1);
  // Passes over ids already in use: if the counter says 1 and user-1 exists, the new user becomes
  // user-2 and 3 is stored as the next number.
  do {
    user.id = "user-" + std::to_string(number++);
  } while (findById(user.id));
  user.username = username;
  user.name = name;
  user.role = role;
  // Hashed before the transaction opens, so the transaction does not last as long as the hashing.
  user.passwordHash = hashPassword(password, m_strength);

  Transaction transaction(m_db.connection());
  Statement insert(m_db.connection(),
                   "INSERT INTO users(id, username, folded, name, role, password_hash) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  insert
      .bindAll(user.id, user.username, foldCase(user.username), user.name, roleName(role),
               user.passwordHash)
      .run();
  m_db.setSetting("next_user_number", number);
  transaction.commit();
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
  Statement update(m_db.connection(), "UPDATE users SET role = ?2 WHERE id = ?1");
  update.bindAll(user->id, roleName(role)).run();
  user->role = role;
}

bool Accounts::setPassword(std::string_view username, std::string_view password) {
  ServerUser* user = mutableUser(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  if (verifyPassword(user->passwordHash, password)) return false;
  std::string hash = hashPassword(password, m_strength);
  // Whoever logged in with the old password is logged out.
  Transaction transaction(m_db.connection());
  // The new hash and the end of the sessions share one transaction, so neither is stored without
  // the other.
  Statement update(m_db.connection(), "UPDATE users SET password_hash = ?2 WHERE id = ?1");
  update.bindAll(user->id, hash).run();
  Statement end(m_db.connection(), "DELETE FROM sessions WHERE user_id = ?1");
  end.bindAll(user->id).run();
  transaction.commit();
  user->passwordHash = std::move(hash);
  return true;
}

const ServerUser* Accounts::findByUsername(std::string_view username) const {
  // The cast only shares the search: mutableUser changes nothing itself, and the result leaves as
  // a pointer to const.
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
  // With the default limits, five counted failures make further logins of that name fail until 60
  // seconds after the last counted one. A refused attempt returns before it is counted, so it does
  // not prolong the wait; after the wait the count starts again at 1.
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
  // A copy, because the stored hash may be replaced while the check runs without the lock.
  const std::optional<std::string> hash =
      user ? std::optional<std::string>(user->passwordHash) : std::nullopt;
  bool matches = false;
  unlocked([&] {
    // The turn is taken inside the unlocked work; waiting for it with the server's lock held would
    // stall the other requests.
    Turn turn(m_passwordChecks, m_limits.passwordCheckWaits);
    if (m_limits.beforePasswordCheck) m_limits.beforePasswordCheck();
    // An unknown name goes through a check as well, whose result is thrown away, so it is not
    // answered noticeably sooner than a wrong password.
    matches =
        hash ? verifyPassword(*hash, password) : (verifyAgainstDummy(password, m_strength), false);
  });
  // The users may have changed while the lock was released.
  user = findByUsername(username);
  // A password changed during the check makes the login fail, although the old one matched. The
  // order of the tests matters: matches is true only when hash holds a value, so *hash is not
  // reached without one.
  if (!matches || !user || user->passwordHash != *hash)
    return {LoginOutcome::WrongCredentials, {}, nullptr};
  // Erased by name and not through entry, which another login of the same name may have removed
  // while the lock was released.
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
  const std::string digest = tokenDigest(token);
  Transaction transaction(m_db.connection());
  Statement insert(m_db.connection(),
                   "INSERT INTO sessions(digest, user_id, last_used) VALUES(?1, ?2, ?3)");
  insert.bindAll(digest, user.id, nowMs()).run();
  // The user's oldest sessions beyond the bound end: logging in again and again stores nothing
  // more.
  Statement trim(m_db.connection(),
                 "DELETE FROM sessions WHERE user_id = ?1 AND digest NOT IN (SELECT digest FROM "
                 "sessions WHERE user_id = ?1 ORDER BY last_used DESC, digest = ?3 DESC LIMIT ?2)");
  // Keeps the sessions with the latest stored use, so with a bound of 50 the 51st login ends one.
  // On a tie in last_used the new session sorts first and stays. The bound is at least 1, as 0
  // would delete the new session too and SQLite takes a negative LIMIT as no limit.
  trim.bindAll(user.id, std::max(1, m_limits.maxSessionsPerUser), digest).run();
  transaction.commit();
  return token;
}

const ServerUser* Accounts::sessionUser(std::string_view token) {
  if (token.empty()) return nullptr;
  const std::string digest = tokenDigest(token);
  Statement find(m_db.connection(), "SELECT user_id, last_used FROM sessions WHERE digest = ?1");
  find.bind(1, digest);
  const auto recent = m_recentUse.find(digest);
  if (!find.step()) {
    // Sessions deleted by setPassword or by the trim in openSession leave their entry in this map;
    // it goes when the token is next shown.
    if (recent != m_recentUse.end()) m_recentUse.erase(recent);
    return nullptr;
  }
  const std::string userId = find.text(0);
  const std::int64_t stored = find.integer(1);
  const std::int64_t now = nowMs();
  // The later of the two times counts: a session stored at 10:00 and used at 10:40 only in memory
  // is idle since 10:40.
  const std::int64_t used = std::max(stored, recent == m_recentUse.end() ? stored : recent->second);
  if (now - used > m_limits.sessionIdle.count()) {
    endSession(token);
    return nullptr;
  }
  // A last use that lies ahead (the clock was moved back) is replaced by this one at once: kept,
  // it would hold the session open until the clock caught up with it.
  m_recentUse[digest] = now;
  // With a stored time of 10:00, a use at 10:59 stays in memory and one at 11:00 is written.
  if (stored > now || now - stored >= kSessionSaveStepMs) {
    try {
      Statement touch(m_db.connection(), "UPDATE sessions SET last_used = ?2 WHERE digest = ?1");
      touch.bindAll(digest, now).run();
      // The database is now as new as memory, so the map keeps only uses still to be written. If
      // the update throws, the entry stays and the next use tries again, since the stored time is
      // still old.
      m_recentUse.erase(digest);
    } catch (const SqliteError&) {
      // Kept in memory and written with a later use; the session itself is sound.
    }
  }
  return findById(userId);
}

bool Accounts::endSession(std::string_view token) {
  const std::string digest = tokenDigest(token);
  m_recentUse.erase(digest);
  Statement end(m_db.connection(), "DELETE FROM sessions WHERE digest = ?1");
  end.bind(1, digest).run();
  // Tells whether the token had a session; the count belongs to the DELETE just run, so no other
  // write may come between.
  return m_db.connection().changes() > 0;
}

void Accounts::addUploadToken(std::string_view token, std::string_view username) {
  const ServerUser* user = findByUsername(username);
  if (!user) throw std::invalid_argument("no such user: " + std::string(username));
  if (token.empty()) throw std::invalid_argument("an upload token cannot be empty");
  Statement insert(m_db.connection(),
                   "INSERT INTO upload_tokens(digest, user_id) VALUES(?1, ?2) "
                   "ON CONFLICT(digest) DO UPDATE SET user_id = excluded.user_id");
  // Registering a known token again moves it to the user named now.
  insert.bindAll(tokenDigest(token), user->id).run();
}

const ServerUser* Accounts::uploadTokenUser(std::string_view token) const {
  if (token.empty()) return nullptr;
  Statement find(m_db.connection(), "SELECT user_id FROM upload_tokens WHERE digest = ?1");
  find.bind(1, tokenDigest(token));
  return find.step() ? findById(find.view(0)) : nullptr;
}

}  // namespace kelvora::test
