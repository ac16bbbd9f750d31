// Installs the built tree into a temporary home the way scripts/install does, starts the installed
// launcher, checks the menu entry and uninstalls again. Every process gets a temporary HOME and
// XDG folders; nothing is written outside the temporary folder.
#include "src/app_config.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <set>

namespace kelvora {
namespace {

struct Finished {
  int exitCode = -1;
  QString out;
  QString err;
};

Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
             const QString& workingDirectory) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(workingDirectory);
  process.start(program, arguments);
  Finished finished;
  if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) {
    finished.err = process.errorString();
    return finished;
  }
  if (process.exitStatus() == QProcess::NormalExit) finished.exitCode = process.exitCode();
  finished.out = QString::fromUtf8(process.readAllStandardOutput());
  finished.err = QString::fromUtf8(process.readAllStandardError());
  return finished;
}

// Each entry below a folder by its relative path: a folder, a link with its target text, or a
// file with a digest of its contents (standard strings, so that a failure prints them).
using Tree = std::map<std::string, std::string>;

std::string fileKind(const QByteArray& contents) {
  return "file " + QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex().toStdString();
}

Tree snapshot(const QString& root) {
  Tree tree;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    std::string kind;
    if (info.isSymLink()) {
      kind = "link " + std::filesystem::read_symlink(path.toStdString()).string();
    } else if (info.isDir()) {
      kind = "dir";
    } else {
      QFile file(path);
      kind = fileKind(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    tree[QDir(root).relativeFilePath(path).toStdString()] = kind;
  }
  return tree;
}

std::set<std::string> addedPaths(const Tree& before, const Tree& after) {
  std::set<std::string> added;
  for (const auto& [path, kind] : after) {
    if (!before.contains(path)) added.insert(path);
  }
  return added;
}

void writeFile(const QString& path, const QByteArray& contents) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

// The keys of a desktop entry's main group, values as written.
std::map<QString, QString> desktopEntry(const QString& path) {
  std::map<QString, QString> keys;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return keys;
  bool inMainGroup = false;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char('['))) {
      inMainGroup = line == QStringLiteral("[Desktop Entry]");
    } else if (inMainGroup && line.contains(QLatin1Char('='))) {
      const qsizetype at = line.indexOf(QLatin1Char('='));
      keys[line.left(at)] = line.mid(at + 1);
    }
  }
  return keys;
}

// The program path of an Exec value of one argument, read the way a desktop reads it: string
// escapes first, then the argument's quoting, then the doubled percent sign.
QString execProgram(const QString& exec) {
  QString text;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('\\')) ++i;
    text += exec[i];
  }
  if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
    QString unquoted;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
      if (text[i] == QLatin1Char('\\')) ++i;
      unquoted += text[i];
    }
    text = unquoted;
  }
  return text.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // A space in the path, as in many a home folder, tests the desktop entry's quoting.
    m_home = m_dir.filePath(QStringLiteral("home of an official"));
    m_prefix = m_home + QStringLiteral("/.local");
    ASSERT_TRUE(QDir().mkpath(m_home));
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.remove(QStringLiteral("DESTDIR"));
    m_env.insert(QStringLiteral("HOME"), m_home);
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_prefix + QStringLiteral("/share"));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

  Finished install() {
    return run(QStringLiteral(KELVORA_CMAKE_COMMAND),
               {QStringLiteral("--install"), QStringLiteral(KELVORA_BINARY_DIR),
                QStringLiteral("--prefix"), m_prefix, QStringLiteral("--strip")},
               m_env, m_dir.path());
  }

  Finished uninstall() {
    return run(QStringLiteral(KELVORA_SOURCE_DIR "/scripts/uninstall"), {m_prefix}, m_env,
               m_dir.path());
  }

  QTemporaryDir m_dir;
  QString m_home;
  QString m_prefix;
  QProcessEnvironment m_env;
};

