// The client against a server that sends what no client writes: values of the wrong type, bad
// revisions, and answers that trickle in. Nothing stored is lost or made unreadable, the error
// shows, and the other records and later runs go on.
#include "support/hostile_server.h"
#include "support/sync_client.h"
#include "support/sync_fixtures.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::HostileServer;
using test::sampleRecord;
using test::setCatch;
using test::SyncClient;
using test::waitFor;

const Json kScorer{{"id", "u1"}, {"name", "Sam"}, {"role", "scorer"}};

// The revision and the items are taken as raw JSON so that a test can also send a negative number,
// a text or null where a count belongs.
Json syncAnswer(const Json& rev, const Json& items) {
  return Json{{"ok", true}, {"rev", rev}, {"items", items}};
}

// The body is turned into text once and captured by value, so the script can outlive its argument
// and gives the same reply to each request, whatever it asks.
HostileServer::Script replyWith(const Json& body) {
  return [text = toJsonText(body)](const std::string&) { return HostileServer::Reply{200, text}; };
}

// A client logged in to the hostile server with c1 and c2 stored at revision 3, c1 with an edit
// queued; the server lists both at revision 4.
class HostileServerTest : public ::testing::Test {
 protected:
  // The order matters: the records are stored at revision 3 before the edit is made, so the edit
  // is queued as a change to a record already exchanged, and the snapshots at the end include it.
  HostileServerTest() {
    client.sessions.setSession(Session{QStringLiteral("hostile-token"), *User::fromJson(kScorer),
                                       QString::fromStdString(server.site())});
    for (const char* id : {"c1", "c2"}) {
      CompetitionRecord record = sampleRecord();
      record.id = id;
      // EXPECT is used because the ASSERT macros return from the function, which a constructor
      // does not allow.
      EXPECT_TRUE(client.blocking.write(StoreBatch().save(record).setSyncState(id, 3)).ok());
    }
    client.edit("c1", [](CompetitionRecord& r) { setCatch(r, 2, "a2", 4, 3.25); });
    server.answer("competitions",
                  Json{{"ok", true},
                       {"competitions", Json::array({Json{{"id", "c1"}, {"rev", 4}},
                                                     Json{{"id", "c2"}, {"rev", 4}}})}});
    Json renamed = flattenRecord(sampleRecord()).toJson()["meta"];
    renamed["name"] = "Nuwe naam";
    // c2 gets a sound answer by default, so each test can show that trouble with c1 does not hold
    // it up.
    server.scriptSync(
        "c2", replyWith(syncAnswer(4, Json::array({Json{{"key", "meta"}, {"value", renamed}}}))));
    c1Before = client.stored("c1");
    c1Queued = client.outbox("c1");
  }

  // Declared before the client so that it is built first and destroyed last; the client never
  // outlives the server it talks to.
  HostileServer server;
  SyncClient client;
  std::optional<CompetitionRecord> c1Before;
  std::vector<OutboxEntry> c1Queued;
};

// Each case puts one bad item in an otherwise valid answer. The whole answer for c1 must then be
// refused, with the record, the queue and the revision left as they were, which also gives the
// next case the same start.
TEST_F(HostileServerTest, WrongTypedValuesLeaveTheRecordAsItWasWhileTheOthersSync) {
  struct Case {
    const char* key;
    Json value;
  };
  const Case cases[] = {
      {"rules", 5},
      {"rules", Json{{"structure", Json::object()}, {"catch", Json::object()}}},
      {"meta", 5},
      {"meta", Json{{"name", 5}}},
      {"meta", Json{{"name", "Vaal"}, {"competition", Json::array()}}},
      {"team:t2", 5},
      {"angler:a1", "Piet"},
      {"team:t2", Json{{"name", "Vaal A"}, {"_o", "first"}}},
      {"heavy:h1", Json::array()},
      {"day:1", Json::array()},
      {"catch:1:a1", 7},
      {"pen:1:a2", "5"},
      {"tpen:1:t2", Json::object()},
      {"bonus:1:t2", 1},
      {"draw", Json::object()},
      {"deleted", "yes"},
      {"meta", nullptr},
      {"rules", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + (": " + toJsonText(c.value)));
    server.scriptSync(
        "c1", replyWith(syncAnswer(4, Json::array({Json{{"key", c.key}, {"value", c.value}}}))));
    // A fatal failure inside sync() ends only that function, so this macro is needed to stop the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(client.sync());

    EXPECT_EQ(client.stored("c1"), c1Before);
    EXPECT_EQ(client.outbox("c1"), c1Queued);
    EXPECT_EQ(client.revision("c1"), 3);
    EXPECT_EQ(client.status().state, SyncState::Error);
    ASSERT_TRUE(client.status().error);
    // The error must name the key at fault, so that the user can tell which piece was refused.
    EXPECT_TRUE(client.status().error->contains(QString::fromLatin1(c.key)))
        << client.status().error->toStdString();
    // The other record went on: merged and at the server's revision.
    EXPECT_EQ(client.stored("c2")->name, "Nuwe naam");
    EXPECT_EQ(client.revision("c2"), 4);
    // Puts c2 back behind the listed revision 4, so that the next case has something to fetch for
    // it again.
    ASSERT_TRUE(client.blocking.write(StoreBatch().setSyncState("c2", 3)).ok());
  }
}

