// The update flow offscreen over a fake host: the banner's one check, "Later", the installer's
// progress texts and failures, the settings card's check and its messages, and the run without a
// host; pictures of the banner and the card in their states.
#include "ui/frame/update_banner.h"

#include "support/memory_record_store.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "ui/app/update_installer.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings/updates_card.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::ServicesHarness;
using test::waitFor;

// Stands for the host's answer to an update check. Left out, the notes leave the body without a
// value rather than with an empty text.
AvailableUpdate offer(const QString& version = QStringLiteral("0.2.0"), std::optional<QString> notes = {}) {
  AvailableUpdate update;
  update.version = version;
  update.currentVersion = QStringLiteral("0.1.9");
  update.body = std::move(notes);
  update.handle = 7;
  return update;
}

// Sets no kind, so it relies on the default kind of a DownloadEvent being the start of the
// download. A length without a value means that the size is unknown, and then no percentage can be
// told.
DownloadEvent started(std::optional<qint64> length) {
  DownloadEvent event;
  event.contentLength = length;
  return event;
}

// The bytes are those of this piece alone, not the total so far: after started(1000), four chunks
// of 250 read as 25%, 50%, 75% and 100%.
DownloadEvent chunk(qint64 bytes) {
  DownloadEvent event;
  event.kind = DownloadEvent::Kind::Progress;
  event.chunkLength = bytes;
  return event;
}

TEST(InstallingText, HalvesGoUp) {
  const QString word = QStringLiteral("Installing");
  EXPECT_EQ(installingText(word, std::nullopt), QStringLiteral("Installing…"));
  EXPECT_EQ(installingText(word, 0.37), QStringLiteral("Installing 37%"));
  // 0.125 has an exact binary form, so this is truly 12.5 and tests the rounding itself: half to
  // even would give 12, half up gives 13.
  EXPECT_EQ(installingText(word, 0.125), QStringLiteral("Installing 13%"));
  EXPECT_EQ(installingText(word, 1.0), QStringLiteral("Installing 100%"));
}

class UpdateFlowTest : public ::testing::Test {
 protected:
  // The tests compare whole English texts, so the language is set before any widget is built.
  UpdateFlowTest() { services->language().setLang(Language::en); }

  // A banner after its check was answered.
  std::unique_ptr<UpdateBanner> banner() {
    // Emptied so that the comparison below sees the calls of this banner alone; a test that makes
    // several banners would otherwise find the earlier ones' calls too.
    services.host.calls.clear();
    auto made = std::make_unique<UpdateBanner>(*services);
    // Compared before any event is processed: building the banner must itself ask the host, and
    // ask just once.
    EXPECT_EQ(services.host.calls, QStringList{QStringLiteral("updateCheck")});
    // Lets the answer through, so that callers can read the banner's state at once.
    QApplication::processEvents();
    QApplication::processEvents();
    return made;
  }

  // The install button's texts while the installation runs, until it ends.
  QStringList install(UpdateInstallButton* button) {
    QStringList texts;
    UpdateInstaller* installer = nullptr;
    // The installer is no ancestor of the button, so each parent in turn is searched with all its
    // descendants, and the nearest one holding an installer ends the walk. The button must
    // therefore sit somewhere below such a parent.
    for (QObject* o = button->parent(); o && !installer; o = o->parent())
      installer = o->findChild<UpdateInstaller*>();
    // Connected before the click so that the first change is not missed. Direct slots run in the
    // order they were connected, so whatever was connected to this signal earlier has already run
    // when the text is read.
    const auto seen = QObject::connect(installer, &UpdateInstaller::changed, button,
                                       [&] { texts.append(button->text()); });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !installer->installing(); }));
    QApplication::processEvents();
    // The lambda holds a reference to the local texts, while the button and installer live on in
    // the caller and may install again; left connected, it would write to a list that is gone.
    QObject::disconnect(seen);
    return texts;
  }

  // Widgets made in a test refer to these services. They are locals of the test body, so they go
  // before the fixture does.
  ServicesHarness services;
};

TEST_F(UpdateFlowTest, TheBannerShowsOnlyANewerVersion) {
  struct Case {
    const char* name;
    std::optional<AvailableUpdate> offered;
    bool checkFails;
    bool shown;
  };
  // The last case has an update on offer and yet fails the check, so a hidden banner there comes
  // from the failure and not from a lack of anything to show.
  const Case cases[] = {
      {"newer version", offer(QStringLiteral("0.2.0"), QStringLiteral("Faster draw")), false, true},
      {"the same version", std::nullopt, false, false},
      {"no answer", offer(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.host.offeredUpdate = c.offered;
    // The cases share one harness, so a failure set for one must not reach the next.
    services.host.failing.clear();
    if (c.checkFails) services.host.failing.insert(QStringLiteral("updateCheck"));
    auto made = banner();
    EXPECT_EQ(!made->isHidden(), c.shown);
    if (c.shown) {
      const auto labels = made->findChildren<QLabel*>();
      EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return l->text() == QStringLiteral("Kelvora 0.2.0 is available.");
      }));
      // The notes must be found and also not be hidden themselves; the version line above is
      // matched by its text alone.
      EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return !l->isHidden() && l->text() == QStringLiteral("Faster draw");
      }));
    }
  }
}

