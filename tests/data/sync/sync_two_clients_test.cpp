// Two independent clients (each with its own store, settings and credential store) keep their
// competitions and rule-set library in step through the reference server on 127.0.0.1.
#include "support/sync_client.h"
#include "support/sync_fixtures.h"

#include "core/model/built_in_rule_sets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvora {
namespace {

using test::catchKg;
using test::ReferenceServer;
using test::Role;
using test::sampleRecord;
using test::setCatch;
using test::SyncClient;

// Plays through what several users do to the same data and checks that their copies meet again on
// the server. shareSample() logs in the admin and the scorer and leaves both with the sample at
// revision 1; after that the tests edit on either side and choose the order of the sync runs,
// which decides who uploads first. A client learns of another's change in its own next run, so the
// first uploader often has to sync twice. Later tests cover refused uploads, deletion, roles, an
// ended session and a server error within a run.
class TwoClientsTest : public ::testing::Test {
 protected:
  TwoClientsTest() {
    server.addUser("ada", "pw-ada", "Ada", Role::Admin);
    server.addUser("sam", "pw-sam", "Sam", Role::Scorer);
    server.addUser("vic", "pw-vic", "Vic", Role::Viewer);
  }

  // The admin uploads the sample record and the scorer opens it.
  void shareSample() {
    admin.login(server, "ada", "pw-ada");
    scorer.login(server, "sam", "pw-sam");
    admin.saveNew(record);
    admin.sync();
    // Both clients start from revision 1, so later edits on the two sides have a common base.
    ASSERT_EQ(server.revision(record.id), 1);
    ASSERT_TRUE(scorer.download(record.id));
  }

  // The local record as the server would rebuild it from its keys.
  bool equalsServerCopy(SyncClient& client, const std::string& id) {
    const std::optional<CompetitionRecord> local = client.stored(id);
    if (!local) return false;
    // Both sides are compared as flat key maps, since the server keeps values by key and has no
    // record to compare with. No difference between the maps means equal copies; a record that is
    // not stored counts as unequal.
    const ChangeMap localMap = flattenRecord(*local);
    const ChangeMap serverMap = ChangeMap::fromJson(server.values(id));
    return diffChangeMaps(serverMap, localMap).empty();
  }

  ReferenceServer server;
  SyncClient admin;
  SyncClient scorer;
  CompetitionRecord record = sampleRecord();
};

TEST_F(TwoClientsTest, EditsOfDifferentCatchesEndWithBoth) {
  shareSample();
  admin.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a1", 4, 6.125); });
  scorer.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a3", 2, 1.75); });

  // The admin's run uploads a1, the scorer's uploads a3 and fetches a1, and the admin's second run
  // fetches a3.
  admin.sync();
  scorer.sync();
  admin.sync();

  for (SyncClient* client : {&admin, &scorer}) {
    EXPECT_EQ(catchKg(client->stored(record.id), 1, "a1"), 6.125);
    EXPECT_EQ(catchKg(client->stored(record.id), 1, "a3"), 1.75);
    EXPECT_TRUE(client->outbox(record.id).empty());
    EXPECT_EQ(client->revision(record.id), server.revision(record.id));
    EXPECT_TRUE(equalsServerCopy(*client, record.id));
    EXPECT_EQ(client->status().state, SyncState::Idle);
    EXPECT_EQ(client->status().pending, 0);
  }
  // The scorer's merge brought the admin's catch, so the scorer's screens heard of it.
  EXPECT_NE(std::find(scorer.notices.begin(), scorer.notices.end(), record.id),
            scorer.notices.end());
}

TEST_F(TwoClientsTest, TheSameCatchEditedByBothEndsWithTheLaterUpload) {
  shareSample();
  admin.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 2, "a2", 1, 3.5); });
  scorer.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 2, "a2", 2, 4.0); });

  admin.sync();   // first upload
  scorer.sync();  // later upload: its value wins on the server
  // The admin's own 3.5 was already accepted, so without this run the local copy would keep it
  // while the server has 4.0.
  admin.sync();

  EXPECT_EQ(catchKg(admin.stored(record.id), 2, "a2"), 4.0);
  EXPECT_EQ(catchKg(scorer.stored(record.id), 2, "a2"), 4.0);
  EXPECT_TRUE(equalsServerCopy(admin, record.id));
}

