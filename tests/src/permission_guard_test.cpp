/*
 * Checks which operations, file paths and URLs a guard lets through, mostly with tables that pair
 * an input with the expected verdict. The check calls return an empty optional for permission and
 * a filled one for refusal, so the loops negate has_value() and a bare EXPECT_TRUE on a result
 * means "refused". Most path cases are judged below a made-up root, while the symbolic link test
 * builds a real tree on disk. allowPickedPath widens the scope of the guard it is called on, so
 * the order of calls matters there.
 */
#include "src/permission_guard.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kelvora {
namespace {

PermissionGuard guardBelow(const QString& root) {
  return PermissionGuard(mainCapability(),
                         appFoldersBelow(root, QStringLiteral("org.example.app")));
}

// The names are spelled out here instead of being read from the table, so dropping one from the
// capability fails the first loop.
TEST(MainCapability, AllowsWhatTheWindowCallsAndNothingElse) {
  const Capability table = mainCapability();
  EXPECT_EQ(table.windows, QStringList{QStringLiteral("main")});
  for (const char* allowed :
       {"dbLoad", "dbExecute", "dbSelect", "dbClose", "fileWrite", "fileWriteText",
        "fileSaveDialog", "urlOpen", "fileReveal", "appVersion", "appRelaunch", "updateCheck",
        "updateDownloadInstall", "credentialRead", "credentialWrite", "credentialDelete"}) {
    EXPECT_TRUE(table.allows(QString::fromLatin1(allowed))) << allowed;
  }
  for (const char* refused : {"appExit", "fileRemove", "fileRead", "shellExecute", ""}) {
    EXPECT_FALSE(table.allows(QString::fromLatin1(refused))) << refused;
  }
}

// A path is cleaned first and then compared with the app folders component by component. For
// example config/org.example.app/a/../../escape.txt cleans to config/escape.txt and is refused,
// while org.example.app-evil shares the leading text but not the whole component. The folder
// itself counts as inside, its parent does not, and relative or empty paths are refused.
TEST(PermissionGuard, FileScopeByWholeComponentsAfterCleaning) {
  const PermissionGuard guard = guardBelow(QStringLiteral("/home/anna"));
  struct Case {
    const char* path;
    bool allowed;
  };
  const Case cases[] = {
      {"/home/anna/config/org.example.app", true},
      {"/home/anna/config/org.example.app/kelvora.db", true},
      {"/home/anna/config/org.example.app/sub/deeper/file.pdf", true},
      {"/home/anna/data/org.example.app/logs/x.log", true},
      {"/home/anna/cache/org.example.app/x", true},
      {"/home/anna/local-data/org.example.app/x", true},
      {"/home/anna/config/org.example.app/./a/../b.txt", true},
      {"/home/anna/config/org.example.app//b.txt", true},
      {"/home/anna/config/org.example.app/../escape.txt", false},
      {"/home/anna/config/org.example.app/a/../../escape.txt", false},
      {"/home/anna/config/org.example.app-evil/x.txt", false},
      {"/home/anna/config/org.example.appx", false},
      {"/home/anna/config", false},
      {"/home/anna/Desktop/report.pdf", false},
      {"/etc/passwd", false},
      {"config/org.example.app/relative.txt", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!guard.checkPath(QString::fromLatin1(c.path)).has_value(), c.allowed) << c.path;
  }
}

TEST(PermissionGuard, FileScopeFollowsSymbolicLinks) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // The folder "outside" lies next to "home", so its own path is out of scope and can be reached
  // from the app folders only through a link.
  const AppFolders folders = appFoldersBelow(root + QStringLiteral("/home"),
                                             QStringLiteral("org.example.app"));
  const QString outside = root + QStringLiteral("/outside");
  // For the cache just the parent is created, because the cache folder becomes a link below and
  // QFile::link fails where the name already exists.
  ASSERT_TRUE(QDir().mkpath(outside) && QDir().mkpath(folders.config) &&
              QDir().mkpath(folders.data) && QDir().mkpath(root + QStringLiteral("/real-cache")) &&
              QDir().mkpath(QFileInfo(folders.cache).path()));
  QFile secret(outside + QStringLiteral("/secret.txt"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.close();
  const QString config = folders.config + QLatin1Char('/');
  ASSERT_TRUE(QFile::link(outside, config + QStringLiteral("escape")));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), config + QStringLiteral("file")));
  // The target is never created. Writing through such a link would create new.txt in the outside
  // folder, so a link without a target must be refused too.
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/new.txt"), config + QStringLiteral("dangling")));
  ASSERT_TRUE(QFile::link(folders.data, config + QStringLiteral("to-data")));
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/real-cache"), folders.cache));

  const PermissionGuard guard(mainCapability(), folders);
  struct Case {
    QString path;
    bool allowed;
  };
  // In escape/new/deeper.pdf the last two parts do not exist, so the verdict has to come from the
  // part that does, the link. The dots in escape/../report.pdf are removed as text before links
  // are followed, which leaves config/report.pdf; resolving the link first would end beside the
  // outside folder instead.
  const Case cases[] = {
      {config + QStringLiteral("escape/report.pdf"), false},
      {config + QStringLiteral("escape"), false},
      {config + QStringLiteral("escape/new/deeper.pdf"), false},
      {config + QStringLiteral("file"), false},
      {config + QStringLiteral("dangling"), false},
      {config + QStringLiteral("dangling/x.txt"), false},
      {config + QStringLiteral("escape/../report.pdf"), true},  // cleaned before it is written
      {config + QStringLiteral("to-data/report.pdf"), true},
      {folders.cache + QStringLiteral("/report.pdf"), true},  // the folder itself is a link
      {config + QStringLiteral("new/report.pdf"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!guard.checkPath(c.path).has_value(), c.allowed) << c.path.toStdString();
  }
}

