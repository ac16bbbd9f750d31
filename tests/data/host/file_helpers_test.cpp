// Saving a file through the host's save dialog (or into the downloads folder without a host),
// revealing it, and opening a web address.
#include "data/host/file_helpers.h"

#include "support/await_call.h"
#include "support/fake_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::awaitCall;
using test::FakeHost;

const FileFilter kPdf{QStringLiteral("PDF"), {QStringLiteral("pdf")}};

// Turns the callback of saveFile into a return value. The result has two layers: an error if the
// save failed, and otherwise a SavedPath, which is nullopt when the user cancelled and an empty
// string when the file was saved but there is no path to show.
HostResult<SavedPath> save(const FileHelpers& files, const QString& name,
                           const FileContents& contents) {
  return awaitCall<HostResult<SavedPath>>([&](HostCallback<SavedPath> done) {
    files.saveFile(name, contents, kPdf, std::move(done));
  });
}

// A file that cannot be opened reads as empty, so a missing file fails the comparisons below,
// which expect some content.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SaveFile, InsideTheHostTextIsWrittenAsTextAndBytesAsBytes) {
  FakeHost host;
  const FileHelpers files(&host);
  host.dialogAnswer = QStringLiteral("/home/u/Results.pdf");

  // The explicit length of 6 matters: the data holds a zero byte, at which a plain C string would
  // end after "%PDF".
  const HostResult<SavedPath> bytes = save(files, QStringLiteral("Results.pdf"), QByteArray("%PDF\x00\x01", 6));
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes.value(), QStringLiteral("/home/u/Results.pdf"));
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("fileSaveDialog"), QStringLiteral("fileWrite")}));
  EXPECT_EQ(host.files.value(QStringLiteral("/home/u/Results.pdf")), QByteArray("%PDF\x00\x01", 6));

  host.calls.clear();
  // The type of the contents picks the host call: a QByteArray goes to fileWrite and a QString to
  // fileWriteText, which stores UTF-8. The path comes from the dialog's answer and not from the
  // suggested name, so this save replaces the file written above.
  const HostResult<SavedPath> text = save(files, QStringLiteral("Reëls.kvrules"), QStringLiteral("Reëls"));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(host.calls,
            (QStringList{QStringLiteral("fileSaveDialog"), QStringLiteral("fileWriteText")}));
  EXPECT_EQ(host.files.value(QStringLiteral("/home/u/Results.pdf")), QStringLiteral("Reëls").toUtf8());
}

// Cancelling is a success without a path, not an error, and the write call must not be reached.
TEST(SaveFile, ACancelledDialogWritesNothing) {
  FakeHost host;
  host.dialogAnswer = std::nullopt;
  const HostResult<SavedPath> saved = save(FileHelpers(&host), QStringLiteral("Results.pdf"), QByteArray("x"));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value(), std::nullopt);
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("fileSaveDialog")});
}

// The two steps fail in turn, the dialog and then the write. In both cases the host's own error
// text must arrive unchanged and no file may be left behind.
TEST(SaveFile, TheHostsFailureIsPassedOn) {
  for (const char* failing : {"fileSaveDialog", "fileWrite"}) {
    FakeHost host;
    host.dialogAnswer = QStringLiteral("/home/u/Results.pdf");
    host.failing.insert(QString::fromLatin1(failing));
    const HostResult<SavedPath> saved = save(FileHelpers(&host), QStringLiteral("Results.pdf"), QByteArray("x"));
    ASSERT_FALSE(saved.ok()) << failing;
    EXPECT_EQ(saved.error(), QString::fromLatin1(failing) + QStringLiteral(" failed"));
    EXPECT_TRUE(host.files.isEmpty());
  }
}

