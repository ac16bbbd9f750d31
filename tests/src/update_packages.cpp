/*
 * Builds the material the updater tests feed on: archives written in memory with libarchive,
 * manifests and signatures that fit them, and an install tree with version 0.1.9 in place. The
 * usual path is programEntries, then tarGz, then signedBy over the resulting bytes, since a
 * signature only fits the exact archive it was made from. Failures to build an archive or the tree
 * are thrown as exceptions, so a test does not go on with half of its material.
 */
#include "update_packages.h"

#include "src/update_manifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace kelvora::test {

namespace {

// Frees the archive also when check throws halfway through an archive.
struct WriterFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// Warnings throw as well, because libarchive reports them with a status other than ARCHIVE_OK.
void check(int status, archive* a) {
  if (status != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
}

// A file that cannot be opened gives the same empty result as an empty one; started() relies on
// this before the program has run.
QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QByteArray tarGz(const QList<PackageEntry>& entries) {
  std::unique_ptr<archive, WriterFree> out(archive_write_new());
  archive_write_set_format_pax_restricted(out.get());
  archive_write_add_filter_gzip(out.get());
  // libarchive writes straight into this buffer of 4 MiB (4 << 20 bytes), so it must not be
  // resized until the archive is closed. A larger package does not fit and ends in an exception.
  QByteArray bytes(4 << 20, '\0');
  size_t used = 0;
  check(archive_write_open_memory(out.get(), bytes.data(), size_t(bytes.size()), &used),
        out.get());
  for (const PackageEntry& item : entries) {
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), item.name.toUtf8().constData());
    archive_entry_set_perm(entry.get(), item.mode);
    switch (item.kind) {
      case PackageEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The size goes into the header, which is written before the contents, so it must be set
        // here and match what is written below.
        archive_entry_set_size(entry.get(), item.contents.size());
        break;
      case PackageEntry::Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
      case PackageEntry::Kind::Link:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), item.target.toUtf8().constData());
        break;
      case PackageEntry::Kind::HardLink:
        // In a tar archive a hard link is a regular entry that names another path and carries no
        // contents of its own.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), item.target.toUtf8().constData());
        break;
    }
    check(archive_write_header(out.get(), entry.get()), out.get());
    if (item.kind == PackageEntry::Kind::File && !item.contents.isEmpty() &&
        archive_write_data(out.get(), item.contents.constData(), size_t(item.contents.size())) !=
            item.contents.size()) {
      throw std::runtime_error(archive_error_string(out.get()));
    }
  }
  // Closing writes the end of the tar and flushes gzip, so the count of used bytes is only final
  // after it.
  check(archive_write_close(out.get()), out.get());
  bytes.resize(qsizetype(used));
  return bytes;
}

PackageEntry incompressibleFile(const QString& name, int size) {
  QByteArray noise(size, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + i / 13) % 251);
  return {name, noise, PackageEntry::Kind::File, 0644, {}};
}

// The package is listed under the platform the test runs on, so the updater finds it wherever the
// tests are run.
Json manifestFor(const QString& version, const QByteArray& signature, const std::string& url) {
  return Json{{"version", version.toStdString()},
              {"notes", "Beter trekking."},
              {"date", "2026-12-01T08:00:00Z"},
              {"platforms",
               {{currentPlatform().toStdString(),
                 {{"url", url}, {"signature", signature.toStdString()}}}}}};
}

QByteArray signedBy(const SigningKey& signer, const QByteArray& package, const QString& version) {
  // The time is fixed because a test in updater_test.cpp looks for this very number to edit the
  // comment; change both together.
  return signatureFileText(signer, package,
                           packageComment(1796000000, QStringLiteral("kelvora.tar.gz"), version));
}

QList<PackageEntry> programEntries(const QString& version) {
  using Kind = PackageEntry::Kind;
  // Started through the current link, the script's folder resolves to the version's folder, so
  // ".." leads to the install root and "started" lands there.
  const QByteArray script = "#!/bin/sh\necho " + version.toUtf8() +
                            " >> \"$(dirname \"$0\")/../started\"\n";
  return {
      {QStringLiteral("kelvora"), script, Kind::File, 0755, {}},
      {QStringLiteral("lib"), {}, Kind::Folder, 0755, {}},
      {QStringLiteral("lib/libkelvora.so.1"), "library " + version.toUtf8(), Kind::File, 0644, {}},
      {QStringLiteral("lib/libkelvora.so"), {}, Kind::Link, 0777,
       QStringLiteral("libkelvora.so.1")},
  };
}

InstallTree::InstallTree() {
  if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
  // The temporary folder may itself lie behind a link. The resolved path is used because tests
  // compare link targets with paths built from this root.
  m_layout.root = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/install");
  m_layout.program = QStringLiteral("kelvora");
  m_layout.launcher = m_layout.root + QStringLiteral("/current/kelvora");
  const QString running = m_layout.root + QStringLiteral("/0.1.9");
  QDir().mkpath(running);
  QFile program(running + QStringLiteral("/kelvora"));
  if (!program.open(QIODevice::WriteOnly) || program.write("#!/bin/sh\necho 0.1.9\n") < 0) {
    throw std::runtime_error("cannot write the running program");
  }
  program.setPermissions(program.permissions() | QFile::ExeOwner);
  // The target is relative, so the link points to the folder beside it.
  if (!QFile::link(QStringLiteral("0.1.9"), m_layout.root + QStringLiteral("/current"))) {
    throw std::runtime_error("cannot link current");
  }
}

QString InstallTree::picture() const {
  QStringList lines;
  // The walk starts at the temporary folder, one level above the install root, so that a file
  // unpacked beside the root shows up too.
  QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    QString line = info.filePath().mid(m_dir.path().size());
    // Links are asked for first, since isFile() follows a link and would report its target's
    // contents instead.
    if (info.isSymLink()) {
      line += QStringLiteral(" -> ") + QFile::symLinkTarget(info.filePath());
    } else if (info.isFile()) {
      line += QStringLiteral(" = ") + QString::fromUtf8(fileContents(info.filePath()).toBase64());
    }
    lines.append(line);
  }
  // The iterator promises no order, and two pictures are compared as plain text.
  lines.sort();
  return lines.join(QLatin1Char('\n'));
}

QByteArray InstallTree::started() const {
  return fileContents(m_layout.root + QStringLiteral("/started"));
}

}  // namespace kelvora::test
