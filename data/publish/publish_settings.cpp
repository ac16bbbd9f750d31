#include "data/publish/publish_settings.h"

#include "core/model/json.h"
#include "data/host/secret_entry.h"

#include <utility>

namespace kelvora {

namespace {

const QString kPublishEntry = QString::fromLatin1(kPublishSettingsKey);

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
                    if (m_host) {
                      m_token.clear();
                      layText(object, kSecretTokenField, m_token);
                    }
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
  if (m_host) m_token = settings.token;
  const Json object{{"siteUrl", settings.siteUrl.toStdString()},
                    {kSecretTokenField, settings.token.toStdString()}};
  writeSecretEntry(m_host, m_storage, kPublishEntry, object,
                   [done = std::move(done)](HostResult<HostDone> saved) {
                     if (done) done(std::move(saved));
                   });
}

QString PublishSettingsStore::configuredSiteUrl() const {
  const QString stored = loadPublishSettings().siteUrl;
  return stored.isEmpty() ? defaultSiteUrl() : stored;
}

}  // namespace kelvora