TEST(SaveFile, WithoutTheHostTheFileGoesToTheDownloadsFolder) {
  QTemporaryDir downloads;
  ASSERT_TRUE(downloads.isValid());
  const QDir folder(downloads.path());
  // A null host selects the fallback, and the second argument sends its files to a temporary
  // folder.
  const FileHelpers files(nullptr, downloads.path());

  const HostResult<SavedPath> first = save(files, QStringLiteral("Results.pdf"), QByteArray("one"));
  ASSERT_TRUE(first.ok()) << first.error().toStdString();
  EXPECT_EQ(first.value(), QString());  // never null: nothing to show in a folder
  EXPECT_EQ(readAll(folder.filePath(QStringLiteral("Results.pdf"))), QByteArray("one"));

  // A second download of the same name keeps the first file.
  ASSERT_TRUE(save(files, QStringLiteral("Results.pdf"), QStringLiteral("two")).ok());
  EXPECT_EQ(readAll(folder.filePath(QStringLiteral("Results.pdf"))), QByteArray("one"));
  // The counter goes in front of the extension, so the copy remains a PDF by name.
  EXPECT_EQ(readAll(folder.filePath(QStringLiteral("Results (1).pdf"))), QByteArray("two"));

  // A name that carries a path does not choose the folder.
  ASSERT_TRUE(save(files, QStringLiteral("../../escape.pdf"), QByteArray("x")).ok());
  // Only the last part of "../../escape.pdf" is used, so the file lands in the downloads folder
  // itself.
  EXPECT_TRUE(folder.exists(QStringLiteral("escape.pdf")));

  // Nothing follows the slash, so there is no file name to save under and the save must fail.
  const HostResult<SavedPath> nameless = save(files, QStringLiteral("dir/"), QByteArray("x"));
  EXPECT_FALSE(nameless.ok());
}

// Revealing is a courtesy after a save, so having nothing to reveal is a success. An empty path,
// which is what a save without the host returns, must not reach the host at all.
TEST(RevealInFolder, OnlyANonEmptyPathInsideTheHost) {
  FakeHost host;
  const FileHelpers files(&host);
  EXPECT_TRUE(awaitCall<HostResult<HostDone>>([&](HostCallback<HostDone> done) {
                files.revealInFolder(QString(), std::move(done));
              }).ok());
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_TRUE(awaitCall<HostResult<HostDone>>([&](HostCallback<HostDone> done) {
                files.revealInFolder(QStringLiteral("/home/u/Results.pdf"), std::move(done));
              }).ok());
  EXPECT_EQ(host.revealedPaths, QStringList{QStringLiteral("/home/u/Results.pdf")});
  // Without the host there is nothing to reveal with, and no failure.
  EXPECT_TRUE(awaitCall<HostResult<HostDone>>([](HostCallback<HostDone> done) {
                FileHelpers(nullptr).revealInFolder(QStringLiteral("/home/u/Results.pdf"),
                                                    std::move(done));
              }).ok());
}

// Unlike revealing, opening an address has to report when it did not happen: it fails both when
// the host's opener fails and when there is no host.
TEST(OpenExternalUrl, ThroughTheHostsOpener) {
  const QString address = QStringLiteral("https://kelvora.example.org/c/vaal-1");
  FakeHost host;
  const FileHelpers files(&host);
  EXPECT_TRUE(awaitCall<HostResult<HostDone>>([&](HostCallback<HostDone> done) {
                files.openExternalUrl(address, std::move(done));
              }).ok());
  EXPECT_EQ(host.openedUrls, QStringList{address});
  host.failing.insert(QStringLiteral("urlOpen"));
  EXPECT_FALSE(awaitCall<HostResult<HostDone>>([&](HostCallback<HostDone> done) {
                 files.openExternalUrl(address, std::move(done));
               }).ok());
  EXPECT_FALSE(awaitCall<HostResult<HostDone>>([&](HostCallback<HostDone> done) {
                 FileHelpers(nullptr).openExternalUrl(address, std::move(done));
               }).ok());
}

}  // namespace
}  // namespace kelvora