TEST_F(HostileServerTest, ARefusedAnswerLosesNoEditAndTheNextSoundOneTakesThem) {
  server.scriptSync("c1",
                    replyWith(syncAnswer(4, Json::array({Json{{"key", "rules"}, {"value", 5}}}))));
  client.sync();
  ASSERT_EQ(client.status().state, SyncState::Error);

  // Editing goes on: the stored copy reads and saves as before.
  client.edit("c1", [](CompetitionRecord& r) { setCatch(r, 1, "a3", 2, 1.5); });
  EXPECT_EQ(test::catchKg(client.stored("c1"), 1, "a3"), 1.5);

  // Replaces the refused script with an answer that has no items: it only confirms what was sent
  // and moves the record to revision 5.
  server.scriptSync("c1", replyWith(syncAnswer(5, Json::array())));
  client.sync();
  EXPECT_EQ(client.status().state, SyncState::Idle);
  EXPECT_TRUE(client.outbox("c1").empty());
  EXPECT_EQ(client.revision("c1"), 5);
  // Both edits went up, from the revision that was stored before the refused answer.
  const std::vector<Json> sent = server.syncRequests("c1");
  ASSERT_EQ(sent.size(), 2u);
  // Still 3 and not 4: had the refused answer moved the revision, the client would no longer ask
  // for the changes it failed to take.
  EXPECT_EQ(sent.back()["since"], 3);
  std::vector<std::string> keys;
  for (const Json& change : sent.back()["changes"]) keys.push_back(change["key"]);
  // The first edit had already gone out with the refused exchange. It stays queued and is sent
  // again, ahead of the later one.
  EXPECT_EQ(keys, (std::vector<std::string>{"catch:2:a2", "catch:1:a3"}));
}

TEST_F(HostileServerTest, ValuesSetRightLaterInTheAnswerOrEqualToTheStoredOnesAreMerged) {
  Json meta = flattenRecord(*c1Before).toJson()["meta"];
  meta["name"] = "Reg";
  // Only the last value for a key counts. The 5 for meta is replaced by a sound object and the
  // text for team:t2 by a removal, so nothing of the wrong type is left to merge, and one of the
  // two teams remains.
  server.scriptSync(
      "c1", replyWith(syncAnswer(4, Json::array({Json{{"key", "meta"}, {"value", 5}},
                                                 Json{{"key", "team:t2"}, {"value", "x"}},
                                                 Json{{"key", "team:t2"}, {"value", nullptr}},
                                                 Json{{"key", "meta"}, {"value", meta}}}))));
  client.sync();
  EXPECT_EQ(client.status().state, SyncState::Idle);
  EXPECT_EQ(client.stored("c1")->name, "Reg");
  EXPECT_EQ(client.stored("c1")->competition.teams.size(), 1u);
  EXPECT_EQ(client.revision("c1"), 4);
}

TEST_F(HostileServerTest, ARevisionThatCannotBeSentBackIsRefused) {
  // The two large values are whole and positive but still refused: the first is 2^53, from where a
  // double can no longer hold every integer, and the second does not fit a signed 64-bit number.
  const Json revisions[] = {
      -5, -1, 1.5, "5", nullptr, Json(9007199254740992ULL), parseJson("18446744073709551615")};
  for (const Json& rev : revisions) {
    SCOPED_TRACE(toJsonText(rev));
    server.scriptSync("c1", replyWith(syncAnswer(rev, Json::array())));
    ASSERT_NO_FATAL_FAILURE(client.sync());
    EXPECT_EQ(client.revision("c1"), 3);
    EXPECT_EQ(client.outbox("c1"), c1Queued);
    EXPECT_EQ(client.status().state, SyncState::Error);
    EXPECT_EQ(client.status().error,
              QStringLiteral("The server's sync answer lacks a valid revision."));
    EXPECT_EQ(client.status().errorText, (UserText{QStringLiteral("syncAnswerNoRevision"), {}}));
  }
  // Every request went out from the stored revision.
  for (const Json& request : server.syncRequests("c1")) EXPECT_EQ(request["since"], 3);
}

