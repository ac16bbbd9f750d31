// The configuration compiled into the host: product, window, updates and package.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace kelvora {

struct WindowConfig {
  QString label;  // the permission table applies to this label
  QString title;
  QSize startSize;
  QSize minimumSize;
  bool resizable = true;
};

struct UpdaterConfig {
  QStringList endpoints;
  QString pubkey;  // minisign public key, Base64
  QString windowsInstallMode;
};

struct AppConfig {
  QString productName;
  QString version;
  QString identifier;  // reverse-domain; names the application's folders
  QString packageName;
  QString packageVersion;
  QString packageDescription;
  QStringList icons;  // below the source tree's root; the PNGs are also compiled in
  QString minimumMacosVersion;
  WindowConfig mainWindow;
  UpdaterConfig updater;
};

// Built once per run, before the window exists.
AppConfig buildAppConfig();

}  // namespace kelvora
