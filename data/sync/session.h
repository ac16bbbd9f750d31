// Who is logged in, with which token, against which server; where that is kept between runs; and
// whether the user may edit.
#pragma once

#include "core/model/json.h"
#include "data/host/host.h"
#include "data/host/key_value_storage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kelvora {

// The local-storage entry (and, inside the host, the credential-store entry of its token).
inline constexpr char kSessionStorageKey[] = "kelvora.session";

// A user as the server reports it; fields beyond id, name and role are kept as they came.
class User {
 public:
  // Nothing for a value that is not a JSON object.
  static std::optional<User> fromJson(const Json& json);
  const Json& toJson() const { return m_fields; }

  QString id() const;  // a numeric id as its number text
  QString name() const;
  QString role() const;  // "admin", "scorer" or "viewer"

  bool operator==(const User&) const = default;

 private:
  Json m_fields = Json::object();
};

struct Session {
  QString token;
  User user;
  QString site;  // the server's base address as used for the login, without trailing slashes

  bool operator==(const Session&) const = default;
};

// The entry's fields {token, user, site} and back; a session needs a non-empty token and a user.
Json sessionToJson(const Session& session);
std::optional<Session> sessionFromJson(const Json& json);

// The stored session, or nothing when it is missing, unreadable or lacks its token or user. With
// a host the token comes from the credential store (one left in the entry is moved there first).
void loadSession(Host* host, KeyValueStorage& storage,
                 std::function<void(std::optional<Session>)> done);
// Stores the session (with a host its token in the credential store), or removes both for none.
void saveSession(Host* host, KeyValueStorage& storage, const std::optional<Session>& session,
                 HostCallback<HostDone> done);

// Admins and scorers may edit; viewers and nobody may not.
bool canEdit(const std::optional<Session>& session);

// The current session of a run: restored once at start, replaced only through setSession.
class SessionState : public QObject {
  Q_OBJECT

 public:
  // The storage (and the host, when one is given) must outlive this object and its answers.
  SessionState(Host* host, KeyValueStorage& storage, QObject* parent = nullptr);

  // Reads the stored session into the current one without notice; done once it is in place.
  void restore(std::function<void()> done);

  const std::optional<Session>& session() const { return m_session; }
  bool canEdit() const { return kelvora::canEdit(m_session); }

  // Makes it current, stores it, notifies, and for a session asks for a sync run at once. `done`
  // (optional) hears whether storing worked; the session is current either way.
  void setSession(std::optional<Session> session, HostCallback<HostDone> done = {});

  // Called with a delay in ms when a sync run is wanted (the sync loop wires itself here).
  void setSyncScheduler(std::function<void(int)> scheduleSync) {
    m_scheduleSync = std::move(scheduleSync);
  }

 Q_SIGNALS:
  void sessionChanged();
  // A session stays current but could not be stored (the credential store refused its token),
  // so the next start will not find it; detail is the store's own words.
  void notRemembered(const QString& detail);

 private:
  Host* m_host;
  KeyValueStorage& m_storage;
  std::optional<Session> m_session;
  int m_generation = 0;  // counts setSession calls
  std::function<void(int)> m_scheduleSync;
};

// Calls `show` with the current session now and after every change, while `context` lives.
void useSession(QObject* context, SessionState& state,
                std::function<void(const std::optional<Session>&)> show);

}  // namespace kelvora
