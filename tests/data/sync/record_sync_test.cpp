// One exchange of a record or of the library: what is fetched again, what is saved and what is
// skipped.
#include "support/sync_client.h"
#include "support/sync_fixtures.h"

#include "core/model/built_in_rule_sets.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::catchKg;
using test::ReferenceServer;
using test::Role;
using test::sampleRecord;
using test::setCatch;
using test::SyncClient;

// Exchanges one record, or the library, between two clients and the reference server, then checks
// what was requested, stored and announced. The constructor logs both clients in. share() uploads
// the sample as the admin, downloads it as the viewer and clears the notices and the request log,
// so a test that calls it sees just the traffic it causes afterwards.
class RecordSyncTest : public ::testing::Test {
 protected:
  RecordSyncTest() {
    server.addUser("ada", "pw-ada", "Ada", Role::Admin);
    server.addUser("vic", "pw-vic", "Vic", Role::Viewer);
    admin.login(server, "ada", "pw-ada");
    viewer.login(server, "vic", "pw-vic");
  }

  // Returns void because ASSERT_TRUE can only be used in a function without a return value.
  void share() {
    admin.saveNew(record);
    admin.sync();
    ASSERT_TRUE(viewer.download(record.id));
    viewer.notices.clear();
    server.clearRequests();
  }

  void syncRecord(SyncClient& client, const std::string& id) {
    auto failed = test::awaitCall<std::optional<SyncError>>(
        [&](auto done) { client.loop.recordSync().syncRecord(id, done); });
    ASSERT_FALSE(failed) << failed->message.toStdString();
  }

  ReferenceServer server;
  SyncClient admin;
  SyncClient viewer;
  CompetitionRecord record = sampleRecord();
};

TEST_F(RecordSyncTest, AnAnswerEqualToTheLocalCopySavesNothingAndSendsNoNotice) {
  share();
  const std::optional<CompetitionRecord> before = viewer.stored(record.id);
  // Drops the revision but leaves the record stored, so there is a local copy to compare the full
  // answer with.
  ASSERT_TRUE(viewer.blocking.write(StoreBatch().setSyncState(record.id, std::nullopt)).ok());

  syncRecord(viewer, record.id);  // since 0: every key comes back, all as stored

  EXPECT_EQ(viewer.stored(record.id), before);
  EXPECT_TRUE(viewer.notices.empty());
  EXPECT_EQ(viewer.revision(record.id), server.revision(record.id));
}

TEST_F(RecordSyncTest, ARecordWithARevisionButNoLocalCopyIsFetchedWhole) {
  share();
  admin.edit(record.id, [](CompetitionRecord& r) { setCatch(r, 1, "a1", 2, 3.25); });
  admin.sync();
  // The revision outlives the record here, which is why the first request below still says since
  // 1.
  ASSERT_TRUE(viewer.blocking.write(StoreBatch().remove(record.id)).ok());
  server.clearRequests();

  syncRecord(viewer, record.id);

  const auto syncs = server.requestsTo("/api/v1/sync");
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_EQ(syncs[0].json()["since"], 1);
  // An answer since 1 holds just what changed after the upload, too little to rebuild a record
  // that is gone, so a second request starts from 0.
  EXPECT_EQ(syncs[1].json()["since"], 0);
  EXPECT_EQ(catchKg(viewer.stored(record.id), 1, "a1"), 3.25);
  EXPECT_EQ(viewer.notices, std::vector<std::string>{record.id});
}

TEST_F(RecordSyncTest, ADownloadWithoutASessionGivesNothingAndAsksNothing) {
  share();
  viewer.sessions.setSession(std::nullopt);
  EXPECT_FALSE(viewer.download("elsewhere"));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RecordSyncTest, LibraryItemsThatAreNoRuleSetOrTooNewAreSkippedSilently) {
  RuleSet good = builtInRuleSets().front();
  good.id = "rs-good";
  Json newer = good.toJson();
  newer["id"] = "rs-newer";
  // Apart from its id and this version the item equals the good one, so the version alone must
  // cause the skip.
  newer["schemaVersion"] = 99;
  server.syncAs("ada", Json{{"competition", "_library"},
                            {"since", 0},
                            {"changes", Json::array({
                                            Json{{"key", "rs:rs-good"}, {"value", good.toJson()}},
                                            Json{{"key", "rs:rs-bad"}, {"value", {{"name", "x"}}}},
                                            Json{{"key", "rs:rs-newer"}, {"value", newer}},
                                        })}});

  viewer.sync();

  ASSERT_EQ(viewer.library().size(), 1u);
  EXPECT_EQ(viewer.library().front().id, "rs-good");
  // Skipped items still count as received: the revision reaches the server's and the run ends
  // without an error.
  EXPECT_EQ(viewer.revision("_library"), server.revision("_library"));
  EXPECT_EQ(viewer.status().state, SyncState::Idle);
}

}  // namespace
}  // namespace kelvora
