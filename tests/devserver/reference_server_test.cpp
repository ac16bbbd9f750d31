// The reference web server that the sync, publishing and update tests talk to: its accounts,
// merging by revision, roles, publishing, update files and failure hooks.
#include "devserver/reference_server.h"
#include "devserver/api_failure.h"
#include "server_calls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace kelvora::test {
namespace {

// An absent header gives nullopt, not an empty string, so a test can assert that Content-Length
// was never sent. The map may hold a name more than once; this returns just one of the values.
std::optional<std::string> headerOf(const httplib::Headers& headers, const std::string& name) {
  auto it = headers.find(name);  // the header map compares names without case
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

// Whether a connection to the port is accepted and then closed without a byte of answer.
bool acceptedThenClosed(int port) {
  // A refused connection or a failed send counts as false, so true needs a connection that was
  // really accepted. The socket is closed on each path that opened it.
  const int fd = connectTo(port);
  if (fd < 0) return false;
  bool closed = false;
  // The request is complete, ending in its blank line, so a server that answers nothing is not
  // merely waiting for the rest of it.
  if (sendText(fd, "GET /api/v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
    char byte = 0;
    // recv gives 0 for an orderly close and -1 for a failed read such as a reset; both count as
    // closed. A single byte of answer gives 1 and makes the result false.
    closed = ::recv(fd, &byte, 1, 0) <= 0;
  }
  ::close(fd);
  return closed;
}

// Polls on the calling thread, with up to 5000 sleeps of at least 1 ms, so it gives up after about
// five seconds or more. The condition runs many times and must not change what it checks. The call
// after the loop catches a condition that came true during the last sleep.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 5000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// GoogleTest builds a new fixture for each test, so each one starts with its own server, three
// users and no competitions. That is why the tests can name exact revisions such as 1 or 2.
class ReferenceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keep this order: sam is added second, and tests expect his id to be `user-2`, both in the
    // login answer and as `createdBy` in the competition list.
    server.addUser("ada", "ada-pass", "Ada Admin", Role::Admin);
    server.addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
    server.addUser("vic", "vic-pass", "Vic Viewer", Role::Viewer);
    // The sessions are opened on the server object itself, so the tests that use these tokens do
    // not depend on the login endpoint working.
    admin = server.openSession("ada");
    scorer = server.openSession("sam");
    viewer = server.openSession("vic");
  }

  // An empty token sends no session header at all, which is a different case from sending a wrong
  // token. When no HTTP answer arrives, as from a server that is down, the status is -1.
  Answer api(const std::string& method, const std::string& endpoint, const std::string& token,
             const std::string& body = {}) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("X-Kelvora-Session", token);
    return call(server.baseUrl(), method, "/api/v1/" + endpoint, body, headers);
  }

  // Takes only a Json value, so bodies that are not valid JSON have to go through api() as raw
  // text.
  Answer sync(const std::string& token, const Json& body) {
    return api("POST", "sync", token, toJsonText(body));
  }

  // The caller passes the credential headers itself because this endpoint takes either a session
  // or an upload token. The query must bring its own leading `?`.
  Answer publish(const std::string& method, const std::string& query, const std::string& body,
                 httplib::Headers headers) {
    return call(server.baseUrl(), method, "/api/publish.php" + query, body, headers);
  }

  ReferenceServer server;
  std::string admin, scorer, viewer;
};

// The user name matches without case, so `SAM` logs in as sam, while a wrong password and an
// unknown user both answer 401. A body that is not JSON or lacks the password answers 400 instead.
TEST_F(ReferenceServerTest, LoginGivesATokenOnlyForTheRightPassword) {
  struct Case {
    std::string body;
    int status;
  };
  const Case cases[] = {
      {R"({"username":"sam","password":"sam-pass","device":"Kelvora"})", 200},
      {R"({"username":"SAM","password":"sam-pass","device":"Kelvora"})", 200},
      {R"({"username":"sam","password":"ada-pass","device":"Kelvora"})", 401},
      {R"({"username":"nobody","password":"sam-pass","device":"Kelvora"})", 401},
      {R"({"username":"sam"})", 400},
      {"not json", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Answer answer = api("POST", "login", "", c.body);
    ASSERT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body.at("ok"), c.status == 200);
    if (c.status != 200) {
      EXPECT_TRUE(answer.body.at("error").is_string());
      continue;
    }
    EXPECT_EQ(answer.body.at("user"),
              (Json{{"id", "user-2"}, {"name", "Sam Scorer"}, {"role", "scorer"}}));
    // The token is proved by using it: the `me` call must accept it and name the same user.
    const Answer me = api("GET", "me", answer.body.at("token").get<std::string>());
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body.at("user").at("name"), "Sam Scorer");
  }
}

