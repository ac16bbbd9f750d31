// Opens addresses in the system's applications and shows files in its file manager; tests
// replace it. Arguments never pass through a shell.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace kelvora {

using OpenerDone = std::function<void(std::optional<QString> error)>;

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  virtual void openUrl(const QUrl& url, OpenerDone done) = 0;
  virtual void reveal(const QStringList& paths, OpenerDone done) = 0;
};

// The desktop's default applications; reveal asks the file manager over D-Bus
// (org.freedesktop.FileManager1) and falls back to opening the first file's folder.
class SystemOpener : public QObject, public DesktopOpener {
 public:
  explicit SystemOpener(QObject* parent = nullptr);
  void openUrl(const QUrl& url, OpenerDone done) override;
  void reveal(const QStringList& paths, OpenerDone done) override;
};

}  // namespace kelvora
