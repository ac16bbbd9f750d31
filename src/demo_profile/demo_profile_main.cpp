// Prepares the profile that ./run.sh starts Kelvora in for a demo: before its first start, the
// publish settings name the local stand-in server, so the login form offers its address. A profile
// that holds publish settings already keeps them, so what the user changed there stays.
//
//   kelvora-demo-profile http://127.0.0.1:8765
//
// The profile is the one this process's standard folders name (./run.sh points them into the
// build folder); it is never a real installation's, which ./run.sh leaves alone. Prints the
// profile's settings folder.
#include "data/host/key_value_storage.h"
#include "data/publish/publish_settings.h"
#include "src/app_config.h"
#include "src/app_folders.h"
#include "src/host_runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  try {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
      std::fprintf(stderr, "usage: kelvora-demo-profile SITE_ADDRESS\n");
      return 2;
    }
    const QString site = QString::fromUtf8(argv[1]);
    const kelvora::AppFolders folders = kelvora::appFoldersFor(kelvora::buildAppConfig().identifier);
    if (!QDir().mkpath(folders.config)) {
      std::fprintf(stderr, "kelvora-demo-profile: cannot create %s\n", qPrintable(folders.config));
      return 1;
    }
    kelvora::FileKeyValueStorage storage(folders.config + QLatin1Char('/') +
                                         QString::fromLatin1(kelvora::kLocalStorageFileName));
    const QString shown = QDir::toNativeSeparators(folders.config);
    if (storage.getItem(QString::fromLatin1(kelvora::kPublishSettingsKey))) {
      std::printf("%s\n", qPrintable(shown));
      return 0;
    }
    // No host: the entry is written as the program reads it, with no token to keep.
    kelvora::PublishSettingsStore settings(nullptr, storage);
    kelvora::PublishSettings demo;
    demo.siteUrl = site;
    bool answered = false;
    bool kept = false;
    QEventLoop loop;  // the storage answers on the event loop
    settings.savePublishSettings(demo, [&](const auto& result) {
      answered = true;
      kept = result.ok();
      loop.quit();
    });
    if (!answered) loop.exec();
    if (!kept) {
      std::fprintf(stderr, "kelvora-demo-profile: cannot write %s\n", qPrintable(storage.filePath()));
      return 1;
    }
    std::printf("%s\n", qPrintable(shown));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvora-demo-profile: %s\n", error.what());
    return 1;
  }
}