// Uses its own server rather than the fixture because the limits go in through the constructor.
// Time moves only when the test adds to `now`, so the 60 seconds of lockout cost no waiting.
TEST(ReferenceServerLogin, RepeatedFailuresAreRefusedUntilTheLockoutPasses) {
  auto now = std::chrono::steady_clock::time_point{};
  ReferenceServerOptions options;
  options.loginLimits.maxFailures = 3;
  options.loginLimits.lockout = std::chrono::milliseconds(60'000);
  options.loginLimits.clock = [&now] { return now; };
  // Declared after `now`, so it is destroyed first and the clock's reference to `now` stays valid
  // for the server's whole life.
  ReferenceServer server(options);
  server.addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
  server.addUser("ada", "ada-pass", "Ada Admin", Role::Admin);
  auto login = [&](const char* username, const char* password) {
    return call(server.baseUrl(), "POST", "/api/v1/login",
                toJsonText(
                    Json{{"username", username}, {"password", password}, {"device", "Kelvora"}}))
        .status;
  };
  // The third failure reaches the limit of 3 but still answers 401 itself; the lockout shows from
  // the next attempt on.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login("sam", "wrong"), 401);
  EXPECT_EQ(login("sam", "sam-pass"), 429);  // even the right password, while locked out
  EXPECT_EQ(login("ada", "ada-pass"), 200);  // another user name is not locked out
  // One millisecond short of 60,000 is still refused, and exactly 60,000 is let in. The refused
  // attempts in between must not extend the lockout, or the login at 60,000 would fail as well.
  now += std::chrono::milliseconds(59'999);
  EXPECT_EQ(login("sam", "sam-pass"), 429);
  now += std::chrono::milliseconds(1);
  EXPECT_EQ(login("sam", "sam-pass"), 200);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(login("sam", "wrong"), 401);  // a success starts the count again
  EXPECT_EQ(login("sam", "wrong"), 429);
}

// The calls with a missing or unknown token come before the logout, while the scorer's session
// still works. The 401 answers after it can then come only from the session having ended.
TEST_F(ReferenceServerTest, EveryCallAfterLoginNeedsALiveSession) {
  for (const char* endpoint : {"me", "competitions"}) {
    SCOPED_TRACE(endpoint);
    EXPECT_EQ(api("GET", endpoint, "").status, 401);
    EXPECT_EQ(api("GET", endpoint, "not-a-token").status, 401);
    EXPECT_EQ(api("GET", endpoint, scorer).status, 200);
  }
  // This sync carries no changes and only reads, yet it needs a session too.
  EXPECT_EQ(sync("", syncBody("c1", 0)).status, 401);
  EXPECT_EQ(api("POST", "logout", "", "{}").status, 401);

  EXPECT_EQ(api("POST", "logout", scorer, "{}").status, 200);
  EXPECT_EQ(api("GET", "me", scorer).status, 401);
  EXPECT_EQ(sync(scorer, syncBody("c1", 0)).status, 401);
  EXPECT_EQ(api("GET", "me", admin).status, 200);  // only that token ended
}

// The viewer's session was opened in SetUp, before the role changed. The server therefore has to
// take the role from the user at each request, not from what held when the session began.
TEST_F(ReferenceServerTest, ARoleChangeAppliesToTheSessionsOfThatUser) {
  server.setRole("vic", Role::Scorer);
  const Answer me = api("GET", "me", viewer);
  EXPECT_EQ(me.body.at("user").at("role"), "scorer");
  // The upload is the real proof: the same kind of change from a viewer would answer 403.
  EXPECT_EQ(sync(viewer, syncBody("c1", 0, {change("meta", meta("Vaal", ""))})).status, 200);
}

// The revisions build on each other: 1 is the first upload, 2 the admin's catch, 3 the scorer's
// merge and 4 the removal. Adding or moving a sync with changes shifts the numbers expected below
// it.
TEST_F(ReferenceServerTest, TwoClientsChangeSetsMergeByRevision) {
  const Answer first = sync(scorer, syncBody("c1", 0,
                                             {change("meta", meta("Vaal Oewer", "5-6 April 2025")),
                                              change("rules", ruleSet()),
                                              change("team:A", {{"name", "Alpha"}, {"_o", 0}})}));
  ASSERT_EQ(first.status, 200);
  // A change set takes one revision however many changes it holds: three items, revision 1.
  EXPECT_EQ(first.body.at("rev"), 1);
  EXPECT_EQ(first.body.at("items").size(), 3u);

  // The second client downloads the whole competition, then sends its own change.
  const Answer download = sync(admin, syncBody("c1", 0));
  EXPECT_EQ(download.body.at("rev"), 1);
  EXPECT_EQ(itemMap(download.body), itemMap(first.body));
  const Answer catchUp =
      sync(admin, syncBody("c1", 1, {change("catch:1:a1", {{"fish", 3}, {"weightKg", 2.5}})}));
  EXPECT_EQ(catchUp.body.at("rev"), 2);
  // The admin asked from revision 1, which was current, so only the change just sent comes back
  // and the three older items do not.
  EXPECT_EQ(itemMap(catchUp.body), (Json{{"catch:1:a1", {{"fish", 3}, {"weightKg", 2.5}}}}));

  // The first client sends at its old revision: it gets the other's change and its own.
  const Answer merged = sync(
      scorer, syncBody("c1", 1,
                       {change("team:A", {{"name", "Alpha 2"}, {"_o", 0}}), change("pen:1:a1", 1),
                        change("pen:1:a1", 2), change("catch:1:a2", {{"fish", 1}})}));
  // The server was at 2 and the client at 1, yet the change set is accepted as revision 3. The
  // answer covers revisions 2 and 3: the admin's catch plus the scorer's own keys. `pen:1:a1` was
  // sent as 1 and then 2, so the later value wins and appears once. `meta` and `rules` date from
  // revision 1 and stay out.
  EXPECT_EQ(merged.body.at("rev"), 3);
  EXPECT_EQ(itemMap(merged.body), (Json{{"team:A", {{"name", "Alpha 2"}, {"_o", 0}}},
                                        {"catch:1:a1", {{"fish", 3}, {"weightKg", 2.5}}},
                                        {"pen:1:a1", 2},
                                        {"catch:1:a2", {{"fish", 1}}}}));

  // A removal travels as null after a revision, and is absent from a whole download.
  const Answer removal = sync(admin, syncBody("c1", 2, {change("catch:1:a2", nullptr)}));
  EXPECT_EQ(removal.body.at("rev"), 4);
  // Asked from revision 2, the answer spans the adding of this key in 3 and its removal in 4, and
  // gives only the final null. at() throws on a missing key, so this also proves that the key is
  // present.
  EXPECT_EQ(itemMap(removal.body).at("catch:1:a2"), nullptr);
  EXPECT_FALSE(itemMap(sync(viewer, syncBody("c1", 0)).body).contains("catch:1:a2"));
  // A client already at the current revision gets no items.
  EXPECT_TRUE(sync(viewer, syncBody("c1", 4)).body.at("items").empty());

  // A revision the server never gave counts as none.
  EXPECT_EQ(itemMap(sync(viewer, syncBody("c1", 99)).body),
            itemMap(sync(viewer, syncBody("c1", 0)).body));

  const Answer list = api("GET", "competitions", viewer);
  ASSERT_EQ(list.body.at("competitions").size(), 1u);
  const Json& entry = list.body.at("competitions")[0];
  EXPECT_EQ(entry.at("id"), "c1");
  // The name and dates come from the uploaded `meta` item; the remaining fields are the server's
  // own record of who changed what.
  EXPECT_EQ(entry.at("name"), "Vaal Oewer");
  EXPECT_EQ(entry.at("dates"), "5-6 April 2025");
  EXPECT_EQ(entry.at("rev"), 4);
  // The creator is given as a user id, the last editor by display name. The admin made revision 4,
  // so she is named here although sam created the competition.
  EXPECT_EQ(entry.at("createdBy"), "user-2");
  EXPECT_EQ(entry.at("updatedByName"), "Ada Admin");
  EXPECT_FALSE(entry.contains("deleted"));
  // The time depends on the real clock, so only its length is checked: 24 characters, as in
  // `2025-04-06T15:00:00.000Z`.
  EXPECT_EQ(entry.at("updatedAt").get<std::string>().size(), 24u);
}

// Comparing the whole body proves that no field beyond these three is sent. Since 0 is the answer
// for an unknown id, a stored competition starts at revision 1.
TEST_F(ReferenceServerTest, AnUnknownCompetitionAnswersRevisionZeroWithoutBeingCreated) {
  const Answer answer = sync(scorer, syncBody("nowhere", 0));
  EXPECT_EQ(answer.body, (Json{{"ok", true}, {"rev", 0}, {"items", Json::array()}}));
  EXPECT_TRUE(api("GET", "competitions", scorer).body.at("competitions").empty());
}

TEST_F(ReferenceServerTest, RefusedChangesAnswer403AndChangeNothing) {
  // syncAs applies a change set as the named user without an HTTP call. Both competitions stand at
  // revision 1 before the cases run.
  server.syncAs("sam",
                syncBody("c1", 0, {change("meta", meta("Vaal", "")), change("rules", ruleSet())}));
  server.syncAs("sam", syncBody("c2", 0, {change("meta", meta("Dam", ""))}));
  server.refuseScorerUploads("c1", true);
  struct Case {
    const char* what;
    std::string token;
    std::string id;
    int status;
  };
  const Case cases[] = {
      {"a viewer's change", viewer, "c2", 403},
      {"a scorer's library change", scorer, "_library", 403},
      {"a viewer's library change", viewer, "_library", 403},
      {"a scorer's change to a competition closed to scorers", scorer, "c1", 403},
      {"a scorer's change to another competition", scorer, "c2", 200},
      {"an admin's change to the closed competition", admin, "c1", 200},
  };
  // The order of the cases matters at the end: the admin's accepted change takes c1 from revision
  // 1 to 2, the revision from which the last sync below sends.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = server.revision(c.id);
    // The library takes `rs:` keys with object values. Sending a valid one makes sure that the
    // refusal comes from the role, as a bad key would answer 400.
    const Json key = c.id == "_library" ? Json("rs:x") : Json("team:T");
    const Answer answer =
        sync(c.token, syncBody(c.id, 0, {change(key.get<std::string>(), {{"name", "T"}})}));
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 403) {
      EXPECT_EQ(answer.body.at("ok"), false);
      EXPECT_EQ(server.revision(c.id), before);
    }
  }
  // Reading is never refused.
  EXPECT_EQ(sync(viewer, syncBody("c1", 0)).status, 200);
  // Closing a competition to scorers stops only requests that carry changes; an empty change list
  // still reads.
  EXPECT_EQ(sync(scorer, syncBody("c1", 0)).status, 200);
  server.refuseScorerUploads("c1", false);
  EXPECT_EQ(sync(scorer, syncBody("c1", 2, {change("pen:1:a", 1)})).status, 200);
}

