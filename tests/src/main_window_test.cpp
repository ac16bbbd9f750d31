#include "src/app_config.h"
#include "src/main_window_setup.h"
#include "ui/app/app_services.h"
#include "ui/frame/main_window.h"

#include "data/store/local_record_store.h"
#include "support/memory_record_store.h"
#include "support/sync_fixtures.h"
#include "support/await_store.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"

#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kelvora {
namespace {

// The window over the run's services, built as main() builds them but on the test's parts.
class MainWindowTest : public ::testing::Test {
 protected:
  static AppServices::Options options(KeyValueStorage& storage) {
    AppServices::Options options;
    options.clock = std::make_unique<test::ManualClock>();
    options.store = std::make_unique<LocalRecordStore>(storage);
    return options;
  }

  MemoryKeyValueStorage storage;
  test::FakeHost host;
  AppServices services{&host, storage, options(storage)};
  MainWindow window{services};
};

TEST_F(MainWindowTest, OpensWithConfiguredTitleAndSizes) {
  const AppConfig config = buildAppConfig();
  applyWindowConfig(window, config.mainWindow);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(window.objectName(), QStringLiteral("main"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvora"));
  EXPECT_EQ(config.mainWindow.startSize, QSize(1280, 800));
  EXPECT_EQ(window.size(), fittedStartSize(config.mainWindow.startSize, config.mainWindow.minimumSize,
                                           window.screen()->availableSize()));

  window.resize(600, 400);
  EXPECT_EQ(window.size(), QSize(1024, 700));
}

// The window opens at the configured size where the screen has room, else at the screen's
// available area, but never below the minimum.
TEST(WindowStartSize, FitsTheScreensAvailableArea) {
  const QSize configured(1280, 800);
  const QSize minimum(1024, 700);
  const struct {
    QSize available;
    QSize expected;
  } cases[] = {
      {QSize(1920, 1040), QSize(1280, 800)},  // room to spare
      {QSize(1366, 728), QSize(1280, 728)},   // the small laptop under its panel
      {QSize(1280, 800), QSize(1280, 800)},   // just fits
      {QSize(1024, 690), QSize(1024, 700)},   // smaller than the minimum: the minimum
      {QSize(), QSize(1280, 800)},            // no screen known
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fittedStartSize(configured, minimum, c.available), c.expected)
        << c.available.width() << "x" << c.available.height();
  }
}

TEST_F(MainWindowTest, ClosingWithAWaitingEditSavesItFirst) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A screen whose save is still waiting for its delay.
  const CompetitionRecord record = test::sampleRecord();
  QObject screen;
  services.queue().addPendingFlush(&screen, [&] {
    services.edits().saveNewRecord(record, [](const StoreResult<HostDone>&) {});
  });

  window.close();
  EXPECT_TRUE(window.isVisible());
  ASSERT_TRUE(test::waitFor([&] { return !window.isVisible(); }));
  const auto stored = test::BlockingStore(services.store()).get(record.id);
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(stored.value().has_value());
}

TEST(AppConfig, ProductAndPackage) {
  const AppConfig config = buildAppConfig();
  EXPECT_EQ(config.version, QStringLiteral("0.1.9"));
  EXPECT_EQ(config.packageDescription,
            QStringLiteral("Kelvora - bank angling competition scoring"));
  ASSERT_EQ(config.updater.endpoints.size(), 1);
  EXPECT_TRUE(config.updater.endpoints.front().endsWith(QStringLiteral("/updates/latest.json")));
}

}  // namespace
}  // namespace kelvora
