/*
 * Drives the native host through its callback interface, with a real SQL service and real files in
 * a temporary folder but fakes for the save dialog, opener, process control and credentials. A
 * call passes the permission guard first, and the fakes record what got through, so the tests can
 * show that a refused call never reached the service behind it. Most calls are awaited one at a
 * time; the tests on order, restart and late answers start calls without waiting. The database
 * must be loaded before statements can run on it.
 */
#include "src/native_host.h"

#include "data/store/migrations.h"
#include "src/credential_store.h"
#include "src/desktop_opener.h"
#include "src/process_control.h"
#include "src/save_dialog.h"
#include "src/sql_service.h"
#include "support/await_host.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace kelvora {
namespace {

using test::awaitHost;

// Stands in for the user at the save dialog: it notes what was asked and gives the answer the test
// has set.
class FakeSaveDialog : public SaveDialog {
 public:
  void ask(const QString& fileName, const FileFilter& filter,
           std::function<void(std::optional<QString>)> done) override {
    askedName = fileName;
    askedFilter = nameFilterText(filter);
    // The answer comes on a later turn of the event loop, as a person's would. It is copied now,
    // so changing the member afterwards does not alter a question already asked.
    QTimer::singleShot(0, [done = std::move(done), answer = answer] { done(answer); });
  }
  std::optional<QString> answer;
  QString askedName;
  QString askedFilter;
};

// Answers success at once, inside the call, and lists what it was given. An address or path
// missing from these lists was stopped by the host.
class FakeOpener : public DesktopOpener {
 public:
  void openUrl(const QUrl& url, OpenerDone done) override {
    opened.append(url.toString());
    done(std::nullopt);
  }
  void reveal(const QStringList& paths, OpenerDone done) override {
    revealed.append(paths);
    done(std::nullopt);
  }
  QStringList opened;
  QStringList revealed;
};

// Writes launch and quit into one list, so a test can check their order as well as whether they
// happened.
class FakeProcess : public ProcessControl {
 public:
  std::optional<QString> launch() override {
    steps.append(QStringLiteral("launch"));
    return launchError;
  }
  void quit() override { steps.append(QStringLiteral("quit")); }
  QStringList steps;
  // Null makes launch() succeed; a text makes it fail with that error.
  std::optional<QString> launchError;
};

// Keeps secrets in memory and answers inside the call. An entry that is absent reads as null in a
// successful result.
class FakeCredentials : public CredentialStore {
 public:
  void read(const QString& entry, HostCallback<std::optional<QString>> done) override {
    done(entries.contains(entry) ? std::optional<QString>(entries.value(entry)) : std::nullopt);
  }
  void write(const QString& entry, const QString& secret, HostCallback<HostDone> done) override {
    entries.insert(entry, secret);
    done(HostDone{});
  }
  void remove(const QString& entry, HostCallback<HostDone> done) override {
    entries.remove(entry);
    done(HostDone{});
  }
  QHash<QString, QString> entries;
};

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order of the members matters. The folders are made from dir, and the host is given pointers
// to the services, so it is declared last: it is built after them and destroyed before them.
class NativeHostTest : public ::testing::Test {
 protected:
  NativeHostTest()
      : folders(appFoldersBelow(dir.path(), QStringLiteral("org.example.app"))),
        host(PermissionGuard(mainCapability(), folders), QStringLiteral("0.1.9"),
             {&sql, &dialog, &opener, &process, &credentials}) {
    // This only makes the id and its migrations known; the file is opened by the first dbLoad.
    sql.registerDatabase(QString::fromLatin1(kDatabaseId), databaseMigrations());
    sql.setFolder(folders.config);
    // Only the configuration folder is made here. A test that writes to the cache folder has to
    // create it first.
    QDir().mkpath(folders.config);
  }

  HostResult<HostDone> write(const QString& path, const QByteArray& bytes) {
    return awaitHost<HostDone>(
        [&](HostCallback<HostDone> done) { host.fileWrite(path, bytes, done); });
  }
  HostResult<HostDone> writeText(const QString& path, const QByteArray& bytes) {
    return awaitHost<HostDone>(
        [&](HostCallback<HostDone> done) { host.fileWriteText(path, bytes, done); });
  }
  // Asks with a fixed name and filter; what comes back depends on dialog.answer, which the test
  // sets beforehand.
  HostResult<std::optional<QString>> saveDialog() {
    return awaitHost<std::optional<QString>>([&](HostCallback<std::optional<QString>> done) {
      host.fileSaveDialog(QStringLiteral("Spannetjie Uitslae.pdf"),
                          {QStringLiteral("PDF"), {QStringLiteral("pdf")}}, done);
    });
  }
  HostResult<HostDone> openUrl(const QString& url) {
    return awaitHost<HostDone>([&](HostCallback<HostDone> done) { host.urlOpen(url, done); });
  }