// Both rule sets arrive in revision 1 and the removal of `rs:two` makes revision 2. A download
// from 0 therefore shows only `rs:one`, while one from 1 shows only the removal, as null.
TEST_F(ReferenceServerTest, TheLibraryTakesOnlyAnAdminsRuleSetsAndReachesEveryone) {
  const Answer upload =
      sync(admin, syncBody("_library", 0,
                           {change("rs:one", {{"id", "one"}}), change("rs:two", {{"id", "two"}})}));
  ASSERT_EQ(upload.status, 200);
  EXPECT_EQ(sync(admin, syncBody("_library", 1, {change("rs:two", nullptr)})).body.at("rev"), 2);
  EXPECT_EQ(itemMap(sync(viewer, syncBody("_library", 0)).body),
            (Json{{"rs:one", {{"id", "one"}}}}));
  EXPECT_EQ(itemMap(sync(scorer, syncBody("_library", 1)).body), (Json{{"rs:two", nullptr}}));
  // The library syncs like a competition but must not show up in the list of competitions.
  EXPECT_TRUE(api("GET", "competitions", admin).body.at("competitions").empty());

  // Each of these two breaks one rule: first a key without `rs:`, then a good key whose value is
  // not an object. Even an admin gets 400, and the revision stays at 2.
  EXPECT_EQ(sync(admin, syncBody("_library", 2, {change("meta", Json::object())})).status, 400);
  EXPECT_EQ(sync(admin, syncBody("_library", 2, {change("rs:three", "text")})).status, 400);
  EXPECT_EQ(server.revision("_library"), 2);
}

