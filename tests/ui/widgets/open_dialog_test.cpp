// The toolkit's open chooser, offscreen, and the fake that screens' tests use in its place: both
// answer the chosen file or nothing, once, and never from inside open().
#include "ui/widgets/open_dialog.h"
#include "data/host/key_value_storage.h"
#include "support/fake_open_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Finds the chooser among the application's windows, since open() does not return it. Hidden
// dialogs are passed over, so one that has been closed but still exists is not taken for the open
// one.
QFileDialog* openChooser() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

TEST(NativeOpenDialog, AnswersTheChosenFileOrNothingWhenCancelled) {
  QTemporaryDir dir;
  const QString workbook = dir.filePath(QStringLiteral("Uitslae 2026.xlsm"));
  QFile file(workbook);
  // An empty file is enough, but it must exist: a dialog in ExistingFile mode does not accept a
  // name without a file.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  MemoryKeyValueStorage storage;
  ChooserFolders folders(storage);
  NativeOpenDialog chooser(folders, [] { return nullptr; });
  const FileFilter filter{QStringLiteral("Excel"), {QStringLiteral("xlsx"), QStringLiteral("xlsm")}};
  // The same chooser opens twice, so the second turn also shows that it can be used again after an
  // answer.
  for (const bool choose : {true, false}) {
    std::vector<std::optional<QString>> answers;
    chooser.open(filter, [&](std::optional<QString> path) { answers.push_back(path); });
    EXPECT_TRUE(answers.empty()) << "the chooser answers later, never from open()";
    QFileDialog* dialog = openChooser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // The filter's name and extensions are joined into one entry in Qt's form, each extension with
    // "*." before it.
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Excel (*.xlsx *.xlsm)")});
    if (choose) {
      dialog->setDirectory(dir.path());
      dialog->selectFile(workbook);
      // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
      // through the base class still runs the file dialog's own version.
      static_cast<QDialog*>(dialog)->accept();
    } else {
      dialog->reject();
    }
    // The answer comes through the event loop. Fifty rounds at most, so a chooser that does not
    // answer fails the check below and does not hang the test.
    for (int i = 0; i < 50 && answers.empty(); ++i) QApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), choose ? std::optional(workbook) : std::nullopt);
  }
}

TEST(NativeOpenDialog, OpensWhereTheLastFileOfItsKindWasChosenElseInDocuments) {
  QTemporaryDir root;
  const QString documents = root.filePath(QStringLiteral("Dokumente"));
  const QString workbooks = root.filePath(QStringLiteral("werkboeke"));
  QDir().mkpath(documents);
  QDir().mkpath(workbooks);
  const QString workbook = workbooks + QStringLiteral("/Vaal.xlsx");
  QFile file(workbook);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  MemoryKeyValueStorage storage;
  // The folders to start from, in order of preference. The documents folder exists, so the
  // expectations below name it and not the root.
  ChooserFolders folders(storage, {documents, root.path()});
  const FileFilter excel{QStringLiteral("Excel"), {QStringLiteral("xlsx")}};
  const FileFilter rules{QStringLiteral("Kelvora"), {QStringLiteral("kvrules")}};
  // Each screen has a chooser of its own; the folders are the run's.
  const auto openedIn = [&](const FileFilter& filter, const std::optional<QString>& choose) {
    // The chooser lasts for one call, so a remembered folder can reach the next call through the
    // shared folders alone.
    NativeOpenDialog chooser(folders, [] { return nullptr; });
    bool answered = false;
    chooser.open(filter, [&](std::optional<QString>) { answered = true; });
    QFileDialog* dialog = openChooser();
    // An empty answer makes the caller's comparison fail, where using a null dialog would crash
    // the test.
    if (!dialog) return QString();
    // Read before the choice below moves the dialog to another folder.
    const QString folder = dialog->directory().absolutePath();
    if (choose) {
      dialog->setDirectory(QFileInfo(*choose).absolutePath());
      dialog->selectFile(*choose);
      static_cast<QDialog*>(dialog)->accept();
    } else {
      dialog->reject();
    }
    // Wait for the answer here, because the callback writes to a local variable that is gone after
    // the return.
    for (int i = 0; i < 50 && !answered; ++i) QApplication::processEvents();
    return folder;
  };
  // The order of these four calls matters. The first is cancelled and remembers nothing, so the
  // second still opens in the documents. That one chooses a workbook, so the third opens in its
  // folder. The last asks for another kind of file and starts in the documents again.
  EXPECT_EQ(openedIn(excel, std::nullopt), documents);
  EXPECT_EQ(openedIn(excel, workbook), documents);
  EXPECT_EQ(openedIn(excel, std::nullopt), workbooks);
  EXPECT_EQ(openedIn(rules, std::nullopt), documents);
}

TEST(FakeOpenDialog, AnswersLikeTheRealChooser) {
  test::FakeOpenDialog chooser;
  const FileFilter filter{QStringLiteral("Kelvora rules"), {QStringLiteral("kvrules")}};
  for (const std::optional<QString>& answer : {std::optional(QStringLiteral("/tmp/Senior.kvrules")),
                                               std::optional<QString>()}) {
    chooser.answer = answer;
    std::vector<std::optional<QString>> answers;
    chooser.open(filter, [&](std::optional<QString> path) { answers.push_back(path); });
    EXPECT_TRUE(answers.empty());
    for (int i = 0; i < 50 && answers.empty(); ++i) QApplication::processEvents();
    // Compares the whole list, so a second answer would fail as well as a wrong one.
    EXPECT_EQ(answers, std::vector<std::optional<QString>>{answer});
  }
  // The fake keeps the filter of every opening, cancelled or not, for tests to look at.
  EXPECT_EQ(chooser.offered.size(), 2u);
  EXPECT_EQ(chooser.offered.front().extensions, QStringList{QStringLiteral("kvrules")});
}

}  // namespace
}  // namespace kelvora
