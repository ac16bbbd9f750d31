// The update banner and the settings card over the real updater and host, against manifests and
// packages the reference server serves: which versions show the banner, the install button's
// texts from the download's own events, refused packages, and the card's check by hand.
#include "ui/frame/update_banner.h"

#include "data/store/local_record_store.h"
#include "support/closed_port.h"
#include "support/manual_clock.h"
#include "support/memory_record_store.h"
#include "ui/app/app_services.h"
#include "ui/app/update_installer.h"
#include "ui/screens/settings/updates_card.h"
#include "update_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvora {
namespace {

using test::kPackagePath;
using test::manifestFor;
using test::signedBy;
using test::waitFor;

// Both test classes in these tests run banner and card code over the fixture's real host, so a
// check or a download goes to the fixture's server. Each test gets its own fixture, and with it a
// fresh install tree and process record.
class UpdateFlowOverHost : public test::UpdateFixture {
 protected:
  // The language is fixed to English because the tests compare whole texts word for word.
  UpdateFlowOverHost() : services(&host, storage, serviceOptions(storage)) {
    services.language().setLang(Language::en);
  }

  static AppServices::Options serviceOptions(KeyValueStorage& storage) {
    AppServices::Options options;
    options.clock = std::make_unique<test::ManualClock>();
    options.store = std::make_unique<LocalRecordStore>(storage);
    return options;
  }

  // A banner once its check at start was answered.
  std::unique_ptr<UpdateBanner> checkedBanner() {
    // Building the banner starts its check, so the count is read first. Waiting for more than that
    // count keeps the answer to an earlier banner in the same test from ending the wait.
    const int before = host.checksAnswered;
    auto banner = std::make_unique<UpdateBanner>(services);
    EXPECT_TRUE(waitFor([&] { return host.checksAnswered > before; }));
    return banner;
  }

  // Clicks the banner's install button; gives the button's texts while the installation ran.
  static QStringList install(UpdateBanner& banner) {
    auto* installer = banner.findChild<UpdateInstaller*>();
    QStringList texts;
    // Qt runs slots in the order they were connected, so this one reads the button after any slot
    // the banner connected while it was built. The filter drops the change that reports the end,
    // when the button no longer shows progress.
    const auto seen = QObject::connect(installer, &UpdateInstaller::changed, &banner, [&] {
      if (installer->installing()) texts.append(banner.installButton()->text());
    });
    // The wait below ends at once if nothing is being installed, so it relies on the click having
    // started the installation by the time it returns.
    QTest::mouseClick(banner.installButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !installer->installing(); }));
    // The slot writes to a local list, so it must be gone before this function returns; the same
    // banner may be clicked again.
    QObject::disconnect(seen);
    return texts;
  }

  // Keep the storage above the services: members are built in this order and destroyed in reverse,
  // and the services are given the storage when they are built.
  MemoryKeyValueStorage storage;
  AppServices services;
};

TEST_F(UpdateFlowOverHost, TheBannerShowsOnlyANewerVersion) {
  struct Case {
    const char* version;
    bool shown;
  };
  // The tree's running version is 0.1.9. As text, 0.1.10 would sort before it, so the first case
  // also fails if versions are compared as strings.
  const Case cases[] = {{"0.1.10", true}, {"0.1.9", false}, {"0.1.8", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const QString version = QString::fromLatin1(c.version);
    // No package is downloaded here, so the signature of a one-byte package is enough; it only has
    // to be well formed for the check to succeed.
    server.setUpdateManifest(manifestFor(version, signedBy(key, "x", version)));
    const auto banner = checkedBanner();
    EXPECT_EQ(!banner->isHidden(), c.shown);
    EXPECT_EQ(banner->update().has_value(), c.shown);
    if (c.shown) {
      const auto labels = banner->findChildren<QLabel*>();
      for (const QString& text : {QStringLiteral("Kelvora 0.1.10 is available."), QStringLiteral("Beter trekking.")}) {
        // The text may be in whichever label holds it. isHidden() is asked rather than isVisible()
        // because it tells whether the label itself was hidden, whatever the state of its parents.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
          return !label->isHidden() && label->text() == text;
        })) << text.toStdString();
      }
    }
  }
}

// Whether the server announces the package's length. Each run has a host of its own: a host
// restarts the program once.
class UpdateFlowInstalls : public UpdateFlowOverHost, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdateFlowInstalls, TheButtonFollowsTheDownloadThenTheInstalledVersionStarts) {
  const bool announced = GetParam();
  QList<test::PackageEntry> entries = test::programEntries(QStringLiteral("0.1.10"));
  // Without this entry the package would be small enough to arrive at once, and the percentages
  // would have nothing to count through.
  entries.append(test::incompressibleFile(QStringLiteral("lib/data.bin"), 300000));
  const QByteArray package = test::tarGz(entries);
  offer(package, signedBy(key, package), QStringLiteral("0.1.10"), announced);
  const auto banner = checkedBanner();
  ASSERT_TRUE(banner->update().has_value());
  QStringList texts = install(*banner);