TEST_F(ReferenceServerTest, MalformedSyncRequestsAreRefusedWhole) {
  server.syncAs("sam", syncBody("c1", 0, {change("meta", meta("Vaal", ""))}));
  // `since` has to be a whole number from 0 up, so -1, 1.5 and the string "1" all fail. The last
  // two bodies put a valid change before a bad one: a server that applied changes while reading
  // them would keep `pen:1:a`.
  const std::string cases[] = {
      "not json",
      "[]",
      R"({"since":0,"changes":[]})",
      R"({"competition":"","since":0,"changes":[]})",
      R"({"competition":"c1","since":-1,"changes":[]})",
      R"({"competition":"c1","since":1.5,"changes":[]})",
      R"({"competition":"c1","since":"1","changes":[]})",
      R"({"competition":"c1","since":1,"changes":{}})",
      R"({"competition":"c1","since":1,"changes":[{"key":"pen:1:a","value":1},{"value":2}]})",
      R"({"competition":"c1","since":1,"changes":[{"key":"pen:1:a","value":1},"pen"]})",
  };
  for (const std::string& body : cases) {
    SCOPED_TRACE(body);
    const Answer answer = api("POST", "sync", scorer, body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_TRUE(answer.body.at("error").is_string());
  }
  // Still the revision of the setup upload, so none of the ten bodies was applied even in part.
  EXPECT_EQ(server.revision("c1"), 1);
  EXPECT_FALSE(server.values("c1").contains("pen:1:a"));
}

// One competition is deleted through the server object and the other by a client's sync. Both ways
// must end in the same state, so one loop checks them.
TEST_F(ReferenceServerTest, ADeletedCompetitionAnswersAsDeleted) {
  server.syncAs("sam",
                syncBody("c1", 0, {change("meta", meta("Vaal", "")), change("rules", ruleSet())}));
  server.syncAs("sam", syncBody("c2", 0, {change("meta", meta("Dam", ""))}));
  server.deleteCompetition("c1");
  // A client deletes the other one with the change `deleted` true.
  const Answer deletion = sync(scorer, syncBody("c2", 1, {change("deleted", true)}));
  EXPECT_EQ(itemMap(deletion.body), (Json{{"deleted", true}}));

  for (const char* id : {"c1", "c2"}) {
    SCOPED_TRACE(id);
    const auto rev = server.revision(id);
    EXPECT_EQ(rev, 2);
    // Even a client at the current revision 2 is told of the deletion, whereas a live competition
    // would send it no items. From 0, the older `meta` and `rules` are no longer sent.
    for (std::int64_t since : {0, 1, 2}) {
      const Answer answer = sync(viewer, syncBody(id, since));
      EXPECT_EQ(answer.body.at("rev"), 2);
      EXPECT_EQ(answer.body.at("items"), Json::array({{{"key", "deleted"}, {"value", true}}}));
    }
    // Late changes to a deleted competition are not kept.
    EXPECT_EQ(itemMap(sync(scorer, syncBody(id, 1, {change("pen:1:a", 1)})).body),
              (Json{{"deleted", true}}));
    // A late change must not raise the revision either, or clients would see movement in a
    // competition that has ended.
    EXPECT_EQ(server.revision(id), 2);
  }
  const Json list = api("GET", "competitions", viewer).body.at("competitions");
  ASSERT_EQ(list.size(), 2u);
  // Deleted competitions stay in the list with a mark, unlike purged ones, which vanish from it.
  for (const Json& entry : list) EXPECT_EQ(entry.at("deleted"), true) << entry.at("id");
}

// A purge leaves no trace. The competition had reached revision 2, but a sync from 2 now answers 0
// as for an unknown id, and the next upload starts again at 1 without the old `pen:1:a`.
TEST_F(ReferenceServerTest, APurgedCompetitionIsGoneAndCanBeUploadedAgain) {
  server.syncAs("sam", syncBody("c1", 0, {change("meta", meta("Vaal", "")), change("pen:1:a", 3)}));
  server.syncAs("sam", syncBody("c1", 1, {change("pen:1:a", 4)}));
  server.purgeCompetition("c1");
  EXPECT_TRUE(api("GET", "competitions", scorer).body.at("competitions").empty());
  EXPECT_EQ(sync(scorer, syncBody("c1", 2)).body.at("rev"), 0);
  const Answer again = sync(scorer, syncBody("c1", 0, {change("meta", meta("Vaal", ""))}));
  EXPECT_EQ(again.body.at("rev"), 1);
  EXPECT_EQ(itemMap(again.body), (Json{{"meta", meta("Vaal", "")}}));
  EXPECT_THROW(server.purgeCompetition("unknown"), std::invalid_argument);
}

TEST_F(ReferenceServerTest, APublishedDocumentIsServedAtItsPage) {
  // The names hold `<`, `>`, `&` and quotes to test escaping in the page. In these nested lists,
  // braces around key and value pairs make an object, and one more pair around that makes an array
  // with that object in it.
  const Json document = {
      {"format", "kelvora-results"},
      {"version", 1},
      {"slug", "vaal-oewer-2025-1a2b3c4d"},
      {"name", "Vaal <Oewer> & Co"},
      {"venue", "Vaaldam"},
      {"dates", "5-6 April 2025"},
      {"rulesName", "Senior"},
      {"bonusLabel", "PoC"},
      {"weightDecimals", 2},
      {"updatedAt", "2025-04-06T15:00:00.000Z"},
      {"days", {1}},
      {"daysWithResults", {1}},
      {"teams",
       {{{"position", 1},
         {"name", "Team \"Alpha\""},
         {"days", {{{"points", 3}, {"position", 1}}}},
         {"fish", 12},
         {"weightKg", 14.5},
         {"points", 3}}}},
      {"anglers",
       {{{"position", 1},
         {"name", "Jan <script>"},
         {"team", "Alpha"},
         {"days", {{{"peg", "A1"}, {"points", 1}}}},
         {"fish", 5},
         {"weightKg", 6.125},
         {"points", 1}}}},
      {"draw",
       {{{"day", 1},
         {"zones",
          {{{"zone", "A"},
            {"pegs",
             {{{"peg", "A1"}, {"subZone", 1}, {"team", "Alpha"}, {"angler", "Jan"}}}}}}}}}}};
  const httplib::Headers session{{"X-Kelvora-Session", scorer}};
  const Answer stored = publish("POST", "", toJsonText(document), session);
  ASSERT_EQ(stored.status, 200);
  EXPECT_EQ(stored.body.at("ok"), true);
  // The document is kept whole, including the fields that the page checks below do not look at.
  EXPECT_EQ(server.publishedDocument("vaal-oewer-2025-1a2b3c4d"), document);

  // No credentials are sent: a published page is open to everyone.
  const Answer page = call(server.baseUrl(), "GET", "/c/vaal-oewer-2025-1a2b3c4d");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.text.find("Vaal &lt;Oewer&gt; &amp; Co"), std::string::npos);
  EXPECT_NE(page.text.find("Team &quot;Alpha&quot;"), std::string::npos);
  EXPECT_NE(page.text.find("Jan &lt;script&gt;"), std::string::npos);
  // 6.125 has an exact binary form, so it is a true tie at two decimals. The page has to round it
  // up to 6.13; rounding half to even would print 6.12.
  EXPECT_NE(page.text.find("6.13"), std::string::npos);  // weights with the document's decimals
  // Guards against an unescaped copy of the angler's name anywhere. It also means that the page
  // itself cannot contain a plain script tag without failing here.
  EXPECT_EQ(page.text.find("<script>"), std::string::npos);
  EXPECT_EQ(headerOf(page.headers, "content-type"), "text/html; charset=utf-8");

  // Publishing again replaces the page; unpublishing removes it.
  Json renamed = document;
  renamed["name"] = "Vaal Oewer Final";
  EXPECT_EQ(publish("POST", "", toJsonText(renamed), session).status, 200);
  EXPECT_NE(
      call(server.baseUrl(), "GET", "/c/vaal-oewer-2025-1a2b3c4d").text.find("Vaal Oewer Final"),
      std::string::npos);
  EXPECT_EQ(publish("DELETE", "?slug=vaal-oewer-2025-1a2b3c4d", "", session).status, 200);
  EXPECT_EQ(call(server.baseUrl(), "GET", "/c/vaal-oewer-2025-1a2b3c4d").status, 404);
  EXPECT_FALSE(server.publishedDocument("vaal-oewer-2025-1a2b3c4d"));
  // Unpublishing something already gone succeeds, so a client can repeat the call. Leaving out the
  // slug is an error.
  EXPECT_EQ(publish("DELETE", "?slug=vaal-oewer-2025-1a2b3c4d", "", session).status, 200);
  EXPECT_EQ(publish("DELETE", "", "", session).status, 400);
}