TEST_F(HostileServerTest, ANegativeRevisionKeptByAnOlderVersionStartsAgainFromNone) {
  ASSERT_TRUE(client.blocking.write(StoreBatch().setSyncState("c1", -5)).ok());
  server.scriptSync("c1", replyWith(syncAnswer(9, Json::array())));
  client.sync();
  EXPECT_EQ(client.status().state, SyncState::Idle);
  const std::vector<Json> sent = server.syncRequests("c1");
  ASSERT_EQ(sent.size(), 1u);
  // The stored -5 is not sent; the request starts from 0 and carries as many changes as the
  // flattened record has keys, not just the queued edit.
  EXPECT_EQ(sent[0]["since"], 0);
  // The whole record went up, as for a record never exchanged.
  EXPECT_EQ(sent[0]["changes"].size(), flattenRecord(*c1Before).size());
  EXPECT_EQ(client.revision("c1"), 9);
}

// Lets the trickling answer out a byte every 3 s of the client's clock until `over` says the
// request has ended; gives the bytes it let out.
std::size_t trickleUntil(HostileServer& server, test::ManualClock& clock,
                         const std::function<bool()>& over) {
  std::size_t sent = 0;
  // The bound ends the loop if the request is never given up. At 3 s a byte it allows 3000 s, far
  // beyond the limit of 120 s.
  while (!over() && sent < 1000) {
    server.letOut(1);
    ++sent;
    // Waits in real time until the byte is out before the manual clock moves. Otherwise several
    // steps could pass with no byte sent, and the answer would be silent rather than slow.
    EXPECT_TRUE(waitFor([&] { return server.trickled() == sent || over(); }));
    // The clock stands still once the request is over, so its elapsed time afterwards is the
    // moment of giving up.
    if (!over()) clock.advance(3000);
  }
  return sent;
}

TEST(TricklingAnswers, ALoginIsGivenUpAfterTheTotalTime) {
  HostileServer server;
  server.trickle("login", true);
  test::ManualClock clock;
  HttpClient http(clock);
  std::optional<ApiResult<Session>> login;
  apiLogin(http, QString::fromStdString(server.site()), QStringLiteral("sam"), QStringLiteral("pw"),
           [&](ApiResult<Session> answer) { login.emplace(answer); });
  // The request must have reached the server before the first byte is let out and time starts to
  // move.
  ASSERT_TRUE(waitFor([&] { return server.requests("login").size() == 1; }));
  const std::size_t sent = trickleUntil(server, clock, [&] { return login.has_value(); });

  ASSERT_TRUE(waitFor([&] { return login.has_value(); }));
  ASSERT_FALSE(login->ok());
  EXPECT_EQ(login->error().kind, ApiErrorKind::Offline);
  EXPECT_EQ(login->error().message,
            QStringLiteral("The server's answer took longer than 120 s and was given up."));
  EXPECT_EQ(login->error().text,
            (UserText{QStringLiteral("serverTooSlow"), {{"seconds", QStringLiteral("120")}}}));
  // Not a moment before the limit, though a byte came every 3 s.
  EXPECT_EQ(clock.elapsed(), HttpClient::kDefaultTotalTimeoutMs);
  // At a byte every 3 s, 120 s needs at least 40 bytes, which shows that the answer was still
  // moving when it was dropped.
  EXPECT_GE(sent, std::size_t{HttpClient::kDefaultTotalTimeoutMs / 3000});
}

TEST_F(HostileServerTest, ATricklingSyncEndsTheRunAndTheNextRunSendsWhatWaited) {
  Json answer = syncAnswer(5, Json::array());
  answer["padding"] = std::string(200, ' ');  // more bytes than the limit lets trickle in
  server.scriptSync("c1", replyWith(answer));
  server.trickle("sync", true);
  bool finished = false;
  // Started directly instead of through client.sync(), because the test has to move the clock
  // while the run is under way.
  client.loop.syncAll([&] { finished = true; });
  ASSERT_TRUE(waitFor([&] { return server.requests("sync").size() == 1; }));
  trickleUntil(server, client.clock, [&] { return finished; });
  ASSERT_TRUE(waitFor([&] { return finished; }));
  // A slow answer counts as Offline, not Error, and the edit and the revision stay as they were
  // for the next run.
  EXPECT_EQ(client.status().state, SyncState::Offline);
  EXPECT_EQ(client.outbox("c1"), c1Queued);
  EXPECT_EQ(client.revision("c1"), 3);

  // The script for c1 still stands, so the same answer now arrives without the delay and its
  // revision 5 is taken.
  server.trickle("sync", false);
  client.sync();
  EXPECT_EQ(client.status().state, SyncState::Idle);
  EXPECT_TRUE(client.outbox("c1").empty());
  EXPECT_EQ(client.revision("c1"), 5);
  EXPECT_EQ(client.pending(), 0);
}

}  // namespace
}  // namespace kelvora
