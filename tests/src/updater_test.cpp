/*
 * Drives the updater through the host's own calls: a check asks the reference server for the
 * manifest and gives a handle, and an install takes that handle, downloads the package, verifies
 * it and switches the "current" link. The fixture holds the server, the signing key and the
 * install tree, which the tests prepare first and inspect afterwards. Refusals are judged by their
 * error text and by the tree's picture staying the same. The last test builds a HostRuntime
 * instead, to see that its options reach the updater.
 */
#include "src/updater.h"

#include "src/host_runtime.h"
#include "support/await_host.h"
#include "update_fixture.h"

#include <gtest/gtest.h>
#include <QTest>

namespace kelvora {
namespace {

using test::awaitHost;
using test::kPackagePath;
using test::manifestFor;
using test::PackageEntry;
using test::signedBy;
using Kind = PackageEntry::Kind;

class UpdaterTest : public test::UpdateFixture {
 protected:
  // Turns the host's callback into a result the test can read on the next line; the time-out is
  // the host's own limit for the check.
  HostResult<std::optional<AvailableUpdate>> check(int timeoutMs = 5000) {
    return awaitHost<std::optional<AvailableUpdate>>(
        [&](HostCallback<std::optional<AvailableUpdate>> done) {
          host.updateCheck(timeoutMs, done);
        });
  }
  // Collects the download's events in the fixture on the way, for the tests that look at them
  // after the install has ended.
  HostResult<HostDone> install(quint64 handle) {
    return awaitHost<HostDone>([&](HostCallback<HostDone> done) {
      host.updateDownloadInstall(
          handle, [this](const DownloadEvent& event) { events.append(event); }, done);
    });
  }
  // Checks, then installs what was offered.
  HostResult<HostDone> checkAndInstall() {
    const auto offered = check();
    if (!offered.ok()) return HostError{offered.error()};
    // A check that succeeds but offers nothing becomes an error here, so a test that expects an
    // installation fails with a reason instead of reading an empty offer.
    if (!offered.value()) return HostError{QStringLiteral("nothing offered")};
    return install(offered.value()->handle);
  }