// An upload token stands for the user it was added for and carries that user's role: sam's may
// publish, vic's may not. An unknown credential answers 401, a known one without the right role
// 403, and all three methods follow the same rule.
TEST_F(ReferenceServerTest, PublishingChecksItsCredentials) {
  server.addUploadToken("upload-123", "sam");
  server.addUploadToken("viewer-upload", "vic");
  struct Case {
    const char* what;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"nothing", {}, 401},
      {"a wrong upload token", {{"X-Kelvora-Token", "nope"}}, 401},
      {"an upload token", {{"X-Kelvora-Token", "upload-123"}}, 200},
      {"an ended session", {{"X-Kelvora-Session", "nope"}}, 401},
      {"a scorer's session", {{"X-Kelvora-Session", scorer}}, 200},
      {"a viewer's session", {{"X-Kelvora-Session", viewer}}, 403},
      {"a viewer's upload token", {{"X-Kelvora-Token", "viewer-upload"}}, 403},
  };
  const std::string document =
      R"({"format":"kelvora-results","version":1,"slug":"dam-1","name":"Dam"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(publish("GET", "", "", c.headers).status, c.status);
    EXPECT_EQ(publish("POST", "", document, c.headers).status, c.status);
    EXPECT_EQ(publish("DELETE", "?slug=dam-1", "", c.headers).status, c.status);
  }
}

