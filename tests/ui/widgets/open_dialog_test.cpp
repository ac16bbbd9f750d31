// The toolkit's open chooser, offscreen, and the fake that screens' tests use in its place: both
// answer the chosen file or nothing, once, and never from inside open().
#include "support/fake_open_dialog.h"
#include "ui/widgets/open_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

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
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  NativeOpenDialog chooser([] { return nullptr; });
  const FileFilter filter{QStringLiteral("Excel"), {QStringLiteral("xlsx"), QStringLiteral("xlsm")}};
  for (const bool choose : {true, false}) {
    std::vector<std::optional<QString>> answers;
    chooser.open(filter, [&](std::optional<QString> path) { answers.push_back(path); });
    EXPECT_TRUE(answers.empty()) << "the chooser answers later, never from open()";
    QFileDialog* dialog = openChooser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Excel (*.xlsx *.xlsm)")});
    if (choose) {
      dialog->setDirectory(dir.path());
      dialog->selectFile(workbook);
      static_cast<QDialog*>(dialog)->accept();
    } else {
      dialog->reject();
    }
    for (int i = 0; i < 50 && answers.empty(); ++i) QApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), choose ? std::optional(workbook) : std::nullopt);
  }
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
    EXPECT_EQ(answers, std::vector<std::optional<QString>>{answer});
  }
  EXPECT_EQ(chooser.offered.size(), 2u);
  EXPECT_EQ(chooser.offered.front().extensions, QStringList{QStringLiteral("kvrules")});
}

}  // namespace
}  // namespace kelvora
