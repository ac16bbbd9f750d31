/*
 * Checks the configured icon list against three things: the files in the source tree, the images
 * compiled in as resources, and the sizes the built application icon offers. The expected sizes
 * come from the file names, so a wrongly scaled image fails.
 */
#include "src/desktop_identity.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace kelvora {
namespace {

TEST(ApplicationIcon, EveryConfiguredIconExistsAndEachPngIsCompiledInAtTheSizeItsNameSays) {
  const AppConfig config = buildAppConfig();
  const QDir sourceRoot(QDir::cleanPath(QStringLiteral(KELVORA_FIXTURES_DIR "/../..")));
  // "128x128@2x.png" is the 128 pixel icon for screens of twice the density.
  const QRegularExpression sized(QStringLiteral("(\\d+)x\\1(@2x)?\\.png$"));
  QList<QSize> sizes;
  for (const QString& file : config.icons) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(QFile::exists(sourceRoot.filePath(file)));
    // Icons in other formats only have to exist in the source tree.
    if (!file.endsWith(QStringLiteral(".png"))) continue;
    const QRegularExpressionMatch match = sized.match(file);
    ASSERT_TRUE(match.hasMatch());
    const int pixels = match.captured(1).toInt() * (match.hasCaptured(2) ? 2 : 1);
    EXPECT_EQ(QImage(QStringLiteral(":/kelvora/") + file).size(), QSize(pixels, pixels));
    sizes.append(QSize(pixels, pixels));
  }
  // The lists are compared in order, so the icon must report its sizes in the order of the
  // configured PNG files.
  EXPECT_EQ(applicationIcon(config).availableSizes(), sizes);
}

}  // namespace
}  // namespace kelvora