TEST_F(UpdateFlowTest, LaterHidesTheBanner) {
  services.host.offeredUpdate = offer();
  auto made = banner();
  // Without this, a banner that never appeared would pass the check below.
  ASSERT_FALSE(made->isHidden());
  QTest::mouseClick(made->laterButton(), Qt::LeftButton);
  EXPECT_TRUE(made->isHidden());
}

TEST_F(UpdateFlowTest, TheButtonTellsTheProgressThenTheProgramRestarts) {
  struct Case {
    const char* name;
    QList<DownloadEvent> events;
    QStringList texts;
  };
  // There are as many texts as events, the first of them without a number even where the size is
  // known. With started(1000) and chunk(370) the share is 370 / 1000 = 0.37, hence 37%.
  const Case cases[] = {
      {"size unknown", {started(std::nullopt), chunk(300), chunk(300)},
       {QStringLiteral("Installing…"), QStringLiteral("Installing…"), QStringLiteral("Installing…")}},
      {"37 %", {started(1000), chunk(370)}, {QStringLiteral("Installing…"), QStringLiteral("Installing 37%")}},
      {"quarters", {started(1000), chunk(250), chunk(250), chunk(250), chunk(250)},
       {QStringLiteral("Installing…"), QStringLiteral("Installing 25%"), QStringLiteral("Installing 50%"),
        QStringLiteral("Installing 75%"), QStringLiteral("Installing 100%")}},
  };
  services.host.offeredUpdate = offer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.host.downloadEvents = c.events;
    // A new banner for each case, so that no progress is carried over from the installation
    // before.
    auto made = banner();
    QStringList texts = install(made->installButton());
    ASSERT_FALSE(texts.isEmpty());
    texts.removeLast();  // the state after the end
    EXPECT_EQ(texts, c.texts);
    // banner() emptied the calls, so this restart belongs to the present case.
    EXPECT_TRUE(services.host.calls.contains(QStringLiteral("appRelaunch")));
  }
}

TEST_F(UpdateFlowTest, ARefusedPackageShowsTheFailureAndLeavesTheButtonUsable) {
  services.host.offeredUpdate = offer();
  services.host.failing.insert(QStringLiteral("updateDownloadInstall"));
  auto made = banner();
  install(made->installButton());
  EXPECT_FALSE(made->failedLabel()->isHidden());
  EXPECT_EQ(made->failedLabel()->text(), QStringLiteral("The update failed; try again."));
  EXPECT_TRUE(made->installButton()->isEnabled());
  EXPECT_EQ(made->installButton()->text(), QStringLiteral("Install and restart"));
  EXPECT_FALSE(made->laterButton()->isHidden());
  // A restart after a refused package would close the program with nothing installed.
  EXPECT_FALSE(services.host.calls.contains(QStringLiteral("appRelaunch")));
  // The next attempt starts afresh: the failure goes while it runs.
  services.host.failing.clear();
  install(made->installButton());
  EXPECT_TRUE(made->failedLabel()->isHidden());
}