  QTemporaryDir dir;
  AppFolders folders;
  SqlService sql;
  FakeSaveDialog dialog;
  FakeOpener opener;
  FakeProcess process;
  FakeCredentials credentials;
  NativeHost host;
};

TEST_F(NativeHostTest, WritesWholeFilesInsideTheApplicationFolders) {
  const QString path = folders.config + QStringLiteral("/notes.txt");
  ASSERT_TRUE(writeText(path, QByteArrayLiteral("eerste weergawe, langer as die tweede")).ok());
  // The second text is shorter than the first, so the comparison below would show any tail left
  // over from the old content. The two escaped bytes are one accented letter in UTF-8.
  ASSERT_TRUE(writeText(path, "tweede \xc3\xa9").ok());
  EXPECT_EQ(contents(path), QByteArray("tweede \xc3\xa9"));
  // The length is given because the data holds a zero byte: without it the array would end after
  // the 8 characters of "%PDF-1.4" instead of taking all 11 bytes.
  const QByteArray pdf("%PDF-1.4\0\x01\xff", 11);
  QDir().mkpath(folders.cache);
  ASSERT_TRUE(write(folders.cache + QStringLiteral("/r.pdf"), pdf).ok());
  EXPECT_EQ(contents(folders.cache + QStringLiteral("/r.pdf")), pdf);

  // A write that cannot happen reports why and leaves the old file whole.
  const auto failed = writeText(folders.config + QStringLiteral("/missing/folder/x.txt"), "x");
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().startsWith(QStringLiteral("Could not write")))
      << failed.error().toStdString();
}

TEST_F(NativeHostTest, WritesOfOnePathEndInTheOrderAsked) {
  const QString path = folders.config + QStringLiteral("/rules.kvrules");
  int answered = 0;
  // All twenty writes are started before any answer is awaited. Each has its own content, so the
  // file shows which one came last.
  for (int i = 1; i <= 20; ++i) {
    // A success adds 1 and a failure 100. One failure therefore ends the wait early, and a total
    // of exactly 20 can only mean twenty successes.
    host.fileWriteText(path, QByteArray::number(i).repeated(50000),
                       [&](HostResult<HostDone> result) { answered += result.ok() ? 1 : 100; });
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered >= 20; }, 20000));
  ASSERT_EQ(answered, 20);
  // The last write holds "20" repeated 50000 times, which is 100000 bytes; a leftover of another
  // write would differ in content or length.
  EXPECT_EQ(contents(path), QByteArray::number(20).repeated(50000));
}

TEST_F(NativeHostTest, WriteOutsideTheScopeIsRefusedAndNothingIsWritten) {
  const QString outside = dir.filePath(QStringLiteral("elsewhere/report.pdf"));
  QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
  // This sibling folder's path begins with the configuration folder's full path, so a check that
  // only compares the start of the text would let it through.
  QDir().mkpath(folders.config + QStringLiteral("-evil"));
  // The link lies inside the allowed folder but points out of it, so the guard has to judge where
  // a path really leads.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                          folders.config + QStringLiteral("/escape")));
  // In turn: a plain path elsewhere, one through the link, one that climbs out with "..", one in
  // the sibling with the similar name, and a relative one.
  const QStringList refused = {
      outside,
      folders.config + QStringLiteral("/escape/report.pdf"),
      folders.config + QStringLiteral("/../../elsewhere/report.pdf"),
      folders.config + QStringLiteral("-evil/report.pdf"),
      QStringLiteral("relative/report.pdf"),
  };
  // Both ways of writing must refuse each path; a check added to only one of them would fail here.
  for (const QString& path : refused) {
    const auto result = write(path, "x");
    EXPECT_FALSE(result.ok()) << path.toStdString();
    EXPECT_TRUE(result.error().contains(QStringLiteral("outside"))) << result.error().toStdString();
    EXPECT_FALSE(writeText(path, "x").ok());
  }
  // The first two refused paths lead to this same file, so its absence covers the way through the
  // link too.
  EXPECT_FALSE(QFile::exists(outside));
  EXPECT_FALSE(QFile::exists(folders.config + QStringLiteral("-evil/report.pdf")));
}

