#include "src/permission_guard.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace kelvora {

namespace {

// A clean absolute path with its longest existing part replaced by where that really lies, every
// symbolic link in it resolved; the rest follows as written. Empty when the first missing
// component is a link that points nowhere: a write would create the link's target, wherever
// that is.
QString resolvedPath(const QString& cleaned) {
  QString existing = cleaned;
  QString rest;
  while (!QFileInfo::exists(existing)) {
    if (QFileInfo(existing).isSymLink()) return {};
    const qsizetype cut = existing.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) return {};
    rest = existing.mid(cut) + rest;
    existing = cut == 0 ? QStringLiteral("/") : existing.left(cut);
  }
  const QString real = QFileInfo(existing).canonicalFilePath();
  if (real.isEmpty()) return {};
  return QDir::cleanPath(real + rest);
}

bool isWithin(const QString& path, const QString& root) {
  // The separator makes "/a/config-old" no child of "/a/config".
  const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  return path == root || path.startsWith(prefix);
}

}  // namespace

PermissionGuard::PermissionGuard(Capability capability, const AppFolders& folders)
    : m_capability(std::move(capability)) {
  if (!m_capability.fileScopeAppFolders) return;
  for (const QString& folder : folders.all()) {
    const QString root = cleanAbsolute(folder);
    if (!root.isEmpty() && !m_roots.contains(root)) m_roots.append(root);
  }
}

QString PermissionGuard::cleanAbsolute(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path)) return {};
  return QDir::cleanPath(path);
}

std::optional<QString> PermissionGuard::checkOperation(const QString& operation) const {
  if (m_capability.allows(operation)) return std::nullopt;
  return QStringLiteral("The window may not call %1.").arg(operation);
}

std::optional<QString> PermissionGuard::checkPath(const QString& path) const {
  const QString cleaned = cleanAbsolute(path);
  if (!cleaned.isEmpty()) {
    if (m_picked.contains(cleaned)) return std::nullopt;
    // Compared where they really lie, so that a link inside a folder leads nowhere outside it.
    // Resolved at every check: the folders may be made, or links laid, after start.
    const QString real = resolvedPath(cleaned);
    for (const QString& root : m_roots) {
      const QString realRoot = resolvedPath(root);
      if (!real.isEmpty() && !realRoot.isEmpty() && isWithin(real, realRoot)) return std::nullopt;
    }
  }
  return QStringLiteral("The path %1 is outside the places the window may write to.").arg(path);
}

std::optional<QString> PermissionGuard::checkUrl(const QString& text, QUrl* parsed) const {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme();
  bool allowed = url.isValid() && text == text.trimmed() && !url.isRelative() &&
                 m_capability.urlSchemes.contains(scheme);
  if (allowed && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    allowed = !url.host().isEmpty();
  } else if (allowed) {
    allowed = !url.path().isEmpty();
  }
  if (!allowed) return QStringLiteral("The address %1 may not be opened.").arg(text);
  if (parsed) *parsed = url;
  return std::nullopt;
}

void PermissionGuard::allowPickedPath(const QString& path) {
  const QString cleaned = cleanAbsolute(path);
  if (!cleaned.isEmpty()) m_picked.insert(cleaned);
}

}  // namespace kelvora
