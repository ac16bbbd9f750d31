/*
 * Unpacks a gzip-compressed tar into a hidden folder inside the install root, renames that folder
 * to the version's name, then swaps the `current` link to it. installPackage drives the sequence:
 * it checks the tree, has unpackPackage vet and write the entries, looks for the program, and
 * flushes the file system before and after the link moves. Failures travel as an optional QString,
 * where nullopt means success. The order matters, because the version folder must be complete and
 * on disk before `current` names it.
 */
#include "src/package_install.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kelvora {

namespace {

// Without ARCHIVE_EXTRACT_PERM the umask still applies to modes, and without ARCHIVE_EXTRACT_OWNER
// the files belong to the user running this process. The SECURE flags make libarchive itself
// refuse ".." and writing through a symbolic link, such as one an earlier entry laid.
constexpr int kArchiveFlags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                              ARCHIVE_EXTRACT_SECURE_SYMLINKS;
constexpr std::size_t kReadBlock = 64 * 1024;

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

QString archiveError(archive* a) {
  const char* text = archive_error_string(a);
  return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// The entry's name made relative and clean, or empty when it is absolute or climbs with "..".
// (Entries go below an absolute folder, so absolute names are refused here rather than by
// libarchive's flag, which would refuse the folder's own path.)
QString safeEntryName(const char* name) {
  if (!name || !*name) return {};
  const QString text = QString::fromUtf8(name);
  if (text.startsWith(QLatin1Char('/')) || text.contains(QChar(0))) return {};
  const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // Dropping "." and doubled slashes gives one spelling: "./bin//app" becomes "bin/app". A ".." is
  // refused even where it would stay inside, as in "a/../b".
  QStringList kept;
  for (const QString& part : parts) {
    if (part == QLatin1String("..")) return {};
    if (part != QLatin1String(".")) kept.append(part);
  }
  // A name like "./" leaves no parts; it gives "." because an empty result means refusal.
  return kept.isEmpty() ? QStringLiteral(".") : kept.join(QLatin1Char('/'));
}

// Whether a link at name pointing to target stays inside the folder.
bool linkStaysInside(const QString& name, const char* target) {
  if (!target || !*target || target[0] == '/') return false;
  // A target is read from the link's own folder. For name "lib/a" and target "../bin/b" the path
  // cleans to "bin/b" and passes; "../../b" cleans to "../b" and is refused.
  const QString dir = QFileInfo(name).path();
  const QString resolved = QDir::cleanPath(dir + QLatin1Char('/') + QString::fromUtf8(target));
  return resolved != QLatin1String("..") && !resolved.startsWith(QLatin1String("../"));
}

// Adds to the running total in unpacked, which spans the whole archive. It counts bytes really
// delivered, whereas the header check in unpackPackage sees just the declared size.
std::optional<QString> copyData(archive* in, archive* out, qint64* unpacked, qint64 cap) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  while (true) {
    const int status = archive_read_data_block(in, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return std::nullopt;
    if (status != ARCHIVE_OK) return QStringLiteral("The package is damaged: %1").arg(archiveError(in));
    *unpacked += qint64(size);
    // Tested before the write, so a block that crosses the cap never reaches the disk; a total
    // equal to the cap passes.
    if (*unpacked > cap) return QStringLiteral("The package unpacks to more than is allowed.");
    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) {
      return QStringLiteral("Could not unpack the package: %1").arg(archiveError(out));
    }
  }
}

std::optional<QString> removeLink(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) return std::nullopt;
  return QString::fromLocal8Bit(std::strerror(errno));
}

// Puts what was written below root on the disk, so that a power cut after the switch cannot
// leave `current` naming a folder of half-written files.
void syncFileSystem(const QString& root) {
  const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
#ifdef __linux__
  ::syncfs(fd);
#else
  ::sync();
#endif
  ::close(fd);
}

// Points root/current at folderName: a new link beside it, renamed over it in one step.
std::optional<QString> switchCurrent(const QString& root, const QString& folderName) {
  const QString link = root + QLatin1Char('/') + QLatin1String(kCurrentLink);
  const QString fresh = link + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
  removeLink(fresh);
  const QByteArray freshName = QFile::encodeName(fresh);
  // The link holds the bare folder name, which resolves relative to root. rename replaces the old
  // link atomically, so a reader finds either the old version or the new one.
  if (::symlink(QFile::encodeName(folderName).constData(), freshName.constData()) != 0 ||
      std::rename(freshName.constData(), QFile::encodeName(link).constData()) != 0) {
    // Read before removeLink, whose unlink may overwrite errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    removeLink(fresh);
    return QStringLiteral("Could not switch to the new version: %1").arg(reason);
  }
  syncFileSystem(root);
  return std::nullopt;
}

}  // namespace

InstallLayout installLayoutFor(const QString& runningProgram) {
  const QFileInfo program(runningProgram);
  InstallLayout layout;
  // For "/opt/k/1.2/app" root is "/opt/k", program "app" and launcher "/opt/k/current/app". No
  // link in the path is resolved.
  layout.root = QFileInfo(program.absolutePath()).absolutePath();
  layout.program = program.fileName();
  layout.launcher = layout.root + QLatin1Char('/') + QLatin1String(kCurrentLink) +
                    QLatin1Char('/') + layout.program;
  return layout;
}

std::optional<QString> checkInstallTree(const InstallLayout& layout) {
  const QFileInfo root(layout.root);
  const QFileInfo current(layout.root + QLatin1Char('/') + QLatin1String(kCurrentLink));
  if (layout.root.isEmpty() || !root.isDir() || !current.isSymLink() || layout.program.isEmpty()) {
    return QStringLiteral("This copy of Kelvora is not installed in a place that can be updated.");
  }
  return std::nullopt;
}