TEST_F(TwoClientsTest, EditsWhileTheServerIsAwayAreKeptCountedAndUploadedWhenItReturns) {
  shareSample();
  const auto stopLoop = scorer.loop.startSyncLoop();
  // Gets the loop's first run out of the way while the server is up, so the next one comes from
  // the edit.
  scorer.clock.advance(0);
  scorer.waitForRun();

  server.goDown();
  scorer.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a4", 5, 8.0); });
  scorer.clock.advance(1500);  // the run after the write
  scorer.waitForRun();

  EXPECT_EQ(scorer.status().state, SyncState::Offline);
  // An unreachable server is a state of its own and leaves no error text.
  EXPECT_EQ(scorer.status().error, std::nullopt);
  EXPECT_EQ(scorer.status().pending, 1);
  EXPECT_EQ(scorer.outbox(record.id).size(), 1u);
  EXPECT_EQ(catchKg(scorer.stored(record.id), 1, "a4"), 8.0);

  server.comeBack();
  scorer.loop.networkOnline();
  // The run follows the network's return after 200 ms, the same delay as after a window focus.
  scorer.clock.advance(200);
  scorer.waitForRun();

  EXPECT_EQ(scorer.status().state, SyncState::Idle);
  EXPECT_EQ(scorer.status().pending, 0);
  EXPECT_TRUE(scorer.status().lastSync.has_value());
  EXPECT_TRUE(scorer.outbox(record.id).empty());
  EXPECT_EQ(server.values(record.id)["catch:1:a4"]["weightKg"], 8.0);
  stopLoop();
}

TEST_F(TwoClientsTest, ARefusedUploadLeavesTheLocalCopyEqualToTheServers) {
  shareSample();
  // Changes a1 on the server too, so that restoring the scorer's old value would not be enough:
  // the copy must end with 9.5.
  admin.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a1", 9, 9.5); });
  admin.sync();
  server.refuseScorerUploads(record.id, true);
  scorer.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a1", 1, 0.25); });
  // A second change under a different kind of key, a penalty next to a catch, to show that the
  // refusal undoes both.
  scorer.edit(record.id, [](CompetitionRecord& r) { r.competition.days[0].anglerPenalties.set("a2", 7); });
  ASSERT_EQ(scorer.outbox(record.id).size(), 2u);

  scorer.sync();

  // A refusal is settled within the run: the queued edits are dropped and the server's values
  // fetched, so no error remains.
  EXPECT_EQ(scorer.status().state, SyncState::Idle);
  EXPECT_TRUE(scorer.outbox(record.id).empty());
  EXPECT_EQ(scorer.revision(record.id), server.revision(record.id));
  EXPECT_EQ(catchKg(scorer.stored(record.id), 1, "a1"), 9.5);
  EXPECT_TRUE(equalsServerCopy(scorer, record.id));
  // The refetch sent nothing.
  const auto syncs = server.requestsTo("/api/v1/sync");
  const auto refetch = std::find_if(syncs.begin(), syncs.end(), [&](const auto& request) {
    const Json body = request.json();
    return body["competition"] == record.id && body["since"] == 0 && body["changes"].empty();
  });
  EXPECT_NE(refetch, syncs.end());
}

