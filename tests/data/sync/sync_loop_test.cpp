// The sync run, its timers and work list, the pending count and the cached server list; runs that
// stop half-way lose nothing.
#include "support/sync_client.h"
#include "support/sync_fixtures.h"

#include <gtest/gtest.h>

#include <variant>

namespace kelvora {
namespace {

using test::catchKg;
using test::ReferenceServer;
using test::releaseOne;
using test::Role;
using test::sampleRecord;
using test::setCatch;
using test::SyncClient;
using test::waitFor;
using test::waitForHeldRequest;

// Tests a whole sync run: which records it takes up, when it starts, and what remains if it breaks
// off. The first test calls syncWorkList directly; the others drive a client against the reference
// server. Time is moved by hand through the client's clock, and the server can hold its answers,
// so a test can stop a run at a chosen request, change something and let it go on. After a broken
// run the tests compare the outbox, the stored revision and the server's values, then run again to
// see the two sides agree.
RemoteCompetition remote(const std::string& id, std::int64_t rev, bool deleted = false) {
  RemoteCompetition entry;
  entry.id = id;
  entry.rev = rev;
  entry.deleted = deleted;
  return entry;
}

RecordSummary summary(const std::string& id) { return RecordSummary{id, id, "", {}}; }

TEST(SyncWorkList, QueuedThenNewerOrDeletedOnTheServerThenUnlistedLocalRecords) {
  // Queued: c, _library, a. Server: a (newer), b (same rev), d (deleted, stored), e (deleted, not
  // stored), f (only on the server), g (stored without a revision). Local, newest first: h (was
  // synchronised, gone from the server), g, d, b, a, c, i (never uploaded).
  const std::vector<std::string> queued{"c", "_library", "a"};
  const std::vector<RemoteCompetition> server{remote("a", 5),       remote("b", 3),
                                              remote("d", 4, true), remote("e", 2, true),
                                              remote("f", 1),       remote("g", 1)};
  const std::vector<RecordSummary> local{summary("h"), summary("g"), summary("d"), summary("b"),
                                         summary("a"), summary("c"), summary("i")};
  // Only a is behind the server (4 against 5). b is level at 3, and d is level at 4 but deleted
  // there. h and c have revisions although the server does not list them, while g and i have none.
  const RevisionMap revisions{{"a", 4}, {"b", 3}, {"c", 9}, {"d", 4}, {"h", 7}};

  const WorkList work = syncWorkList(queued, server, local, revisions);

  // Queued c and a come first in queue order, without _library. Then d (deleted there, stored
  // here) and g (no revision) follow from the server list, and h and i from the local one. a is
  // not repeated for being newer; b, e and f need no exchange.
  EXPECT_EQ(work.ids, (std::vector<std::string>{"c", "a", "d", "g", "h", "i"}));
  // Both are missing on the server, so their old revisions would hide that everything must be sent
  // again. The order is that of the local list, where h stands before c.
  EXPECT_EQ(work.forgetRevisions, (std::vector<std::string>{"h", "c"}));
}

// Starts each test with an admin logged in and nothing uploaded. The login has asked for a run,
// but it stays waiting until a test advances the clock or calls for a run itself.
class SyncLoopTest : public ::testing::Test {
 protected:
  SyncLoopTest() {
    server.addUser("ada", "pw-ada", "Ada", Role::Admin);
    client.login(server, "ada", "pw-ada");
  }

  // A run asks for /api/v1/me once, so these requests count the runs since the log was last
  // cleared.
  std::size_t runsStarted() const { return server.requestsTo("/api/v1/me").size(); }

  // Stores `count` copies of the sample record, r1 ... rN, and uploads them.
  void uploadRecords(int count) {
    // The records enter the queue in the order r1, r2 and so on, which the tests that break off a
    // run rely on.
    for (int i = 1; i <= count; ++i) {
      CompetitionRecord r = record;
      r.id = "r" + std::to_string(i);
      client.saveNew(r);
    }
    client.sync();
    ASSERT_EQ(client.pending(), 0);
  }

