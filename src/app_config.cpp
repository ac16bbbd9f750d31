/*
 * Fills one AppConfig from literals and from KELVORA_UPDATE_PUBKEY, which must expand to a string
 * literal. It reads no file or setting.
 */
#include "src/app_config.h"

namespace kelvora {

AppConfig buildAppConfig() {
  AppConfig config;
  config.productName = QStringLiteral("Kelvora");
  config.version = QStringLiteral("0.1.9");
  // Also the default service name for stored credentials, so a changed value makes the program
  // look in other folders and under other entries.
  config.identifier = QStringLiteral("za.org.kelvora.desktop");
  config.packageName = QStringLiteral("kelvora");
  // Not derived from version above; changing one leaves the other as it was.
  config.packageVersion = QStringLiteral("0.1.9");
  config.packageDescription = QStringLiteral("Kelvora - bank angling competition scoring");
  config.icons = {QStringLiteral("icons/32x32.png"), QStringLiteral("icons/128x128.png"),
                  QStringLiteral("icons/128x128@2x.png"), QStringLiteral("icons/icon.icns"),
                  QStringLiteral("icons/icon.ico")};
  config.minimumMacosVersion = QStringLiteral("10.13");
  config.mainWindow.label = QStringLiteral("main");
  config.mainWindow.title = config.productName;
  config.mainWindow.startSize = QSize(1280, 800);
  config.mainWindow.minimumSize = QSize(1024, 700);
  config.updater.endpoints = {QStringLiteral("https://kelvora.example.org/updates/latest.json")};
  config.updater.pubkey = QStringLiteral(KELVORA_UPDATE_PUBKEY);
  config.updater.windowsInstallMode = QStringLiteral("passive");
  return config;
}

}  // namespace kelvora
