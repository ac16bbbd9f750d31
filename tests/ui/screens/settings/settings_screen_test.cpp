// The settings page and the help page offscreen, over the run's services and the reference
// server: the connection test and its messages, how the address and the token are stored, the
// guides switch, the help index, and pictures of both pages.
#include "ui/screens/settings/settings_screen.h"

#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "ui/screens/settings/display_settings.h"
#include "ui/screens/settings/help_page.h"
#include "ui/app/theme_setting.h"
#include "ui/screens/settings/updates_card.h"
#include "ui/texts/help_topics.h"
#include "ui/widgets/card.h"
#include "ui/widgets/how_to_box.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::ReferenceServer;
using test::Role;
using test::ServicesHarness;
using test::waitFor;

// The same key names the token's entry in the host's credentials and in the storage, so a test can
// look in both places with it.
const QString kEntry = QString::fromLatin1(kPublishSettingsKey);

// Replaces a field's text the way a user does: select all, then type (or erase).
void retype(QLineEdit* field, const QString& text) {
  // A field can only lose a focus it has had, so a later Tab out of it counts as leaving only
  // because of this call.
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  // Typing an empty string would send no key at all and leave the old text selected but still
  // there. Backspace deletes the selection instead.
  if (text.isEmpty()) {
    QTest::keyClick(field, Qt::Key_Backspace);
  } else {
    // The first key replaces the selection and each further key is an edit of its own, so the page
    // sees as many changes as there are characters. The token test relies on that when it counts
    // writes.
    QTest::keyClicks(field, text);
  }
}

// Sets up a fresh server, services and page for each test. The server's address is stored before
// the page is built, so the connection test goes to the reference server without a test having to
// type the address. No token is stored and nobody is logged in at the start; a test that needs
// either one brings it about itself.
class SettingsScreenTest : public ::testing::Test {
 protected:
  SettingsScreenTest() {
    server.addUser("ada", "pw-ada", "Ada", Role::Admin);
    server.addUploadToken("good-token", "ada");
    services->language().setLang(Language::en);
    bool saved = false;
    // The callback sets a local of this constructor, so the wait below has to see it run before
    // the constructor goes on. It also makes sure the address is in place when the page is built.
    services->publishSettings().savePublishSettings({QString::fromStdString(server.baseUrl()), QString()},
                                                    [&](HostResult<HostDone>) { saved = true; });
    waitFor([&] { return saved; });
    screen = std::make_unique<SettingsScreen>(*services);
    screen->resize(1024, 700);
    screen->show();
    // Qt gives the keyboard focus only to widgets of the active window, and offscreen no window
    // manager makes the page active.
    QApplication::setActiveWindow(screen.get());
  }

  // The page's last writes still answer after it goes; let them land while the services live.
  ~SettingsScreenTest() override {
    // The page is destroyed by hand here because the members are still alive in the destructor's
    // body. The turns of the event loop that follow then run with the services and the server in
    // place.
    screen.reset();
    for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
  }

  // Presses the test button and waits for its answer.
  QString testConnection() {
    // The click has to disable the button before it returns, because being enabled again is the
    // sign that the answer is in. Were the button still enabled at that point, the wait below
    // would end at once and the message of an earlier test would be returned.
    QTest::mouseClick(screen->testButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->testButton()->isEnabled());
    EXPECT_EQ(screen->testButton()->text(), QStringLiteral("Working…"));
    EXPECT_TRUE(waitFor([&] { return screen->testButton()->isEnabled(); }));
    return screen->messageLabel()->text();
  }

  // The error state is a dynamic property of the label. Where it was never set, property() gives
  // an invalid QVariant, which reads as false.
  bool isErrorShown() const { return screen->messageLabel()->property("error").toBool(); }

  // Members are destroyed in reverse order, so the server outlives the services and the services
  // outlive the page. The page is a unique_ptr because it can only be built after the address is
  // stored.
  ReferenceServer server;
  ServicesHarness services;
  std::unique_ptr<SettingsScreen> screen;
};