  ReferenceServer server;
  SyncClient client;
  CompetitionRecord record = sampleRecord();
};

TEST_F(SyncLoopTest, WithoutASessionARunCompletesAtOnceAndAsksNothing) {
  client.sessions.setSession(std::nullopt);
  server.clearRequests();
  bool finished = false;
  client.loop.syncAll([&] { finished = true; });
  // Checked without waiting: the callback must have been called before syncAll returned.
  EXPECT_TRUE(finished);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SyncLoopTest, WritesInQuickSuccessionLeadToOneRunAfterTheLast) {
  client.saveNew(record);
  client.clock.advance(1000);
  client.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a1", 1, 1.0); });
  server.clearRequests();  // the login's own run has not started: its timer was replaced
  // The second write came at 1000 ms and its run is due 1500 ms later, at 2500. This stops at
  // 2499, well past the 1500 at which the first write's timer would have fired.
  client.clock.advance(1499);
  EXPECT_FALSE(client.loop.isRunning());
  client.clock.advance(1);
  EXPECT_TRUE(client.loop.isRunning());
  client.waitForRun();
  EXPECT_EQ(runsStarted(), 1u);
  EXPECT_EQ(client.pending(), 0);
  EXPECT_EQ(server.values(record.id)["catch:1:a1"]["weightKg"], 1.0);
}

TEST_F(SyncLoopTest, ACallDuringARunJoinsIt) {
  server.holdAnswers("/api/v1/me");
  int finished = 0;
  client.loop.syncAll([&] { ++finished; });
  // Makes sure the first run is in progress and cannot end before the second call is made.
  ASSERT_TRUE(waitForHeldRequest(server, "/api/v1/me", 1));
  client.loop.syncAll([&] { ++finished; });
  EXPECT_EQ(client.status().state, SyncState::Syncing);
  server.releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return finished == 2; }));
  // Two callbacks but one run: the second caller was added to the run already going.
  EXPECT_EQ(runsStarted(), 1u);
  EXPECT_EQ(client.status().state, SyncState::Idle);
}

TEST_F(SyncLoopTest, TheLoopRunsAtOnceEveryMinuteAndSoonAfterFocusUntilStopped) {
  client.saveNew(record);  // never uploaded: pending for an admin
  const auto stop = client.loop.startSyncLoop();
  // The count is there before any run, as the clock has not moved yet.
  EXPECT_TRUE(waitFor([&] { return client.status().pending == 1; }));
  // Advancing by nothing fires the timers that are due at once, here the loop's first run.
  client.clock.advance(0);
  client.waitForRun();
  EXPECT_EQ(runsStarted(), 1u);
  EXPECT_EQ(client.status().pending, 0);

  client.clock.advance(60'000);
  client.waitForRun();
  EXPECT_EQ(runsStarted(), 2u);

  client.loop.windowFocused();
  // Focus starts a run after 200 ms, not immediately: none at 199, one at 200.
  client.clock.advance(199);
  EXPECT_EQ(runsStarted(), 2u);
  client.clock.advance(1);
  client.waitForRun();
  EXPECT_EQ(runsStarted(), 3u);

  stop();
  client.loop.windowFocused();
  client.loop.networkOnline();
  // Neither event may set a timer again after the stop, so ten minutes pass without a run.
  EXPECT_EQ(client.clock.activeTimers(), 0);
  client.clock.advance(10 * 60'000);
  EXPECT_FALSE(client.loop.isRunning());
  EXPECT_EQ(runsStarted(), 3u);
}

TEST_F(SyncLoopTest, ARecordNeverUploadedIsPendingForAnEditorButNotForAViewer) {
  client.saveNew(record);
  EXPECT_EQ(client.pending(), 1);
  // Token and site stay the same and the user changes, so the count drops from 1 to 0 because of
  // the role.
  Session viewer = *client.sessions.session();
  viewer.user = *User::fromJson(Json{{"id", "u9"}, {"name", "Vic"}, {"role", "viewer"}});
  client.sessions.setSession(viewer);
  EXPECT_EQ(client.pending(), 0);
}

TEST_F(SyncLoopTest, ARecordTheServerNoLongerListsIsUploadedWholeFromRevisionZero) {
  client.saveNew(record);
  client.sync();
  // Removes the competition from the server's list altogether, unlike a deletion, which stays
  // listed and would remove the local copy.
  server.purgeCompetition(record.id);
  server.clearRequests();

  client.sync();

  const auto syncs = server.requestsTo("/api/v1/sync");
  ASSERT_FALSE(syncs.empty());
  const Json body = syncs.front().json();
  EXPECT_EQ(body["competition"], record.id);
  EXPECT_EQ(body["since"], 0);
  // Nothing was edited since the upload, so the outbox alone would send no changes. Forgetting the
  // revision is what makes the run send every key of the flattened record.
  EXPECT_EQ(body["changes"].size(), flattenRecord(record).size());
  EXPECT_EQ(server.revision(record.id), 1);
  EXPECT_EQ(client.revision(record.id), 1);
}

TEST_F(SyncLoopTest, ARecordAtTheServersRevisionWithoutChangesIsNotExchanged) {
  client.saveNew(record);
  client.sync();
  server.clearRequests();
  client.sync();
  // A run may still exchange the library, so requests are allowed as long as none names the
  // record.
  for (const auto& request : server.requestsTo("/api/v1/sync"))
    EXPECT_EQ(request.json()["competition"], "_library");
}

TEST_F(SyncLoopTest, AnEditTypedDuringTheExchangeStaysQueuedAndWinsOverTheAnswer) {
  uploadRecords(1);
  SyncClient other;
  server.addUser("sam", "pw-sam", "Sam", Role::Scorer);
  other.login(server, "sam", "pw-sam");
  ASSERT_TRUE(other.download("r1"));
  // Puts 6.0 for a1 on the server before the client has seen it, so the answer to the client's
  // next exchange carries a value to conflict with.
  other.edit("r1", [](CompetitionRecord& r) { setCatch(r, 1, "a1", 6, 6.0); });
  other.sync();

  client.edit("r1", [](CompetitionRecord& r) { setCatch(r, 1, "a3", 1, 1.0); });
  server.clearRequests();
  server.holdAnswers("/api/v1/sync");
  bool finished = false;
  client.loop.syncAll([&] { finished = true; });
  ASSERT_TRUE(waitForHeldRequest(server, "/api/v1/sync", 1));
  // Typed while the answer (which carries the other user's a1) is on its way.
  client.edit("r1", [](CompetitionRecord& r) { setCatch(r, 1, "a1", 2, 2.0); });
  server.releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return finished; }));

  // The answer brought 6.0 for a1, but the queued 2.0 is newer than what was sent and must survive
  // the merge.
  EXPECT_EQ(catchKg(client.stored("r1"), 1, "a1"), 2.0);
  const auto queued = client.outbox("r1");
  // The a3 change was sent and has left the queue. Clearing the whole queue of the record instead
  // would lose a1, which was added after the request went out.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued.front().key, "catch:1:a1");

  // The client goes first so that the other one can fetch both catches in a single run.
  client.sync();
  other.sync();
  EXPECT_EQ(catchKg(other.stored("r1"), 1, "a1"), 2.0);
  EXPECT_EQ(catchKg(other.stored("r1"), 1, "a3"), 1.0);
}

