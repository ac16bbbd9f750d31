/*
 * Loads and saves the site address and the upload token as one entry. With a host the token is
 * held in memory, filled by restore or by a save, because the credential store answers through a
 * callback while loading must return at once. Two flags settle the order of events: whether the
 * store has answered, and whether a token was saved before it did.
 */
#include "data/publish/publish_settings.h"

#include "core/model/json.h"
#include "data/host/secret_entry.h"

#include <utility>

namespace kelvora {

namespace {

const QString kPublishEntry = QString::fromLatin1(kPublishSettingsKey);

// Leaves the target alone when the field is missing or not a string, which is how defaults
// survive; an empty string does replace it.
void layText(const Json& object, const char* key, QString& target) {
  const auto it = object.find(key);
  if (it != object.end() && it->is_string()) {
    target = QString::fromStdString(it->get<std::string>());
  }
}

}  // namespace

QString defaultSiteUrl() { return QStringLiteral("https://kelvora.example.org"); }

PublishSettingsStore::PublishSettingsStore(Host* host, KeyValueStorage& storage)
    : m_host(host), m_storage(storage) {}

void PublishSettingsStore::restore(std::function<void()> done) {
  readSecretEntry(m_host, m_storage, kPublishEntry,
                  [this, done = std::move(done)](Json object) {
                    // If "new" was saved before the store answers with "old", "new" stays.
                    if (m_host && !m_tokenSaved) {
                      m_token.clear();
                      layText(object, kSecretTokenField, m_token);
                    }
                    m_restored = true;
                    if (done) done();
                  });
}

PublishSettings PublishSettingsStore::loadPublishSettings() const {
  PublishSettings settings{defaultSiteUrl(), QString()};
  const Json stored = readJsonObject(m_storage, kPublishEntry);
  layText(stored, "siteUrl", settings.siteUrl);
  if (m_host) {
    settings.token = m_token;
  } else {
    layText(stored, kSecretTokenField, settings.token);
  }
  return settings;
}

void PublishSettingsStore::savePublishSettings(const PublishSettings& settings,
                                               HostCallback<HostDone> done) {
  const Json object{{"siteUrl", settings.siteUrl.toStdString()},
                    {kSecretTokenField, settings.token.toStdString()}};
  HostCallback<HostDone> answer = [done = std::move(done)](HostResult<HostDone> saved) {
    if (done) done(std::move(saved));
  };
  // Once the store has answered, an empty token does mean removal and goes on to writeSecretEntry.
  if (m_host && !m_restored && settings.token.isEmpty()) {
    // The stored token is not known yet, so the caller cannot mean to remove it.
    writeSecretEntryKeepingToken(m_storage, kPublishEntry, object, std::move(answer));
    return;
  }
  if (m_host) {
    m_token = settings.token;
    m_tokenSaved = !m_restored;
  }
  writeSecretEntry(m_host, m_storage, kPublishEntry, object, std::move(answer));
}

// A stored empty address replaces the default in loadPublishSettings, so the default is put back
// here.
QString PublishSettingsStore::configuredSiteUrl() const {
  const QString stored = loadPublishSettings().siteUrl;
  return stored.isEmpty() ? defaultSiteUrl() : stored;
}

}  // namespace kelvora
