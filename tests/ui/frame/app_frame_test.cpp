// The frame driven as a user drives it, against the reference server on 127.0.0.1: what shows
// logged out and logged in, the login form, logging out, the views and the sync button.
#include "frame_fixture.h"

#include "support/sync_fixtures.h"
#include "support/await_call.h"
#include "ui/frame/account_badge.h"
#include "ui/frame/login_notice.h"
#include "ui/frame/sync_status_button.h"
#include "ui/texts/text_catalogue.h"
#include "ui/widgets/card.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

namespace kelvora {
namespace {

using test::FrameFixture;
using test::waitFor;

// Builds its own English translator on each call, so expected texts written with it do not follow
// the language the frame is set to at that moment.
QString en(TextKey key, std::initializer_list<TextParam> params = {}) {
  return makeTranslator(Language::en)(key, params);
}

// Adds nothing to the fixture; it only gives these tests their suite name. GoogleTest builds a new
// object for each TEST_F, so a test has to log in for itself.
class Frame : public FrameFixture {};

TEST_F(Frame, LoggedOutShowsOnlyTheBrandTheTwoSwitchesAndTheLoginScreen) {
  ASSERT_NE(frame->loginScreen(), nullptr);
  EXPECT_TRUE(frame->brandButton()->isVisible());
  EXPECT_TRUE(frame->themeSwitch()->isVisible());
  EXPECT_TRUE(frame->languageSwitch()->isVisible());
  EXPECT_FALSE(frame->homeButton()->isVisible());
  EXPECT_FALSE(frame->accountBadge()->isVisible());
  // The bar's buttons exist while logged out and are merely hidden: navButton() is dereferenced
  // here without a null check, so it must return a button in either state.
  for (auto kind : {AppView::Kind::ruleSets, AppView::Kind::settings, AppView::Kind::help}) {
    EXPECT_FALSE(frame->navButton(kind)->isVisible());
  }
  EXPECT_FALSE(frame->syncButton()->isVisible());
  // QWidget::focusWidget() names the child that has the focus or would get it once the window is
  // activated, so this holds even when the test window is not the active one.
  EXPECT_EQ(frame->focusWidget(), login().usernameField());
  EXPECT_FALSE(login().siteField()->isVisible());  // folded, at the configured site
  // The folded field is filled although it is hidden, so a user who never unfolds it still logs in
  // at the configured address.
  EXPECT_EQ(login().siteField()->text(), services->publishSettings().configuredSiteUrl());
}

TEST_F(Frame, NothingIsChosenBeforeTheSessionIsRestored) {
  // These services are the test's own, because it has to look at a frame before start() is called.
  // Storage and host are declared first and the frame last: locals are destroyed in reverse order,
  // so the frame goes before the services it refers to, and those before their host and storage.
  MemoryKeyValueStorage storage;
  test::FakeHost host;
  AppServices unstarted(&host, storage);
  AppFrame early(unstarted);
  early.show();
  // Before start() has answered, it is unknown whether a session exists. Showing the login form
  // now would flash it at a user who turns out to be logged in, so there is no main screen at all.
  EXPECT_EQ(early.mainScreen(), nullptr);
  EXPECT_FALSE(early.themeSwitch()->isVisible());
  bool started = false;
  // The answer comes through a callback, so the flag is polled rather than read straight after the
  // call. Nothing was stored in this storage, which is why the outcome is the login screen.
  unstarted.start([&] { started = true; });
  ASSERT_TRUE(waitFor([&] { return started; }));
  EXPECT_NE(early.loginScreen(), nullptr);
}

// A frame that is there before the stored session comes back (as at every start) shows who is
// logged in once it has, as a fresh login does.
TEST_F(Frame, ARestoredSessionShowsTheBadgeWithNameRoleAndLogOut) {
  MemoryKeyValueStorage storage;
  test::FakeHost host;
  // Storage and host outlive each round, so the viewer's session is saved over the admin's. The
  // second round therefore also shows that the later save is the one restored.
  for (const char* role : {"admin", "viewer"}) {
    SCOPED_TRACE(role);
    // fromJson() gives a result that is dereferenced unchecked, which is fine only because this
    // JSON is complete. The .invalid domain is reserved and never resolves, so the badge has to
    // come from the stored user and not from a server's answer.
    const Session stored{QStringLiteral("token"),
                         *User::fromJson(Json{{"id", 7}, {"name", "Ann Admin"}, {"role", role}}),
                         QStringLiteral("http://offline.invalid")};
    bool saved = false;
    saveSession(&host, storage, stored, [&](const HostResult<HostDone>&) { saved = true; });
    // Saving is asynchronous. Starting the services before it has finished could find no session,
    // and the login form would show instead of the badge.
    ASSERT_TRUE(waitFor([&] { return saved; }));
    // The same host and storage under new services stand for a restart of the program: whatever is
    // known about the user now was read back from them.
    AppServices restarted(&host, storage);
    AppFrame shown(restarted);
    shown.show();
    bool started = false;
    restarted.start([&] { started = true; });
    ASSERT_TRUE(waitFor([&] { return started; }));
    const Translate t = restarted.language().t();
    ASSERT_TRUE(shown.accountBadge()->isVisible());
    // The stored role is the plain word from the server, while the badge shows its label in the
    // interface language: "Ann Admin", a middle dot, then the label for "admin" or "viewer".
    EXPECT_EQ(shown.accountBadge()->userText(),
              QStringLiteral("Ann Admin · ") + roleLabel(QString::fromLatin1(role), t));
    EXPECT_TRUE(shown.accountBadge()->logOutButton()->isVisible());
    EXPECT_EQ(shown.accountBadge()->logOutButton()->text(), t(TextKey::logOut));
  }
  // Answers of the host still on their way arrive while the host is there.
  for (int pass = 0; pass < 32; ++pass) QCoreApplication::processEvents();
}

// The check loads the network's security back-end, so it waits until the first screen is up.
TEST(FrameStart, TheUpdateCheckRunsOnceAfterTheFirstScreenIsPainted) {
  MemoryKeyValueStorage storage;
  test::FakeHost host;
  // With an update on offer the check has a visible result, the banner, so the test can tell a
  // finished check from one that was merely asked for.
  AvailableUpdate update;
  update.version = QStringLiteral("0.2.0");
  host.offeredUpdate = update;
  AppServices services(&host, storage);
  AppFrame frame(services);
  // The spy is connected before the window is shown, so an emission that came too early would be
  // counted as well and break the count of 1 below.
  QSignalSpy painted(&frame, &AppFrame::firstScreenPainted);
  frame.resize(1024, 700);
  frame.show();
  // Exposure and the event pass after it give the empty window its chance to paint. Only then does
  // the missing updateCheck call show that painting a frame without a screen does not trigger it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  QApplication::processEvents();
  EXPECT_FALSE(host.calls.contains(QStringLiteral("updateCheck")));  // nothing shown yet
  EXPECT_EQ(frame.updateBanner(), nullptr);

  services.start();
  ASSERT_TRUE(waitFor([&] { return painted.count() == 1; }));
  // updateBanner() is null until the host has answered, so the pointer is tested before
  // isVisible() is called on it.
  ASSERT_TRUE(waitFor([&] { return frame.updateBanner() && frame.updateBanner()->isVisible(); }));
  EXPECT_EQ(host.calls.count(QStringLiteral("updateCheck")), 1);
  // QRect::bottom() is the last row inside the rectangle, y + height - 1. For a bar at y 0 that is
  // 50 high it gives 49, so the banner has to begin at 50, directly under the bar with neither gap
  // nor overlap.
  EXPECT_EQ(frame.updateBanner()->y(), frame.appBar()->geometry().bottom() + 1);

  // Painting again starts no second check.
  frame.languageSwitch()->click();
  // repaint() paints at once, while the language change may leave work in the event queue. The two
  // passes after it also run what the first pass queued, so a late second check would be seen.
  frame.repaint();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(painted.count(), 1);
  EXPECT_EQ(host.calls.count(QStringLiteral("updateCheck")), 1);
}

TEST_F(Frame, AWrongPasswordShowsTheFailureAndKeepsWhatWasTyped) {
  // Taken before the attempt, to prove that a failed login writes nothing: the address typed into
  // the form stays in its field, but the stored settings must equal this copy.
  const PublishSettings before = services->publishSettings().loadPublishSettings();
  typeLogin(serverAddress(), QStringLiteral("scorer"), QStringLiteral("wrong"));
  // typeLogin() returns while the login is still running, so the end of the attempt is what to
  // wait for. Waiting for the login screen to go, as after a good login, would time out here.
  ASSERT_TRUE(waitFor([&] { return !login().isLoggingIn(); }));
  // The frame starts in Afrikaans, hence the Afrikaans translator for a test that never touches
  // the language switch.
  EXPECT_EQ(login().errorLine()->text(),
            makeTranslator(Language::af)(TextKey::loginFailed));
  EXPECT_TRUE(login().errorLine()->isVisible());
  EXPECT_EQ(login().usernameField()->text(), QStringLiteral("scorer"));
  EXPECT_EQ(login().passwordField()->text(), QStringLiteral("wrong"));
  EXPECT_EQ(login().siteField()->text(), serverAddress());
  EXPECT_FALSE(services->session().session().has_value());
  EXPECT_EQ(services->publishSettings().loadPublishSettings(), before);
  // The button is off during the attempt and has to come back after a failure, or the user could
  // not correct the password and try again.
  EXPECT_TRUE(login().submitButton()->isEnabled());
}

TEST_F(Frame, AGoodLoginStoresTheCleanedAddressStartsTheLoopOnceAndShowsTheList) {
  // services is the fixture's holder: "->" and "*" reach the AppServices inside, while the dot
  // reaches test parts such as host, storage and confirmer. The spy needs the address of the inner
  // object.
  QSignalSpy loop(&*services, &AppServices::syncLoopRunningChanged);
  // Both values carry what a hasty user leaves behind: a slash and a blank after the address,
  // blanks around the name. The checks below compare with the bare serverAddress().
  typeLogin(serverAddress() + QStringLiteral("/ "), QStringLiteral("  scorer "),
            QStringLiteral("demo-scorer"));
  // These three checks run before the event loop turns again, so the server's answer cannot have
  // been handled yet and the form must still be in its busy state.
  EXPECT_TRUE(login().isLoggingIn());
  EXPECT_FALSE(login().submitButton()->isEnabled());
  EXPECT_EQ(login().submitButton()->text(), makeTranslator(Language::af)(TextKey::loggingIn));
  ASSERT_TRUE(waitFor([&] { return frame->loginScreen() == nullptr; }));

  // One change together with a running loop means it went from stopped to running and stayed
  // there. A restart on the way would count three: on, off, on.
  EXPECT_EQ(loop.count(), 1);
  EXPECT_TRUE(services->isSyncLoopRunning());
  EXPECT_EQ(services->publishSettings().loadPublishSettings().siteUrl, serverAddress());
  ASSERT_TRUE(services->session().session().has_value());
  // The address is kept in two places, the publish settings and the session, and both have to hold
  // the same cleaned form.
  EXPECT_EQ(services->session().session()->site, serverAddress());
  EXPECT_EQ(frame->mainScreen()->objectName(), QStringLiteral("competitionsList"));
  EXPECT_TRUE(frame->homeButton()->isVisible());
  EXPECT_TRUE(frame->homeButton()->property("active").toBool());
  EXPECT_TRUE(frame->syncButton()->isVisible());
  EXPECT_FALSE(frame->themeSwitch()->isVisible());
  // When the login form goes, the focus has to move somewhere. It must not land on the first
  // button of the bar, where a further Return or blank from the user would press it.
  EXPECT_NE(frame->focusWidget(), frame->brandButton());
  EXPECT_EQ(frame->accountBadge()->userText(),
            QStringLiteral("Sam Scorer · ") + makeTranslator(Language::af)(TextKey::roleScorer));
}

TEST_F(Frame, TheFormSubmitsOnlyWithAUserNameAndAPassword) {
  LoginScreen& screen = login();
  // Three blanks count as no user name, since the name is trimmed before use. The one-letter
  // password makes sure that only the name is holding the button back.
  QTest::keyClicks(screen.usernameField(), QStringLiteral("   "));
  QTest::keyClicks(screen.passwordField(), QStringLiteral("x"));
  EXPECT_FALSE(screen.submitButton()->isEnabled());
  // Return in a field does not pass through the disabled button, so the same condition has to
  // guard this path too.
  QTest::keyClick(screen.passwordField(), Qt::Key_Return);
  EXPECT_FALSE(screen.isLoggingIn());

  screen.usernameField()->clear();
  screen.passwordField()->clear();
  QTest::keyClicks(screen.usernameField(), QStringLiteral("scorer"));
  EXPECT_FALSE(screen.submitButton()->isEnabled());
  QTest::keyClick(screen.usernameField(), Qt::Key_Return);
  EXPECT_FALSE(screen.isLoggingIn());
  // The server's own record backs up isLoggingIn(): an attempt that began and ended at once would
  // leave the flag false but still show as a request.
  EXPECT_EQ(server.requestsTo("/api/v1/login").size(), 0u);

  // A password of blanks is a password, sent as typed.
  typeLogin(serverAddress(), QString(), QStringLiteral("  "));
  // The call above passes no user name, and the form refuses to submit without one. The request
  // can go out only because "scorer" from the earlier step is still in the field.
  ASSERT_TRUE(waitFor([&] { return !login().isLoggingIn(); }));
  const auto requests = server.requestsTo("/api/v1/login");
  // Must be an ASSERT: front() of an empty list is undefined, so the test has to stop here if
  // nothing was sent.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().json()["password"], "  ");
}

TEST(LoginErrors, EachKindHasItsTextAndTheServersOwnWordsShowAsTheyCame) {
  const Translate t = makeTranslator(Language::en);
  // The rows cover three ways to a text. Auth, Offline, TooMany, NotHttps and BadAddress have
  // fixed sentences, and the word "auth" is dropped. Server and Forbidden show their message alone
  // when the third field is true, as with "Database down". Otherwise the message goes in brackets
  // into the general sentence, as with "HTTP 404", and with no message the brackets vanish too.
  const struct {
    ApiError error;
    QString expected;
  } cases[] = {
      {{ApiErrorKind::Auth, QStringLiteral("auth")}, en(TextKey::loginFailed)},
      {{ApiErrorKind::Offline}, en(TextKey::loginOffline)},
      {{ApiErrorKind::TooMany}, en(TextKey::loginTooMany)},
      {{ApiErrorKind::Server, QStringLiteral("Database down"), true},
       QStringLiteral("Database down")},
      {{ApiErrorKind::Forbidden, QStringLiteral("Account locked"), true},
       QStringLiteral("Account locked")},
      {{ApiErrorKind::Server, QStringLiteral("HTTP 404")},
       QStringLiteral("The website returned an error (HTTP 404)")},
      {{ApiErrorKind::Forbidden}, QStringLiteral("The website returned an error")},
      {{ApiErrorKind::NotHttps}, en(TextKey::siteNotHttps)},
      {{ApiErrorKind::BadAddress}, en(TextKey::siteAddressInvalid)},
  };
  for (const auto& c : cases) {
    // The expected text is streamed into the failure message because all rows share this line, and
    // it tells which row failed.
    EXPECT_EQ(loginErrorText(c.error, t), c.expected) << c.expected.toStdString();
  }
  // Outer blanks go first and then every slash at the end, so two slashes followed by a blank
  // leave the bare address.
  EXPECT_EQ(cleanSiteAddress(QStringLiteral("  https://x.org// ")), QStringLiteral("https://x.org"));
}

TEST_F(Frame, APlainHttpSiteElsewhereIsRefusedWithItsOwnMessage) {
  typeLogin(QStringLiteral("http://kelvora.example.org"), QStringLiteral("scorer"),
            QStringLiteral("demo-scorer"));
  ASSERT_TRUE(waitFor([&] { return !login().isLoggingIn(); }));
  EXPECT_EQ(login().errorLine()->text(), services->language().t()(TextKey::siteNotHttps));
  // The empty list also shows that the refused login was not sent to the reference server instead.
  EXPECT_TRUE(server.requestsTo("/api/v1/login").empty());
}

TEST_F(Frame, ALoginTheCredentialStoreCannotKeepWorksAndSaysSoOnce) {
  // Set before logging in, because the login itself performs the write. The host fails the calls
  // named in this list and goes on answering the others.
  services.host.failing = {QStringLiteral("credentialWrite")};
  ASSERT_TRUE(logInAsScorer());
  LoginNotice* notice = frame->loginNotice();
  ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
  EXPECT_EQ(notice->block()->text(), services->language().t()(TextKey::loginNotRemembered));
  // The notice itself carries the translated sentence; the host's raw error is kept to the
  // tooltip.
  EXPECT_EQ(notice->block()->toolTip(), QStringLiteral("credentialWrite failed"));
  // Not being able to store the login costs only the next start. The session in memory is
  // complete, so the user can work on.
  EXPECT_TRUE(services->session().session().has_value());

  QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(notice->isVisible());
  // The run writes the session again (a renamed user): the notice has been read and stays away.
  bool stored = true;
  // The flag begins as true and turns false only when a failed answer arrives. The wait after it
  // thus proves both that the second write was answered and that it failed again.
  services->session().setSession(services->session().session(),
                                 [&](HostResult<HostDone> saved) { stored = saved.ok(); });
  ASSERT_TRUE(waitFor([&] { return !stored; }));
  EXPECT_FALSE(notice->isVisible());

  // The next start finds no login to restore.
  AppServices next(&services.host, services.storage);
  bool started = false;
  next.start([&] { started = true; });
  ASSERT_TRUE(waitFor([&] { return started; }));
  // Same host and storage, but the write never succeeded, so the restart comes up logged out,
  // which is what the notice had announced.
  EXPECT_FALSE(next.session().session().has_value());
}

TEST_F(Frame, LoggingOutWithPendingChangesAsksWithTheirCountAndKeepsThem) {
  ASSERT_TRUE(logInAsScorer());
  CompetitionRecord first = test::sampleRecord();
  // A copy that differs only in its id. With the same id it would be the same record again, and
  // the count of 2 expected below could not come about.
  CompetitionRecord second = first;
  second.id = "second";
  for (const CompetitionRecord& record : {first, second}) {
    // awaitCall() turns the callback into a return value, so each save has finished before the
    // next begins and both changes are waiting when the log-out button is pressed.
    ASSERT_TRUE(test::awaitCall<StoreResult<HostDone>>([&](auto done) {
                  services->edits().saveNewRecord(record, done);
                }).ok());
  }

  // The confirmer answers for the user, so the answer has to be set before the click that leads to
  // the question.
  services.confirmer->nextAnswer = false;
  QTest::mouseClick(frame->accountBadge()->logOutButton(), Qt::LeftButton);
  // The question names the number of waiting changes, which is counted through a callback, so it
  // appears some time after the click.
  ASSERT_TRUE(waitFor([&] { return !services.confirmer->asked.empty(); }));
  // A reference into the confirmer's list. It is used only until the second click, as a further
  // question could move the stored elements.
  const ConfirmOptions& asked = services.confirmer->asked.back();
  const Translate t = services->language().t();
  EXPECT_EQ(asked.message, t(TextKey::confirmLogOutPending, {{"count", 2}}));
  EXPECT_EQ(asked.title, t(TextKey::logOut));
  EXPECT_EQ(asked.confirmLabel, t(TextKey::logOut));
  EXPECT_TRUE(asked.danger);
  EXPECT_TRUE(services->session().session().has_value());  // declined: nothing happens

  services.confirmer->nextAnswer = true;
  QTest::mouseClick(frame->accountBadge()->logOutButton(), Qt::LeftButton);
  // The wait is on the session and not on asked, which is no longer empty after the first question
  // and would let the test run ahead.
  ASSERT_TRUE(waitFor([&] { return !services->session().session().has_value(); }));
  EXPECT_FALSE(services->isSyncLoopRunning());
  EXPECT_NE(frame->loginScreen(), nullptr);
  EXPECT_FALSE(frame->syncButton()->isVisible());
  // Logging out does not depend on the server's reply: the session may be gone before the request
  // arrives, so the request gets a wait of its own.
  EXPECT_TRUE(waitFor([&] { return server.requestsTo("/api/v1/logout").size() == 1; }));
  // Zero is the answer expected, so -1 marks that none has come yet.
  int pending = -1;
  services->syncLoop().countPending([&](int count) { pending = count; });
  ASSERT_TRUE(waitFor([&] { return pending >= 0; }));
  EXPECT_EQ(pending, 0);  // nobody may edit now, yet both records and their changes stay
  bool listed = false;
  services->store().list([&](const StoreResult<std::vector<RecordSummary>>& list) {
    // An ASSERT inside a lambda leaves only the lambda. listed then stays false, and the wait
    // below fails instead of the test going on as if the list had come.
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value().size(), 2u);
    listed = true;
  });
  EXPECT_TRUE(waitFor([&] { return listed; }));
}

TEST_F(Frame, WithNothingWaitingLogOutAsksThePlainQuestion) {
  ASSERT_TRUE(logInAsScorer());
  QTest::mouseClick(frame->accountBadge()->logOutButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !services->session().session().has_value(); }));
  // Exactly one question: the plain one takes the place of the one with a count and does not come
  // on top of it. The confirmer's answer is not set here, and the session ends, so it agrees by
  // default.
  ASSERT_EQ(services.confirmer->asked.size(), 1u);
  EXPECT_EQ(services.confirmer->asked.back().message,
            services->language().t()(TextKey::confirmLogOut));
}