  // Grows with each install; a test that installs more than once and counts events has to clear it
  // in between.
  QList<DownloadEvent> events;
};

TEST_F(UpdaterTest, OffersOnlyANewerVersion) {
  struct Case {
    const char* version;
    bool offered;
  };
  const Case cases[] = {{"0.1.10", true}, {"0.2", true},    {"1.0.0", true},
                        {"0.1.9", false}, {"0.1.8", false}, {"0.1.9.0", false}};
  for (const Case& c : cases) {
    const QByteArray signature = signedBy(key, "x", QString::fromLatin1(c.version));
    server.setUpdateManifest(manifestFor(QString::fromLatin1(c.version), signature));
    const auto result = check();
    ASSERT_TRUE(result.ok()) << c.version << ": " << result.error().toStdString();
    EXPECT_EQ(result.value().has_value(), c.offered) << c.version;
    if (result.value()) {
      EXPECT_EQ(result.value()->version, QString::fromLatin1(c.version));
      EXPECT_EQ(result.value()->currentVersion, QStringLiteral("0.1.9"));
      EXPECT_EQ(result.value()->body, QStringLiteral("Beter trekking."));
      EXPECT_EQ(result.value()->date, QStringLiteral("2026-12-01T08:00:00Z"));
    }
  }
}

TEST_F(UpdaterTest, BadAnswersFailTheCheck) {
  const QByteArray signature = signedBy(key, "x");
  // A sound manifest whose only fault is the platform: this platform's entry is copied out and put
  // back under another name. The copy must be made before the list is replaced.
  Json otherPlatformOnly = manifestFor(QStringLiteral("0.1.10"), signature);
  const Json package = otherPlatformOnly["platforms"].begin().value();
  otherPlatformOnly["platforms"] = Json{{"plan9-mips", package}};
  struct Case {
    const char* name;
    std::optional<Json> manifest;  // nullopt: the server answers 500
    bool fails;
  };
  // The last case differs from the rest: a manifest without a package for this platform is a valid
  // answer that offers nothing, not an error.
  const Case cases[] = {
      {"malformed version", manifestFor(QStringLiteral("0.1.x"), signature), true},
      {"version with a suffix", manifestFor(QStringLiteral("0.2.0-beta"), signature), true},
      {"no platforms", Json{{"version", "0.1.10"}}, true},
      {"file address", manifestFor(QStringLiteral("0.1.10"), signature, "file:///etc/passwd"),
       true},
      {"garbled signature", manifestFor(QStringLiteral("0.1.10"), "not a signature"), true},
      {"server error", std::nullopt, true},
      {"no package for this platform", otherPlatformOnly, false},
  };
  for (const Case& c : cases) {
    if (c.manifest) {
      server.setUpdateManifest(*c.manifest);
    } else {
      // The manifest of the previous case is still on the server, so this failure has to be used
      // up by the very next check.
      server.failNext(1, 500, "{}", "/updates/");
    }
    const auto result = check();
    EXPECT_EQ(!result.ok(), c.fails) << c.name;
    if (result.ok()) {
      EXPECT_FALSE(result.value().has_value()) << c.name;
    }
  }
}

TEST_F(UpdaterTest, ServerThatNeverAnswersFailsAfterTheTimeOut) {
  server.setUpdateManifest(manifestFor(QStringLiteral("0.1.10"), signedBy(key, "x")));
  server.holdAnswers("/updates/");
  // The server holds its answer until released, so only the check's own limit of 300 ms can end
  // this call.
  const auto result = check(300);
  // Released before the assertions, because a failing ASSERT leaves the test at once and would
  // skip it.
  server.releaseAnswers();
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().contains(QStringLiteral("in time"))) << result.error().toStdString();
}

TEST_F(UpdaterTest, SignedPackageInstallsAndTheLauncherStartsIt) {
  const QByteArray package = test::tarGz(test::programEntries(QStringLiteral("0.1.10")));
  offer(package, signedBy(key, package));
  const auto installed = checkAndInstall();
  ASSERT_TRUE(installed.ok()) << installed.error().toStdString();
  // symLinkTarget gives an absolute path even for a relative link, hence the root in the expected
  // value.
  EXPECT_EQ(QFile::symLinkTarget(tree.root() + QStringLiteral("/current")),
            tree.root() + QStringLiteral("/0.1.10"));
  // The version that was running stays on disk and can still be started.
  EXPECT_TRUE(QFileInfo(tree.root() + QStringLiteral("/0.1.9/kelvora")).isExecutable());
  EXPECT_EQ(QFile::symLinkTarget(tree.root() + QStringLiteral("/0.1.10/lib/libkelvora.so")),
            tree.root() + QStringLiteral("/0.1.10/lib/libkelvora.so.1"));

  // Installing only switches the link; the new version is started by this separate call.
  ASSERT_TRUE(
      awaitHost<HostDone>([&](HostCallback<HostDone> done) { host.appRelaunch(done); }).ok());
  EXPECT_EQ(process.steps, (QStringList{QStringLiteral("launch"), QStringLiteral("quit")}));
  // The launched script is a process of its own and may write its line after the call has
  // returned, so the file is polled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.started().isEmpty(); }, 5000));
  EXPECT_EQ(tree.started(), QByteArray("0.1.10\n"));
}

TEST_F(UpdaterTest, EventsAddUpToThePackageWithAndWithoutALength) {
  QList<PackageEntry> entries = test::programEntries(QStringLiteral("0.1.10"));
  entries.append(test::incompressibleFile(QStringLiteral("lib/data.bin"), 300000));
  const QByteArray package = test::tarGz(entries);
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "with a length" : "without a length");
    // The first pass leaves "current" on 0.1.10. It is put back to 0.1.9 so that both passes start
    // from the same link, and removed first because QFile::link does not replace an existing name.
    // The 0.1.10 folder stays, so the second pass also installs over a folder that is already
    // there.
    QFile::remove(tree.root() + QStringLiteral("/current"));
    QFile::link(QStringLiteral("0.1.9"), tree.root() + QStringLiteral("/current"));
    events.clear();
    offer(package, signedBy(key, package), QStringLiteral("0.1.10"), announced);
    ASSERT_TRUE(checkAndInstall().ok());
    // One event for the start, at least one for a chunk and one for the end.
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.first().kind, DownloadEvent::Kind::Started);
    EXPECT_EQ(events.first().contentLength,
              announced ? std::optional<qint64>(package.size()) : std::nullopt);
    EXPECT_EQ(events.last().kind, DownloadEvent::Kind::Finished);
    qint64 received = 0;
    // Runs over the events between the first and the last; each of them carries the length of its
    // own chunk, not a running total.
    for (qsizetype i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, DownloadEvent::Kind::Progress);
      received += events[i].chunkLength;
    }
    EXPECT_EQ(received, package.size());
  }
}

