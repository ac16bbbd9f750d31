// Publish settings: defaults, what is stored where with and without the host, and the move of a
// token an earlier version kept in the clear.
#include "data/publish/publish_settings.h"

#include "support/await_call.h"
#include "support/fake_host.h"
#include "support/memory_record_store.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::awaitCall;
using test::FakeHost;

// One name for two places: it is the key of the storage entry and also the key of the token in the
// credential store.
const QString kEntry = QStringLiteral("kelvora.publish");

Json entryOf(const KeyValueStorage& storage) {
  const auto text = storage.getItem(kEntry);
  return text ? parseJson(text->toStdString()) : Json();
}

// The store's callback takes no argument but awaitCall waits for a value, so a true is passed on.
// The inner lambda copies done, because it may run after the outer one has returned.
void restore(PublishSettingsStore& store) {
  awaitCall<bool>([&](std::function<void(bool)> done) { store.restore([=] { done(true); }); });
}

// A failed ASSERT leaves only this helper. The failure is recorded, but the calling test carries
// on with its next line.
void save(PublishSettingsStore& store, const PublishSettings& settings) {
  const auto saved = awaitCall<HostResult<HostDone>>(
      [&](HostCallback<HostDone> done) { store.savePublishSettings(settings, std::move(done)); });
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
}

