/*
 * Turns the bytes of an update manifest into a checked structure for one platform, and parses and
 * orders dotted version numbers. Checks run from the outside in: JSON, version, optional texts,
 * then the platform's package, and the first failure ends the parse with an error value. Nothing
 * here keeps state, so the functions can be called in any order.
 */
#include "src/update_manifest.h"

#include <QSysInfo>

#include <algorithm>
#include <charconv>

namespace kelvora {

namespace {

constexpr int kMaxVersionParts = 8;

HostError badManifest(const QString& why) {
  return HostError{QStringLiteral("The update manifest is not valid: %1").arg(why)};
}

// The text of an optional string field; false when it is there with another type.
template <typename Text>
bool optionalText(const Json& object, const char* key, Text* out) {
  // A missing or null field counts as success and leaves the output as it was, so the caller's
  // default stands.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  *out = QString::fromStdString(it->get<std::string>());
  return true;
}

}  // namespace

std::optional<std::vector<quint64>> parseVersion(const QString& text) {
  const QByteArray latin = text.toLatin1();
  // toLatin1 replaces characters it cannot hold, so converting back and comparing catches text
  // that would otherwise be parsed in altered form.
  if (text.isEmpty() || QString::fromLatin1(latin) != text) return std::nullopt;
  std::vector<quint64> parts;
  const char* at = latin.constData();
  const char* end = at + latin.size();
  while (true) {
    // from_chars takes no sign and no space, so each part is plain digits.
    quint64 part = 0;
    const auto [next, error] = std::from_chars(at, end, part);
    // Catches an empty part and one too large for 64 bits. For "1." the second round starts at the
    // end, reads no digit and fails.
    if (error != std::errc() || next == at) return std::nullopt;
    parts.push_back(part);
    if (parts.size() > kMaxVersionParts) return std::nullopt;
    if (next == end) break;
    if (*next != '.') return std::nullopt;
    at = next + 1;
  }
  return parts;
}

// "0.1.10" beats "0.1.9" because 10 > 9 in the third part, where comparing text would say the
// opposite. "1.2" equals "1.2.0", the missing part being 0.
int compareVersions(const std::vector<quint64>& a, const std::vector<quint64>& b) {
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const quint64 left = i < a.size() ? a[i] : 0;
    const quint64 right = i < b.size() ? b[i] : 0;
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

QString currentPlatform() {
  return QSysInfo::kernelType() + QLatin1Char('-') + QSysInfo::currentCpuArchitecture();
}

HostResult<UpdateManifest> parseUpdateManifest(const QByteArray& bytes, const QUrl& endpoint,
                                               const QString& platform) {
  Json json;
  try {
    json = parseJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const JsonError&) {
    return badManifest(QStringLiteral("it is not JSON."));
  }
  if (!json.is_object()) return badManifest(QStringLiteral("it is not an object."));
  UpdateManifest manifest;
  const auto version = json.find("version");
  if (version == json.end() || !version->is_string()) {
    return badManifest(QStringLiteral("it names no version."));
  }
  manifest.version = QString::fromStdString(version->get<std::string>());
  // Updater::offerFrom dereferences its own parse of this version without a test, and relies on
  // this check.
  if (!parseVersion(manifest.version)) {
    return badManifest(QStringLiteral("the version %1 is malformed.").arg(manifest.version));
  }
  if (!optionalText(json, "notes", &manifest.notes) ||
      !optionalText(json, "date", &manifest.date)) {
    return badManifest(QStringLiteral("notes and date must be texts."));
  }
  const auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object()) {
    return badManifest(QStringLiteral("it has no platforms."));
  }
  const auto entry = platforms->find(platform.toStdString());
  // No entry for the platform is a success with an empty packageUrl, which callers must test
  // before downloading.
  if (entry == platforms->end()) return manifest;
  if (!entry->is_object()) return badManifest(QStringLiteral("a platform is not an object."));
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string() || signature == entry->end() ||
      !signature->is_string() || signature->get_ref<const std::string&>().empty()) {
    return badManifest(QStringLiteral("the package needs a url and a signature."));
  }
  const QUrl given(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
  // Against an endpoint path /updates/latest.json, a url of "kelvora-0.1.10.tar.gz" becomes
  // /updates/kelvora-0.1.10.tar.gz; an absolute url stays as given. The checks below look at the
  // resolved address, because a relative one has no scheme or host of its own.
  const QUrl resolved = endpoint.resolved(given);
  const QString scheme = resolved.scheme();
  const bool allowed = scheme == QLatin1String("https") ||
                       (scheme == QLatin1String("http") && endpoint.scheme() == scheme);
  if (!given.isValid() || !resolved.isValid() || !allowed || resolved.host().isEmpty()) {
    return badManifest(QStringLiteral("the package address %1 may not be used.")
                           .arg(QString::fromStdString(url->get<std::string>())));
  }
  manifest.packageUrl = resolved;
  manifest.signature = QByteArray::fromStdString(signature->get<std::string>());
  return manifest;
}

}  // namespace kelvora