TEST_F(SyncLoopTest, TheServerListIsCachedAndAnUnreadableCacheCountsAsEmpty) {
  uploadRecords(2);
  client.sync();  // a run caches the list as it was when the run began
  const auto cached = client.loop.cachedRemoteList();
  ASSERT_EQ(cached.size(), 2u);
  EXPECT_EQ(cached[0].id, "r1");
  EXPECT_EQ(cached[0].name, record.name);
  EXPECT_EQ(cached[0].rev, 1);
  // Cut-off JSON: the list must come back empty instead of the call failing.
  client.storage.setItem(QString::fromLatin1(kRemoteListStorageKey), QStringLiteral("[{"));
  EXPECT_TRUE(client.loop.cachedRemoteList().empty());
}

TEST_F(SyncLoopTest, AConnectionLostInTheMiddleOfARunLosesNothingAndTheNextRunConverges) {
  constexpr int kRecords = 12;
  constexpr std::size_t kAnswered = 5;
  uploadRecords(kRecords);
  // Gives each record its own weight, r3 for instance 1.5, so a value that lands in the wrong
  // record is noticed.
  for (int i = 1; i <= kRecords; ++i)
    client.edit("r" + std::to_string(i),
                [i](CompetitionRecord& r) { setCatch(r, 2, "a4", i, i * 0.5); });

  server.clearRequests();
  server.holdAnswers("/api/v1/sync");
  bool finished = false;
  client.loop.syncAll([&] { finished = true; });
  // Lets four answers through one by one. The number waited for grows although earlier requests
  // were released, since it counts those as well.
  for (std::size_t n = 1; n < kAnswered; ++n) {
    ASSERT_TRUE(waitForHeldRequest(server, "/api/v1/sync", n));
    releaseOne(server, "/api/v1/sync");
  }
  ASSERT_TRUE(waitForHeldRequest(server, "/api/v1/sync", kAnswered));
  server.goDown();  // the held answer still arrives; the next request finds nobody
  server.releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return finished; }));

  EXPECT_EQ(client.status().state, SyncState::Offline);
  // One edit per record and five answered, so 12 - 5 = 7 are still waiting.
  EXPECT_EQ(client.status().pending, kRecords - static_cast<int>(kAnswered));
  for (int i = 1; i <= kRecords; ++i) {
    const std::string id = "r" + std::to_string(i);
    EXPECT_EQ(catchKg(client.stored(id), 2, "a4"), i * 0.5) << id;
    // Records go out in queue order, so r1 to r5 were answered and r6 to r12 were not. The sent
    // ones are at revision 2 with an empty outbox; the rest stay at 1 with their change queued.
    const bool sent = static_cast<std::size_t>(i) <= kAnswered;
    EXPECT_EQ(client.outbox(id).size(), sent ? 0u : 1u) << id;
    EXPECT_EQ(client.revision(id), sent ? 2 : 1) << id;
    EXPECT_EQ(server.values(id).contains("catch:2:a4"), sent) << id;
  }

  server.comeBack();
  client.sync();

  EXPECT_EQ(client.status().state, SyncState::Idle);
  EXPECT_EQ(client.status().pending, 0);
  for (int i = 1; i <= kRecords; ++i) {
    const std::string id = "r" + std::to_string(i);
    EXPECT_TRUE(client.outbox(id).empty()) << id;
    EXPECT_EQ(client.revision(id), server.revision(id)) << id;
    EXPECT_EQ(server.values(id)["catch:2:a4"]["weightKg"], i * 0.5) << id;
  }
}

