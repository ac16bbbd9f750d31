// The two local settings publishing needs: the address of the makers' web server (also the one
// used for login and sync) and an optional upload token.
#pragma once

#include "data/host/host.h"
#include "data/host/key_value_storage.h"

#include <QString>

#include <functional>

namespace kelvora {

// The local-storage entry (and, inside the host, the credential-store entry of the token).
inline constexpr char kPublishSettingsKey[] = "kelvora.publish";

struct PublishSettings {
  QString siteUrl;  // with or without trailing slashes
  QString token;    // the upload token; empty: none

  bool operator==(const PublishSettings&) const = default;
};

// The makers' web server when nothing else is stored.
QString defaultSiteUrl();

// Keeps the settings: the address in the local entry, read afresh on every load; the token in the
// credential store inside the host (held in memory after restore, so loads stay immediate) and in
// the local entry without one.
class PublishSettingsStore {
 public:
  // The storage (and the host, when one is given) must outlive this object and its answers.
  PublishSettingsStore(Host* host, KeyValueStorage& storage);

  // Inside the host, reads the token from the credential store once (moving one an earlier
  // version left in the local entry). Until it answers, loads give no token, and a save keeps
  // the stored token unless it gives one of its own, which then wins over the one read. This
  // store must outlive the answer.
  void restore(std::function<void()> done);

  // The stored fields laid over the defaults (a stored empty address wins); an entry that does
  // not read as JSON gives the defaults.
  PublishSettings loadPublishSettings() const;

  // Stores the settings whole. The next load sees them at once; `done` (optional) hears whether
  // they were kept.
  void savePublishSettings(const PublishSettings& settings, HostCallback<HostDone> done = {});

  // The address the login form offers: the stored one, or the default when it is empty.
  QString configuredSiteUrl() const;

 private:
  Host* m_host;
  KeyValueStorage& m_storage;
  QString m_token;  // inside the host: the credential store's token
  bool m_restored = false;    // inside the host: the credential store has answered
  bool m_tokenSaved = false;  // a token was saved before it answered
};

}  // namespace kelvora
