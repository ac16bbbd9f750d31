// The reference server's data file: an SQLite database that keeps everything across a restart
// with no secret in it, refuses to start from a file that is not its own or is damaged, takes
// over the JSON data file of earlier versions once, bounds what each account stores, answers no
// revision it has not stored, and loses no acknowledged write when the process is killed.
#include "devserver/reference_server.h"
#include "devserver/secrets.h"
#include "devserver/sqlite_connection.h"
#include "server_calls.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace kelvora::test {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary, so the bytes are flushed and the file closed before this returns. A
// server started next reads the complete file.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives each test its own folder and options naming two data files in it, neither of which exists
// yet. The tests make their servers themselves: building another one from the same options is what
// they mean by a restart.
class ServerDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshTestFolder("kelvora-server-database");
    options.dataFile = (folder / "data.sqlite").string();
    options.jsonDataFile = (folder / "data.json").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  Answer post(const ReferenceServer& server, const std::string& path, const std::string& token,
              const Json& body) {
    return call(server.baseUrl(), "POST", path, toJsonText(body), {{"X-Kelvora-Session", token}});
  }

  // Every file of the folder but SQLite's passing journal files, with its bytes.
  std::map<std::string, std::string> folderFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // SQLite creates and deletes these two as a database is opened and closed, so they may
      // differ although the data file was not touched.
      if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
      files[name] = fileBytes(entry.path());
    }
    return files;
  }

  std::filesystem::path folder;
  ReferenceServerOptions options;
};

