// Installing an update package: a gzip-compressed tar unpacked into a new version folder beside
// the installed ones, then the `current` link switched to it in one step.
#pragma once

#include <QString>

#include <optional>

namespace kelvora {

// The install tree: one folder per version (named by the version) holding the program and
// everything it loads, and the symbolic link `current` naming the active one.
struct InstallLayout {
  QString root;
  QString program;   // the program's path inside a version folder
  QString launcher;  // the stable path that starts the program of `current`
};

inline constexpr char kCurrentLink[] = "current";

// The layout the running program lies in: its folder is its version folder, whose parent is the
// root; the launcher is the program below `current`.
InstallLayout installLayoutFor(const QString& runningProgram);

struct PackageLimits {
  qint64 maxPackageBytes = qint64(512) << 20;
  qint64 maxUnpackedBytes = qint64(2) << 30;
  int maxEntries = 50000;
};

// Gives why the tree cannot take an update: no root, or no `current` link in it.
std::optional<QString> checkInstallTree(const InstallLayout& layout);

// Unpacks the archive into folder (existing, empty, without symbolic links in its path). Takes
// only files, folders and links that stay inside folder; refuses absolute names, "..", other
// kinds of entry and more than the limits allow. On failure folder may hold part of the archive.
std::optional<QString> unpackPackage(const QString& archive, const QString& folder,
                                     const PackageLimits& limits);

// Unpacks the archive into the folder of version, checks that it holds the program, and points
// `current` at it. Any failure removes what was unpacked and leaves `current` as it was.
std::optional<QString> installPackage(const QString& archive, const QString& version,
                                      const InstallLayout& layout, const PackageLimits& limits);

}  // namespace kelvora
