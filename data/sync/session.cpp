/*
 * Keeps the login of a run in SessionState and converts it to and from the stored entry. A User
 * wraps the server's JSON object unchanged and reads its fields on demand, so unknown fields
 * survive saving and loading. Both restore and setSession work through callbacks, and a generation
 * counter settles which of them wins when they overlap. setSession makes the new session current
 * first, then starts storing it, and tells listeners without waiting for the result.
 */
#include "data/sync/session.h"

#include "data/host/answer_later.h"
#include "data/host/secret_entry.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace kelvora {

namespace {

// A missing field and one of another type, such as null or a list, both give an empty string. A
// number is formatted as JavaScript would, so an id of 42 reads "42".
QString textField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  if (it->is_number()) return QString::fromStdString(formatJsNumber(it->get<double>()));
  return {};
}

const QString kSessionEntry = QString::fromLatin1(kSessionStorageKey);

}  // namespace

// Just the outer form is checked: an object without id, name or role is accepted, and the getters
// then give empty strings.
std::optional<User> User::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  User user;
  user.m_fields = json;
  return user;
}

QString User::id() const { return textField(m_fields, "id"); }
QString User::name() const { return textField(m_fields, "name"); }
QString User::role() const { return textField(m_fields, "role"); }

Json sessionToJson(const Session& session) {
  return Json{{"token", session.token.toStdString()},
              {"user", session.user.toJson()},
              {"site", session.site.toStdString()}};
}

std::optional<Session> sessionFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const QString token = textField(json, "token");
  const auto user = json.find("user");
  // A token that is missing or null comes out of textField as an empty string, so this one test
  // covers those cases too. A missing site is let through as empty.
  if (token.isEmpty() || user == json.end()) return std::nullopt;
  std::optional<User> parsed = User::fromJson(*user);
  if (!parsed) return std::nullopt;
  return Session{token, std::move(*parsed), textField(json, "site")};
}

void loadSession(Host* host, KeyValueStorage& storage,
                 std::function<void(std::optional<Session>)> done) {
  // Without its user no session comes back, whatever the credential store holds; asking it
  // would only slow a first start.
  const Json stored = readJsonObject(storage, kSessionEntry);
  const auto user = stored.find("user");
  // This is the same condition User::fromJson sets, so an entry turned away here could not have
  // become a session later.
  if (user == stored.end() || !user->is_object()) {
    answerLater(std::move(done), std::optional<Session>());
    return;
  }
  // The token is judged when the full object arrives: sessionFromJson gives nothing if it is still
  // missing or empty.
  readSecretEntry(host, storage, kSessionEntry,
                  [done = std::move(done)](Json object) { done(sessionFromJson(object)); });
}

void saveSession(Host* host, KeyValueStorage& storage, const std::optional<Session>& session,
                 HostCallback<HostDone> done) {
  if (session) {
    writeSecretEntry(host, storage, kSessionEntry, sessionToJson(*session), std::move(done));
  } else {
    clearSecretEntry(host, storage, kSessionEntry, std::move(done));
  }
}

bool canEdit(const std::optional<Session>& session) {
  return session && session->user.role() != QStringLiteral("viewer");
}

SessionState::SessionState(Host* host, KeyValueStorage& storage, QObject* parent)
    : QObject(parent), m_host(host), m_storage(storage) {}

void SessionState::restore(std::function<void()> done) {
  QPointer<SessionState> self(this);
  // If setSession runs while the entry is being read, the counter goes from 0 to 1, the remembered
  // 0 no longer matches and the stored session is discarded.
  const int generation = m_generation;
  loadSession(m_host, m_storage,
              [self, generation, done = std::move(done)](std::optional<Session> stored) {
                // A login or logout that happened meanwhile wins over what was stored.
                if (self && self->m_generation == generation) self->m_session = std::move(stored);
                // Called even if the stored session was discarded or this object is gone, so the
                // caller's start can go on.
                if (done) done();
              });
}

void SessionState::setSession(std::optional<Session> session, HostCallback<HostDone> done) {
  m_session = std::move(session);
  // Raised before anything is stored or announced, so a restore still under way can no longer
  // replace this session.
  ++m_generation;
  QPointer<SessionState> self(this);
  // Noted now because the current session may be another one when the store answers. A failed
  // removal after a logout reaches done but does not raise notRemembered.
  const bool remembering = m_session.has_value();
  saveSession(m_host, m_storage, m_session,
              [self, remembering, done = std::move(done)](HostResult<HostDone> saved) {
                if (self && remembering && !saved.ok()) Q_EMIT self->notRemembered(saved.error());
                if (done) done(std::move(saved));
              });
  Q_EMIT sessionChanged();
  // Comes after the signal, so listeners have seen the new session before a sync is asked for. The
  // session is tested again here, since a listener may have replaced it.
  if (m_session && m_scheduleSync) m_scheduleSync(0);
}

void useSession(QObject* context, SessionState& state,
                std::function<void(const std::optional<Session>&)> show) {
  // The first call is made directly, as the signal reports just later changes. After that the
  // session is read from the state at each signal, and the connection ends with either context or
  // state.
  show(state.session());
  QObject::connect(&state, &SessionState::sessionChanged, context,
                   [&state, show = std::move(show)]() { show(state.session()); });
}

}  // namespace kelvora
