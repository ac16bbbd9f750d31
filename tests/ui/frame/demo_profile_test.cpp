// The demo profile that ./run.sh starts in: its first settings point the login form at the local
// stand-in server, a later start keeps what the user changed, and nothing lands in the user's own
// folders.
#include "data/host/key_value_storage.h"
#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/manual_clock.h"
#include "support/ui/screen_pictures.h"
#include "ui/frame/app_frame.h"
#include "ui/app/app_services.h"
#include "ui/frame/login_screen.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::waitFor;

// Each test gets a temporary folder and a server of its own. The folder is deleted with the
// object, so no profile is left behind or seen by the next test.
class DemoProfile : public ::testing::Test {
 protected:
  DemoProfile() { server.addUser("scorer", "demo-scorer", "Sam Scorer", test::Role::Scorer); }

  // Only joins the names; nothing is created on disk.
  QString folder(const QString& name) const { return root.path() + QLatin1Char('/') + name; }

  // Runs the tool as ./run.sh does, with the profile's folders and a home of its own; gives the
  // settings folder it names, or nothing when it failed.
  std::optional<QString> prepare(const QString& site) {
    QProcess tool;
    // Starts from the real environment, so the tool keeps what it needs to run, and then replaces
    // the variables that decide where user files go.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder(QStringLiteral("home")));
    // Follows the XDG names: "CONFIG" sets XDG_CONFIG_HOME to profile/config under the temporary
    // folder, and the other three likewise.
    for (const char* name : {"CONFIG", "DATA", "CACHE", "STATE"}) {
      const QString kind = QString::fromLatin1(name);
      env.insert(QStringLiteral("XDG_") + kind + QStringLiteral("_HOME"),
                 folder(QStringLiteral("profile/") + kind.toLower()));
    }
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KELVORA_DEMO_PROFILE_TOOL), {site});
    // waitForFinished() is also false when the tool could not be started, so the exit code is
    // looked at only after a run that ended.
    if (!tool.waitForFinished(60'000) || tool.exitCode() != 0) return std::nullopt;
    // The tool prints the folder as a line; without trimming, the line break would become part of
    // each path built from it.
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  }

  QTemporaryDir root;
  test::ReferenceServer server;
};

TEST_F(DemoProfile, TheFirstStartOffersTheStandInServerAndALoginShowsTheList) {
  // Made beforehand so that the check for an empty home looks at a folder that exists. That check
  // includes hidden entries, because settings folders there usually start with a dot.
  ASSERT_TRUE(QDir().mkpath(folder(QStringLiteral("home"))));
  const QString address = QString::fromStdString(server.baseUrl());
  const std::optional<QString> config = prepare(address);
  ASSERT_TRUE(config.has_value());
  EXPECT_TRUE(config->startsWith(folder(QStringLiteral("profile/config/"))));
  EXPECT_TRUE(QDir(folder(QStringLiteral("home"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

  // Opens the file the tool has just written, so the address in the form below can only come from
  // the profile.
  FileKeyValueStorage storage(*config + QStringLiteral("/local-storage.json"));
  AppServices::Options options;
  options.clock = std::make_unique<test::ManualClock>();
  options.applyTheme = [](Theme theme) { applyTheme(*qApp, theme); };  // painted as main() does
  AppServices services(nullptr, storage, std::move(options));
  bool started = false;
  services.start([&] { started = true; });
  ASSERT_TRUE(waitFor([&] { return started; }));
  // Built after start() has answered, so the login screen is there at once and needs no wait.
  AppFrame frame(services);
  frame.show();
  LoginScreen* login = frame.loginScreen();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->siteField()->text(), address);
  for (Language lang : {Language::af, Language::en}) {
    services.language().setLang(lang);
    test::lookAtEverySize(frame, QStringLiteral("demo-first-screen-") + languageCode(lang));
  }

  // The site field is left alone: the login can succeed only if the address from the profile
  // really leads to this server.
  QTest::keyClicks(login->usernameField(), QStringLiteral("scorer"));
  QTest::keyClicks(login->passwordField(), QStringLiteral("demo-scorer"));
  QTest::keyClick(login->passwordField(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return frame.loginScreen() == nullptr; }));
  EXPECT_EQ(frame.mainScreen()->objectName(), QStringLiteral("competitionsList"));
}

TEST_F(DemoProfile, ALaterStartKeepsTheAddressTheUserChanged) {
  // The address is only text to be stored here; this test never connects to it.
  const std::optional<QString> config = prepare(QStringLiteral("http://127.0.0.1:8765"));
  ASSERT_TRUE(config.has_value());
  const QString file = *config + QStringLiteral("/local-storage.json");
  {
    // The inner block ends this storage before the tool runs again, so the two do not have the
    // file open side by side.
    FileKeyValueStorage storage(file);
    PublishSettingsStore settings(nullptr, storage);
    settings.savePublishSettings({QStringLiteral("https://example.org"), QString()});
  }
  // The second run has to name the same folder, and a failed run, which gives nothing, differs
  // from config as well. It offers the first address again, which must not replace the saved one.
  ASSERT_EQ(prepare(QStringLiteral("http://127.0.0.1:8765")), config);
  // A new storage reads the file afresh, so the check sees what the second run left on disk and
  // not values remembered from before it.
  FileKeyValueStorage storage(file);
  EXPECT_EQ(PublishSettingsStore(nullptr, storage).configuredSiteUrl(),
            QStringLiteral("https://example.org"));
}

}  // namespace
}  // namespace kelvora