TEST_F(NativeHostTest, PathFromTheSaveDialogMayBeWrittenThisRun) {
  const QString picked = dir.filePath(QStringLiteral("usb/Spannetjie Uitslae.pdf"));
  QDir().mkpath(dir.filePath(QStringLiteral("usb")));
  // The same path is refused before the dialog has returned it, which shows that the later success
  // comes from the user's choice.
  EXPECT_FALSE(write(picked, "too early").ok());

  dialog.answer = picked;
  const auto chosen = saveDialog();
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(chosen.value(), picked);
  EXPECT_EQ(dialog.askedName, QStringLiteral("Spannetjie Uitslae.pdf"));
  EXPECT_EQ(dialog.askedFilter, QStringLiteral("PDF (*.pdf)"));

  ASSERT_TRUE(write(picked, "%PDF").ok());
  EXPECT_EQ(contents(picked), QByteArray("%PDF"));
  // Only the picked file itself, not its neighbours.
  EXPECT_FALSE(write(dir.filePath(QStringLiteral("usb/other.pdf")), "x").ok());
}

// A cancelled dialog is a successful call with a null value, so callers must look at the value as
// well as at ok().
TEST_F(NativeHostTest, CancelledDialogGivesNullAndAllowsNothing) {
  dialog.answer = std::nullopt;
  const auto chosen = saveDialog();
  ASSERT_TRUE(chosen.ok());
  EXPECT_FALSE(chosen.value().has_value());
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The folder part of the suggested name is dropped: "../../etc/Uitslae.pdf" reaches the dialog as
// "Uitslae.pdf", so the caller cannot steer where the dialog points.
TEST_F(NativeHostTest, DialogIsOfferedTheBareFileName) {
  awaitHost<std::optional<QString>>([&](HostCallback<std::optional<QString>> done) {
    host.fileSaveDialog(QStringLiteral("../../etc/Uitslae.pdf"),
                        {QStringLiteral("Kelvora"), {QStringLiteral("kvrules")}}, done);
  });
  EXPECT_EQ(dialog.askedName, QStringLiteral("Uitslae.pdf"));
  EXPECT_EQ(dialog.askedFilter, QStringLiteral("Kelvora (*.kvrules)"));
}

TEST_F(NativeHostTest, OpensOnlyAllowedAddresses) {
  EXPECT_TRUE(openUrl(QStringLiteral("https://kelvora.example.org/c/x")).ok());
  EXPECT_TRUE(openUrl(QStringLiteral("mailto:a@example.org")).ok());
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share"}) {
    const auto result = openUrl(QString::fromLatin1(refused));
    EXPECT_FALSE(result.ok()) << refused;
  }
  // The list holds the two allowed addresses and nothing else, so the refused ones never reached
  // the opener.
  EXPECT_EQ(opener.opened, (QStringList{QStringLiteral("https://kelvora.example.org/c/x"),
                                        QStringLiteral("mailto:a@example.org")}));
}

TEST_F(NativeHostTest, RevealTakesAbsolutePaths) {
  const auto reveal = [&](const QStringList& paths) {
    return awaitHost<HostDone>([&](HostCallback<HostDone> done) { host.fileReveal(paths, done); });
  };
  // The path is tidied before it is passed on: "/media/usb/a/../Uitslae.pdf" arrives as
  // "/media/usb/Uitslae.pdf".
  EXPECT_TRUE(reveal({QStringLiteral("/media/usb/a/../Uitslae.pdf")}).ok());
  // An empty list and a relative path are errors, and the check on the opener's list shows that
  // neither was handed to it.
  EXPECT_FALSE(reveal({}).ok());
  EXPECT_FALSE(reveal({QStringLiteral("Uitslae.pdf")}).ok());
  EXPECT_EQ(opener.revealed, QStringList{QStringLiteral("/media/usb/Uitslae.pdf")});
}

