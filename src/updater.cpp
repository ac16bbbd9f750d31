/*
 * Finds a newer release, downloads its package to a temporary file, checks its signature and hands
 * it to the installer. A check asks the endpoints in turn and stores what it finds under a numeric
 * handle; a download needs such a handle, so a check has to come first. Network signals and
 * callbacks run on the object's own thread, while unpacking runs on a one-thread pool and posts
 * its result back. The m_installing flag covers the whole way from the request to that result, and
 * finish is the one place that clears it.
 */
#include "src/updater.h"

#include "src/update_manifest.h"

#include <QNetworkReply>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>
#include <utility>

namespace kelvora {

namespace {

constexpr qint64 kMaxManifestBytes = 1 << 20;
constexpr int kMaxRedirects = 5;

QNetworkRequest requestFor(const QUrl& url) {
  QNetworkRequest request(url);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                       QNetworkRequest::AlwaysNetwork);
  return request;
}

// Gives 0 when no HTTP answer arrived, which the callers' comparison with 200 then rejects.
int httpStatus(QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

// State of one running download. The signal handlers and the unpacking task share ownership, so it
// lives until the last of them lets go.
struct Updater::Download {
  Offer offer;
  DownloadEvents events;
  HostCallback<HostDone> done;
  QNetworkReply* reply = nullptr;
  std::unique_ptr<QTemporaryFile> file;
  FileHasher hasher;
  std::optional<qint64> contentLength;
  qint64 received = 0;
  bool started = false;
  std::optional<QString> failure;  // why the download was stopped
};

Updater::Updater(QObject* parent) : QObject(parent) {
  m_unpacker.setObjectName(QStringLiteral("kelvora-update-unpacker"));
  m_unpacker.setMaxThreadCount(1);
}

Updater::~Updater() { m_unpacker.waitForDone(); }

void Updater::configure(UpdaterSettings settings) { m_settings = std::move(settings); }

void Updater::check(int timeoutMs, HostCallback<std::optional<AvailableUpdate>> done) {
  if (m_settings.endpoints.isEmpty()) {
    done(HostError{QStringLiteral("No update endpoint is configured.")});
    return;
  }
  // An unusable key would make every download fail its check later, so it is refused before any
  // request is sent.
  if (!parseMinisignPublicKey(m_settings.pubkey).ok()) {
    done(HostError{QStringLiteral("The update key is not valid; no update could be checked.")});
    return;
  }
  // A steady deadline: setting the computer's clock neither shortens nor stretches the wait.
  fetchManifest(0, QDeadlineTimer(std::max(timeoutMs, 0), Qt::PreciseTimer), std::move(done));
}

// Asks one endpoint and, on failure, calls itself for the next with the same deadline. With 10000
// ms in all, a first endpoint that fails after 4000 ms leaves 6000 ms for the second.
void Updater::fetchManifest(int endpoint, QDeadlineTimer deadline,
                            HostCallback<std::optional<AvailableUpdate>> done) {
  const QUrl url(m_settings.endpoints.at(endpoint), QUrl::StrictMode);
  const qint64 left = deadline.remainingTime();
  QNetworkReply* reply = m_network.get(requestFor(url));
  // A total deadline: a server that trickles bytes fails as surely as one that says nothing.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
  timer->start(int(std::max<qint64>(left, 0)));
  // Stops a manifest once more than 1048576 bytes have come in; the handler below then reports it
  // as a network error.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > kMaxManifestBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, timer, url, endpoint, deadline, done = std::move(done)]() mutable {
            reply->deleteLater();
            HostResult<std::optional<AvailableUpdate>> result = HostError{};
            // The single-shot timer is inactive here only if it has fired, as stop comes further
            // down. This test must precede the error test, because the timer's abort also sets a
            // reply error and would hide the timeout.
            if (!timer->isActive()) {
              result = HostError{QStringLiteral("The update server did not answer in time.")};
            } else if (reply->error() != QNetworkReply::NoError || httpStatus(reply) != 200) {
              result = HostError{QStringLiteral("The update server could not be reached: %1")
                                     .arg(reply->errorString())};
            } else {
              result = offerFrom(reply->readAll(), url);
            }
            timer->stop();
            const bool more = endpoint + 1 < m_settings.endpoints.size();
            // A bad manifest moves on to the next endpoint just like a network error. An answer of
            // "no update" is a success and ends the search, even if a later endpoint has a newer
            // version.
            if (!result.ok() && more && !deadline.hasExpired()) {
              fetchManifest(endpoint + 1, deadline, std::move(done));
            } else {
              done(std::move(result));
            }
          });
}

