// Writing a file the user asked for (a report, a rules file), showing it in its folder, and
// opening a web address: through the desktop host's save dialog, file writer and opener, with
// plain replacements without one.
#pragma once

#include "data/host/host.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace kelvora {

// Text is written as UTF-8 text, bytes as they are.
using FileContents = std::variant<QString, QByteArray>;

// The path written; nullopt when the user cancelled; the empty text when, without the host, the
// file went to the downloads folder as a browser download would.
using SavedPath = std::optional<QString>;

// Cheap to copy; every copy uses the same host, which must outlive the answers.
class FileHelpers {
 public:
  // `host` is null without the desktop host; files then go to `downloadFolder` (the user's
  // downloads folder when empty).
  explicit FileHelpers(Host* host, QString downloadFolder = {});

  // Inside the host: the save dialog offers `fileName` with the one filter, then the contents are
  // written there. Without it the file is written into the download folder under the name part
  // of `fileName`, with " (n)" added when that name is taken.
  void saveFile(const QString& fileName, const FileContents& contents, const FileFilter& filter,
                HostCallback<SavedPath> done) const;

  // Shows the file selected in the system's file manager; does nothing for an empty path or
  // without the host.
  void revealInFolder(const QString& path, HostCallback<HostDone> done) const;

  // Opens the address in the system's browser. Without the host there is no browser to hand it
  // to, and the call fails with a message saying so.
  void openExternalUrl(const QString& url, HostCallback<HostDone> done) const;

 private:
  Host* m_host;
  QString m_downloadFolder;
};

}  // namespace kelvora