// The session is an admin's, so a 400 can come only from the document. Slugs with capitals, a
// double or leading hyphen, or path characters are refused.
TEST_F(ReferenceServerTest, OnlyResultsDocumentsWithAGoodSlugArePublished) {
  const httplib::Headers session{{"X-Kelvora-Session", admin}};
  const std::string cases[] = {
      "not json",
      R"({"format":"kelvora-rules","version":1,"slug":"dam"})",
      R"({"format":"kelvora-results","version":2,"slug":"dam"})",
      R"({"format":"kelvora-results","version":1})",
      R"({"format":"kelvora-results","version":1,"slug":"../etc"})",
      R"({"format":"kelvora-results","version":1,"slug":"Dam"})",
      R"({"format":"kelvora-results","version":1,"slug":"dam--1"})",
      R"({"format":"kelvora-results","version":1,"slug":"-dam"})",
  };
  for (const std::string& body : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(publish("POST", "", body, session).status, 400);
  }
  // Several refused bodies used the plain slug `dam`; the missing page shows that none of them was
  // stored.
  EXPECT_EQ(call(server.baseUrl(), "GET", "/c/dam").status, 404);
}

TEST_F(ReferenceServerTest, UpdateFilesAreServedAsTheTestSetsThem) {
  EXPECT_EQ(call(server.baseUrl(), "GET", "/updates/latest.json").status, 404);
  // The address is built from the running server's base URL, so the manifest points back to this
  // same server and its port.
  const Json manifest = {{"version", "0.2.0"},
                         {"url", server.baseUrl() + "/updates/kelvora-0.2.0.tar.gz"}};
  server.setUpdateManifest(manifest);
  const std::string package(40'000, 'k');
  server.setUpdateFile("/updates/kelvora-0.2.0.tar.gz", package);
  // The last argument turns off the announced size. The file then arrives without Content-Length,
  // and a client cannot know the total in advance.
  server.setUpdateFile("/updates/unannounced.tar.gz", package, "application/gzip", false);

  const Answer latest = call(server.baseUrl(), "GET", "/updates/latest.json");
  EXPECT_EQ(latest.body, manifest);
  const Answer announced = call(server.baseUrl(), "GET", "/updates/kelvora-0.2.0.tar.gz");
  EXPECT_EQ(announced.text, package);
  EXPECT_EQ(headerOf(announced.headers, "Content-Length"), "40000");
  const Answer chunked = call(server.baseUrl(), "GET", "/updates/unannounced.tar.gz");
  EXPECT_EQ(chunked.text, package);
  EXPECT_FALSE(headerOf(chunked.headers, "Content-Length"));
  EXPECT_THROW(server.setUpdateFile("/elsewhere.bin", "x"), std::invalid_argument);

  // The manifest is itself an update file at this path, so the general removal call takes it away.
  server.removeUpdateFile("/updates/latest.json");
  EXPECT_EQ(call(server.baseUrl(), "GET", "/updates/latest.json").status, 404);
}

TEST_F(ReferenceServerTest, FailNextAnswersTheGivenStatusAndChangesNothing) {
  // The rule counts only requests to its path, so the `me` call below does not use up one of the
  // two failures.
  server.failNext(2, 500, R"({"ok":false,"error":"down for maintenance"})", "/api/v1/sync");
  const Json upload = syncBody("c1", 0, {change("meta", meta("Vaal", ""))});
  EXPECT_EQ(api("GET", "me", scorer).status, 200);  // another path is not affected
  for (int i = 0; i < 2; ++i) {
    const Answer answer = sync(scorer, upload);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body.at("error"), "down for maintenance");
  }
  // Neither failed upload reached the data; the third, identical one creates the competition at
  // revision 1.
  EXPECT_FALSE(server.revision("c1"));
  EXPECT_EQ(sync(scorer, upload).body.at("rev"), 1);

  // Bodies are sent exactly as given, an empty one too; rules are used in the order given.
  server.failNext(1, 500, "");
  server.failNext(1, 200, R"({"ok":false})");
  const Answer empty = api("GET", "me", scorer);
  EXPECT_EQ(empty.status, 500);
  EXPECT_EQ(empty.text, "");
  const Answer notOk = api("GET", "me", scorer);
  EXPECT_EQ(notOk.status, 200);
  EXPECT_EQ(notOk.text, R"({"ok":false})");
  EXPECT_EQ(api("GET", "me", scorer).body.at("ok"), true);
}