TEST_F(Frame, TheViewsAreReachedFromTheBarAndKeptOverALogOut) {
  ASSERT_TRUE(logInAsScorer());
  // A single competition counts as part of the list, so the home button stays marked while it is
  // open. This test saves no competition "c-1"; the screen opens by its id all the same.
  frame->setView(AppView::competition(QStringLiteral("c-1")));
  EXPECT_EQ(frame->mainScreen()->objectName(), QStringLiteral("competitionScreen"));
  EXPECT_TRUE(frame->homeButton()->property("active").toBool());
  auto* back = frame->mainScreen()->findChild<QPushButton*>(QStringLiteral("back"));
  ASSERT_NE(back, nullptr);
  QTest::mouseClick(back, Qt::LeftButton);
  // A default AppView is the list, so this comparison means "back at home" here and below.
  EXPECT_EQ(frame->view(), AppView{});

  // Each step starts from the view before it, so the checks also show that the marking moves along
  // and does not stay on the home button.
  for (auto kind : {AppView::Kind::ruleSets, AppView::Kind::settings, AppView::Kind::help}) {
    QTest::mouseClick(frame->navButton(kind), Qt::LeftButton);
    EXPECT_EQ(frame->view().kind, kind);
    EXPECT_TRUE(frame->navButton(kind)->property("active").toBool());
    EXPECT_FALSE(frame->homeButton()->property("active").toBool());
  }
  QTest::mouseClick(frame->brandButton(), Qt::LeftButton);
  EXPECT_EQ(frame->view(), AppView{});
  // Leaves home first; otherwise the click on the home button would have nothing to change and the
  // check would hold even if the button did nothing.
  QTest::mouseClick(frame->navButton(AppView::Kind::help), Qt::LeftButton);
  QTest::mouseClick(frame->homeButton(), Qt::LeftButton);
  EXPECT_EQ(frame->view(), AppView{});

  // The next login returns to the view that was open.
  frame->setView({AppView::Kind::settings, {}});
  // Kept only to compare addresses. The screen it points to may be deleted when the session ends,
  // so it must not be dereferenced after that.
  QWidget* settings = frame->mainScreen();
  // Ends the session directly, with no question and no click. The frame follows the session
  // itself, so the login screen is there as soon as the call returns.
  services->session().setSession(std::nullopt);
  EXPECT_NE(frame->loginScreen(), nullptr);
  ASSERT_TRUE(logInAsScorer());
  EXPECT_EQ(frame->view().kind, AppView::Kind::settings);
  // What survives the log-out is the chosen view, not its widget: the settings screen is built
  // anew for the next login.
  EXPECT_NE(frame->mainScreen(), settings);
  EXPECT_TRUE(frame->navButton(AppView::Kind::settings)->property("active").toBool());
}