TEST_F(UpdaterTest, RefusedPackagesChangeNothing) {
  const QByteArray good = test::tarGz(test::programEntries(QStringLiteral("0.1.10")));
  QByteArray flipped = good;
  // Changes one bit in the middle and keeps the length, so only the signature can tell the
  // difference.
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
  QByteArray editedComment = signedBy(key, good);
  // The text searched for must match the time signedBy writes. If it were not found, the signature
  // would stay valid and the package would be installed, which fails the test.
  editedComment.replace("timestamp:1796000000", "timestamp:1796000001");
  // Adds one bad entry to a program that would otherwise install, so the refusal can only come
  // from that entry.
  const auto withEntry = [](PackageEntry extra) {
    QList<PackageEntry> entries = test::programEntries(QStringLiteral("0.1.10"));
    entries.append(std::move(extra));
    return test::tarGz(entries);
  };
  const QByteArray escaping = withEntry({QStringLiteral("../escape"), "x", Kind::File, 0644, {}});
  const QByteArray absolute =
      withEntry({QStringLiteral("/tmp/kelvora-escape"), "x", Kind::File, 0644, {}});
  // Counted from lib, the first ".." reaches the package's own folder and the next two climb above
  // it.
  const QByteArray linkOut =
      withEntry({QStringLiteral("lib/out"), {}, Kind::Link, 0777, QStringLiteral("../../..")});
  // The link stays inside, but writing through a link is how an archive reaches outside.
  const QByteArray throughLink = test::tarGz(
      {{QStringLiteral("kelvora"), "#!/bin/sh\n", Kind::File, 0755, {}},
       {QStringLiteral("lib"), {}, Kind::Folder, 0755, {}},
       {QStringLiteral("lib2"), {}, Kind::Link, 0777, QStringLiteral("lib")},
       {QStringLiteral("lib2/x"), "x", Kind::File, 0644, {}}});
  const QByteArray hardLink =
      withEntry({QStringLiteral("passwd"), {}, Kind::HardLink, 0644, QStringLiteral("/etc/passwd")});
  const QByteArray noProgram = test::tarGz({{QStringLiteral("README"), "x", Kind::File, 0644, {}}});
  const SigningKey other = generateSigningKey();

  struct Case {
    const char* name;
    QByteArray package;
    QByteArray signature;
    const char* error;  // a word of the refusal
  };
  // From the entry climbing out onwards the signatures are valid, so those refusals come from what
  // the archive holds. The error words keep a case from passing because of some other refusal.
  const Case cases[] = {
      {"signed by another key", good, signedBy(other, good), "another key"},
      {"a flipped byte", flipped, signedBy(key, good), "does not match"},
      {"an edited trusted comment", good, editedComment, "trusted comment"},
      {"another version named", good, signedBy(key, good, QStringLiteral("0.1.11")), "0.1.11"},
      {"an entry climbing out", escaping, signedBy(key, escaping), "outside"},
      {"an absolute entry", absolute, signedBy(key, absolute), "outside"},
      {"a link leading out", linkOut, signedBy(key, linkOut), "may not be unpacked"},
      {"a path through a link", throughLink, signedBy(key, throughLink), "symlink"},
      {"a hard link", hardLink, signedBy(key, hardLink), "may not be unpacked"},
      {"no program", noProgram, signedBy(key, noProgram), "does not hold the program"},
  };
  // One picture serves all cases, since each must leave the tree exactly as it was, with no
  // half-unpacked files left behind.
  const QString before = tree.picture();
  for (const Case& c : cases) {
    offer(c.package, c.signature);
    const auto result = checkAndInstall();
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_TRUE(result.error().contains(QString::fromLatin1(c.error)))
        << c.name << ": " << result.error().toStdString();
    EXPECT_EQ(tree.picture(), before) << c.name;
  }
  // The picture only covers the temporary folder, so the absolute path has to be looked at
  // separately.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/kelvora-escape")));
}

TEST_F(UpdaterTest, SecondInstallWhileOneRunsIsRefused) {
  const QByteArray package = test::tarGz(test::programEntries(QStringLiteral("0.1.10")));
  offer(package, signedBy(key, package));
  const auto offered = check();
  ASSERT_TRUE(offered.ok() && offered.value());
  // Held only after the check was answered, so the first install stays in its download while the
  // second is tried.
  server.holdAnswers(kPackagePath);
  // The first install cannot go through the fixture's install, which waits for the result; the
  // optional is filled once its callback has run.
  std::optional<HostResult<HostDone>> first;
  host.updateDownloadInstall(
      offered.value()->handle, [](const DownloadEvent&) {},
      [&](HostResult<HostDone> result) { first.emplace(std::move(result)); });
  const auto second = install(offered.value()->handle);
  EXPECT_FALSE(second.ok());
  EXPECT_TRUE(second.error().contains(QStringLiteral("already"))) << second.error().toStdString();
  server.releaseAnswers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 10000));
  // Refusing the second install must not disturb the first, which finishes once the server
  // answers.
  EXPECT_TRUE(first->ok()) << first->error().toStdString();
}