TEST_F(Install, PlacesTheLayoutStartsFromTheMenuEntryAndUninstallsToWhatWasThere) {
  const AppConfig config = buildAppConfig();
  // What the user had before: no bin folder, other menu entries, an empty icons folder, and
  // Kelvora's own data.
  writeFile(m_prefix + QStringLiteral("/share/applications/other.desktop"), "[Desktop Entry]\n");
  ASSERT_TRUE(QDir().mkpath(m_prefix + QStringLiteral("/share/icons")));
  writeFile(m_home + QStringLiteral("/.config/") + config.identifier + QStringLiteral("/kelvora.db"),
            "competitions");
  writeFile(m_prefix + QStringLiteral("/share/") + config.identifier +
                QStringLiteral("/logs/kelvora.log"),
            "log");
  const Tree before = snapshot(m_home);

  // Installing a second time replaces the first install rather than nesting inside it.
  for (int round = 0; round < 2; ++round) {
    const Finished installed = install();
    ASSERT_EQ(installed.exitCode, 0) << installed.err.toStdString();
  }

  const std::string version = ".local/lib/kelvora/" + config.version.toStdString();
  const std::string hicolor = ".local/share/icons/hicolor";
  std::set<std::string> expected = {
      ".local/bin",
      ".local/bin/kelvora",
      ".local/lib",
      ".local/lib/kelvora",
      version,
      version + "/kelvora",
      ".local/lib/kelvora/current",
      ".local/lib/kelvora/installed-files.txt",
      ".local/share/applications/kelvora.desktop",
      hicolor,
  };
  // Each icon's hicolor folder and the pixel size of the picture in it; the SVG fits every size.
  const std::pair<std::string, int> icons[] = {
      {"32x32", 32}, {"128x128", 128}, {"128x128@2", 256}, {"scalable", 0}};
  for (const auto& [size, pixels] : icons) {
    const std::string picture = hicolor + "/" + size + "/apps/kelvora." + (pixels ? "png" : "svg");
    expected.insert({hicolor + "/" + size, hicolor + "/" + size + "/apps", picture});
    if (pixels == 0) continue;
    SCOPED_TRACE(size);
    EXPECT_EQ(QImage(m_home + QLatin1Char('/') + QString::fromStdString(picture)).size(),
              QSize(pixels, pixels));
  }
  const Tree installed = snapshot(m_home);
  EXPECT_EQ(addedPaths(before, installed), expected);
  // Relative links keep the prefix movable; the launcher goes through current to the version.
  EXPECT_EQ(installed.at(".local/lib/kelvora/current"), "link " + config.version.toStdString());
  EXPECT_EQ(installed.at(".local/bin/kelvora"), "link ../lib/kelvora/current/kelvora");

  const QString entryPath = m_prefix + QStringLiteral("/share/applications/kelvora.desktop");
  const Finished validated =
      run(QStringLiteral("desktop-file-validate"), {entryPath}, m_env, m_dir.path());
  EXPECT_EQ(validated.exitCode, 0);
  EXPECT_EQ(validated.out + validated.err, QString());
  const auto entry = desktopEntry(entryPath);
  EXPECT_EQ(entry.at(QStringLiteral("Name")), config.productName);
  EXPECT_EQ(entry.at(QStringLiteral("Comment")), config.packageDescription);
  EXPECT_EQ(entry.at(QStringLiteral("Icon")), config.packageName);
  const QString program = execProgram(entry.at(QStringLiteral("Exec")));
  EXPECT_EQ(program, m_prefix + QStringLiteral("/bin/kelvora"));

  // The program as the menu starts it, from another folder and with a home of its own.
  const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/.config")));
  QProcessEnvironment programEnv = m_env;
  programEnv.insert(QStringLiteral("HOME"), elsewhere);
  programEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), elsewhere + QStringLiteral("/.config"));
  programEnv.insert(QStringLiteral("XDG_DATA_HOME"), elsewhere + QStringLiteral("/.local/share"));
  programEnv.insert(QStringLiteral("XDG_CACHE_HOME"), elsewhere + QStringLiteral("/.cache"));
  const Finished started = run(program, {QStringLiteral("--version")}, programEnv, elsewhere);
  EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
  EXPECT_EQ(started.out, config.productName + QLatin1Char(' ') + config.version + QLatin1Char('\n'));

  // Something of the user's own in a folder the install created keeps that folder.
  const std::string foreignIcon = hicolor + "/32x32/apps/other.png";
  writeFile(m_home + QLatin1Char('/') + QString::fromStdString(foreignIcon), "png");
  const Finished uninstalled = uninstall();
  EXPECT_EQ(uninstalled.exitCode, 0) << uninstalled.err.toStdString();
  Tree expectedAfter = before;
  for (const std::string& folder : {hicolor, hicolor + "/32x32", hicolor + "/32x32/apps"}) {
    expectedAfter[folder] = "dir";
  }
  expectedAfter[foreignIcon] = fileKind("png");
  EXPECT_EQ(snapshot(m_home), expectedAfter);
}

TEST_F(Install, UninstallWithoutAnInstallationRefusesAndTouchesNothing) {
  writeFile(m_prefix + QStringLiteral("/lib/other/file"), "x");
  const Tree before = snapshot(m_home);
  const Finished uninstalled = uninstall();
  EXPECT_NE(uninstalled.exitCode, 0);
  EXPECT_TRUE(uninstalled.err.contains(QStringLiteral("not installed"))) << uninstalled.err.toStdString();
  EXPECT_EQ(snapshot(m_home), before);
}

}  // namespace
}  // namespace kelvora