TEST_F(NativeHostTest, RestartIsAllowedAndEndingIsRefused) {
  // Ending the program is refused before process control is asked, so no step is recorded.
  const auto exit = awaitHost<HostDone>([&](HostCallback<HostDone> done) { host.appExit(done); });
  EXPECT_FALSE(exit.ok());
  EXPECT_TRUE(process.steps.isEmpty());

  const auto restart = [&] {
    return awaitHost<HostDone>([&](HostCallback<HostDone> done) { host.appRelaunch(done); });
  };
  // A failed launch must be reported and must not be followed by quit, or the user would be left
  // with no running program. It also does not use up the one restart, since the next call
  // succeeds.
  process.launchError = QStringLiteral("Could not start kelvora again.");
  EXPECT_EQ(restart().error(), QStringLiteral("Could not start kelvora again."));
  EXPECT_EQ(process.steps, QStringList{QStringLiteral("launch")});
  process.steps.clear();
  process.launchError.reset();
  EXPECT_TRUE(restart().ok());
  EXPECT_EQ(process.steps, (QStringList{QStringLiteral("launch"), QStringLiteral("quit")}));
  // One restart per run: a second would start the program twice.
  EXPECT_FALSE(restart().ok());

  const auto version =
      awaitHost<QString>([&](HostCallback<QString> done) { host.appVersion(done); });
  EXPECT_EQ(version.value(), QStringLiteral("0.1.9"));
}

TEST_F(NativeHostTest, RestartFlushesFirstThenLaunchesThenQuits) {
  // The flush answers on a later turn, as a write queue finishing its steps would.
  std::optional<QString> flushError;
  // The hook receives a function to call when the flush is done: null lets the restart go on, a
  // text stops it with that error.
  host.setBeforeRelaunch([&](std::function<void(std::optional<QString>)> then) {
    process.steps.append(QStringLiteral("flush"));
    // flushError is captured by reference and read when the timer fires, so the test can change
    // the outcome between restarts without setting the hook again.
    QTimer::singleShot(0, [&flushError, then = std::move(then)] { then(flushError); });
  });
  const auto restart = [&] {
    return awaitHost<HostDone>([&](HostCallback<HostDone> done) { host.appRelaunch(done); });
  };
  // A failed flush starts nothing; a restart asked for while one flushes is refused.
  flushError = QStringLiteral("The changes could not be saved.");
  std::optional<HostResult<HostDone>> first;
  // Started without waiting, so it is still flushing when the second restart is asked for on the
  // next line.
  host.appRelaunch([&](HostResult<HostDone> result) { first.emplace(std::move(result)); });
  EXPECT_FALSE(restart().ok());
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 5000));
  EXPECT_EQ(first->error(), QStringLiteral("The changes could not be saved."));
  // One flush only: the refused second request did not start another, and the failed one led to
  // neither launch nor quit.
  EXPECT_EQ(process.steps, QStringList{QStringLiteral("flush")});

  process.steps.clear();
  // The failed flush must have cleared the restart in progress, or this next request would be
  // refused as well.
  flushError.reset();
  ASSERT_TRUE(restart().ok());
  EXPECT_EQ(process.steps, (QStringList{QStringLiteral("flush"), QStringLiteral("launch"),
                                        QStringLiteral("quit")}));
}

TEST_F(NativeHostTest, CredentialsOnlyForTheProgramsEntries) {
  // Inside this test the name hides the fixture's file-writing helper.
  const auto write = [&](const QString& entry) {
    return awaitHost<HostDone>([&](HostCallback<HostDone> done) {
      host.credentialWrite(entry, QStringLiteral("s"), done);
    });
  };
  EXPECT_TRUE(write(QStringLiteral("kelvora.session")).ok());
  EXPECT_TRUE(write(QStringLiteral("kelvora.publish")).ok());
  EXPECT_FALSE(write(QStringLiteral("other.app.password")).ok());
  // The refusal must come before the store is touched, not merely be reported afterwards.
  EXPECT_FALSE(credentials.entries.contains(QStringLiteral("other.app.password")));
}