TEST(PermissionGuard, PickedPathIsAllowedExactlyAndOnlyItself) {
  PermissionGuard guard = guardBelow(QStringLiteral("/home/anna"));
  const QString picked = QStringLiteral("/media/usb/Results Day 1.pdf");
  // Refused before the pick, which shows that the permission below comes from allowPickedPath
  // alone.
  EXPECT_TRUE(guard.checkPath(picked));
  // Spelled differently from the path checked next: both clean to the same text, so the grant must
  // be compared in cleaned form. It covers neither siblings, nor anything below the path, nor its
  // parent.
  guard.allowPickedPath(QStringLiteral("/media/usb/./sub/../Results Day 1.pdf"));
  EXPECT_FALSE(guard.checkPath(picked));
  EXPECT_FALSE(guard.checkPath(QStringLiteral("/media/usb/x/../Results Day 1.pdf")));
  EXPECT_TRUE(guard.checkPath(QStringLiteral("/media/usb/other.pdf")));
  EXPECT_TRUE(guard.checkPath(QStringLiteral("/media/usb/Results Day 1.pdf/inside")));
  EXPECT_TRUE(guard.checkPath(QStringLiteral("/media/usb")));
}

TEST(PermissionGuard, UrlScopeAcceptsFourSchemesStrictly) {
  const PermissionGuard guard = guardBelow(QStringLiteral("/home/anna"));
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://kelvora.example.org/c/sa-champs-2026", true},
      {"http://localhost:8080/x?y=1#z", true},
      {"HTTPS://Example.org/", true},
      {"mailto:secretary@example.org?subject=Uitslae", true},
      {"tel:+27821234567", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"ftp://example.org/file", false},
      {"https://", false},
      {"https:///path-only", false},
      {"mailto:", false},
      {"//example.org/x", false},
      {"example.org", false},
      {" https://example.org", false},
      {"https://exa mple.org", false},
      {"", false},
  };
  for (const Case& c : cases) {
    QUrl parsed;
    const bool allowed = !guard.checkUrl(QString::fromLatin1(c.url), &parsed).has_value();
    EXPECT_EQ(allowed, c.allowed) << c.url;
    // The parsed URL is looked at only after acceptance; nothing is expected of it when the check
    // refuses.
    if (allowed) {
      EXPECT_TRUE(parsed.isValid()) << c.url;
    }
  }
}

TEST(PermissionGuard, OperationsOutsideTheTableAreRefusedWithText) {
  const PermissionGuard guard = guardBelow(QStringLiteral("/home/anna"));
  EXPECT_FALSE(guard.checkOperation(QStringLiteral("appRelaunch")));
  const auto refusal = guard.checkOperation(QStringLiteral("appExit"));
  // Must be an ASSERT, since the next line dereferences the optional.
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->contains(QStringLiteral("appExit")));
}

}  // namespace
}  // namespace kelvora
