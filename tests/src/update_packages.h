// Update packages for the updater's tests: tar.gz archives built entry by entry, their manifest
// and signature, an install tree in a temporary folder, and a picture of that tree to tell
// whether anything changed.
#pragma once

#include "data/host/host.h"
#include "src/package_install.h"
#include "update_signing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace kelvora::test {

struct PackageEntry {
  enum class Kind { File, Folder, Link, HardLink };
  QString name;
  QByteArray contents;  // a file's bytes
  Kind kind = Kind::File;
  int mode = 0644;
  QString target;  // a link's target
};

QByteArray tarGz(const QList<PackageEntry>& entries);

// A file of random-looking bytes: it does not compress, so its package spans many chunks.
PackageEntry incompressibleFile(const QString& name, int size);

// Where the reference server serves the package the manifest offers.
inline constexpr char kPackagePath[] = "/updates/kelvora-0.1.10.tar.gz";

// The manifest offering that version ("Beter trekking.") with this platform's package at url.
Json manifestFor(const QString& version, const QByteArray& signature,
                 const std::string& url = kPackagePath);

// The signature file of a package whose trusted comment names that version.
QByteArray signedBy(const SigningKey& signer, const QByteArray& package,
                    const QString& version = QStringLiteral("0.1.10"));

// A program that notes its version in "<root>/started" when it runs, with a library and a link.
QList<PackageEntry> programEntries(const QString& version);

// <root>/0.1.9/kelvora and current -> 0.1.9, all in a temporary folder.
class InstallTree {
 public:
  InstallTree();
  const InstallLayout& layout() const { return m_layout; }
  QString root() const { return m_layout.root; }
  // Every path below the root (and beside it) with its kind, link target and contents.
  QString picture() const;
  // What the root's "started" file holds: the versions the launcher started.
  QByteArray started() const;

 private:
  QTemporaryDir m_dir;
  InstallLayout m_layout;
};

}  // namespace kelvora::test
