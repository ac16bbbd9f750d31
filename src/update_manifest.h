// The update manifest at the update endpoint, and how versions compare.
//
//   {"version": "0.1.10", "notes": "...", "date": "2026-12-01T08:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../kelvora-0.1.10.tar.gz",
//                                   "signature": "<the package's minisign signature file>"}}}
#pragma once

#include "data/host/host.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace kelvora {

// The numeric parts of a version such as "0.1.10"; nullopt for anything else ("0.1.x", "1..2",
// "v1", "0.2.0-beta", a part too large).
std::optional<std::vector<quint64>> parseVersion(const QString& text);
// Part by part, numerically; missing parts count as 0. Negative, 0 or positive.
int compareVersions(const std::vector<quint64>& a, const std::vector<quint64>& b);

// The manifest's name of the platform this program runs on, as "linux-x86_64".
QString currentPlatform();

struct UpdateManifest {
  QString version;
  std::optional<QString> notes;
  QString date;
  // This platform's package; empty when the release has none for it.
  QUrl packageUrl;
  QByteArray signature;
};

// Reads the manifest strictly: a malformed version, a field of the wrong type or a package
// address that is not http(s) fails. A relative package address is taken from the endpoint's;
// a plain-http package is only taken from a plain-http endpoint.
HostResult<UpdateManifest> parseUpdateManifest(const QByteArray& bytes, const QUrl& endpoint,
                                               const QString& platform);

}  // namespace kelvora