TEST_F(UpdateFlowTest, TheCardChecksByHandAndForgetsWhenTheSettingsAreLeft) {
  SettingsScreen settings(*services);
  settings.resize(1024, 700);
  settings.show();
  UpdatesCard& card = *settings.updatesCard();
  ASSERT_TRUE(waitFor([&] { return card.checkButton()->isVisible(); }));
  // No update has been offered in this test yet, so the version named here cannot come from
  // offer().
  EXPECT_EQ(card.hintLabel()->text().contains(QStringLiteral("0.1.9")), true);
  const auto check = [&] {
    QTest::mouseClick(card.checkButton(), Qt::LeftButton);
    // Read straight after the click, before the wait below lets the answer in: this is the only
    // moment at which the busy state can be seen.
    EXPECT_FALSE(card.checkButton()->isEnabled());
    EXPECT_EQ(card.checkButton()->text(), QStringLiteral("Checking…"));
    EXPECT_TRUE(waitFor([&] { return card.checkButton()->isEnabled(); }));
    return card.messageLabel()->text();
  };
  struct Step {
    const char* name;
    std::optional<AvailableUpdate> offered;
    bool fails;
    QString message;
    bool error;
    bool installOffered;
  };
  // The order matters: the third step needs the update found in the second, to show that a failed
  // check reports an error but keeps the install button. The fourth shows that only a real answer
  // takes it away.
  const Step steps[] = {
      {"none newer", std::nullopt, false, QStringLiteral("You have the latest version."), false, false},
      {"found", offer(), false, QStringLiteral("Kelvora 0.2.0 is available."), false, true},
      {"offline keeps the found one", std::nullopt, true, QStringLiteral("Could not reach kelvora.example.org."), true, true},
      {"a new answer replaces it", std::nullopt, false, QStringLiteral("You have the latest version."), false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    services.host.offeredUpdate = s.offered;
    services.host.failing.clear();
    if (s.fails) services.host.failing.insert(QStringLiteral("updateCheck"));
    EXPECT_EQ(check(), s.message);
    EXPECT_EQ(card.messageLabel()->property("error").toBool(), s.error);
    EXPECT_EQ(card.installButton()->isVisible(), s.installOffered);
  }
  // The last step left no update, so one is found again; otherwise hiding the screen would have
  // nothing to forget.
  services.host.failing.clear();
  services.host.offeredUpdate = offer();
  check();
  settings.hide();
  EXPECT_FALSE(card.update().has_value());
  // Inside a hidden screen isVisible() is false for every child. isHidden() tells whether the card
  // hid these itself.
  EXPECT_TRUE(card.installButton()->isHidden());
  EXPECT_TRUE(card.messageLabel()->isHidden());
}

TEST(UpdateFlowWithoutHost, NoCheckNoBannerAndTheCardSaysSo) {
  // Declared before the services that use it, so that it is destroyed after them.
  MemoryKeyValueStorage storage;
  AppServices services(nullptr, storage);
  services.language().setLang(Language::en);
  UpdateBanner banner(services);
  UpdatesCard card(services);
  card.show();
  // Gives a check made by mistake the chance to show something before the banner is judged.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(banner.isHidden());
  EXPECT_EQ(card.hintLabel()->text(), QStringLiteral("Updates only work in the installed program."));
  EXPECT_FALSE(card.checkButton()->isVisible());
}

TEST(UpdateFlowPictures, BannerAndCardInTheirStates) {
  ServicesHarness services;
  services.host.offeredUpdate = offer(QStringLiteral("0.2.0"), QStringLiteral("Faster draw, new reports"));
  services.host.downloadEvents = {started(1000), chunk(370)};
  installInterFont(*qApp);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      services->language().setLang(lang);
      const QString suffix = themeName(theme) + QLatin1Char('-') + languageCode(lang);
      // Owns everything built below, so each theme and language starts with fresh widgets and
      // leaves none behind.
      QWidget page;
      auto* column = new QVBoxLayout(&page);
      column->setContentsMargins(0, 0, 0, 0);
      auto* banner = new UpdateBanner(*services, &page);
      column->addWidget(banner);
      auto* inner = new QWidget(&page);
      auto* cards = new QVBoxLayout(inner);
      cards->setContentsMargins(24, 16, 24, 16);
      auto* card = new UpdatesCard(*services, inner);
      cards->addWidget(card);
      cards->addStretch(1);
      column->addWidget(inner, 1);
      // The page has not been shown, so isVisible() would be false; isVisibleTo() asks whether the
      // button would show if the card did.
      ASSERT_TRUE(waitFor([&] { return banner->update().has_value() && card->checkButton()->isVisibleTo(card); }));
      QTest::mouseClick(card->checkButton(), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return card->update().has_value(); }));
      test::lookAtEverySize(page, QStringLiteral("update-found-") + suffix);
      // Mid-way through an installation of known size, and after a failure.
      services.host.failing = {QStringLiteral("appRelaunch")};
      UpdateInstaller* installer = banner->findChild<UpdateInstaller*>();
      bool sawProgress = false;
      // The picture is taken inside the signal, while the progress stands. As the restart is set
      // to fail, the same click also leads to the failure pictured afterwards.
      QObject::connect(installer, &UpdateInstaller::changed, &page, [&] {
        if (installer->progress()) {
          sawProgress = true;
          test::savePicture(page.grab().toImage(), QStringLiteral("update-installing-") + suffix);
        }
      });
      QTest::mouseClick(banner->installButton(), Qt::LeftButton);
      // Waiting for the end alone could succeed before the installation had begun.
      ASSERT_TRUE(waitFor([&] { return sawProgress && !installer->installing(); }));
      services.host.failing.clear();
      test::lookAtEverySize(page, QStringLiteral("update-failed-") + suffix);
    }
  }
  // The theme belongs to the whole application and would otherwise stay dark for later tests.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora
