#include "src/desktop_identity.h"

#include <QApplication>
#include <QCommandLineParser>

namespace kelvora {

namespace {
constexpr char kIconResourceFolder[] = ":/kelvora/";
}  // namespace

QIcon applicationIcon(const AppConfig& config) {
  QIcon icon;
  for (const QString& file : config.icons) {
    // The .ico and .icns files serve other systems' bundles.
    if (file.endsWith(QStringLiteral(".png"))) icon.addFile(QLatin1String(kIconResourceFolder) + file);
  }
  return icon;
}

StartOptions applyDesktopIdentity(QApplication& app, const AppConfig& config) {
  // Matches the installed kelvora.desktop, so the desktop shows its icon for the window.
  QGuiApplication::setDesktopFileName(config.packageName);

  QCommandLineParser parser;
  parser.setApplicationDescription(config.packageDescription);
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption smokeCheck(QStringLiteral("smoke-check"));
  smokeCheck.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(smokeCheck);
  parser.process(app);
  StartOptions options;
  options.smokeCheck = parser.isSet(smokeCheck);
  return options;
}

}  // namespace kelvora
