// Keeping the session between runs (token in the credential store inside the host), the current
// session and its listeners, and the edit right.
#include "data/sync/session.h"

#include "support/await_call.h"
#include "support/fake_host.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace kelvora {
namespace {

using test::awaitCall;
using test::FakeHost;

// Checks how a session is saved and loaded, with and without a host, and how SessionState passes
// it on. Inside the host the token goes to the credential store and the rest to a JSON entry under
// this key; without a host the entry holds everything. The helpers below turn the asynchronous
// calls into plain ones, so a test can look at the storage and the fake host as soon as they
// return. The SessionState tests add the listeners, the sync request after a login and the race
// between restoring and logging in.
const QString kEntry = QStringLiteral("kelvora.session");

// The club field must survive the round trip too: it is expected again in the stored entry.
Session sampleSession(const char* role = "scorer") {
  return Session{QStringLiteral("tok-1"),
                 *User::fromJson(Json{{"id", "u1"}, {"name", "Sam"}, {"role", role}, {"club", 7}}),
                 QStringLiteral("http://127.0.0.1:9")};
}

std::optional<Session> load(Host* host, KeyValueStorage& storage) {
  return awaitCall<std::optional<Session>>(
      [&](std::function<void(std::optional<Session>)> done) {
        loadSession(host, storage, std::move(done));
      });
}

// Passing no session removes what was stored. A failed save is reported with the host's error
// text.
void save(Host* host, KeyValueStorage& storage, const std::optional<Session>& session) {
  const auto saved = awaitCall<HostResult<HostDone>>(
      [&](HostCallback<HostDone> done) { saveSession(host, storage, session, std::move(done)); });
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
}

// A missing entry gives a null Json, so callers need no check of their own before comparing.
Json entryOf(const KeyValueStorage& storage) {
  const auto text = storage.getItem(kEntry);
  return text ? parseJson(text->toStdString()) : Json();
}

TEST(SessionStorage, InsideTheHostTheTokenLivesOnlyInTheCredentialStore) {
  FakeHost host;
  MemoryKeyValueStorage storage;
  save(&host, storage, sampleSession());
  EXPECT_EQ(host.credentials.value(kEntry), QStringLiteral("tok-1"));
  // Comparing the entire entry, not single fields, makes a token left in it fail the test.
  EXPECT_EQ(entryOf(storage),
            (Json{{"user", {{"id", "u1"}, {"name", "Sam"}, {"role", "scorer"}, {"club", 7}}},
                  {"site", "http://127.0.0.1:9"}}));
  EXPECT_EQ(load(&host, storage), sampleSession());

  save(&host, storage, std::nullopt);
  EXPECT_FALSE(storage.getItem(kEntry));
  EXPECT_FALSE(host.credentials.contains(kEntry));
  EXPECT_EQ(load(&host, storage), std::nullopt);
}

TEST(SessionStorage, WithoutTheHostTheEntryHoldsTheWholeSession) {
  MemoryKeyValueStorage storage;
  save(nullptr, storage, sampleSession());
  EXPECT_EQ(entryOf(storage)["token"], "tok-1");
  EXPECT_EQ(load(nullptr, storage), sampleSession());
}

// Without a user in the entry the credential store is not even asked (a first start).
TEST(SessionStorage, AnEntryThatLacksPartsIsNoSession) {
  struct Case {
    const char* name;
    // No value means that nothing is put in the storage, which differs from an entry with unusable
    // text.
    std::optional<const char*> entry;
    std::optional<const char*> credential;
    bool asksCredentialStore;
  };
  // Rows with the credential "tok" and an unusable entry show that a token alone makes no session.
  // The two rows with a user object get as far as the credential store and fail there, on a
  // missing and on an empty token.
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, false},
      {"not JSON", "{user:", "tok", false},
      {"not an object", R"(["tok"])", "tok", false},
      {"no token anywhere", R"({"user":{"id":"u1"},"site":"s"})", std::nullopt, true},
      {"empty token", R"({"user":{"id":"u1"},"site":"s"})", "", true},
      {"no user", R"({"site":"s"})", "tok", false},
      {"user not an object", R"({"user":"Sam","site":"s"})", "tok", false},
  };
  for (const Case& c : cases) {
    FakeHost host;
    MemoryKeyValueStorage storage;
    if (c.entry) storage.setItem(kEntry, QString::fromUtf8(*c.entry));
    if (c.credential) host.credentials.insert(kEntry, QString::fromUtf8(*c.credential));
    EXPECT_EQ(load(&host, storage), std::nullopt) << c.name;
    // The fake host records its calls by name, so this tells a store that was not asked from one
    // that had no answer.
    EXPECT_EQ(host.calls.contains(QStringLiteral("credentialRead")), c.asksCredentialStore) << c.name;
  }
}