  // One text comes from before the download reports anything and at least one from the download
  // itself; the checks below need both.
  ASSERT_GE(texts.size(), 2);
  EXPECT_EQ(texts.takeFirst(), QStringLiteral("Installing…"));
  if (announced) {
    // The figure only grows with the chunks received, and the last one completes it.
    int last = -1;
    for (const QString& text : texts) {
      ASSERT_TRUE(text.startsWith(QStringLiteral("Installing ")) && text.endsWith(QLatin1Char('%')))
          << text.toStdString();
      // The prefix "Installing " has 11 characters and the percent sign is one more, so
      // "Installing 57%" with its 14 characters gives mid(11, 2), which is "57".
      const int percent = text.mid(11, text.size() - 12).toInt();
      // Equal figures may follow each other, since a small chunk need not move the whole
      // percentage.
      EXPECT_GE(percent, last) << texts.join(QLatin1Char('|')).toStdString();
      last = percent;
    }
    EXPECT_EQ(last, 100);
  } else {
    // With no length there is no figure to show, so all texts left after the first must be one and
    // the same.
    texts.removeDuplicates();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Installing…")});
  }
  EXPECT_FALSE(banner->findChild<UpdateInstaller*>()->error().has_value());
  // The new version is launched before the running one quits.
  EXPECT_EQ(process.steps, (QStringList{QStringLiteral("launch"), QStringLiteral("quit")}));
  EXPECT_EQ(QFile::symLinkTarget(tree.root() + QStringLiteral("/current")),
            tree.root() + QStringLiteral("/0.1.10"));
}

INSTANTIATE_TEST_SUITE_P(Length, UpdateFlowInstalls, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "announced" : "unknown");
});

TEST_F(UpdateFlowOverHost, ARefusedPackageShowsTheFailureAndTheButtonTriesAgain) {
  const QByteArray package = test::tarGz(test::programEntries(QStringLiteral("0.1.10")));
  struct Case {
    const char* name;
    QByteArray signature;
    bool serverFailsOnce;
    bool secondAttemptInstalls;
  };
  // The order matters: every pass compares the tree with the picture taken before the loop, so the
  // one case that ends up installing has to come last.
  const Case cases[] = {
      {"signed by another key", signedBy(generateSigningKey(), package), false, false},
      {"the package's download fails", signedBy(key, package), true, true},
  };
  const QString before = tree.picture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offer(package, c.signature);
    const auto banner = checkedBanner();
    // Only the next request for the package gets the 500; the second attempt below is answered
    // normally.
    if (c.serverFailsOnce) server.failNext(1, 500, "{}", kPackagePath);
    install(*banner);
    EXPECT_FALSE(banner->failedLabel()->isHidden());
    EXPECT_EQ(banner->failedLabel()->text(), QStringLiteral("The update failed; try again."));
    EXPECT_TRUE(banner->installButton()->isEnabled());
    EXPECT_EQ(banner->installButton()->text(), QStringLiteral("Install and restart"));
    EXPECT_FALSE(banner->laterButton()->isHidden());
    EXPECT_TRUE(process.steps.isEmpty());
    EXPECT_EQ(tree.picture(), before);

    // Counted after the first attempt, so that the second one must add exactly one request: it
    // downloads the package again instead of reusing what it has.
    const std::size_t downloads = server.requestsTo(kPackagePath).size();
    install(*banner);
    EXPECT_EQ(server.requestsTo(kPackagePath).size(), downloads + 1);
    EXPECT_EQ(banner->failedLabel()->isHidden(), c.secondAttemptInstalls);
    EXPECT_EQ(!process.steps.isEmpty(), c.secondAttemptInstalls);
  }
}

TEST_F(UpdateFlowOverHost, TheCardTellsTheRunningVersionAndWhatTheServerOffers) {
  UpdatesCard card(services);
  card.show();
  // The card is shown first because isVisible() is only true for a widget whose parents are shown
  // too.
  ASSERT_TRUE(waitFor([&] { return card.checkButton()->isVisible(); }));
  EXPECT_TRUE(card.hintLabel()->text().contains(QStringLiteral("0.1.9")))
      << card.hintLabel()->text().toStdString();
  const std::string refusing = "http://127.0.0.1:" + std::to_string(test::refusingPort());
  struct Case {
    const char* name;
    const char* version;
    std::string endpoint;
    QString message;
    bool error;
  };
  // In the last case the manifest does offer a newer version, but the check goes to a port that
  // refuses connections, so only the failure can be told.
  const Case cases[] = {
      {"newer", "0.1.10", server.baseUrl(), QStringLiteral("Kelvora 0.1.10 is available."), false},
      {"the same", "0.1.9", server.baseUrl(), QStringLiteral("You have the latest version."), false},
      {"nobody answers", "0.1.10", refusing, QStringLiteral("Could not reach kelvora.example.org."), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString version = QString::fromLatin1(c.version);
    server.setUpdateManifest(manifestFor(version, signedBy(key, "x", version)));
    // The same updater is pointed at another address between the clicks; the card is not built
    // again.
    updater.configure(settingsFor(c.endpoint));
    QTest::mouseClick(card.checkButton(), Qt::LeftButton);
    // The button is disabled while a check runs, so its being enabled again marks the answer.
    ASSERT_TRUE(waitFor([&] { return card.checkButton()->isEnabled(); }));
    EXPECT_EQ(card.messageLabel()->text(), c.message);
    // A property that was never set reads as false, so the cases without an error pass whether the
    // card clears it or never sets it.
    EXPECT_EQ(card.messageLabel()->property("error").toBool(), c.error);
  }
}

}  // namespace
}  // namespace kelvora