HostResult<std::optional<AvailableUpdate>> Updater::offerFrom(const QByteArray& bytes,
                                                              const QUrl& endpoint) {
  const auto manifest = parseUpdateManifest(bytes, endpoint, m_settings.platform);
  if (!manifest.ok()) return HostError{manifest.error()};
  const auto offered = parseVersion(manifest.value().version);
  const auto running = parseVersion(m_settings.currentVersion);
  if (!running) return HostError{QStringLiteral("The running version cannot be compared.")};
  // A release without a package for this platform offers nothing here.
  if (compareVersions(*offered, *running) <= 0 || manifest.value().packageUrl.isEmpty()) {
    return std::optional<AvailableUpdate>();
  }
  // Parsed now, so that a malformed signature fails the check and not a finished download.
  const auto signature = parseMinisignSignature(manifest.value().signature);
  if (!signature.ok()) return HostError{signature.error()};
  AvailableUpdate update;
  update.version = manifest.value().version;
  update.currentVersion = m_settings.currentVersion;
  update.date = manifest.value().date;
  update.body = manifest.value().notes;
  // Handles start at 1. Offers are not removed, so an earlier handle still works after another
  // check.
  update.handle = ++m_lastHandle;
  m_offers.insert(update.handle,
                  Offer{update.version, manifest.value().packageUrl, signature.value()});
  return std::optional<AvailableUpdate>(update);
}

void Updater::downloadInstall(quint64 handle, DownloadEvents events, HostCallback<HostDone> done) {
  if (m_installing) {
    done(HostError{QStringLiteral("An update is already being installed.")});
    return;
  }
  const auto offer = m_offers.constFind(handle);
  if (offer == m_offers.constEnd()) {
    done(HostError{QStringLiteral("No such update was offered; check for updates again.")});
    return;
  }
  if (auto refusal = checkInstallTree(m_settings.layout)) {
    done(HostError{*refusal});
    return;
  }
  auto download = std::make_shared<Download>();
  download->offer = *offer;
  // An empty callback is replaced by one that does nothing, so later code can call events without
  // testing it.
  download->events = events ? std::move(events) : [](const DownloadEvent&) {};
  download->done = std::move(done);
  // The X's become a unique name. QTemporaryFile deletes the file when it is destroyed, so failed
  // downloads leave nothing behind.
  download->file = std::make_unique<QTemporaryFile>(m_settings.layout.root +
                                                    QStringLiteral("/.download-XXXXXX"));
  if (!download->file->open()) {
    download->done(HostError{QStringLiteral("Could not make room for the download: %1")
                                 .arg(download->file->errorString())});
    return;
  }
  // Set only after the last early return: those paths bypass finish, and the flag would stay set
  // and block later installations.
  m_installing = true;
  QNetworkRequest request = requestFor(offer->package);
  // Limits the time without any data, not the total, so a large package on a slow line can still
  // complete.
  request.setTransferTimeout(m_settings.downloadIdleTimeoutMs);
  download->reply = m_network.get(request);
  connect(download->reply, &QNetworkReply::readyRead, this, [this, download] { receive(download); });
  connect(download->reply, &QNetworkReply::finished, this,
          [this, download] { downloaded(download); });
}