TEST_F(ReferenceServerTest, HeldAnswersWaitForTheRelease) {
  server.holdAnswers("/api/v1/sync");
  Answer held;
  // The call blocks until the release, so it needs a thread of its own while the test goes on
  // looking at the server.
  std::thread request(
      [&] { held = sync(scorer, syncBody("c1", 0, {change("meta", meta("Vaal", ""))})); });
  // The request thread starts in its own time, so the checks below have to wait until the server
  // really holds the request.
  ASSERT_TRUE(eventually([&] { return server.heldCount() == 1; }));
  // -1 is what `held` started with: the call has not returned, so nothing has been assigned yet.
  EXPECT_EQ(held.status, -1);
  EXPECT_EQ(server.requestsTo("/api/v1/sync").size(), 1u);  // logged on arrival
  EXPECT_FALSE(server.revision("c1"));                      // not applied yet
  EXPECT_EQ(api("GET", "me", scorer).status, 200);          // other paths are answered
  // Has to come before join(), which would otherwise wait for an answer that is still being held.
  server.releaseAnswers();
  request.join();
  EXPECT_EQ(held.status, 200);
  EXPECT_EQ(server.heldCount(), 0);
  EXPECT_EQ(sync(scorer, syncBody("c1", 1)).status, 200);  // no longer holding
}