TEST_F(Frame, TheLanguageSwitchNamesTheOtherLanguage) {
  // The label is looked up in the current language's catalogue but names the language a click
  // leads to. In Afrikaans it is the word for English, and after the click the English catalogue's
  // entry for the other one.
  const QString english = makeTranslator(Language::af)(TextKey::otherLang);
  EXPECT_EQ(frame->languageSwitch()->text(), english);
  QTest::mouseClick(frame->languageSwitch(), Qt::LeftButton);
  EXPECT_EQ(services->language().lang(), Language::en);
  EXPECT_EQ(frame->languageSwitch()->text(), en(TextKey::otherLang));
  // The open login form changes its texts in place, without being rebuilt by a restart or a new
  // login.
  EXPECT_EQ(login().submitButton()->text(), en(TextKey::loginTitle));
}

TEST(SyncLabels, TheFirstConditionThatHoldsNamesTheState) {
  const Translate t = makeTranslator(Language::en);
  const QString lastSync = QStringLiteral("2025-04-06T10:05:00.000Z");
  // The status holds UTC while the label shows local time, so the expected time is worked out on
  // the machine that runs the test: 10:05Z gives 12:05 where the clock is two hours ahead. A fixed
  // text would pass in one time zone only.
  const QString localTime = QDateTime::fromString(lastSync, Qt::ISODateWithMs)
                                .toLocalTime()
                                .toString(QStringLiteral("HH:mm"));
  // Most rows hold several conditions at once, to pin their order. Syncing, Offline and Error win
  // over 3 waiting changes; idle with 3 waiting shows the count and not the last sync; idle with 0
  // shows the time; without a last sync the label is just the invitation to sync.
  const struct {
    SyncStatus status;
    QString expected;
  } cases[] = {
      {{SyncState::Syncing, 3, lastSync, {}, {}}, en(TextKey::syncing)},
      {{SyncState::Offline, 3, lastSync, {}, {}}, en(TextKey::syncOffline)},
      {{SyncState::Error, 3, lastSync, QStringLiteral("boom"), {}}, en(TextKey::syncError)},
      {{SyncState::Idle, 3, lastSync, {}, {}}, en(TextKey::syncPending, {{"count", 3}})},
      {{SyncState::Idle, 0, lastSync, {}, {}}, en(TextKey::syncedAt, {{"time", localTime}})},
      {{SyncState::Idle, 0, {}, {}, {}}, en(TextKey::syncNow)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(syncStatusLabel(c.status, t), c.expected) << c.expected.toStdString();
  }
}

TEST(SyncErrorTip, NamesARefusedAddressElseTheFailureWithItsWordsInTheInterfaceLanguage) {
  // Given as the error in the NotHttps and BadAddress rows but expected in neither: those two
  // kinds have a sentence of their own that replaces the whole tip.
  const QString detail =
      QStringLiteral("Passwords and tokens are sent only over https, or to this computer.");
  const QString noRevision = QStringLiteral("The server's sync answer lacks a valid revision.");
  // The same failure in translatable form, a catalogue key plus parameters, here none. In English
  // the key yields the sentence above, in Afrikaans its translation.
  const UserText noRevisionText{QStringLiteral("syncAnswerNoRevision"), {}};
  // The check's own words stay as they came, inside the sentence of the interface language.
  const UserText refused{QStringLiteral("syncValueRefused"),
                         {{"key", QStringLiteral("meta")},
                          {"id", QStringLiteral("c1")},
                          {"fault", QStringLiteral("meta is not an object")}}};
  // Path and reason are filled into the sentence unchanged, so the database's own English words
  // also appear in the Afrikaans tip.
  const UserText damaged{QStringLiteral("databaseDamaged"),
                         {{"path", QStringLiteral("/d/kelvora.db")},
                          {"reason", QStringLiteral("database disk image is malformed")}}};
  // The tip is a lead-in in the interface language followed by the failure. A text with a known
  // key supplies the failure; without a text, or with an unknown key, the error string does. Rows
  // whose error is just "English" show that the string is ignored when the key is known, since
  // that word is missing from what they expect.
  const struct {
    Language lang;
    std::optional<ApiErrorKind> kind;
    QString error;
    std::optional<UserText> text;
    QString expected;
  } cases[] = {
      {Language::en, ApiErrorKind::NotHttps, detail, {}, en(TextKey::siteNotHttps)},
      {Language::en, ApiErrorKind::BadAddress, detail, {}, en(TextKey::siteAddressInvalid)},
      {Language::en, ApiErrorKind::Server, QStringLiteral("HTTP 500"), {},
       QStringLiteral("The last sync failed: HTTP 500")},
      {Language::af, std::nullopt, QStringLiteral("disk full"), {},
       QStringLiteral("Die laaste sinchronisering het misluk: disk full")},
      {Language::en, ApiErrorKind::Server, noRevision, noRevisionText,
       QStringLiteral("The last sync failed: ") + noRevision},
      {Language::af, ApiErrorKind::Server, noRevision, noRevisionText,
       QStringLiteral("Die laaste sinchronisering het misluk: Die bediener se "
                      "sinchroniseer-antwoord het nie 'n geldige hersiening nie.")},
      {Language::af, std::nullopt, QStringLiteral("English"), refused,
       QStringLiteral("Die laaste sinchronisering het misluk: Die bediener het meta van die "
                      "kompetisie c1 gestuur in 'n vorm wat nie gestoor kan word nie (meta is "
                      "not an object); die kompetisie is gelaat soos dit was.")},
      {Language::af, std::nullopt, QStringLiteral("English"), damaged,
       QStringLiteral("Die laaste sinchronisering het misluk: Die databasislêer /d/kelvora.db is "
                      "beskadig: database disk image is malformed")},
      {Language::en, std::nullopt, QStringLiteral("English"), damaged,
       QStringLiteral("The last sync failed: The database file /d/kelvora.db is damaged: "
                      "database disk image is malformed")},
      // A key the catalogue does not know shows the English sentence rather than nothing.
      {Language::af, std::nullopt, QStringLiteral("disk full"),
       UserText{QStringLiteral("noSuchKey"), {}},
       QStringLiteral("Die laaste sinchronisering het misluk: disk full")},
  };
  for (const auto& c : cases) {
    // The zero and the empty braces stand for no waiting changes and no last sync, neither of
    // which the tip uses.
    SyncStatus status{SyncState::Error, 0, {}, c.error, c.kind, c.text};
    EXPECT_EQ(syncErrorTip(status, makeTranslator(c.lang)), c.expected)
        << c.expected.toStdString();
  }
}

TEST_F(Frame, TheSyncButtonShowsTheStatusAndStartsARun) {
  ASSERT_TRUE(logInAsScorer());
  // Lets the work begun by the login finish without moving the clock on, so that a run still in
  // progress does not overwrite the states set by hand below.
  ASSERT_TRUE(services.advanceAndSettle(0));
  SyncStatusButton* button = frame->syncButton();
  // The very model the button listens to. Patching it shows each state at once, with no need to
  // bring about a real failure.
  SyncStatusModel& status = services->syncLoop().status();
  const Translate t = services->language().t();

  const auto patch = [](SyncState state, std::optional<QString> error) {
    SyncStatusPatch change;
    change.state = state;
    change.error = std::move(error);
    return change;
  };
  status.setSyncStatus(patch(SyncState::Syncing, std::nullopt));
  // Disabled during a run, so a click cannot ask for a second one; in the offline state it is
  // enabled again, so the user can retry.
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->text(), t(TextKey::syncing));
  status.setSyncStatus(patch(SyncState::Offline, QStringLiteral("no network")));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->property("state").toString(), QStringLiteral("offline"));
  EXPECT_EQ(button->toolTip(),
            t(TextKey::syncFailedBecause, {{"detail", QStringLiteral("no network")}}));
  // At the bottom left of the window, on a line of its own under the page.
  const QRect place(button->mapTo(frame.get(), QPoint(0, 0)), button->size());
  EXPECT_EQ(place.x(), 12);
  // bottom() + 1 is y + height, the first row beneath the button, so 10 pixels stay free under it:
  // in a window 700 high the button ends at 690.
  EXPECT_EQ(place.bottom() + 1, frame->height() - 10);
  const QWidget* page = frame->mainArea();
  // The page's lower edge is mapped into window coordinates so the two can be compared. Strictly
  // less means there is a gap, and a long page cannot run beneath the button.
  EXPECT_LT(page->mapTo(frame.get(), QPoint(0, page->height())).y(), place.top());

  // The state before this carried "no network". Back at idle the tooltip has to return to the
  // plain invitation, with nothing left of the old failure.
  status.setSyncStatus(patch(SyncState::Idle, std::nullopt));
  EXPECT_EQ(button->toolTip(), t(TextKey::syncNow));
  // The login's own run has already asked for the competitions. Without clearing that record the
  // last check would hold even if the click did nothing.
  server.clearRequests();
  QTest::mouseClick(button, Qt::LeftButton);
  // The run begins within the click, before events are processed; the settling after it then lets
  // the request reach the server.
  EXPECT_TRUE(services->syncLoop().isRunning());
  ASSERT_TRUE(services.advanceAndSettle(0));
  EXPECT_FALSE(server.requestsTo("/api/v1/competitions").empty());
}

}  // namespace
}  // namespace kelvora
