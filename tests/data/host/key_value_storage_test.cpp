/*
 * Exercises FileKeyValueStorage against real files in a temporary folder. Values have to outlive
 * the instance that wrote them, a file that cannot be read has to be kept under another name, and
 * a failed write must leave the earlier value in place. Tests look at the file through a second
 * instance or through its raw bytes, since the first instance could answer from memory.
 */
#include "data/host/key_value_storage.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelvora {
namespace {

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that; a failure leaves this helper but not the test that
// called it.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class FileStorage : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The "config" folder does not exist at first, so the first write has to create it.
  QString path() const { return dir.filePath(QStringLiteral("config/local-storage.json")); }
};

TEST_F(FileStorage, KeepsValuesAcrossInstancesAndCreatesItsFolder) {
  {
    FileKeyValueStorage storage(path());
    EXPECT_FALSE(storage.getItem(QStringLiteral("kelvora.lang")));
    ASSERT_TRUE(storage.setItem(QStringLiteral("kelvora.lang"), QStringLiteral("en")));
    ASSERT_TRUE(storage.setItem(QStringLiteral("kelvora.theme"), QStringLiteral("dark")));
    // This value is JSON itself, with quotes and a non-ASCII letter, and must come back unchanged
    // from inside the storage's own JSON file.
    ASSERT_TRUE(
        storage.setItem(QStringLiteral("kelvora.publish"),
                        QStringLiteral("{\"siteUrl\":\"https://x.test\",\"naam\":\"Ré\"}")));
    ASSERT_TRUE(storage.removeItem(QStringLiteral("kelvora.theme")));
    // Removing a key that was never set counts as success.
    ASSERT_TRUE(storage.removeItem(QStringLiteral("never.set")));
  }
  FileKeyValueStorage again(path());
  EXPECT_EQ(again.getItem(QStringLiteral("kelvora.lang")), QStringLiteral("en"));
  EXPECT_FALSE(again.getItem(QStringLiteral("kelvora.theme")));
  EXPECT_EQ(again.getItem(QStringLiteral("kelvora.publish")),
            QStringLiteral("{\"siteUrl\":\"https://x.test\",\"naam\":\"Ré\"}"));
  EXPECT_TRUE(again.setAsidePath().isEmpty());
}

TEST_F(FileStorage, UnreadableFileIsMovedAsideNotOverwritten) {
  // Broken JSON, two valid documents that are not objects, and bytes that are not UTF-8.
  const QList<QByteArray> unreadable = {"{not json", "[1,2]", "\"text\"", "\xff\xfe{}"};
  for (const QByteArray& bytes : unreadable) {
    // Clears what the previous round left, including its set-aside file. The folder is then made
    // again by hand, as writeAll does not create one.
    QDir(dir.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
    writeAll(path(), bytes);

    FileKeyValueStorage storage(path());
    EXPECT_FALSE(storage.getItem(QStringLiteral("kelvora.lang"))) << bytes.constData();
    ASSERT_FALSE(storage.setAsidePath().isEmpty()) << bytes.constData();
    EXPECT_EQ(fileBytes(storage.setAsidePath()), bytes);
    ASSERT_TRUE(storage.setItem(QStringLiteral("kelvora.lang"), QStringLiteral("af")));
    // The first write after the move creates a new file and must leave the set-aside bytes alone.
    EXPECT_EQ(fileBytes(storage.setAsidePath()), bytes);
    EXPECT_EQ(FileKeyValueStorage(path()).getItem(QStringLiteral("kelvora.lang")),
              QStringLiteral("af"));
  }
}

TEST_F(FileStorage, FailedWriteKeepsTheOldValue) {
  FileKeyValueStorage storage(path());
  ASSERT_TRUE(storage.setItem(QStringLiteral("kelvora.lang"), QStringLiteral("en")));
  // A plain file where the folder was makes every later write fail.
  ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("config"))).removeRecursively());
  writeAll(dir.filePath(QStringLiteral("config")), "not a folder");

  EXPECT_FALSE(storage.setItem(QStringLiteral("kelvora.lang"), QStringLiteral("af")));
  EXPECT_FALSE(storage.removeItem(QStringLiteral("kelvora.lang")));
  // The file is gone by now, so "en" comes from memory: a change that could not be written must
  // not show up there either.
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.lang")), QStringLiteral("en"));
}

}  // namespace
}  // namespace kelvora