TEST_F(SyncLoopTest, AMergeTheStoreRefusesLosesNothingAndTheNextRunContinues) {
  uploadRecords(3);
  for (const char* id : {"r1", "r2", "r3"})
    client.edit(id, [](CompetitionRecord& r) { setCatch(r, 1, "a2", 4, 4.5); });
  // Refuses the batch that would set r2's revision, which is the one that stores the merged
  // answer. The edits themselves were written before this was set.
  client.store.refuseWrite = [](const StoreBatch& batch) {
    for (const auto& step : batch.steps())
      if (const auto* set = std::get_if<StoreBatch::SetSyncState>(&step); set && set->id == "r2")
        return true;
    return false;
  };

  client.sync();

  EXPECT_EQ(client.status().state, SyncState::Error);
  EXPECT_EQ(client.status().error, QStringLiteral("disk full"));
  // r1 is done and the run ends at r2, so r2 and r3 remain.
  EXPECT_EQ(client.status().pending, 2);
  EXPECT_EQ(client.revision("r2"), 1);
  // The batch is refused as a whole: neither the new revision nor the emptied queue gets through,
  // and the change will be sent again.
  EXPECT_EQ(client.outbox("r2").size(), 1u);
  EXPECT_EQ(catchKg(client.stored("r2"), 1, "a2"), 4.5);

  client.store.refuseWrite = {};
  client.sync();

  EXPECT_EQ(client.status().state, SyncState::Idle);
  EXPECT_EQ(client.pending(), 0);
  for (const char* id : {"r1", "r2", "r3"}) {
    // Compared with the server and not with a fixed number, because r2's change reaches the server
    // in both runs.
    EXPECT_EQ(client.revision(id), server.revision(id)) << id;
    EXPECT_EQ(server.values(id)["catch:1:a2"]["weightKg"], 4.5) << id;
  }
}

TEST_F(SyncLoopTest, ARecordThatCannotBeReadWaitsWhileTheOthersSync) {
  uploadRecords(3);
  for (const char* id : {"r1", "r2", "r3"})
    client.edit(id, [](CompetitionRecord& r) { setCatch(r, 1, "a2", 4, 4.5); });
  // r2's stored rules were damaged behind the program's back: they cannot be brought up to date.
  const QString entry = QString::fromLatin1(kCompetitionsKey);
  Json records = parseJson(client.storage.getItem(entry)->toStdString());
  for (Json& stored : records)
    if (stored["id"] == "r2") stored["rules"] = Json{{"structure", Json::object()}};
  // Writes past the store, directly into the storage it reads from, as the store's own calls would
  // not produce such a record.
  client.storage.setItem(entry, QString::fromStdString(toJsonText(records)));
  // Taken after the damage, so it shows what the run has to leave untouched.
  const std::vector<OutboxEntry> queued = client.outbox("r2");

  client.sync();

  // The run reports an error and yet goes on to r3. A refused write or a failed request ends the
  // run instead.
  EXPECT_EQ(client.status().state, SyncState::Error);
  ASSERT_TRUE(client.status().error);
  EXPECT_TRUE(client.status().error->contains(QStringLiteral("r2")))
      << client.status().error->toStdString();
  EXPECT_EQ(client.status().pending, 1);
  EXPECT_EQ(client.outbox("r2"), queued);
  EXPECT_EQ(client.revision("r2"), 1);
  EXPECT_FALSE(server.values("r2").contains("catch:1:a2"));
  // Nothing of what could not be read was written over.
  const Json after = parseJson(client.storage.getItem(entry)->toStdString());
  for (const Json& stored : after)
    if (stored["id"] == "r2") {
      // The damaged rules must remain exactly as they were; saving a repaired or emptied record
      // would destroy what might still be recovered.
      EXPECT_EQ(stored["rules"], (Json{{"structure", Json::object()}}));
    }
  for (const char* id : {"r1", "r3"}) {
    EXPECT_TRUE(client.outbox(id).empty()) << id;
    EXPECT_EQ(client.revision(id), server.revision(id)) << id;
    EXPECT_EQ(server.values(id)["catch:1:a2"]["weightKg"], 4.5) << id;
  }
}

}  // namespace
}  // namespace kelvora