TEST_F(UpdaterTest, UnknownHandleAndAnUninstalledCopyAreRefused) {
  // No check has run yet, so no handle has been given out.
  EXPECT_FALSE(install(42).ok());
  const QByteArray package = test::tarGz(test::programEntries(QStringLiteral("0.1.10")));
  offer(package, signedBy(key, package));
  const auto offered = check();
  ASSERT_TRUE(offered.ok() && offered.value());
  // The check is answered first and the link goes afterwards, so the refusal comes from the
  // install itself. It has to come before the download, which the request count at the end shows.
  QFile::remove(tree.root() + QStringLiteral("/current"));
  const auto result = install(offered.value()->handle);
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(server.requestsTo(kPackagePath).empty());
}

TEST_F(UpdaterTest, WindowWithoutTheUpdaterInItsTableReachesNoServer) {
  Capability table = mainCapability();
  // Everything else in the main window's table stays, so the missing group is the only reason for
  // a refusal.
  table.groups.removeIf(
      [](const CapabilityGroup& group) { return group.name == QStringLiteral("updaterService"); });
  NativeHost refusing(PermissionGuard(table, appFoldersBelow(tree.root(), QStringLiteral("x"))),
                      QStringLiteral("0.1.9"), hostServices());
  // A newer version is on offer, so a check that got through would succeed and be noticed.
  server.setUpdateManifest(manifestFor(QStringLiteral("0.1.10"), signedBy(key, "x")));
  const auto checked = awaitHost<std::optional<AvailableUpdate>>(
      [&](HostCallback<std::optional<AvailableUpdate>> done) { refusing.updateCheck(5000, done); });
  EXPECT_FALSE(checked.ok());
  const auto installed = awaitHost<HostDone>([&](HostCallback<HostDone> done) {
    // The handle and the empty event handler are never put to use, as the call is expected to be
    // refused first.
    refusing.updateDownloadInstall(1, {}, done);
  });
  EXPECT_FALSE(installed.ok());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HostRuntimeUpdates, EndpointKeyAndInstallTreeComeFromTheOptions) {
  // The server, the tree and the folders are declared before the runtime, so they outlive it.
  test::ReferenceServer server;
  test::InstallTree tree;
  QTemporaryDir folders;
  const SigningKey key = generateSigningKey();
  HostRuntime::Options options;
  options.folders = appFoldersBelow(folders.path(), QStringLiteral("org.example.app"));
  options.credentialService = QStringLiteral("kelvora-test-updates");
  options.updateEndpoints = QStringList{QString::fromStdString(server.baseUrl()) +
                                        QStringLiteral("/updates/latest.json")};
  options.updatePubkey = publicKeyBase64(key);
  options.install = tree.layout();
  HostRuntime runtime(options);

  // The options set here name no running version, so 0.2.0 has to be newer than what the runtime
  // reports for itself.
  const QByteArray package = test::tarGz(test::programEntries(QStringLiteral("0.2.0")));
  // The path still says 0.1.10, but the version comes from the manifest and the trusted comment,
  // and these two must agree. The time of 0 and the other file name in the comment do not stand in
  // the way.
  server.setUpdateFile(kPackagePath, package.toStdString());
  server.setUpdateManifest(manifestFor(
      QStringLiteral("0.2.0"),
      signatureFileText(key, package,
                        packageComment(0, QStringLiteral("p.tar.gz"), QStringLiteral("0.2.0")))));
  const auto offered = awaitHost<std::optional<AvailableUpdate>>(
      [&](HostCallback<std::optional<AvailableUpdate>> done) {
        runtime.host().updateCheck(5000, done);
      });
  ASSERT_TRUE(offered.ok()) << offered.error().toStdString();
  ASSERT_TRUE(offered.value().has_value());
  const auto installed = awaitHost<HostDone>([&](HostCallback<HostDone> done) {
    runtime.host().updateDownloadInstall(offered.value()->handle, [](const DownloadEvent&) {},
                                         done);
  });
  ASSERT_TRUE(installed.ok()) << installed.error().toStdString();
  EXPECT_EQ(QFile::symLinkTarget(tree.root() + QStringLiteral("/current")),
            tree.root() + QStringLiteral("/0.2.0"));
}

}  // namespace
}  // namespace kelvora