void Updater::receive(const std::shared_ptr<Download>& download) {
  QNetworkReply* reply = download->reply;
  if (download->failure) return;
  if (!download->started) {
    // Checked before the first bytes are stored, so an error page never ends up in the package
    // file. The failure is set before abort, because abort emits finished and downloaded reads it
    // there.
    if (httpStatus(reply) != 200) {
      download->failure = QStringLiteral("The update server refused the package (HTTP %1).")
                              .arg(httpStatus(reply));
      reply->abort();
      return;
    }
    download->started = true;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) download->contentLength = length.toLongLong();
    download->events(DownloadEvent{DownloadEvent::Kind::Started, download->contentLength, 0});
  }
  const QByteArray chunk = reply->readAll();
  if (chunk.isEmpty()) return;
  download->received += chunk.size();
  // The total already includes this chunk, so a package over the limit is stopped before the
  // excess is written.
  if (download->received > m_settings.limits.maxPackageBytes) {
    download->failure = QStringLiteral("The package is larger than is allowed.");
  } else if (download->file->write(chunk) != chunk.size()) {
    download->failure = QStringLiteral("Could not store the download: %1")
                            .arg(download->file->errorString());
  }
  if (download->failure) {
    reply->abort();
    return;
  }
  // Hashed only after a full write, so the digest covers the same bytes as the file, which need
  // not be read again.
  download->hasher.add(chunk.constData(), chunk.size());
  // Progress carries the size of this chunk, not the running total; listeners have to add them up.
  download->events(DownloadEvent{DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
}

void Updater::downloaded(const std::shared_ptr<Download>& download) {
  QNetworkReply* reply = download->reply;
  reply->deleteLater();
  // Takes in bytes not yet read. For an empty body it may also be the first call, which then
  // checks the status and sends Started.
  if (!download->failure && reply->error() == QNetworkReply::NoError) receive(download);
  // Comes before the reply's own error, which after an abort would only say that the operation was
  // cancelled.
  if (download->failure) {
    finish(download, HostError{*download->failure});
    return;
  }
  if (reply->error() != QNetworkReply::NoError) {
    finish(download, HostError{QStringLiteral("The download failed: %1").arg(reply->errorString())});
    return;
  }
  // With 5000 bytes announced and 4800 received, the download fails here. Without a length header
  // this test is skipped.
  if (download->contentLength && *download->contentLength != download->received) {
    finish(download, HostError{QStringLiteral("The download ended early.")});
    return;
  }
  // Says that the bytes have arrived, not that they were accepted: the signature check and
  // installation follow, and done gives their outcome.
  download->events(DownloadEvent{DownloadEvent::Kind::Finished, std::nullopt, 0});
  // The installer gets the file by name, so bytes still in this object's buffer would be missing
  // for it.
  if (!download->file->flush()) {
    finish(download, HostError{QStringLiteral("Could not store the download.")});
    return;
  }

  const auto key = parseMinisignPublicKey(m_settings.pubkey);
  if (!key.ok()) {
    finish(download, HostError{key.error()});
    return;
  }
  if (auto refusal = verifyMinisign(key.value(), download->offer.signature,
                                    download->hasher.finish())) {
    finish(download, HostError{*refusal});
    return;
  }
  // The signed comment names the version, so a validly signed older package cannot pose as the
  // offered one.
  const auto named = trustedCommentField(download->offer.signature.trustedComment,
                                         QStringLiteral("version"));
  // A signature without a version field gives nullopt, which is unequal to any version and so is
  // refused as well.
  if (named != download->offer.version) {
    finish(download, HostError{QStringLiteral("The package is for version %1, not for %2.")
                                   .arg(named.value_or(QStringLiteral("(none)")),
                                        download->offer.version)});
    return;
  }
  // The destructor waits for this work, so the answer is posted to a living object; it is
  // dropped when the object goes before it arrives.
  m_unpacker.start([this, download, layout = m_settings.layout, limits = m_settings.limits] {
    // Runs on the pool thread with copies of layout and limits, so a configure call meanwhile does
    // not affect it. The captured download keeps the temporary file in place until finish.
    const std::optional<QString> error =
        installPackage(download->file->fileName(), download->offer.version, layout, limits);
    QMetaObject::invokeMethod(
        this,
        [this, download, error] {
          finish(download, error ? HostResult<HostDone>(HostError{*error})
                                 : HostResult<HostDone>(HostDone{}));
        },
        Qt::QueuedConnection);
  });
}

// Ends a download once m_installing is set, whether it failed or succeeded, and must run on the
// object's thread. The flag is cleared and the temporary file removed before done is called, so
// that done may start another installation at once.
void Updater::finish(const std::shared_ptr<Download>& download, HostResult<HostDone> result) {
  m_installing = false;
  download->file.reset();
  download->done(std::move(result));
}

}  // namespace kelvora