TEST_F(TwoClientsTest, ACompetitionDeletedByAnAdminDisappearsWithANotice) {
  shareSample();
  // The competition stays on the server's list, marked as deleted. That mark tells a client to
  // remove its copy; if the entry were missing, the client would upload the record again.
  server.deleteCompetition(record.id);
  scorer.notices.clear();

  scorer.sync();

  EXPECT_FALSE(scorer.stored(record.id));
  EXPECT_EQ(scorer.notices, (std::vector<std::string>{record.id, ""}));
  EXPECT_EQ(scorer.pending(), 0);
  // The next run leaves it alone: the server lists it deleted and nothing is stored here.
  server.clearRequests();
  scorer.sync();
  for (const auto& request : server.requestsTo("/api/v1/sync"))
    EXPECT_NE(request.json()["competition"], record.id);
}

TEST_F(TwoClientsTest, AnAdminsLibraryReachesAScorerAndAScorersStaysLocal) {
  admin.login(server, "ada", "pw-ada");
  scorer.login(server, "sam", "pw-sam");
  RuleSet adminRules = builtInRuleSets().front();
  adminRules.id = "rs-national";
  adminRules.name = "National 2025";
  ASSERT_TRUE(test::awaitHost<HostDone>([&](auto done) {
                admin.edits.saveLibraryRuleSet(adminRules, done);
              }).ok());
  // Saved by a scorer, so this one must remain on the scorer's own device and never show up among
  // the server's keys.
  RuleSet scorerRules = builtInRuleSets().front();
  scorerRules.id = "rs-club";
  scorerRules.name = "Club night";
  ASSERT_TRUE(test::awaitHost<HostDone>([&](auto done) {
                scorer.edits.saveLibraryRuleSet(scorerRules, done);
              }).ok());

  admin.sync();
  scorer.sync();

  const Json library = server.values("_library");
  EXPECT_TRUE(library.contains("rs:rs-national"));
  EXPECT_FALSE(library.contains("rs:rs-club"));
  std::vector<std::string> scorerIds;
  for (const RuleSet& rules : scorer.library()) scorerIds.push_back(rules.id);
  // The received rule set joins the scorer's own and does not replace the library.
  EXPECT_EQ(scorerIds, (std::vector<std::string>{"rs-club", "rs-national"}));
  EXPECT_NE(std::find(scorer.notices.begin(), scorer.notices.end(), "_library"),
            scorer.notices.end());
  EXPECT_TRUE(admin.outbox("_library").empty());

  // The admin removes it; the scorer's copy follows.
  ASSERT_TRUE(test::awaitHost<HostDone>([&](auto done) {
                admin.edits.removeLibraryRuleSet("rs-national", done);
              }).ok());
  admin.sync();
  scorer.sync();
  // The removal takes away the shared rule set alone; the local rs-club was never on the server
  // and stays.
  ASSERT_EQ(scorer.library().size(), 1u);
  EXPECT_EQ(scorer.library().front().id, "rs-club");
}

TEST_F(TwoClientsTest, AViewersRunSendsNoChangesAndKeepsTheQueuedOnes) {
  shareSample();
  SyncClient viewer;
  viewer.login(server, "vic", "pw-vic");
  ASSERT_TRUE(viewer.download(record.id));
  // Changes queued under an editor's session before a logout wait for the next editor.
  ASSERT_TRUE(viewer.blocking
                  .write(StoreBatch().addOutbox(
                      record.id, {Change{"pen:1:a1", Json(3), "2025-04-06T09:00:00.000Z"}}))
                  .ok());
  // Gives the viewer's run something to fetch, as the record would otherwise be at the server's
  // revision.
  admin.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 2, "a1", 3, 2.5); });
  admin.sync();
  server.clearRequests();

  viewer.sync();

  const auto syncs = server.requestsTo("/api/v1/sync");
  ASSERT_FALSE(syncs.empty());
  for (const auto& request : syncs) EXPECT_TRUE(request.json()["changes"].empty());
  EXPECT_EQ(viewer.outbox(record.id).size(), 1u);
  // A queued change counts for a viewer as well, unlike a record that was never uploaded, which is
  // pending just for those who may edit.
  EXPECT_EQ(viewer.pending(), 1);
  EXPECT_EQ(viewer.status().pending, 1);
  // The viewer still receives what the editors sent.
  EXPECT_EQ(catchKg(viewer.stored(record.id), 2, "a1"), 2.5);
}