TEST_F(NativeHostTest, CallsAnswerAfterTheyReturn) {
  // The fakes behind these answer at once; the host still answers on a later turn.
  int answered = 0;
  host.appExit([&](HostResult<HostDone>) { ++answered; });
  host.appVersion([&](HostResult<QString>) { ++answered; });
  host.urlOpen(QStringLiteral("https://example.org"), [&](HostResult<HostDone>) { ++answered; });
  host.credentialRead(QStringLiteral("kelvora.session"),
                      [&](HostResult<std::optional<QString>>) { ++answered; });
  // No callback may run inside the call that was given it, so callers can finish their own work
  // first. That holds for the refused appExit as much as for the calls that succeed.
  EXPECT_EQ(answered, 0);
  // Ten rounds of the event loop at most, so a lost answer fails the count below instead of
  // hanging the test.
  for (int i = 0; i < 10 && answered < 4; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(answered, 4);
}

TEST_F(NativeHostTest, DatabaseOpensOnFirstLoadAndSharesItsOutcome) {
  const QString file = folders.config + QStringLiteral("/kelvora.db");
  EXPECT_FALSE(QFile::exists(file));
  // A statement before the first load is an error and must not open or create the database by
  // itself.
  const auto before = awaitHost<Json>([&](HostCallback<Json> done) {
    host.dbSelect(QString::fromLatin1(kDatabaseId), QStringLiteral("SELECT 1"), Json(), done);
  });
  EXPECT_FALSE(before.ok());
  EXPECT_FALSE(QFile::exists(file));

  const auto handle = awaitHost<QString>(
      [&](HostCallback<QString> done) { host.dbLoad(QString::fromLatin1(kDatabaseId), done); });
  ASSERT_TRUE(handle.ok()) << handle.error().toStdString();
  EXPECT_TRUE(QFile::exists(file));
  // The query leaves out SQLite's own tables and names that start with an underscore, such as
  // _kelvora_migrations. The underscore is escaped because in LIKE it stands for any one character
  // and would exclude every name.
  const auto tables = awaitHost<Json>([&](HostCallback<Json> done) {
    host.dbSelect(handle.value(),
                  QStringLiteral("SELECT name FROM sqlite_master WHERE type = $1 AND name NOT LIKE "
                                 "'\\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite%' ORDER BY name"),
                  Json::array({"table"}), done);
  });
  ASSERT_TRUE(tables.ok()) << tables.error().toStdString();
  EXPECT_EQ(
      tables.value(),
      Json::parse(
          R"([{"name":"competitions"},{"name":"outbox"},{"name":"rule_sets"},{"name":"sync_state"}])"));
  // The array fills the placeholders in order: $1 becomes "_library" and $2 becomes 7.
  const auto inserted = awaitHost<ExecuteResult>([&](HostCallback<ExecuteResult> done) {
    host.dbExecute(handle.value(), QStringLiteral("INSERT INTO sync_state VALUES ($1, $2)"),
                   Json::array({"_library", 7}), done);
  });
  ASSERT_TRUE(inserted.ok());
  EXPECT_EQ(inserted.value().rowsAffected, 1);

  // Only registered ids can be loaded, so a caller cannot open another file by putting a path in
  // the id.
  const auto unknown = awaitHost<QString>(
      [&](HostCallback<QString> done) { host.dbLoad(QStringLiteral("sqlite:../other.db"), done); });
  EXPECT_FALSE(unknown.ok());
}

TEST_F(NativeHostTest, FailedLoadFailsEveryLaterCallWithTheSameError) {
  // A folder where the database file should be makes the open fail.
  QDir().mkpath(folders.config + QStringLiteral("/kelvora.db"));
  const QString id = QString::fromLatin1(kDatabaseId);
  const auto first = awaitHost<QString>([&](HostCallback<QString> done) { host.dbLoad(id, done); });
  ASSERT_FALSE(first.ok());
  // With the folder gone a fresh attempt could succeed, so getting the same error again shows that
  // the first outcome is kept and not tried anew.
  QDir(folders.config + QStringLiteral("/kelvora.db")).removeRecursively();

  const auto second =
      awaitHost<QString>([&](HostCallback<QString> done) { host.dbLoad(id, done); });
  EXPECT_EQ(second.error(), first.error());
  // A statement reports the load's error too, so a caller learns why the database is unavailable.
  const auto statement = awaitHost<ExecuteResult>([&](HostCallback<ExecuteResult> done) {
    host.dbExecute(id, QStringLiteral("SELECT 1"), Json(), done);
  });
  EXPECT_EQ(statement.error(), first.error());
  // No file has appeared, which confirms that neither later call tried to open the database again.
  EXPECT_FALSE(QFile::exists(folders.config + QStringLiteral("/kelvora.db")));
}

}  // namespace
}  // namespace kelvora