TEST_F(SettingsScreenTest, ConnectionTestShowsTheAnswerOfTheServer) {
  struct Case {
    const char* name;
    QString token;
    bool failServer;
    QString message;
    bool error;
  };
  // The cases share one page and run in turn, each replacing the token of the one before. The
  // third erases it, and with nobody logged in there is nothing left to publish with, so the
  // message asks for a login or a token.
  const Case cases[] = {
      {"good token", QStringLiteral("good-token"), false, QStringLiteral("Connection works."), false},
      {"wrong token", QStringLiteral("bad-token"), false,
       QStringLiteral("The website refused: viewers can't publish, or the token is wrong."), true},
      {"no token, nobody logged in", QString(), false,
       QStringLiteral("Log in, or enter the upload token in Settings."), true},
      {"server error", QStringLiteral("good-token"), true,
       QStringLiteral("The website returned an error Broken today"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    retype(screen->tokenField(), c.token);
    // The failure is set for one request to this path, so the test of this case uses it up. The
    // text in the answer's error field, "Broken today", must come out at the end of the message.
    if (c.failServer) server.failNext(1, 500, R"({"error":"Broken today"})", "/api/publish.php");
    EXPECT_EQ(testConnection(), c.message);
    EXPECT_EQ(isErrorShown(), c.error);
  }
}

TEST_F(SettingsScreenTest, ALoggedInUsersTestSaysWhatIsWrongWithTheAddress) {
  ASSERT_TRUE(services.login(server, QStringLiteral("ada"), QStringLiteral("pw-ada")));
  const Translate t = services->language().t();
  const QString loggedInTo = QString::fromStdString(server.baseUrl());
  // The first three addresses are turned down for three different reasons: plain http, no scheme,
  // and an https site other than the one logged in to. That last message names the site of the
  // login. The fourth address is that site itself and passes.
  const struct {
    QString address;
    QString message;
  } cases[] = {
      {QStringLiteral("http://kelvora.example.org"), t(TextKey::siteNotHttps)},
      {QStringLiteral("kelvora.example.org"), t(TextKey::siteAddressInvalid)},
      {QStringLiteral("https://kelvora.example.org"),
       t(TextKey::publishOtherSite, {{"detail", loggedInTo}})},
      {loggedInTo, QStringLiteral("Connection works.")},
  };
  for (const auto& c : cases) {
    retype(screen->siteUrlField(), c.address);
    EXPECT_EQ(testConnection(), c.message) << c.address.toStdString();
  }
  // The button was pressed four times but one request arrived, so the first three addresses were
  // refused before anything was sent to the server.
  EXPECT_EQ(server.requestsTo("/api/publish.php").size(), 1u);
}

TEST_F(SettingsScreenTest, ATestRunsWithTheSettingsAsTheyWereWhenPressed) {
  retype(screen->tokenField(), QStringLiteral("good-token"));
  // The hold must be set before the click, or the answer could arrive before the token is changed.
  // Waiting for one held answer then proves that the request has left with "good-token".
  server.holdAnswers("/api/publish.php");
  QTest::mouseClick(screen->testButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
  // A change clears the message at once but does not stop the test under way.
  retype(screen->tokenField(), QStringLiteral("bad-token"));
  // The field now says "bad-token", yet the answer released here belongs to the request with
  // "good-token". A success message shows that the test kept the values it started with.
  server.releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return screen->testButton()->isEnabled(); }));
  EXPECT_EQ(screen->messageLabel()->text(), QStringLiteral("Connection works."));
  // This edit comes after the answer, so it shows that a finished test's message also goes as soon
  // as the settings change.
  retype(screen->tokenField(), QStringLiteral("good-token"));
  EXPECT_TRUE(screen->messageLabel()->text().isEmpty());
}

