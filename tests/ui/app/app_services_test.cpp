// The run's services over a fake host, a store in memory, a hand-moved clock and the reference
// server on 127.0.0.1: the sync loop follows the session, and edits reach the server, without
// any sleeping.
#include "ui/app/app_services.h"

#include "data/store/local_record_store.h"
#include "data/sync/account_api.h"
#include "support/memory_record_store.h"
#include "support/sync_fixtures.h"
#include "support/await_call.h"
#include "support/await_store.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"
#include "devserver/reference_server.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace kelvora {
namespace {

using test::awaitCall;
using test::BlockingStore;
using test::ManualClock;
using test::ReferenceServer;
using test::Role;
using test::waitFor;

// The tests call build() themselves, so one can first put a stored session into host and storage
// for the services to find as they start. After that login() opens a session over HTTP, and
// advanceAndSettle() drives the sync loop by the hand-moved clock. A failed ASSERT in these
// helpers ends only the helper, not the test that called it.
class AppServicesTest : public ::testing::Test {
 protected:
  AppServicesTest() { server.addUser("sam", "pw-sam", "Sam", Role::Scorer); }

  // Builds the services the way main() does, but over the test's parts.
  void build() {
    AppServices::Options options;
    auto manual = std::make_unique<ManualClock>();
    // Taken before the clock moves into the options. The services own it from then on, so this
    // pointer is valid only while they live.
    clock = manual.get();
    options.clock = std::move(manual);
    options.store = std::make_unique<LocalRecordStore>(storage);
    services = std::make_unique<AppServices>(&host, storage, std::move(options));
    bool started = false;
    services->start([&] { started = true; });
    ASSERT_TRUE(waitFor([&] { return started; }));
  }

  void login() {
    auto session = awaitCall<ApiResult<Session>>([&](auto done) {
      apiLogin(services->http(), QString::fromStdString(server.baseUrl()), QStringLiteral("sam"),
               QStringLiteral("pw-sam"), done);
    });
    ASSERT_TRUE(session.ok()) << session.error().message.toStdString();
    services->session().setSession(session.value());
  }

  // Moves the clock on and lets a run that it started finish.
  void advanceAndSettle(std::int64_t ms) {
    clock->advance(ms);
    // Both conditions are needed: the loop may have finished while a write is still queued. When
    // the advance starts no run, the wait has nothing to wait for.
    ASSERT_TRUE(
        waitFor([&] { return !services->syncLoop().isRunning() && services->queue().isIdle(); }));
  }

  ReferenceServer server;
  MemoryKeyValueStorage storage;
  test::FakeHost host;
  ManualClock* clock = nullptr;
  // Declared last and so destroyed first, while the host and the storage it was given still exist.
  std::unique_ptr<AppServices> services;
};

TEST_F(AppServicesTest, TheLoopRunsWhileLoggedInAndAnEditReachesTheServer) {
  build();
  EXPECT_FALSE(services->isSyncLoopRunning());
  // Attached after build(), so the counts below are the changes made by the test: 1 for the login,
  // 2 for the logout, 3 for the second login.
  QSignalSpy loop(services.get(), &AppServices::syncLoopRunningChanged);

  login();
  ASSERT_EQ(loop.count(), 1);
  EXPECT_TRUE(loop.at(0).at(0).toBool());
  EXPECT_TRUE(host.credentials.contains(QStringLiteral("kelvora.session")));
  advanceAndSettle(0);  // the run at login

  const CompetitionRecord record = test::sampleRecord();
  ASSERT_TRUE(awaitCall<StoreResult<HostDone>>([&](auto done) {
                services->edits().saveNewRecord(record, done);
              }).ok());
  advanceAndSettle(kSyncDelayAfterWriteMs);
  EXPECT_EQ(server.revision(record.id), 1);

  clock->advance(2000);
  CompetitionRecord edited = record;
  Catch changed;
  changed.fish = 4;
  changed.weightKg = 3.25;
  // Day index 0 and angler a1 become the server's key "catch:1:a1", where days count from 1. The
  // weight 3.25 is exact in binary, so it can be compared with EXPECT_EQ.
  edited.competition.days[0].catches.set("a1", changed);
  ASSERT_TRUE(awaitCall<StoreResult<CompetitionRecord>>([&](auto done) {
                services->edits().commitEdit(record, edited, done);
              }).ok());
  // The change carries the clock's time, not the computer's.
  const auto outbox = BlockingStore(services->store()).outbox(record.id).value();
  // Fish and weight belong to one catch, so the two new values are expected as a single change.
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox.front().time, clock->nowIso());
  EXPECT_EQ(clock->nowIso().substr(0, 10), clock->todayIso());

