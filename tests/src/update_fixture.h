// The updater behind the desktop host, with the reference server serving its manifest and
// packages and an install tree in a temporary folder: the ground of the update tests.
#pragma once

#include "devserver/reference_server.h"
#include "src/main_capability.h"
#include "src/native_host.h"
#include "src/process_control.h"
#include "src/update_manifest.h"
#include "src/updater.h"
#include "update_packages.h"
#include "update_signing.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora::test {

// Starts the launcher for real, but records the quit instead of ending the test.
class RecordingProcess : public ProcessControl {
 public:
  explicit RecordingProcess(const QString& program) { m_real.setProgram(program); }
  std::optional<QString> launch() override {
    steps.append(QStringLiteral("launch"));
    return m_real.launch();
  }
  void quit() override { steps.append(QStringLiteral("quit")); }
  QStringList steps;

 private:
  SystemProcessControl m_real;
};

// The desktop host, counting the update checks it has answered: a check that finds nothing
// leaves no other trace.
class CountingHost : public NativeHost {
 public:
  using NativeHost::NativeHost;
  void updateCheck(int timeoutMs, HostCallback<std::optional<AvailableUpdate>> done) override {
    NativeHost::updateCheck(timeoutMs, [this, done = std::move(done)](auto result) {
      done(std::move(result));
      ++checksAnswered;
    });
  }
  int checksAnswered = 0;
};

// Version 0.1.9 runs from the install tree; its updater asks the reference server.
class UpdateFixture : public ::testing::Test {
 protected:
  UpdateFixture()
      : key(generateSigningKey()),
        process(tree.layout().launcher),
        host(PermissionGuard(mainCapability(), appFoldersBelow(tree.root(), QStringLiteral("x"))),
             QStringLiteral("0.1.9"), hostServices()) {
    updater.configure(settingsFor(server.baseUrl()));
  }

  HostServices hostServices() {
    HostServices result;
    result.process = &process;
    result.updater = &updater;
    return result;
  }

  // The updater's settings with the manifest at that server.
  UpdaterSettings settingsFor(const std::string& base) const {
    UpdaterSettings s;
    s.currentVersion = QStringLiteral("0.1.9");
    s.endpoints = {QString::fromStdString(base + "/updates/latest.json")};
    s.pubkey = publicKeyBase64(key);
    s.platform = currentPlatform();
    s.layout = tree.layout();
    s.downloadIdleTimeoutMs = 5000;
    return s;
  }

  // Serves a package and a manifest that offers it as version with that signature.
  void offer(const QByteArray& package, const QByteArray& signature,
             const QString& version = QStringLiteral("0.1.10"), bool announceLength = true) {
    server.setUpdateFile(kPackagePath, package.toStdString(), "application/gzip", announceLength);
    server.setUpdateManifest(manifestFor(version, signature));
  }

  ReferenceServer server;
  InstallTree tree;
  SigningKey key;
  RecordingProcess process;
  Updater updater;
  CountingHost host;
};

}  // namespace kelvora::test
