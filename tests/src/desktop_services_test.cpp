// The real save dialog (offscreen) and the file manager's D-Bus interface, played by this test on
// the private session bus that scripts/with-keyring starts.
#include "data/host/key_value_storage.h"
#include "src/desktop_opener.h"
#include "src/save_dialog.h"
#include "support/ui/toolkit_words.h"
#include "ui/texts/text_catalogue.h"
#include "ui/texts/toolkit_language.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace kelvora {
namespace {

// Answers ShowItems(as uris, s startupId) and remembers the URIs.
class FakeFileManager : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Returning false leaves a message unhandled, so a call with another name or argument count is
  // neither recorded nor answered with the success reply.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("ShowItems") || message.arguments().size() != 2) {
      return false;
    }
    shown.append(message.arguments().front().toStringList());
    connection.send(message.createReply());
    return true;
  }
  QStringList shown;
};

// The save dialog does not hand out its widget, so the tests look for a visible file dialog among
// the application's top-level windows.
QFileDialog* openFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
      return dialog;
  }
  return nullptr;
}

// Opens the dialog, lets act answer it, and gives what the dialog reported.
std::optional<QString> askAndAnswer(const std::function<void(QFileDialog&)>& act,
                                    ChooserFolders* given = nullptr) {
  // The storage and the folders made from it serve only a call without given folders. A test that
  // wants one dialog to remember the folder of the one before must pass its own.
  MemoryKeyValueStorage storage;
  ChooserFolders ownFolders(storage);
  NativeSaveDialog saveDialog(given ? *given : ownFolders, [] { return nullptr; });
  // The outer optional tells whether the callback has run, the inner one holds the picked path or
  // null for a cancelled dialog.
  std::optional<std::optional<QString>> answer;
  saveDialog.ask(QStringLiteral("Uitslae Dag 1.pdf"),
                 {QStringLiteral("PDF"), {QStringLiteral("pdf")}},
                 [&answer](std::optional<QString> path) { answer = path; });
  QFileDialog* dialog = openFileDialog();
  EXPECT_NE(dialog, nullptr);
  // Stops before the null pointer is used; the failure is already recorded by the line above.
  if (!dialog) return std::nullopt;
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("pdf"));
  act(*dialog);
  // The answer may come on a later turn of the event loop, so up to 50 rounds are run before the
  // wait is given up.
  for (int i = 0; i < 50 && !answer; ++i) QApplication::processEvents();
  EXPECT_TRUE(answer.has_value());
  // No answer and a cancelled dialog both come out as null here; the expectation above is what
  // tells them apart.
  return answer.value_or(std::nullopt);
}

TEST(NativeSaveDialog, AnswersThePickedPathOrNullWhenCancelled) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("Uitslae Dag 1.pdf"));
  EXPECT_EQ(askAndAnswer([&](QFileDialog& dialog) {
              dialog.setDirectory(dir.path());
              dialog.selectFile(target);
              // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
              // so the file dialog's own version still runs.
              static_cast<QDialog&>(dialog).accept();
            }),
            target);
  EXPECT_EQ(askAndAnswer([](QFileDialog& dialog) { dialog.reject(); }), std::nullopt);
}

TEST(NativeSaveDialog, OpensInTheFolderOfTheLastFileOfItsKind) {
  QTemporaryDir documents;
  QTemporaryDir chosen;
  MemoryKeyValueStorage storage;
  // Both default folders are the same one, so the first dialog must open there whichever of them
  // it uses.
  ChooserFolders folders(storage, {documents.path(), documents.path()});
  std::vector<QString> openedIn;
  const auto pick = [&](QFileDialog& dialog) {
    openedIn.push_back(dialog.directory().absolutePath());
    dialog.setDirectory(chosen.path());
    dialog.selectFile(chosen.filePath(QStringLiteral("Uitslae Dag 1.pdf")));
    static_cast<QDialog&>(dialog).accept();
  };
  askAndAnswer(pick, &folders);
  askAndAnswer(pick, &folders);
  // The first dialog opens in the default folder and picks a file in the other one; the second
  // must then open where that file was picked.
  EXPECT_EQ(openedIn, (std::vector<QString>{documents.path(), chosen.path()}));
}

TEST(NativeSaveDialog, SpeaksTheInterfaceLanguage) {
  ToolkitLanguage toolkit(*qApp);
  toolkit.apply(Language::af);
  askAndAnswer([](QFileDialog& dialog) {
    // An empty list means that no English toolkit text was found in the dialog.
    EXPECT_EQ(test::qtEnglishLeft(dialog), QStringList());
    EXPECT_EQ(dialog.windowTitle(), catalogueText(TextKey::qtSaveAs, Language::af));
    dialog.reject();
  });
}

TEST(NativeSaveDialog, KeepsItsHistoryInTheTestsOwnFoldersOnly) {
  // The dialog's history and every setting go to the configuration folder; a test run has its own.
  const QString ownRoot = QDir(QDir::tempPath()).canonicalPath() + QStringLiteral("/kelvora-test-");
  for (const auto location :
       {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
        QStandardPaths::GenericCacheLocation}) {
    // Both sides are canonical, so a temporary folder reached through a symbolic link still
    // compares equal. A folder that does not exist gives an empty path, which fails the check
    // below.
    const QString folder = QFileInfo(QStandardPaths::writableLocation(location)).canonicalFilePath();
    EXPECT_TRUE(folder.startsWith(ownRoot)) << folder.toStdString();
  }
}

TEST(SystemOpener, RevealAsksTheFileManagerOverDBus) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected())
      << "no D-Bus session bus: run the tests through scripts/with-keyring";
  FakeFileManager manager;
  // The object is registered before the service name is taken, so whoever sees the name also finds
  // an object to answer.
  ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

  SystemOpener opener;
  std::optional<std::optional<QString>> answer;
  QEventLoop loop;
  opener.reveal({QStringLiteral("/media/usb/Uitslae Dag 1.pdf")},
                [&](std::optional<QString> error) {
                  answer = error;
                  loop.quit();
                });
  // Ends the wait after ten seconds if no reply comes, so the test fails at the check on the
  // answer instead of hanging.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  // The callback may already have run inside reveal(). Its quit() would then have come before
  // exec() and had no effect, so the loop starts only while the answer is open.
  if (!answer) loop.exec();

  // The name and the object are given back before the ASSERT, which returns from the test on
  // failure and would skip these lines.
  bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
  bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  ASSERT_TRUE(answer.has_value());
  // An answer that holds null means the reveal reported no error.
  EXPECT_FALSE(answer->has_value());
  // The path must arrive as a file URI with its spaces written as %20.
  EXPECT_EQ(manager.shown, QStringList{QStringLiteral("file:///media/usb/Uitslae%20Dag%201.pdf")});
}

}  // namespace
}  // namespace kelvora