  // The clock has stood still since commitEdit(), so this stops one millisecond short of the delay
  // and the server must not have the weight yet. The next advance of 1 completes the delay and
  // sends it.
  advanceAndSettle(kSyncDelayAfterWriteMs - 1);
  EXPECT_NE(server.values(record.id)["catch:1:a1"]["weightKg"], 3.25);
  advanceAndSettle(1);
  EXPECT_EQ(server.values(record.id)["catch:1:a1"]["weightKg"], 3.25);

  services->session().setSession(std::nullopt);
  ASSERT_EQ(loop.count(), 2);
  EXPECT_FALSE(loop.at(1).at(0).toBool());
  EXPECT_FALSE(services->isSyncLoopRunning());
  // Drops the requests counted up to the logout, so that the zero below covers just the ten
  // minutes of clock time that follow.
  server.clearRequests();
  advanceAndSettle(10 * 60'000);
  EXPECT_EQ(server.requestCount(), 0u);

  login();  // a new login starts the loop again
  ASSERT_EQ(loop.count(), 3);
  EXPECT_TRUE(services->isSyncLoopRunning());
}

TEST_F(AppServicesTest, AStoredSessionStartsTheLoopAndTheUploadTokenIsReadOnce) {
  host.credentials.insert(QStringLiteral("kelvora.session"),
                          QString::fromStdString(server.openSession("sam")));
  // A stored session has two halves under the same key: the credential in the host, and the user
  // and site here. The site must be this server's address, which changes the place the loop syncs
  // with.
  storage.setItem(QStringLiteral("kelvora.session"),
                  QStringLiteral(R"({"user":{"id":1,"name":"Sam","role":"scorer"},"site":"%1"})")
                      .arg(QString::fromStdString(server.baseUrl())));
  host.credentials.insert(QStringLiteral("kelvora.publish"), QStringLiteral("upload-1"));

  build();
  EXPECT_TRUE(services->isSyncLoopRunning());
  EXPECT_EQ(services->session().session()->user.name(), QStringLiteral("Sam"));
  for (int read = 0; read < 3; ++read)
    EXPECT_EQ(services->publishSettings().loadPublishSettings().token, QStringLiteral("upload-1"));
  // Had each of the three loads asked the host, the count would be 4: one for the session and
  // three for the token.
  EXPECT_EQ(host.calls.count(QStringLiteral("credentialRead")), 2);  // session and publish, once
}

TEST_F(AppServicesTest, WithoutAHostEverythingStaysInTheLocalStorage) {
  auto manual = std::make_unique<ManualClock>();
  // No store is set here, unlike in build(), so the services choose one themselves; the record
  // must then turn up in the key-value storage.
  AppServices::Options options;
  options.clock = std::move(manual);
  AppServices local(nullptr, storage, std::move(options));
  bool started = false;
  local.start([&] { started = true; });
  ASSERT_TRUE(waitFor([&] { return started; }));

  const CompetitionRecord record = test::sampleRecord();
  ASSERT_TRUE(awaitCall<StoreResult<HostDone>>([&](auto done) {
                local.edits().saveNewRecord(record, done);
              }).ok());
  EXPECT_TRUE(storage.getItem(QStringLiteral("kelvora.competitions")));
  EXPECT_TRUE(host.calls.isEmpty());
}

}  // namespace
}  // namespace kelvora