// Each field is judged by itself: a string in the entry replaces the default, even an empty one,
// and a missing or wrongly typed field keeps it. So {"siteUrl":7,"token":"t"} gives the default
// address together with the token "t".
TEST(PublishSettings, StoredFieldsLieOverTheDefaults) {
  struct Case {
    const char* name;
    // nullopt means the entry is never written, as on a first start, which is a different case
    // from an entry with unusable text.
    std::optional<const char*> entry;
    PublishSettings expected;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, {defaultSiteUrl(), {}}},
      {"not JSON", "{siteUrl", {defaultSiteUrl(), {}}},
      {"not an object", R"("https://a.example")", {defaultSiteUrl(), {}}},
      {"address only", R"({"siteUrl":"https://a.example/"})", {QStringLiteral("https://a.example/"), {}}},
      {"an empty address wins", R"({"siteUrl":""})", {QString(), {}}},
      {"both", R"({"siteUrl":"https://a.example","token":"t"})",
       {QStringLiteral("https://a.example"), QStringLiteral("t")}},
      {"a field of the wrong type is left out", R"({"siteUrl":7,"token":"t"})",
       {defaultSiteUrl(), QStringLiteral("t")}},
  };
  for (const Case& c : cases) {
    MemoryKeyValueStorage storage;
    if (c.entry) storage.setItem(kEntry, QString::fromUtf8(*c.entry));
    // Without a host no restore is needed before loading: the token, if any, is in the entry
    // itself.
    PublishSettingsStore store(nullptr, storage);
    EXPECT_EQ(store.loadPublishSettings(), c.expected) << c.name;
  }
}

TEST(PublishSettings, WithoutTheHostTheEntryHoldsBothFields) {
  MemoryKeyValueStorage storage;
  PublishSettingsStore store(nullptr, storage);
  const PublishSettings settings{QStringLiteral("https://a.example"), QStringLiteral("up")};
  save(store, settings);
  EXPECT_EQ(entryOf(storage), (Json{{"siteUrl", "https://a.example"}, {"token", "up"}}));
  EXPECT_EQ(store.loadPublishSettings(), settings);
}

TEST(PublishSettings, InsideTheHostTheTokenIsOnlyInTheCredentialStore) {
  FakeHost host;
  MemoryKeyValueStorage storage;
  PublishSettingsStore store(&host, storage);
  restore(store);
  save(store, {QStringLiteral("https://a.example"), QStringLiteral("up")});
  EXPECT_EQ(entryOf(storage), (Json{{"siteUrl", "https://a.example"}}));
  EXPECT_EQ(host.credentials.value(kEntry), QStringLiteral("up"));
  // loadPublishSettings answers directly, without a callback, and the entry no longer has the
  // token. What it returns here is the value the store took over during the save.
  EXPECT_EQ(store.loadPublishSettings().token, QStringLiteral("up"));

  // A later run reads it back from the credential store.
  PublishSettingsStore later(&host, storage);
  // A new store on the same host and storage has not seen the token yet; restore has to fetch it
  // before the load below can return it.
  restore(later);
  EXPECT_EQ(later.loadPublishSettings(),
            (PublishSettings{QStringLiteral("https://a.example"), QStringLiteral("up")}));

  // An empty token removes the credential.
  save(later, {QStringLiteral("https://a.example"), QString()});
  // Removal works here because the token had already been read. Before that point an empty token
  // means something else, as the next test shows.
  EXPECT_FALSE(host.credentials.contains(kEntry));
  EXPECT_EQ(later.loadPublishSettings().token, QString());
}

// A first start reads the token only after its first screen, and a login may save before that.
TEST(PublishSettings, ASaveBeforeTheTokenIsReadKeepsTheStoredOneUnlessItGivesItsOwn) {
  struct Case {
    const char* name;
    QString saved;
    QString expected;
  };
  const Case cases[] = {
      {"no token given", QString(), QStringLiteral("stored")},
      {"a new token", QStringLiteral("typed"), QStringLiteral("typed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    MemoryKeyValueStorage storage;
    host.credentials.insert(kEntry, QStringLiteral("stored"));
    PublishSettingsStore store(&host, storage);
    bool restored = false;
    // Started but deliberately not awaited, so the save that follows is issued without waiting for
    // the stored token to be read.
    store.restore([&] { restored = true; });
    save(store, {QStringLiteral("https://a.example"), c.saved});
    // The outcome is settled only when both have finished. The wait also keeps the local flag
    // alive until the callback, which holds a reference to it, has run.
    ASSERT_TRUE(test::waitFor([&] { return restored; }));
    EXPECT_EQ(store.loadPublishSettings(), (PublishSettings{QStringLiteral("https://a.example"), c.expected}));
    // With no token given, "stored" must survive: an empty token at this stage means "not known
    // yet" and must not delete the credential. With "typed", the late read must not bring the old
    // value back.
    EXPECT_EQ(host.credentials.value(kEntry), c.expected);
    EXPECT_EQ(entryOf(storage), (Json{{"siteUrl", "https://a.example"}}));
  }
}

TEST(PublishSettings, ATokenLeftInTheClearMovesToTheCredentialStore) {
  FakeHost host;
  MemoryKeyValueStorage storage;
  storage.setItem(kEntry, QStringLiteral(R"({"siteUrl":"https://a.example","token":"old"})"));
  PublishSettingsStore store(&host, storage);
  // restore does the move: it takes the token from the entry, puts it into the credential store
  // and rewrites the entry with the address alone.
  restore(store);
  EXPECT_EQ(store.loadPublishSettings().token, QStringLiteral("old"));
  EXPECT_EQ(host.credentials.value(kEntry), QStringLiteral("old"));
  EXPECT_EQ(entryOf(storage), (Json{{"siteUrl", "https://a.example"}}));
}

TEST(PublishSettings, TheLoginFormOffersTheDefaultForAnEmptyAddress) {
  MemoryKeyValueStorage storage;
  PublishSettingsStore store(nullptr, storage);
  // loadPublishSettings would return this empty address as it stands; configuredSiteUrl puts the
  // default in its place. The entry is changed twice under one store, so the address has to be
  // read from the storage at each call.
  storage.setItem(kEntry, QStringLiteral(R"({"siteUrl":""})"));
  EXPECT_EQ(store.configuredSiteUrl(), defaultSiteUrl());
  storage.setItem(kEntry, QStringLiteral(R"({"siteUrl":"https://a.example"})"));
  EXPECT_EQ(store.configuredSiteUrl(), QStringLiteral("https://a.example"));
}

}  // namespace
}  // namespace kelvora