std::optional<QString> unpackPackage(const QString& archivePath, const QString& folder,
                                     const PackageLimits& limits) {
  std::unique_ptr<archive, ReadCloser> in(archive_read_new());
  std::unique_ptr<archive, WriteCloser> out(archive_write_disk_new());
  // Tar, with gzip or with no compression, is what this reader accepts; other formats end in an
  // error.
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  archive_write_disk_set_options(out.get(), kArchiveFlags);
  if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(),
                                 kReadBlock) != ARCHIVE_OK) {
    return QStringLiteral("The package cannot be read: %1").arg(archiveError(in.get()));
  }
  qint64 unpacked = 0;
  int entries = 0;
  archive_entry* entry = nullptr;
  while (true) {
    const int status = archive_read_next_header(in.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) {
      return QStringLiteral("The package is damaged: %1").arg(archiveError(in.get()));
    }
    if (++entries > limits.maxEntries) return QStringLiteral("The package holds too many files.");
    const QString name = safeEntryName(archive_entry_pathname(entry));
    if (name.isEmpty()) {
      return QStringLiteral("The package holds a file outside its folder: %1")
          .arg(QString::fromUtf8(archive_entry_pathname(entry)));
    }
    if (name == QLatin1String(".")) continue;  // the folder itself
    const auto type = archive_entry_filetype(entry);
    const bool link = type == AE_IFLNK;
    // A hard link names its target in a separate field that safeEntryName has not seen, so it is
    // refused outright, as are devices, pipes and sockets.
    if (archive_entry_hardlink(entry) ||
        (type != AE_IFREG && type != AE_IFDIR && !link) ||
        (link && !linkStaysInside(name, archive_entry_symlink(entry)))) {
      return QStringLiteral("The package holds an entry that may not be unpacked: %1").arg(name);
    }
    // Refuses on the declared size before creating the file. copyData keeps unpacked at or below
    // the limit, so the difference is never negative.
    if (archive_entry_size(entry) > limits.maxUnpackedBytes - unpacked) {
      return QStringLiteral("The package unpacks to more than is allowed.");
    }
    archive_entry_set_pathname_utf8(entry, (folder + QLatin1Char('/') + name).toUtf8().constData());
    // Drops the set-user-id, set-group-id and sticky bits and write access for group and others:
    // 0666 becomes 0644, 04777 becomes 0755.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    archive_entry_set_uid(entry, 0);
    archive_entry_set_gid(entry, 0);
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
      return QStringLiteral("Could not unpack %1: %2").arg(name, archiveError(out.get()));
    }
    if (type == AE_IFREG) {
      if (auto error = copyData(in.get(), out.get(), &unpacked, limits.maxUnpackedBytes)) {
        return error;
      }
    }
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) {
      return QStringLiteral("Could not unpack %1: %2").arg(name, archiveError(out.get()));
    }
  }
  if (archive_write_close(out.get()) != ARCHIVE_OK) {
    return QStringLiteral("Could not unpack the package: %1").arg(archiveError(out.get()));
  }
  return std::nullopt;
}

std::optional<QString> installPackage(const QString& archivePath, const QString& version,
                                      const InstallLayout& layout, const PackageLimits& limits) {
  if (auto refusal = checkInstallTree(layout)) return refusal;
  // No symbolic link in the path: libarchive refuses to unpack through one.
  const QString root = QFileInfo(layout.root).canonicalFilePath();
  const QString target = root + QLatin1Char('/') + version;
  const QString current = root + QLatin1Char('/') + QLatin1String(kCurrentLink);
  // Also protects the active version: past this point an existing target folder gets deleted.
  if (QFileInfo(current).canonicalFilePath() == target) {
    return QStringLiteral("Version %1 is already installed.").arg(version);
  }
  // Placed inside root so that the later rename stays on one file system. Until
  // setAutoRemove(false), each return deletes it.
  QTemporaryDir staging(root + QStringLiteral("/.unpacking-XXXXXX"));
  if (!staging.isValid()) {
    return QStringLiteral("Could not make a folder for the new version: %1")
        .arg(staging.errorString());
  }
  if (auto error = unpackPackage(archivePath, staging.path(), limits)) return error;
  const QFileInfo program(staging.path() + QLatin1Char('/') + layout.program);
  // isFile and isExecutable follow links, so the resolved path is checked as well: a program that
  // is a link must end inside the package.
  if (!program.isFile() || !program.isExecutable() ||
      !program.canonicalFilePath().startsWith(staging.path() + QLatin1Char('/'))) {
    return QStringLiteral("The package does not hold the program %1.").arg(layout.program);
  }
  // QTemporaryDir makes its folder for the owner alone; other users must be able to enter the
  // version folder and start the program.
  QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::ExeOther);
  // A folder of that version that `current` does not name is a leftover nothing runs from.
  if (QFileInfo(target).isSymLink() || QFileInfo(target).isFile()) {
    QFile::remove(target);
  } else if (QFileInfo::exists(target)) {
    QDir(target).removeRecursively();
  }
  if (std::rename(QFile::encodeName(staging.path()).constData(),
                  QFile::encodeName(target).constData()) != 0) {
    return QStringLiteral("Could not put the new version in place: %1")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  staging.setAutoRemove(false);
  syncFileSystem(root);
  // `current` still names the old version here, so the new folder can go; automatic removal no
  // longer covers it.
  if (auto error = switchCurrent(root, version)) {
    QDir(target).removeRecursively();
    return error;
  }
  return std::nullopt;
}

}  // namespace kelvora