// Going down keeps the port taken, so the second constructor has to throw in both states.
// Otherwise another server could take the port before the first one came back.
TEST(ReferenceServerPort, IsNeverSharedWithASecondServer) {
  ReferenceServer first;
  ReferenceServerOptions options;
  options.port = first.port();
  EXPECT_THROW(ReferenceServer second(options), std::runtime_error);
  first.goDown();
  EXPECT_THROW(ReferenceServer second(options), std::runtime_error);
}

TEST_F(ReferenceServerTest, ADownServerClosesConnectionsAndComesBackWithItsState) {
  server.syncAs("sam", syncBody("c1", 0, {change("meta", meta("Vaal", ""))}));
  const int port = server.port();
  server.goDown();
  EXPECT_TRUE(server.isDown());
  // This only shows that no HTTP answer came, which a refused connection would give as well; the
  // raw socket check that follows tells the two apart.
  EXPECT_EQ(api("GET", "me", scorer).status, -1);
  EXPECT_TRUE(acceptedThenClosed(port));  // not refused: accepted and closed unanswered
  server.comeBack();
  EXPECT_EQ(server.port(), port);
  // The token from SetUp still works after the outage, so sessions survive along with the
  // competitions.
  EXPECT_EQ(api("GET", "me", scorer).status, 200);
  EXPECT_EQ(sync(scorer, syncBody("c1", 0)).body.at("rev"), 1);
}

TEST_F(ReferenceServerTest, TheLogHoldsEveryRequestAsSent) {
  // Empties the log so that the two calls below are its entries 0 and 1, whatever was logged
  // before.
  server.clearRequests();
  sync(scorer, syncBody("c1", 0));
  publish("DELETE", "?slug=a%20b", "", {{"X-Kelvora-Session", admin}});
  const auto log = server.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, "/api/v1/sync");
  // Looked up in lower case although it was sent as `X-Kelvora-Session`: the log also finds names
  // without regard to case.
  EXPECT_EQ(log[0].header("x-kelvora-session"), scorer);
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_EQ(log[0].json(), syncBody("c1", 0));
  // httplib can add this entry to a request's headers on the server side. The client never sent
  // it, so the log must not show it.
  EXPECT_FALSE(log[0].header("REMOTE_ADDR"));
  EXPECT_EQ(log[1].method, "DELETE");
  EXPECT_EQ(log[1].path, "/api/publish.php");
  // The query is kept raw, with `%20` undecoded and without the `?`. An empty body reads as null
  // JSON.
  EXPECT_EQ(log[1].query, "slug=a%20b");
  EXPECT_EQ(log[1].json(), nullptr);
}

TEST_F(ReferenceServerTest, QtsNetworkStackGetsAnswersPackagesAndTheDownServersSilence) {
  QNetworkAccessManager manager;
  // Qt delivers replies through the event loop, which runs inside wait(), so nothing arrives while
  // the test only computes. The isFinished() check avoids waiting for a signal that has already
  // been sent. The result is false after 10 seconds without an end.
  auto finish = [](QNetworkReply* reply) {
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return reply->isFinished() || finished.wait(10'000);
  };
  auto url = [&](const std::string& path) {
    return QUrl(QString::fromStdString(server.baseUrl() + path));
  };

  QNetworkRequest login(url("/api/v1/login"));
  login.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // The manager is the parent of its replies, but deleting one early is allowed. `reply` is
  // declared after `manager` and so goes first, and each reset() frees the reply before it.
  std::unique_ptr<QNetworkReply> reply(manager.post(
      login, QByteArrayLiteral(R"({"username":"sam","password":"sam-pass","device":"Kelvora"})")));
  ASSERT_TRUE(finish(reply.get()));
  EXPECT_EQ(reply->error(), QNetworkReply::NoError);
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  EXPECT_EQ(parseJson(reply->readAll().toStdString()).at("user").at("role"), "scorer");

  // A package of unannounced size arrives whole.
  const std::string package(100'000, 'p');
  server.setUpdateFile("/updates/kelvora.tar.gz", package, "application/gzip", false);
  reply.reset(manager.get(QNetworkRequest(url("/updates/kelvora.tar.gz"))));
  ASSERT_TRUE(finish(reply.get()));
  EXPECT_EQ(reply->readAll().toStdString(), package);
  EXPECT_FALSE(reply->header(QNetworkRequest::ContentLengthHeader).isValid());

  // While down, the request ends in a network error and no HTTP status.
  server.goDown();
  reply.reset(manager.get(QNetworkRequest(url("/api/v1/me"))));
  ASSERT_TRUE(finish(reply.get()));
  EXPECT_NE(reply->error(), QNetworkReply::NoError);
  // An HTTP error status would also set error(), so the missing status code is what proves that
  // the server sent no answer at all.
  EXPECT_FALSE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}

}  // namespace
}  // namespace kelvora::test
