/*
 * Checks how one JSON entry is divided between a key-value storage and the host's credential
 * store. The tests write through writeEntry or seed the storage directly, read back through
 * readEntry, then look at both sides: stored() shows what the storage holds, FakeHost::credentials
 * what the credential store holds. A null host selects the mode in which the whole object, token
 * included, stays in the storage. A call name put into host.failing makes that host call fail,
 * which drives the error cases.
 */
#include "data/host/secret_entry.h"

#include "support/fake_host.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::awaitHost;
using test::FakeHost;

const QString kEntry = QStringLiteral("kelvora.session");

// readSecretEntry passes its callback a bare Json and no error, so the object is carried out
// through a captured local while a HostDone signals completion. The local is captured by reference
// and must therefore outlive the callback.
Json readEntry(Host* host, KeyValueStorage& storage) {
  Json result;
  auto outcome = awaitHost<HostDone>([&](HostCallback<HostDone> done) {
    readSecretEntry(host, storage, kEntry, [&result, done](Json object) {
      result = std::move(object);
      done(HostDone{});
    });
  });
  EXPECT_TRUE(outcome.ok());
  return result;
}

HostResult<HostDone> writeEntry(Host* host, KeyValueStorage& storage, const Json& object) {
  return awaitHost<HostDone>(
      [&](HostCallback<HostDone> done) { writeSecretEntry(host, storage, kEntry, object, done); });
}

// A missing entry gives a null Json, which differs from every object the tests expect, so the
// comparison fails cleanly instead of dereferencing an empty optional.
Json stored(const KeyValueStorage& storage) {
  const auto text = storage.getItem(kEntry);
  return text ? parseJson(text->toStdString()) : Json();
}

// Keep this object and kWithoutToken equal except for the token: comparing the storage with one or
// the other is how the tests tell whether the token lies there in the clear.
const Json kSession = Json::parse(
    R"({"token":"t-123","user":{"id":"u1","name":"Anna","role":"scorer"},"site":"https://x.test"})");
const Json kWithoutToken =
    Json::parse(R"({"user":{"id":"u1","name":"Anna","role":"scorer"},"site":"https://x.test"})");

TEST(SecretEntry, WithoutHostTheEntryKeepsTheToken) {
  MemoryKeyValueStorage storage;
  ASSERT_TRUE(writeEntry(nullptr, storage, kSession).ok());
  EXPECT_EQ(stored(storage), kSession);
  EXPECT_EQ(readEntry(nullptr, storage), kSession);
}

TEST(SecretEntry, WithHostTheTokenGoesToTheCredentialStoreOnly) {
  MemoryKeyValueStorage storage;
  FakeHost host;
  ASSERT_TRUE(writeEntry(&host, storage, kSession).ok());
  EXPECT_EQ(stored(storage), kWithoutToken);
  EXPECT_EQ(host.credentials.value(kEntry), QStringLiteral("t-123"));

  const Json read = readEntry(&host, storage);
  EXPECT_EQ(read.value("token", ""), "t-123");
  EXPECT_EQ(read["user"], kSession["user"]);

  // An empty token deletes the stored one.
  Json cleared = kSession;
  cleared["token"] = "";
  ASSERT_TRUE(writeEntry(&host, storage, cleared).ok());
  EXPECT_FALSE(host.credentials.contains(kEntry));
  // After the deletion the read leaves the member out altogether; it does not come back as an
  // empty string.
  EXPECT_FALSE(readEntry(&host, storage).contains("token"));
}

TEST(SecretEntry, TokenLeftInTheEntryMovesToTheCredentialStore) {
  MemoryKeyValueStorage storage;
  // Seeding the storage directly bypasses writeSecretEntry and so leaves a token in the clear
  // although a host is present. The read alone then has to move it.
  storage.setItem(kEntry, QString::fromStdString(toJsonText(kSession)));
  FakeHost host;
  const Json read = readEntry(&host, storage);
  EXPECT_EQ(read.value("token", ""), "t-123");
  EXPECT_EQ(host.credentials.value(kEntry), QStringLiteral("t-123"));
  EXPECT_EQ(stored(storage), kWithoutToken);
}

TEST(SecretEntry, TokenStaysInTheEntryWhenTheMoveFails) {
  MemoryKeyValueStorage storage;
  storage.setItem(kEntry, QString::fromStdString(toJsonText(kSession)));
  FakeHost host;
  // With the credential write failing, the storage holds the only copy of the token, so the read
  // must leave the entry as it was.
  host.failing.insert(QStringLiteral("credentialWrite"));
  EXPECT_EQ(readEntry(&host, storage).value("token", ""), "t-123");
  EXPECT_EQ(stored(storage), kSession);
}

TEST(SecretEntry, UnreadableCredentialStoreMeansNoToken) {
  MemoryKeyValueStorage storage;
  FakeHost host;
  ASSERT_TRUE(writeEntry(&host, storage, kSession).ok());
  // Set only after the write has succeeded: the token is in the credential store but cannot be
  // fetched, and the read still delivers the other fields.
  host.failing.insert(QStringLiteral("credentialRead"));
  const Json read = readEntry(&host, storage);
  EXPECT_FALSE(read.contains("token"));
  EXPECT_EQ(read["site"], "https://x.test");
}

TEST(SecretEntry, FailedCredentialWriteKeepsOtherFieldsButNotTheTokenInTheClear) {
  MemoryKeyValueStorage storage;
  FakeHost host;
  host.failing.insert(QStringLiteral("credentialWrite"));
  const auto result = writeEntry(&host, storage, kSession);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), QStringLiteral("credentialWrite failed"));
  // Unlike a failed move, a failed write does not fall back to the storage: the token is dropped
  // from the entry and the caller learns of it through the error.
  EXPECT_EQ(stored(storage), kWithoutToken);
}

TEST(SecretEntry, MissingOrBrokenEntryReadsAsEmptyObjectWithStoredToken) {
  for (const std::optional<QString>& text :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("{oops")),
        std::optional<QString>(QStringLiteral("[]"))}) {
    MemoryKeyValueStorage storage;
    if (text) storage.setItem(kEntry, *text);
    FakeHost host;
    host.credentials.insert(kEntry, QStringLiteral("kept"));
    EXPECT_EQ(readEntry(&host, storage), Json::parse(R"({"token":"kept"})"));
    // Without a host the credential "kept" is not consulted, so the same three inputs give a plain
    // empty object.
    EXPECT_EQ(readEntry(nullptr, storage), Json::object());
  }
}

TEST(SecretEntry, ClearRemovesEntryAndToken) {
  MemoryKeyValueStorage storage;
  FakeHost host;
  ASSERT_TRUE(writeEntry(&host, storage, kSession).ok());
  ASSERT_TRUE(awaitHost<HostDone>([&](HostCallback<HostDone> done) {
                clearSecretEntry(&host, storage, kEntry, done);
              }).ok());
  EXPECT_FALSE(storage.getItem(kEntry));
  EXPECT_FALSE(host.credentials.contains(kEntry));
}

}  // namespace
}  // namespace kelvora
