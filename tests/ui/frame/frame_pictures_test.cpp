// The login screen and the logged-in frame looked at in both themes and both languages.
#include "frame_fixture.h"

#include "support/await_call.h"
#include "support/ui/results_records.h"
#include "support/ui/screen_pictures.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/widgets/theme.h"

#include <QApplication>

namespace kelvora {
namespace {

class FramePictures : public test::FrameFixture {
 protected:
  ~FramePictures() override { applyTheme(*qApp, Theme::light); }

  // Every theme and language in turn, each looked at under its own name at both window sizes.
  void lookEverywhere(const QString& name) {
    for (Theme theme : {Theme::light, Theme::dark}) {
      services->theme().setTheme(theme);  // the switch's text
      applyTheme(*qApp, theme);
      for (Language lang : {Language::af, Language::en}) {
        services->language().setLang(lang);
        test::lookAtEverySize(*frame, name + QLatin1Char('-') + themeName(theme) + QLatin1Char('-') +
                                 languageCode(lang));
      }
    }
  }
};

TEST_F(FramePictures, TheLoginScreen) {
  QTest::mouseClick(login().siteSummary(), Qt::LeftButton);
  typeLogin(serverAddress(), QStringLiteral("scorer"), QStringLiteral("wrong"));
  ASSERT_TRUE(test::waitFor([&] { return !login().isLoggingIn(); }));
  lookEverywhere(QStringLiteral("frame-login"));
}

TEST_F(FramePictures, TheLoginScreenRefusingAPlainHttpSite) {
  typeLogin(QStringLiteral("http://kelvora.example.org"), QStringLiteral("scorer"),
            QStringLiteral("demo-scorer"));
  ASSERT_TRUE(test::waitFor([&] { return !login().isLoggingIn(); }));
  lookEverywhere(QStringLiteral("frame-login-http"));
}

TEST_F(FramePictures, TheNoticeOfALoginThatCannotBeKept) {
  services.host.failing = {QStringLiteral("credentialWrite")};
  ASSERT_TRUE(logInAsScorer());
  ASSERT_TRUE(services.advanceAndSettle(0));
  lookEverywhere(QStringLiteral("frame-login-notice"));
}

TEST_F(FramePictures, TheLoggedInFrame) {
  ASSERT_TRUE(logInAsScorer());
  ASSERT_TRUE(services.advanceAndSettle(0));
  lookEverywhere(QStringLiteral("frame-home"));
}

// The whole window as an official sees it: a championship open in the frame, on every tab.
TEST_F(FramePictures, ACompetitionOnEveryTab) {
  ASSERT_TRUE(logInAsScorer());
  CompetitionRecord record = test::smallChampionship();
  test::enableMedals(record);
  ASSERT_TRUE(test::awaitCall<StoreResult<HostDone>>([&](auto done) {
                services->edits().saveNewRecord(record, done);
              }).ok());
  ASSERT_TRUE(services.advanceAndSettle(0));
  frame->setView(AppView::competition(QString::fromStdString(record.id)));
  auto* screen = qobject_cast<CompetitionScreen*>(frame->mainScreen());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitFor([&] { return !screen->tabBarTabs().empty(); }));
  for (const TabId tab : screen->tabBarTabs()) {
    screen->chooseTab(tab);
    lookEverywhere(QStringLiteral("frame-competition-") + QString::number(int(tab)));
  }
}

}  // namespace
}  // namespace kelvora