TEST(SessionStorage, ATokenLeftInTheEntryMovesToTheCredentialStore) {
  FakeHost host;
  MemoryKeyValueStorage storage;
  storage.setItem(kEntry, QStringLiteral(R"({"token":"old","user":{"id":"u1"},"site":"s"})"));
  const std::optional<Session> session = load(&host, storage);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->token, QStringLiteral("old"));
  // Loading does the move by itself; no save is needed. The token is in the credential store and
  // gone from the entry once the load has answered.
  EXPECT_EQ(host.credentials.value(kEntry), QStringLiteral("old"));
  EXPECT_FALSE(entryOf(storage).contains("token"));
}

TEST(SessionState, CanEditFollowsTheRole) {
  EXPECT_FALSE(canEdit(std::nullopt));
  EXPECT_FALSE(canEdit(sampleSession("viewer")));
  EXPECT_TRUE(canEdit(sampleSession("scorer")));
  EXPECT_TRUE(canEdit(sampleSession("admin")));
}

TEST(SessionState, SetSessionStoresNotifiesAndAsksForASyncRun) {
  FakeHost host;
  MemoryKeyValueStorage storage;
  SessionState state(&host, storage);
  std::vector<int> syncDelays;
  // Records the requested delays instead of starting runs.
  state.setSyncScheduler([&](int delay) { syncDelays.push_back(delay); });

  std::vector<std::optional<Session>> seen;
  auto context = std::make_unique<QObject>();
  // The listener is called at once with the current value, here no session, and then on changes
  // for as long as the context object lives.
  useSession(context.get(), state, [&](const std::optional<Session>& s) { seen.push_back(s); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::nullopt);

  const auto stored = awaitCall<HostResult<HostDone>>(
      [&](HostCallback<HostDone> done) { state.setSession(sampleSession(), std::move(done)); });
  EXPECT_TRUE(stored.ok());
  EXPECT_TRUE(state.canEdit());
  EXPECT_EQ(host.credentials.value(kEntry), QStringLiteral("tok-1"));
  // One request with delay 0: a login asks for a run without waiting.
  EXPECT_EQ(syncDelays, std::vector<int>{0});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], sampleSession());

  // Logging out removes the stored session and asks for no sync run.
  awaitCall<HostResult<HostDone>>(
      [&](HostCallback<HostDone> done) { state.setSession(std::nullopt, std::move(done)); });
  EXPECT_FALSE(storage.getItem(kEntry));
  EXPECT_EQ(syncDelays, std::vector<int>{0});
  // The logout is still announced to the listener, as the third call, although it asks for no run.
  EXPECT_EQ(seen.size(), 3u);

  // A listener whose element is gone hears nothing more.
  context.reset();
  awaitCall<HostResult<HostDone>>(
      [&](HostCallback<HostDone> done) { state.setSession(sampleSession(), std::move(done)); });
  EXPECT_EQ(seen.size(), 3u);
}

TEST(SessionState, RestoreBringsBackTheStoredSessionUnlessALoginCameFirst) {
  FakeHost host;
  MemoryKeyValueStorage storage;
  save(&host, storage, sampleSession("viewer"));

  SessionState restored(&host, storage);
  awaitCall<bool>([&](std::function<void(bool)> done) { restored.restore([=] { done(true); }); });
  EXPECT_EQ(restored.session(), sampleSession("viewer"));
  EXPECT_FALSE(restored.canEdit());

  SessionState raced(&host, storage);
  // Both answers are awaited, so nothing is left to run after the storage is gone.
  awaitCall<bool>([&](std::function<void(bool)> done) {
    // Shared by both callbacks, since [=] copies the pointer and not the count. Whichever answers
    // last brings it from 1 to 0 and ends the wait.
    auto pending = std::make_shared<int>(2);
    raced.restore([=] {
      if (--*pending == 0) done(true);
    });
    // Called while the restore may still be under way. The stored viewer session must not replace
    // this newer one when its answer arrives.
    raced.setSession(sampleSession("admin"), [=](HostResult<HostDone>) {
      if (--*pending == 0) done(true);
    });
  });
  EXPECT_EQ(raced.session(), sampleSession("admin"));
}

}  // namespace
}  // namespace kelvora
