// The updater: asks the update endpoint for its manifest, offers a newer version, and downloads,
// checks and installs its package beside the running version.
#pragma once

#include "data/host/host.h"
#include "src/minisign.h"
#include "src/package_install.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

namespace kelvora {

struct UpdaterSettings {
  QString currentVersion;
  QStringList endpoints;
  QString pubkey;  // minisign public key, Base64
  QString platform;
  InstallLayout layout;
  PackageLimits limits;
  int downloadIdleTimeoutMs = 60000;  // a download that receives nothing this long fails
};

class Updater : public QObject {
 public:
  explicit Updater(QObject* parent = nullptr);
  // Waits for an installation still unpacking.
  ~Updater() override;

  void configure(UpdaterSettings settings);

  // Fails when the whole manifest has not arrived within timeoutMs.
  void check(int timeoutMs, HostCallback<std::optional<AvailableUpdate>> done);
  // One installation at a time; a second one while it runs is refused.
  void downloadInstall(quint64 handle, DownloadEvents events, HostCallback<HostDone> done);

 private:
  struct Offer {
    QString version;
    QUrl package;
    MinisignSignature signature;
  };
  struct Download;

  void fetchManifest(int endpoint, QDeadlineTimer deadline,
                     HostCallback<std::optional<AvailableUpdate>> done);
  HostResult<std::optional<AvailableUpdate>> offerFrom(const QByteArray& bytes,
                                                       const QUrl& endpoint);
  void receive(const std::shared_ptr<Download>& download);
  void downloaded(const std::shared_ptr<Download>& download);
  void finish(const std::shared_ptr<Download>& download, HostResult<HostDone> result);

  UpdaterSettings m_settings;
  QNetworkAccessManager m_network;
  QHash<quint64, Offer> m_offers;
  quint64 m_lastHandle = 0;
  bool m_installing = false;
  QThreadPool m_unpacker;  // declared last: destroyed first, waiting for a running unpack
};

}  // namespace kelvora