TEST_F(SettingsScreenTest, TheAddressIsStoredTrimmedAndFallsBackToTheDefault) {
  struct Case {
    QString typed;
    QString stored;
    QString shown;
  };
  // A trailing space is cut from the stored address but stays in the field, so typing isn't
  // disturbed. Erasing the address puts the default into the store and into the field.
  const Case cases[] = {
      {QStringLiteral("https://angling.example.net "), QStringLiteral("https://angling.example.net"),
       QStringLiteral("https://angling.example.net ")},
      {QString(), defaultSiteUrl(), defaultSiteUrl()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    retype(screen->siteUrlField(), c.typed);
    // Read straight after typing with no wait between, so the field must be right at once, while
    // storing is given time below.
    EXPECT_EQ(screen->siteUrlField()->text(), c.shown);
    ASSERT_TRUE(waitFor([&] { return services->publishSettings().loadPublishSettings().siteUrl == c.stored; }));
  }
}

TEST_F(SettingsScreenTest, TheTokenTypedFastEndsInTheCredentialStoreAsTypedLast) {
  retype(screen->tokenField(), QStringLiteral("  first-token"));
  retype(screen->tokenField(), QStringLiteral("second-token "));
  EXPECT_FALSE(services.host.calls.contains(QStringLiteral("credentialWrite")));  // not per keystroke
  // Time here is the harness's clock, so the pause passes without real waiting. The two tokens
  // took 26 typed characters, and the count below still allows a single write, made with the last
  // text and its trailing space trimmed.
  services.clock->advance(SettingsScreen::kTokenPauseMs);
  ASSERT_TRUE(waitFor([&] { return services.host.credentials.value(kEntry) == QStringLiteral("second-token"); }));
  EXPECT_EQ(services.host.calls.count(QStringLiteral("credentialWrite")), 1);
  EXPECT_EQ(services->publishSettings().loadPublishSettings().token, QStringLiteral("second-token"));
  // Typed, then the page is left before the pause ends: still stored.
  retype(screen->tokenField(), QStringLiteral("third-token"));
  // The clock isn't moved this time, so the write has to come from hiding the page and not from
  // the pause running out.
  screen->hide();
  ASSERT_TRUE(waitFor([&] { return services.host.credentials.value(kEntry) == QStringLiteral("third-token"); }));
  // Erased: the credential store's entry goes.
  screen->show();
  retype(screen->tokenField(), QString());
  // Tab takes the focus out of the field, and again the clock stands still. Leaving the field must
  // be enough to remove the entry.
  QTest::keyClick(screen->tokenField(), Qt::Key_Tab);
  ASSERT_TRUE(waitFor([&] { return !services.host.credentials.contains(kEntry); }));
}

TEST_F(SettingsScreenTest, ShowAndHideOnlyTurnTheDisplayOver) {
  retype(screen->tokenField(), QStringLiteral("good-token"));
  services.clock->advance(SettingsScreen::kTokenPauseMs);
  ASSERT_TRUE(waitFor([&] { return services.host.credentials.contains(kEntry); }));
  // Taken after the token's write has landed, so that write isn't mistaken for one caused by the
  // button. The same number of host calls and the same stored value must be found after showing
  // and hiding.
  const qsizetype calls = services.host.calls.size();
  const auto stored = services.storage.getItem(kEntry);
  EXPECT_EQ(screen->tokenField()->echoMode(), QLineEdit::Password);
  QTest::mouseClick(screen->showTokenButton(), Qt::LeftButton);
  EXPECT_EQ(screen->tokenField()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(screen->showTokenButton()->text(), QStringLiteral("Hide"));
  QTest::mouseClick(screen->showTokenButton(), Qt::LeftButton);
  EXPECT_EQ(screen->tokenField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(screen->showTokenButton()->text(), QStringLiteral("Show"));
  // Gives a call that was merely queued by the clicks the chance to run before the comparison.
  QApplication::processEvents();
  EXPECT_EQ(services.host.calls.size(), calls);
  EXPECT_EQ(services.storage.getItem(kEntry), stored);
}

TEST_F(SettingsScreenTest, LeavingThePageDropsTheShownTokenAndTheMessage) {
  retype(screen->tokenField(), QStringLiteral("good-token"));
  testConnection();
  QTest::mouseClick(screen->showTokenButton(), Qt::LeftButton);
  // Hiding resets what is on display, the readable token and the message, but not the content: the
  // token is still in the field afterwards.
  screen->hide();
  screen->show();
  EXPECT_EQ(screen->tokenField()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(screen->messageLabel()->isHidden());
  EXPECT_EQ(screen->tokenField()->text(), QStringLiteral("good-token"));
}

TEST_F(SettingsScreenTest, DisplayChoicesApplyAtOnce) {
  DisplaySettings* display = screen->displaySettings();
  const auto boxes = screen->findChildren<HowToBox*>();
  // The count keeps the two loops below from passing on an empty list.
  ASSERT_EQ(boxes.size(), 2);
  for (HowToBox* box : boxes) EXPECT_TRUE(box->isVisible());
  QTest::mouseClick(display->guidesBox(), Qt::LeftButton);
  for (HowToBox* box : boxes) EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(services->guides().guidesVisible());
  HelpPage help(*services);
  help.show();
  EXPECT_TRUE(help.topicCard(HelpTopicId::start)->isVisible());  // the help page stays full

  // Each language's button keeps its name in that language, whichever one is active. English comes
  // last so that the click on "af" below is a real change.
  for (const Language lang : {Language::af, Language::en}) {
    services->language().setLang(lang);
    EXPECT_EQ(display->languageButtons()->button(QStringLiteral("af"))->text(), QStringLiteral("Afrikaans"));
    EXPECT_EQ(display->languageButtons()->button(QStringLiteral("en"))->text(), QStringLiteral("English"));
  }
  QTest::mouseClick(display->languageButtons()->button(QStringLiteral("af")), Qt::LeftButton);
  EXPECT_EQ(services->language().lang(), Language::af);
  EXPECT_EQ(screen->testButton()->text(), QStringLiteral("Toets verbinding"));

  // Nothing stored: the theme the run started with is the active one.
  EXPECT_EQ(display->themeButtons()->currentValue(), themeName(services->theme().theme()));
  QTest::mouseClick(display->themeButtons()->button(QStringLiteral("dark")), Qt::LeftButton);
  EXPECT_EQ(services.storage.getItem(QString(kThemeStorageKey)), QStringLiteral("dark"));
  EXPECT_EQ(services->theme().theme(), Theme::dark);
  services->theme().setTheme(Theme::light);  // as the app bar's switch would
  // The theme was changed through the service and not by the buttons, so they have to follow it;
  // the event loop is run before they are read.
  QApplication::processEvents();
  EXPECT_EQ(display->themeButtons()->currentValue(), QStringLiteral("light"));
}

TEST(HelpPage, IndexNumbersTheTopicsInBothLanguages) {
  struct Case {
    Language lang;
    QString first;
  };
  ServicesHarness services;
  HelpPage page(*services);
  page.resize(1024, 700);
  page.show();
  for (const Case& c : {Case{Language::af, QStringLiteral("1. Teken in")},
                        Case{Language::en, QStringLiteral("1. Log in")}}) {
    services->language().setLang(c.lang);
    ASSERT_EQ(page.indexLinks().size(), 12u);
    EXPECT_EQ(page.indexLinks().front()->text(), c.first);
    EXPECT_TRUE(page.indexLinks().back()->text().startsWith(QStringLiteral("12. ")));
    // Ties the last link to the sync topic, whose card is checked after the click below.
    EXPECT_EQ(helpTopicOrder().back(), HelpTopicId::sync);
  }
  QTest::mouseClick(page.indexLinks().back(), Qt::LeftButton);
  QApplication::processEvents();
  const Card* sync = page.topicCard(HelpTopicId::sync);
  EXPECT_EQ(sync->objectName(), QStringLiteral("help-sync"));
  // visibleRegion() leaves out what the parents clip, so a card scrolled out of view fails here.
  // The point lies halfway across and 10 pixels below the card's top, which shows that its
  // beginning is in view.
  EXPECT_TRUE(sync->visibleRegion().boundingRect().contains(QPoint(sync->width() / 2, 10)));
}

TEST(SettingsPictures, BothPagesInBothThemesAndLanguages) {
  ServicesHarness services;
  installInterFont(*qApp);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      services->language().setLang(lang);
      // Theme and language go into each picture's name, so the four rounds don't overwrite each
      // other's pictures.
      const QString suffix = themeName(theme) + QLatin1Char('-') + languageCode(lang);
      SettingsScreen settings(*services);
      // The updates card first reads the version.
      ASSERT_TRUE(waitFor([&] { return settings.updatesCard()->checkButton()->isVisibleTo(&settings); }));
      test::lookAtEverySize(settings, QStringLiteral("settings-") + suffix);
      // No token and nobody logged in: answered without a request.
      QTest::mouseClick(settings.testButton(), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return settings.testButton()->isEnabled(); }));
      test::lookAtEverySize(settings, QStringLiteral("settings-message-") + suffix);
      // An address that would carry the token in the clear: refused before any request.
      retype(settings.siteUrlField(), QStringLiteral("http://kelvora.example.org"));
      QTest::mouseClick(settings.testButton(), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return settings.testButton()->isEnabled(); }));
      test::lookAtEverySize(settings, QStringLiteral("settings-http-") + suffix);
      // The services are shared by the rounds. Erasing the address brings back the default, so the
      // next round's first pictures don't start from the http address.
      retype(settings.siteUrlField(), QString());
      HelpPage help(*services);
      test::lookAtEverySize(help, QStringLiteral("help-") + suffix);
    }
  }
  // The theme belongs to the whole application and would otherwise stay dark for tests that run
  // later in the same process.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora
