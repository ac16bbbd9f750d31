#include "src/permission_guard.h"

#include <QDir>

#include <utility>

namespace kelvora {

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
    for (const QString& root : m_roots) {
      // The separator makes "/a/config-old" no child of "/a/config".
      if (cleaned == root || cleaned.startsWith(root + QLatin1Char('/'))) return std::nullopt;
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
