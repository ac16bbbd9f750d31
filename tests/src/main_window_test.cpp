#include "src/app_config.h"
#include "src/main_window_setup.h"
#include "ui/frame/main_window.h"

#include <QTest>
#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(MainWindow, OpensWithConfiguredTitleAndSizes) {
  const AppConfig config = buildAppConfig();
  MainWindow window;
  applyWindowConfig(window, config.mainWindow);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(window.objectName(), QStringLiteral("main"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvora"));
  EXPECT_EQ(window.size(), QSize(1280, 800));

  window.resize(600, 400);
  EXPECT_EQ(window.size(), QSize(1024, 700));
}

TEST(AppConfig, ProductAndPackage) {
  const AppConfig config = buildAppConfig();
  EXPECT_EQ(config.version, QStringLiteral("0.1.9"));
  EXPECT_EQ(config.packageDescription, QStringLiteral("Kelvora - bank angling competition scoring"));
  ASSERT_EQ(config.updater.endpoints.size(), 1);
  EXPECT_TRUE(config.updater.endpoints.front().endsWith(QStringLiteral("/updates/latest.json")));
}

}  // namespace
}  // namespace kelvora