TEST_F(TwoClientsTest, ARoleChangedOnTheServerIsTakenOverDuringTheNextRun) {
  shareSample();
  server.setRole("sam", Role::Viewer);
  // The session still says scorer until this run; no new login is needed for the change.
  scorer.sync();
  ASSERT_TRUE(scorer.sessions.session());
  EXPECT_EQ(scorer.sessions.session()->user.role(), QStringLiteral("viewer"));
  EXPECT_FALSE(scorer.sessions.canEdit());
}

TEST_F(TwoClientsTest, AnEndedSessionLogsOutAndKeepsTheStoredData) {
  shareSample();
  scorer.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a1", 1, 1.0); });
  // Answers the next request for /api/v1/me with 401. A run begins with that request, so the
  // scorer's edit has not been sent when the session ends.
  server.failNext(1, 401, R"({"ok":false,"error":"The session has ended; log in again."})",
                  "/api/v1/me");
  scorer.sync();
  EXPECT_FALSE(scorer.sessions.session());
  // The client is logged out but reports no sync error, and the edit stays queued for a later
  // session.
  EXPECT_EQ(scorer.status().state, SyncState::Idle);
  EXPECT_EQ(scorer.status().error, std::nullopt);
  EXPECT_EQ(scorer.outbox(record.id).size(), 1u);
  EXPECT_TRUE(scorer.stored(record.id));
}

TEST_F(TwoClientsTest, AServerErrorOnTheSecondOfThreeRecordsLeavesTheRestForTheNextRun) {
  admin.login(server, "ada", "pw-ada");
  for (const char* id : {"r1", "r2", "r3"}) {
    CompetitionRecord r = record;
    r.id = id;
    admin.saveNew(r);
  }
  admin.sync();
  for (const char* id : {"r1", "r2", "r3"})
    admin.edit(id, [](CompetitionRecord& r) { setCatch(r, 1, "a1", 2, 2.0); });
  // The second exchange of the run fails.
  server.clearRequests();
  // Holding the answers makes the exchanges countable, so the failure can be placed on the second
  // one and not on whichever comes next.
  server.holdAnswers("/api/v1/sync");
  bool finished = false;
  admin.loop.syncAll([&] { finished = true; });
  ASSERT_TRUE(test::waitForHeldRequest(server, "/api/v1/sync", 1));
  test::releaseOne(server, "/api/v1/sync");
  ASSERT_TRUE(test::waitForHeldRequest(server, "/api/v1/sync", 2));
  // Set while r2's request is held and r1's answer is already out, so it is r2 that gets the 500.
  server.failNext(1, 500, R"({"ok":false,"error":"Database is busy."})", "/api/v1/sync");
  server.releaseAnswers();
  ASSERT_TRUE(test::waitFor([&] { return finished; }));

  EXPECT_EQ(admin.status().state, SyncState::Error);
  EXPECT_EQ(admin.status().error, QStringLiteral("Database is busy."));
  // The run stops at r2 without trying r3, so both remain queued while r1 is finished.
  EXPECT_EQ(admin.status().pending, 2);
  EXPECT_TRUE(admin.outbox("r1").empty());
  EXPECT_EQ(admin.outbox("r2").size(), 1u);
  EXPECT_EQ(admin.outbox("r3").size(), 1u);

  // The failure was meant for one request, so this run gets through and also clears the old error
  // text.
  admin.sync();
  EXPECT_EQ(admin.status().state, SyncState::Idle);
  EXPECT_EQ(admin.status().error, std::nullopt);
  EXPECT_EQ(admin.pending(), 0);
}

}  // namespace
}  // namespace kelvora