// Fills a server with one of each kind of state, ends it, and then checks every kind through a
// second server on the same file.
TEST_F(ServerDatabaseTest, StateSurvivesARestartWithNoSecretInTheFile) {
  std::string token;
  {
    // The inner block ends this server before the second one opens the file; the token is declared
    // outside because it must outlive it.
    ReferenceServer server(options);
    server.addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
    token = call(server.baseUrl(), "POST", "/api/v1/login", loginBody("sam", "sam-pass"))
                .body.at("token")
                .get<std::string>();
    // Three changes in one sync make one revision, which is why the restarted server answers `rev`
    // 1 below. The null is for a key that had no value before.
    post(server, "/api/v1/sync", token,
         syncBody("c1", 0,
                  {change("meta", meta("Vaal", "")), change("rules", ruleSet()),
                   change("pen:1:a", nullptr)}));
    post(server, "/api/publish.php", token,
         {{"format", "kelvora-results"}, {"version", 1}, {"slug", "vaal-1"}, {"name", "Vaal"}});
    // Looked at while the server runs, when recent writes may lie in the journal beside it.
    for (const char* suffix : {"", "-wal"}) {
      const std::filesystem::path file = options.dataFile + suffix;
      if (!std::filesystem::exists(file)) continue;
      SCOPED_TRACE(file.string());
      const std::string bytes = fileBytes(file);
      EXPECT_EQ(bytes.find(token), std::string::npos);       // only its digest is kept
      EXPECT_EQ(bytes.find("sam-pass"), std::string::npos);  // only the hash is kept
      // Compares the whole permission set, so one extra bit, such as reading by the group, fails
      // the test.
      EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
  }

  ReferenceServer restarted(options);
  const httplib::Headers session{{"X-Kelvora-Session", token}};
  // The session was opened before the restart and there has been no new login, so a 200 means that
  // the stored digest was enough to recognise the token.
  EXPECT_EQ(call(restarted.baseUrl(), "GET", "/api/v1/me", {}, session).status, 200);
  // Asking from revision 0 with no changes fetches the competition as it stands. The key sent with
  // null is not among the items.
  const Answer answer = post(restarted, "/api/v1/sync", token, syncBody("c1", 0));
  EXPECT_EQ(answer.body.at("rev"), 1);
  EXPECT_EQ(itemMap(answer.body), (Json{{"meta", meta("Vaal", "")}, {"rules", ruleSet()}}));
  // The client has seen revision 1, so the answer holds just what came after it: its own change,
  // now at revision 2.
  const Answer later =
      post(restarted, "/api/v1/sync", token, syncBody("c1", 1, {change("pen:1:a", 1)}));
  EXPECT_EQ(later.body.at("rev"), 2);
  EXPECT_EQ(itemMap(later.body), (Json{{"pen:1:a", 1}}));
  EXPECT_EQ(call(restarted.baseUrl(), "GET", "/c/vaal-1").status, 200);
  // Logging in anew checks the stored password hash, which the session check above does not need.
  EXPECT_EQ(call(restarted.baseUrl(), "POST", "/api/v1/login", loginBody("sam", "sam-pass")).status,
            200);
}

// A data file of the earlier JSON form, with a user, a session, an upload token, a competition
// with a removed key, a competition closed to scorers and a published page.
Json earlierDataFile() {
  const Json page = {
      {"format", "kelvora-results"}, {"version", 1}, {"slug", "vaal-1"}, {"name", "Vaal"}};
  // `nextUserNumber` is 5 although there are two users, so that a number derived by counting users
  // would show up as "user-3". Tokens are given as digests, while the tests present the plain
  // "sam-token" and "ada-upload". The competition's `rev` of 2 matches its newest entry, the
  // removed key.
  return {{"format", "kelvora-reference-server"},
          {"version", 1},
          {"accounts",
           {{"nextUserNumber", 5},
            {"users",
             {{{"id", "user-1"},
               {"username", "sam"},
               {"name", "Sam Scorer"},
               {"role", "scorer"},
               {"passwordHash", hashPassword("sam-pass", HashStrength::Fast)}},
              {{"id", "user-2"},
               {"username", "ada"},
               {"name", "Ada Admin"},
               {"role", "admin"},
               {"passwordHash", hashPassword("ada-pass", HashStrength::Fast)}}}},
            {"sessions", {{{"digest", tokenDigest("sam-token")}, {"userId", "user-1"}}}},
            {"uploadTokens", {{{"digest", tokenDigest("ada-upload")}, {"userId", "user-2"}}}}}},
          {"competitions",
           {{"competitions",
             {{{"id", "c1"},
               {"rev", 2},
               {"createdBy", "user-1"},
               {"updatedByName", "Sam Scorer"},
               {"updatedAt", "2025-04-05T09:30:00.000Z"},
               {"entries",
                {{{"key", "meta"}, {"value", meta("Vaal", "")}, {"rev", 1}},
                 {{"key", "pen:1:a"}, {"value", nullptr}, {"rev", 2}}}}}}},
            {"scorerUploadsRefused", {"c1"}}}},
          {"published",
           {{{"slug", "vaal-1"},
             {"publishedAt", "2025-04-05T10:00:00.000Z"},
             {"publishedBy", "user-1"},
             {"document", page}}}}};
}

// Starts a server twice over the same JSON file: first with no database, then with the database
// that the first start filled.
TEST_F(ServerDatabaseTest, TheJsonDataFileOfEarlierVersionsIsMovedOverOnce) {
  const std::string earlier = toJsonText(earlierDataFile(), 1);
  writeFile(options.jsonDataFile, earlier);
  const std::string imported = options.jsonDataFile + ".imported";
  // Both starts must end in the same state, so the checks are shared: the JSON file has its new
  // name with unchanged bytes, and its contents are served.
  auto expectMovedOver = [&](ReferenceServer& server) {
    EXPECT_FALSE(std::filesystem::exists(options.jsonDataFile));
    EXPECT_EQ(fileBytes(imported), earlier);
    EXPECT_EQ(call(server.baseUrl(), "GET", "/api/v1/me", {}, {{"X-Kelvora-Session", "sam-token"}})
                  .status,
              200);
    EXPECT_EQ(server.revision("c1"), 2);
    // The removed key is missing from the current values, yet a client that last saw revision 1
    // must still be told of it. Its entry has revision 2, so the sync on the next line reports it
    // as null.
    EXPECT_EQ(server.values("c1"), (Json{{"meta", meta("Vaal", "")}}));
    EXPECT_EQ(itemMap(server.syncAs("sam", syncBody("c1", 1))), (Json{{"pen:1:a", nullptr}}));
    EXPECT_EQ(call(server.baseUrl(), "GET", "/c/vaal-1").status, 200);
    EXPECT_EQ(
        call(server.baseUrl(), "GET", "/api/publish.php", {}, {{"X-Kelvora-Token", "ada-upload"}})
            .status,
        200);
  };
  {
    ReferenceServer server(options);
    expectMovedOver(server);
    EXPECT_EQ(call(server.baseUrl(), "POST", "/api/v1/login", loginBody("sam", "sam-pass")).status,
              200);
    EXPECT_EQ(
        post(server, "/api/v1/sync", "sam-token", syncBody("c1", 2, {change("pen:1:a", 1)})).status,
        403);  // still closed to scorers
    // The number continues from the file's `nextUserNumber`. This user also marks the database as
    // changed since the move, which the second start relies on.
    EXPECT_EQ(server.addUser("vic", "vic-pass", "Vic", Role::Viewer), "user-5");
  }
  // Stopped after the move but before the file was renamed: it is only renamed now.
  std::filesystem::rename(imported, options.jsonDataFile);
  ReferenceServer again(options);
  expectMovedOver(again);
  // vic is in the database but not in the JSON file, so she would be gone if the second start had
  // replaced the database with the file's contents.
  EXPECT_TRUE(again.hasUser("vic"));
}

// Each case puts one unusable state into an empty folder. The start must then throw and leave the
// same file names with the same bytes, so a file renamed to ".imported" fails the test as well.
TEST_F(ServerDatabaseTest, AnUnusableDataFileStopsTheStartAndIsLeftAlone) {
  // The server ends when the lambda returns, so the cases that go on to alter the database do so
  // with no server running on it.
  auto serverWithData = [&] {
    ReferenceServer server(options);
    server.addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
    server.syncAs(
        "sam", syncBody("c1", 0, {change("meta", meta("Vaal", "")), change("rules", ruleSet())}));
    server.addUploadToken("upload-1", "sam");
  };
  auto setInDatabase = [&](const std::string& sql) {
    SqliteConnection db(options.dataFile);
    db.exec(sql);
  };
  // The returned function runs later, in the loop over the cases, when this parameter is gone;
  // that is why the text is captured by copy.
  auto jsonFile = [&](const std::string& text) {
    return [&, text] { writeFile(options.jsonDataFile, text); };
  };
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"text where the database belongs",
       [&] { writeFile(options.dataFile, std::string(4096, 'x')); }},
      {"another program's database", [&] { setInDatabase("CREATE TABLE notes(text TEXT)"); }},
      {"a database version this server does not know",
       [&] {
         serverWithData();
         // `user_version` is a number that SQLite keeps in the file's header for the program's own
         // use. The tables stay as the server made them, so the number alone must cause the
         // refusal.
         setInDatabase("PRAGMA user_version=2");
       }},
      {"a damaged database",
       [&] {
         serverWithData();
         std::int64_t page = 0;
         {
           SqliteConnection db(options.dataFile);
           // A table that nothing reads at the start: only the check can find it damaged.
           page =
               queryInteger(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'upload_tokens'");
         }
         // Opening for both reading and writing keeps the contents; for writing alone, the file
         // would be emptied.
         std::fstream file(options.dataFile, std::ios::binary | std::ios::in | std::ios::out);
         // SQLite counts pages from 1, so at 4096 bytes a page, root page 3 would start at byte
         // 8192. The 64 bytes written there cover the start of the page, where its header lies.
         file.seekp((page - 1) * 4096);
         file << std::string(64, '\xff');
       }},
      {"a JSON data file that is no JSON", jsonFile("not json")},
      {"a JSON data file of another kind", jsonFile(R"({"format":"something-else","version":1})")},
      {"a JSON data file of a later version",
       jsonFile(R"({"format":"kelvora-reference-server","version":2})")},
      {"a JSON data file with a user without fields",
       jsonFile(
           R"({"format":"kelvora-reference-server","version":1,"accounts":{"users":[{"id":"u"}]}})")},
      {"a JSON data file with a negative revision",
       jsonFile(
           R"({"format":"kelvora-reference-server","version":1,"competitions":{"competitions":[{"id":"c","rev":-1}]}})")},
      {"a JSON data file beside a database with data of its own",
       [&] {
         // Each of the two files is usable alone. Taking over the JSON file here would mix with or
         // replace what the database already holds, so the start must refuse.
         serverWithData();
         writeFile(options.jsonDataFile, toJsonText(earlierDataFile()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left its files behind, and they would decide the outcome of this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    c.prepare();
    const auto before = folderFiles();
    EXPECT_THROW(ReferenceServer server(options), std::runtime_error);
    EXPECT_EQ(folderFiles(), before);
  }
}

// Uses entries of about 3 kB against a bound of 10,000: three fit at about 9 kB and a fourth would
// make 12 kB.
TEST_F(ServerDatabaseTest, EachAccountStoresOnlyUpToItsBound) {
  options.maxStoredPerAccount = 10'000;
  auto server = std::make_unique<ReferenceServer>(options);
  server->addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
  server->addUser("sue", "sue-pass", "Sue Scorer", Role::Scorer);
  const std::string sam = server->openSession("sam"), sue = server->openSession("sue");
  const Json large(std::string(3000, 'x'));  // a key and this cost about 3 kB
  auto store = [&](const std::string& token, const std::string& key, const Json& value) {
    // Before the first entry the competition does not exist and has no revision, so 0 stands in
    // for it.
    const auto rev = server->revision("c1").value_or(0);
    const int status =
        post(*server, "/api/v1/sync", token, syncBody("c1", rev, {change(key, value)})).status;
    if (status != 200) {
      EXPECT_EQ(server->revision("c1").value_or(0), rev);  // nothing changed
    }
    return status;
  };
  // `by` refers to the token strings above instead of copying them, so they must outlive the
  // steps.
  struct Step {
    const char* what;
    const std::string& by;
    const char* key;
    Json value;
    int status;
  };
  // The order matters, as each step builds on what the ones before it stored. sam holds about 9 kB
  // after three entries, 6 after the removal, 9 with x:4, 6 once sue has overwritten x:2, and 9
  // with x:6, so x:7 is refused.
  const Step steps[] = {
      {"a first entry", sam, "x:1", large, 200},
      {"a second", sam, "x:2", large, 200},
      {"a third", sam, "x:3", large, 200},
      {"a fourth, beyond the bound", sam, "x:4", large, 507},
      {"another account has its own bound", sue, "x:5", large, 200},
      {"a removal frees what the entry cost", sam, "x:1", nullptr, 200},
      {"so the fourth fits now", sam, "x:4", large, 200},
      {"an entry overwritten by another account costs it", sue, "x:2", 1, 200},
      {"and frees its writer", sam, "x:6", large, 200},
      {"up to the bound again", sam, "x:7", large, 507},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(store(step.by, step.key, step.value), step.status);
  }
  // A published page counts too, also after a restart.
  const Json page = {{"format", "kelvora-results"},
                     {"version", 1},
                     {"slug", "vaal-1"},
                     {"name", std::string(5000, 'x')}};
  // The page costs about 5 kB. sam would reach 14 and is refused, while sue goes from about 3 to 8
  // and is accepted.
  EXPECT_EQ(post(*server, "/api/publish.php", sam, page).status, 507);
  EXPECT_EQ(post(*server, "/api/publish.php", sue, page).status, 200);
  // Without this, the assignment would build the new server while the old one still had the data
  // file open.
  server.reset();
  server = std::make_unique<ReferenceServer>(options);
  EXPECT_EQ(store(sam, "x:7", large), 507);
  // sue stands at about 8 kB, so 3 more are too many. Had the restart forgotten her page, this
  // would fit, at about 6 kB.
  EXPECT_EQ(store(sue, "x:8", large), 507);
  EXPECT_EQ(store(sue, "x:8", 1), 200);
}

// A change that cannot be stored (a full disk) is rolled back whole, its revision with it: no
// client can see a revision that a restart would give to other contents.
TEST_F(ServerDatabaseTest, NoRevisionIsAnsweredBeforeItIsStored) {
  // At 4096 bytes a page this is 245,760 bytes: room for the small entries, but not for the value
  // of 400,000 characters sent below. It brings about a full disk without filling one.
  options.maxDatabasePages = 60;
  auto server = std::make_unique<ReferenceServer>(options);
  server->addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
  server->addUser("sue", "sue-pass", "Sue Scorer", Role::Scorer);
  const std::string sam = server->openSession("sam"), sue = server->openSession("sue");
  ASSERT_EQ(post(*server, "/api/v1/sync", sam,
                 syncBody("c1", 0, {change("meta", meta("Vaal", "")), change("rules", ruleSet())}))
                .body.at("rev"),
            1);
  const Answer full = post(*server, "/api/v1/sync", sam,
                           syncBody("c1", 1, {change("x:big", std::string(400'000, 'x'))}));
  EXPECT_EQ(full.status, 500);
  // Revision 1 must show everywhere after the failure: here, in the list of competitions, and in
  // the answer to sue, who syncs from 1 and must get no items.
  EXPECT_EQ(server->revision("c1"), 1);
  EXPECT_EQ(server->competitions().at(0).at("rev"), 1);
  EXPECT_EQ(post(*server, "/api/v1/sync", sue, syncBody("c1", 1)).body,
            (Json{{"ok", true}, {"rev", 1}, {"items", Json::array()}}));
  // What fits is stored at the next revision, and a restart goes on from there.
  EXPECT_EQ(
      post(*server, "/api/v1/sync", sam, syncBody("c1", 1, {change("pen:1:a", 1)})).body.at("rev"),
      2);
  server.reset();
  options.maxDatabasePages = 0;
  server = std::make_unique<ReferenceServer>(options);
  // Revision 2 belongs to the small change that was stored. The failed one used up no number, so
  // the next change gets 3.
  EXPECT_EQ(server->revision("c1"), 2);
  const Answer next = post(*server, "/api/v1/sync", sam, syncBody("c1", 2, {change("pen:1:a", 2)}));
  EXPECT_EQ(next.body.at("rev"), 3);
  EXPECT_EQ(itemMap(post(*server, "/api/v1/sync", sue, syncBody("c1", 2)).body),
            (Json{{"pen:1:a", 2}}));
}

TEST_F(ServerDatabaseTest, LoggingInAgainAndAgainKeepsOnlyTheNewestSessions) {
  options.loginLimits.maxSessionsPerUser = 2;
  ReferenceServer server(options);
  server.addUser("sam", "sam-pass", "Sam Scorer", Role::Scorer);
  server.addUser("sue", "sue-pass", "Sue Scorer", Role::Scorer);
  // Opened before sam's logins, which makes it the oldest session of all. A bound counted over all
  // users would drop it first.
  const std::string sue = server.openSession("sue");
  std::vector<std::string> sam;
  for (int i = 0; i < 3; ++i)
    sam.push_back(call(server.baseUrl(), "POST", "/api/v1/login", loginBody("sam", "sam-pass"))
                      .body.at("token")
                      .get<std::string>());
  auto me = [&](const std::string& token) {
    return call(server.baseUrl(), "GET", "/api/v1/me", {}, {{"X-Kelvora-Session", token}}).status;
  };
  // Three logins against a bound of two push out the first session, and the two later ones stay.
  EXPECT_EQ(me(sam[0]), 401);
  EXPECT_EQ(me(sam[1]), 200);
  EXPECT_EQ(me(sam[2]), 200);
  EXPECT_EQ(me(sue), 200);
}

// The development server that ./run.sh starts, as a process: its ready line, demo accounts and
// data file.
class DevelopmentServerTest : public ServerDatabaseTest {
 protected:
  // Starts it on a free port over the data file; gives its address, empty when it did not start.
  std::string start(QProcess& process) {
    // Passwords set in the tester's own environment would replace the demo ones, so two are
    // removed; the scorer's is set to show that a chosen password takes effect.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KELVORA_DEV_ADMIN_PASSWORD"));
    environment.remove(QStringLiteral("KELVORA_DEV_VIEWER_PASSWORD"));
    environment.insert(QStringLiteral("KELVORA_DEV_SCORER_PASSWORD"),
                       QStringLiteral("chosen-pass"));
    process.setProcessEnvironment(environment);
    // With port 0 the system picks a free port, so the address is known only from the line the
    // process prints.
    process.start(QStringLiteral(KELVORA_BINARY_DIR "/devserver/kelvora-devserver"),
                  {QStringLiteral("--data"), QString::fromStdString(options.dataFile),
                   QStringLiteral("--port"), QStringLiteral("0")});
    std::string output;
    const std::string ready = "Kelvora development server on ";
    // Output may arrive in pieces, so it is collected up to the first line end. The wait gives
    // false when the process ends or stays silent for 60 s, and the address then comes out empty.
    while (output.find('\n') == std::string::npos && process.waitForReadyRead(60'000))
      output += process.readAllStandardOutput().toStdString();
    const auto at = output.find(ready);
    if (at == std::string::npos) return std::string();
    const auto end = output.find(' ', at + ready.size());
    return output.substr(at + ready.size(), end - at - ready.size());
  }

  Answer login(const std::string& baseUrl, const char* username, const char* password) {
    return call(baseUrl, "POST", "/api/v1/login", loginBody(username, password));
  }

  // `terminate` sends SIGTERM, which by default would end the process as a crash. A normal exit
  // with code 0 therefore shows that the server shuts down by itself. The wait also makes sure it
  // is gone before another start uses its file.
  void stop(QProcess& process) {
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }
};

TEST_F(DevelopmentServerTest, KeepsItsDataAcrossARestart) {
  // An earlier version's file named on the command line: the database goes beside it.
  writeFile(options.jsonDataFile, toJsonText(earlierDataFile()));
  const std::string sqlite = options.dataFile;
  // The first start is given the JSON file's name. The database must still appear under the name
  // kept in `sqlite`, which the second start then names directly.
  options.dataFile = options.jsonDataFile;
  QProcess first;
  const std::string firstUrl = start(first);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  ASSERT_EQ(firstUrl.rfind("http://127.0.0.1:", 0), 0u) << firstUrl;
  EXPECT_TRUE(std::filesystem::exists(sqlite));
  EXPECT_TRUE(std::filesystem::exists(options.jsonDataFile + ".imported"));
  EXPECT_EQ(login(firstUrl, "admin", "demo-admin").body.at("user").at("role"), "admin");
  // The chosen password replaces the demo one rather than being accepted beside it.
  EXPECT_EQ(login(firstUrl, "scorer", "demo-scorer").status, 401);
  EXPECT_EQ(login(firstUrl, "sam", "sam-pass").status, 200);  // moved over from the old file
  const Answer scorer = login(firstUrl, "scorer", "chosen-pass");
  ASSERT_EQ(scorer.status, 200);
  const httplib::Headers session{{"X-Kelvora-Session", scorer.body.at("token").get<std::string>()}};
  call(firstUrl, "POST", "/api/v1/sync",
       toJsonText(syncBody("c2", 0, {change("meta", meta("Dam", ""))})), session);
  stop(first);

  QProcess second;
  options.dataFile = sqlite;
  const std::string secondUrl = start(second);
  ASSERT_FALSE(secondUrl.empty());
  // Uses the session opened with the first process, so both the login and the data must have come
  // from the file.
  const Answer answer =
      call(secondUrl, "POST", "/api/v1/sync", toJsonText(syncBody("c2", 0)), session);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(itemMap(answer.body), (Json{{"meta", meta("Dam", "")}}));
  stop(second);
}

// Kills the server while a second thread is writing, restarts it over the same file, and looks for
// every write that was answered with 200.
TEST_F(DevelopmentServerTest, KilledWhileWritingItLosesNoAcknowledgedWrite) {
  QProcess first;
  const std::string url = start(first);
  ASSERT_FALSE(url.empty());
  const Answer scorer = login(url, "scorer", "chosen-pass");
  ASSERT_EQ(scorer.status, 200);
  const httplib::Headers session{{"X-Kelvora-Session", scorer.body.at("token").get<std::string>()}};
  ASSERT_EQ(call(url, "POST", "/api/v1/sync",
                 toJsonText(syncBody(
                     "c1", 0, {change("meta", meta("Vaal", "")), change("rules", ruleSet())})),
                 session)
                .status,
            200);

  // Guards `acknowledged`, which the writer thread fills while the test waits for it to grow.
  std::mutex mutex;
  std::condition_variable acknowledgedMore;
  std::vector<int> acknowledged;
  // Writes one key after another until the server is gone.
  std::thread writer([&] {
    for (int i = 0;; ++i) {
      const Answer answer =
          call(url, "POST", "/api/v1/sync",
               toJsonText(syncBody("c1", 0, {change("n:" + std::to_string(i), i)})), session);
      // Once the server is killed the call gets no answer and its status is -1, which ends the
      // thread.
      if (answer.status != 200) return;
      std::lock_guard lock(mutex);
      // Noted only after the 200. A write that was stored but not yet answered when the kill came
      // is missing from this list, and finding it later is no error.
      acknowledged.push_back(i);
      acknowledgedMore.notify_all();
    }
  });
  {
    // Waiting for 20 answers makes sure that there is something to lose and that the writer is in
    // full run when the kill comes.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(acknowledgedMore.wait_for(lock, std::chrono::seconds(60),
                                          [&] { return acknowledged.size() >= 20; }));
  }
  first.kill();  // SIGKILL, in the middle of the writes
  EXPECT_TRUE(first.waitForFinished(30'000));
  // After the join no other thread uses `acknowledged`, so the loop at the end reads it without
  // the lock.
  writer.join();

  QProcess second;
  const std::string again = start(second);
  ASSERT_FALSE(again.empty());  // the file is whole
  const Json values =
      itemMap(call(again, "POST", "/api/v1/sync", toJsonText(syncBody("c1", 0)), session).body);
  // A lost key gives the default null, which equals no number, so the check fails and prints which
  // write is missing.
  for (int i : acknowledged) EXPECT_EQ(values.value("n:" + std::to_string(i), Json()), i) << i;
  stop(second);
}

}  // namespace
}  // namespace kelvora::test
