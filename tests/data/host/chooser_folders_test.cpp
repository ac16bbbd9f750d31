// Where the file choosers open: the kind's last folder, else documents, else home; never the
// program's working folder.
#include "data/host/chooser_folders.h"
#include "data/host/key_value_storage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// The folder for this filter is stored under its extension, "pdf", as the JSON in the cases below
// shows.
const FileFilter kPdfFiles{QStringLiteral("PDF"), {QStringLiteral("pdf")}};
const FileFilter kRulesFiles{QStringLiteral("Kelvora"),
                             {QStringLiteral("kvrules"), QStringLiteral("json")}};

// GoogleTest builds a new fixture for each test, so every test starts with four real folders and
// an empty storage. The names "geen" and "ook-geen" used below are deliberately not created and
// stand for folders that do not exist.
class ChooserFoldersTest : public ::testing::Test {
 protected:
  ChooserFoldersTest() {
    for (const char* name : {"Dokumente", "tuis", "uitslae", "reels"})
      QDir(root.path()).mkdir(QString::fromLatin1(name));
  }
  QString folder(const char* name) const { return root.filePath(QString::fromLatin1(name)); }

  QTemporaryDir root;
  MemoryKeyValueStorage storage;
};

// A remembered folder is used only if it belongs to the same kind, is absolute and still exists;
// otherwise the search moves on to documents and then home. A relative path would depend on the
// working folder, and an entry that cannot be parsed counts as nothing remembered.
TEST_F(ChooserFoldersTest, StartsInTheKindsLastFolderElseDocumentsElseHome) {
  const QString pdfs = folder("uitslae");
  const struct {
    const char* name;
    std::optional<QString> stored;
    bool documentsExist;
    QString expected;
  } cases[] = {
      {"nothing chosen yet", std::nullopt, true, folder("Dokumente")},
      {"no documents folder", std::nullopt, false, folder("tuis")},
      {"the last PDF folder", QStringLiteral(R"({"pdf":"%1"})").arg(pdfs), true, pdfs},
      {"only another kind's folder", QStringLiteral(R"({"kvrules":"%1"})").arg(pdfs), true,
       folder("Dokumente")},
      {"a remembered folder since removed", QStringLiteral(R"({"pdf":"%1/weg"})").arg(pdfs), true,
       folder("Dokumente")},
      {"a relative folder", QStringLiteral(R"({"pdf":"uitslae"})"), true, folder("Dokumente")},
      {"an unreadable entry", QStringLiteral("{pdf"), false, folder("tuis")},
  };
  for (const auto& c : cases) {
    // Each case has its own storage, so an entry from one case cannot answer for the next.
    MemoryKeyValueStorage stored;
    if (c.stored) stored.setItem(kChooserFoldersKey, *c.stored);
    const QString documents = c.documentsExist ? folder("Dokumente") : folder("geen");
    const ChooserFolders folders(stored, {documents, folder("tuis")});
    EXPECT_EQ(folders.startFolder(kPdfFiles), c.expected) << c.name;
  }
}

TEST_F(ChooserFoldersTest, RemembersEachKindFromRunToRun) {
  {
    // The first instance is gone before nextRun is made, so the storage alone carries the folders
    // over.
    ChooserFolders folders(storage, {folder("Dokumente"), folder("tuis")});
    // remember() takes the path of the chosen file and keeps its folder. The file itself does not
    // exist here and does not need to.
    folders.remember(kPdfFiles, folder("uitslae") + QStringLiteral("/Vaal - Spanuitslae.pdf"));
    folders.remember(kRulesFiles, folder("reels") + QStringLiteral("/Senior 2025.kvrules"));
  }
  const ChooserFolders nextRun(storage, {folder("Dokumente"), folder("tuis")});
  EXPECT_EQ(nextRun.startFolder(kPdfFiles), folder("uitslae"));
  EXPECT_EQ(nextRun.startFolder(kRulesFiles), folder("reels"));
  EXPECT_EQ(nextRun.startFolder({QStringLiteral("Excel"), {QStringLiteral("xlsx")}}),
            folder("Dokumente"));
}

TEST_F(ChooserFoldersTest, NeverFallsBackToTheWorkingFolder) {
  const QString working = QDir::currentPath();
  // Neither the documents nor the home folder exists, yet the answer must be an existing folder
  // other than the working one.
  const ChooserFolders folders(storage, {folder("geen"), folder("ook-geen")});
  EXPECT_NE(folders.startFolder(kPdfFiles), working);
  EXPECT_TRUE(QDir(folders.startFolder(kPdfFiles)).exists());
}

}  // namespace
}  // namespace kelvora
