// kelvora-sign-update: signs an update package for the release.
//
//   kelvora-sign-update --secret-key PATH --version 0.1.10 kelvora-0.1.10-linux-x86_64.tar.gz
//
// writes the package's signature beside it (".minisig"). The secret key is a minisign secret key
// file (unencrypted, as "minisign -G -W" writes it) kept outside the repository, readable only by
// the one who signs.
#include "update_signing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

int fail(const QString& message) {
  std::fprintf(stderr, "kelvora-sign-update: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  QString keyPath;
  QString version;
  QString package;
  while (!args.isEmpty()) {
    const QString arg = args.takeFirst();
    if (arg == QLatin1String("--secret-key") && !args.isEmpty()) {
      keyPath = args.takeFirst();
    } else if (arg == QLatin1String("--version") && !args.isEmpty()) {
      version = args.takeFirst();
    } else if (!arg.startsWith(QLatin1String("--")) && package.isEmpty()) {
      package = arg;
    } else {
      return fail(QStringLiteral("usage: kelvora-sign-update --secret-key PATH --version VERSION "
                                 "PACKAGE"));
    }
  }
  if (keyPath.isEmpty() || version.isEmpty() || package.isEmpty()) {
    return fail(QStringLiteral("usage: kelvora-sign-update --secret-key PATH --version VERSION "
                               "PACKAGE"));
  }
  QFile keyFile(keyPath);
  if (!keyFile.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + keyPath);
  const QByteArray keyText = keyFile.readAll();
  QString error;
  const auto key = kelvora::readSecretKeyFile(keyText, &error);
  if (!key) return fail(error);
  const auto hash = kelvora::hashFile(package);
  if (!hash) return fail(QStringLiteral("cannot read ") + package);
  const QByteArray comment = kelvora::packageComment(
      QDateTime::currentSecsSinceEpoch(), QFileInfo(package).fileName(), version);
  QFile out(package + QStringLiteral(".minisig"));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(kelvora::signatureFileText(*key, *hash, comment)) < 0 || !out.flush()) {
    return fail(QStringLiteral("cannot write ") + out.fileName());
  }
  return 0;
}
