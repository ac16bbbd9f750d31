// The rule-set library offscreen over the run's services: import with its id clashes and errors,
// duplicate, delete, the editor's automatic save (and none for merely opening), what reaches the
// reference server for an admin and a scorer, and pictures of the list and the editor.
#include "ui/screens/rules/rule_set_library_screen.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/rules_file.h"
#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/fake_open_dialog.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "ui/screens/rules/rules_editor.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace kelvora {
namespace {

using test::ReferenceServer;
using test::Role;
using test::ServicesHarness;
using test::waitFor;

// Drives the library screen with real clicks and keys over a harness of services, then checks the
// screen's rows, its library, the set open in the editor and the server's revision. Writes finish
// asynchronously, so a test acts, waits until reads and the write queue are done, and then looks.
// The automatic save runs on the harness's clock, so it comes due when a test advances that clock.
// The server tests build on the same fixture and log in after the screen is up; the picture test
// makes its own screens.
const RuleSet& bankRules() { return builtInRuleSets().front(); }

class LibraryTest : public ::testing::Test {
 protected:
  // The raw dialog pointer is taken before the move, because the unique_ptr is empty afterwards
  // and tests still have to set the dialog's answer.
  LibraryTest() {
    services->language().setLang(Language::en);
    screen = std::make_unique<RuleSetLibraryScreen>(*services);
    auto dialog = std::make_unique<test::FakeOpenDialog>();
    openDialog = dialog.get();
    screen->setOpenDialog(std::move(dialog));
    screen->resize(1024, 700);
    screen->show();
    settle();
  }

  // The screen's reads and the queue's writes are done.
  void settle() {
    // Both conditions count: the screen can have finished reading while a write is still queued. A
    // timeout is recorded as a failure and ends this helper, but not the test that called it.
    ASSERT_TRUE(waitFor([&] { return !screen->isLoading() && services->queue().isIdle(); }));
  }

  // Writes the text to a file of its own (set-1.kvrules, set-2.kvrules and so on), makes it the
  // chooser's answer and clicks Import. The wait ends when the library has grown or an error
  // shows, so the helper serves accepted and refused files alike.
  void importText(const QByteArray& text) {
    const QString path = folder.filePath(QStringLiteral("set-%1.kvrules").arg(++files));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    openDialog->answer = path;
    // Taken before the click, since growth is measured against it.
    const std::size_t before = screen->library().size();
    QTest::mouseClick(screen->importButton(), Qt::LeftButton);
    // The chooser answers on the next turn; a refused file is refused right then.
    QApplication::processEvents();
    waitFor([&] { return screen->library().size() > before || !screen->errorLabel()->isHidden(); });
    settle();
  }

  // Returns a reference into the screen's rows, so look the row up again after the library
  // changes. An unknown id records a failure and falls back to the first row, because some
  // reference has to be returned.
  const RuleSetLibraryScreen::Row& rowOf(const std::string& id) {
    for (const auto& row : screen->rows())
      if (row.id == id) return row;
    ADD_FAILURE() << "no row " << id;
    return screen->rows().front();
  }

  // Types into the editor's name field, as a user would.
  void typeName(const QString& text) {
    for (QLineEdit* field : screen->editor()->findChildren<QLineEdit*>()) {
      // The visibility check passes over a Name field that is not showing within the screen.
      if (field->accessibleName() != QStringLiteral("Name") || !field->isVisibleTo(screen.get())) continue;
      field->setFocus();
      // End puts the cursor behind the present text, so typing appends: " A" turns "... (copy)"
      // into "... (copy) A".
      QTest::keyClick(field, Qt::Key_End);
      QTest::keyClicks(field, text);
      return;
    }
    ADD_FAILURE() << "no name field";
  }

  // Declared before the screen, so it is destroyed after it; the screen works on these services
  // until its end.
  ServicesHarness services;
  std::unique_ptr<RuleSetLibraryScreen> screen;
  // Not owned: the unique_ptr was handed to the screen.
  test::FakeOpenDialog* openDialog = nullptr;
  QTemporaryDir folder;
  int files = 0;
};

TEST_F(LibraryTest, BuiltInsComeFirstWithoutEditOrDelete) {
  const auto& builtIns = builtInRuleSets();
  // Nothing has been imported yet, so the rows are exactly the built-in sets, in the same order.
  ASSERT_EQ(screen->rows().size(), builtIns.size());
  for (std::size_t i = 0; i < builtIns.size(); ++i) {
    const auto& row = screen->rows()[i];
    EXPECT_EQ(row.id, builtIns[i].id);
    EXPECT_EQ(row.edit, nullptr);
    EXPECT_EQ(row.remove, nullptr);
    EXPECT_NE(row.duplicate, nullptr);
    EXPECT_NE(row.exportButton, nullptr);
  }
}

TEST_F(LibraryTest, ImportGivesANewIdOnlyWhenTheIdIsTaken) {
  // The bank rules' id already belongs to a built-in set, so the import has to give another one
  // while the name stays.
  importText(QByteArray::fromStdString(rulesFileText(bankRules())));
  ASSERT_EQ(screen->library().size(), 1u);
  // A copy, because the library changes with the imports below.
  const RuleSet first = screen->library()[0];
  EXPECT_NE(first.id, bankRules().id);
  EXPECT_EQ(first.name, bankRules().name);
  EXPECT_EQ(screen->openSet(), first);  // opened in the editor

  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  RuleSet fresh = bankRules();
  fresh.id = "never-seen";
  fresh.name = "Fresh";
  importText(QByteArray::fromStdString(rulesFileText(fresh)));
  // Exported from the library and imported again: a second set, and the first stays.
  importText(QByteArray::fromStdString(rulesFileText(first)));
  ASSERT_EQ(screen->library().size(), 3u);
  std::set<std::string> ids;
  for (const RuleSet& set : screen->library()) ids.insert(set.id);
  // Three sets with three distinct ids: the renumbered bank rules, "never-seen" as it came, and a
  // new id for the set whose own id was taken by then.
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_TRUE(ids.contains("never-seen"));
  EXPECT_TRUE(ids.contains(first.id));
}

TEST_F(LibraryTest, AForeignFileShowsItsErrorUntilTheNextImportAndChangesNothing) {
  importText("<html>not rules</html>");
  EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("This file is not a Kelvora rule set."));
  EXPECT_TRUE(screen->library().empty());
  EXPECT_FALSE(screen->openSet().has_value());
  // A good file clears the message, which shows that the error belongs to the last import and does
  // not stick.
  importText(QByteArray::fromStdString(rulesFileText(bankRules())));
  EXPECT_TRUE(screen->errorLabel()->isHidden());
}

TEST_F(LibraryTest, DuplicateAndDelete) {
  QTest::mouseClick(screen->rows().front().duplicate, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return screen->openSet().has_value(); }));
  settle();
  ASSERT_EQ(screen->library().size(), 1u);
  const RuleSet copy = screen->library()[0];
  EXPECT_EQ(copy.name, bankRules().name + " (copy)");
  EXPECT_NE(copy.id, bankRules().id);
  EXPECT_EQ(screen->openSet(), copy);

  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  // Refusing first shows that the question alone deletes nothing; the same click with a yes then
  // removes the set.
  services.confirmer->nextAnswer = false;
  QTest::mouseClick(rowOf(copy.id).remove, Qt::LeftButton);
  settle();
  EXPECT_EQ(screen->library().size(), 1u);
  ASSERT_EQ(services.confirmer->asked.size(), 1u);
  EXPECT_EQ(services.confirmer->asked[0].message, QString::fromStdString("Delete rule set " + copy.name + "?"));
  EXPECT_TRUE(services.confirmer->asked[0].danger);
  services.confirmer->nextAnswer = true;
  QTest::mouseClick(rowOf(copy.id).remove, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return screen->library().empty(); }));
}

TEST_F(LibraryTest, TheEditorSavesAPauseAfterAChangeAndOnLeaving) {
  QTest::mouseClick(screen->rows().front().duplicate, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return screen->openSet().has_value(); }));
  settle();
  typeName(QStringLiteral(" A"));
  ASSERT_TRUE(screen->openSet());
  // The open set has the new name at once, while the library keeps the old one until the save.
  EXPECT_EQ(screen->openSet()->name, bankRules().name + " (copy) A");
  // One millisecond short of the pause must save nothing. The single millisecond after it
  // completes the pause exactly, so the two steps pin down the delay.
  services.clock->advance(RuleSetLibraryScreen::kSaveDelayMs - 1);
  settle();
  EXPECT_EQ(screen->library()[0].name, bankRules().name + " (copy)");
  services.clock->advance(1);
  ASSERT_TRUE(waitFor([&] { return screen->library()[0].name == bankRules().name + " (copy) A"; }));
  // Typed and left at once: the change is kept.
  typeName(QStringLiteral("B"));
  // The clock is not advanced here, so the save must come from leaving the editor and not from the
  // pause.
  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return screen->library()[0].name == bankRules().name + " (copy) AB"; }));
  EXPECT_FALSE(screen->openSet().has_value());
}

// Waits for the sync runs that writes set off, up to the library's arrival at the server.
class LibraryServerTest : public LibraryTest, public ::testing::WithParamInterface<Role> {
 protected:
  // The base fixture is built first, so the screen is already open when the login happens. EXPECT
  // is used because a constructor cannot hold the fatal ASSERT macros.
  LibraryServerTest() {
    server.addUser("kim", "pw-kim", "Kim", GetParam());
    EXPECT_TRUE(services.login(server, QStringLiteral("kim"), QStringLiteral("pw-kim")));
    EXPECT_TRUE(services.advanceAndSettle(0));
  }

  // A server that holds no library yet reads as 0, so a value above 0 means something was
  // uploaded.
  std::int64_t libraryRevision() const { return server.revision(kLibraryId).value_or(0); }

  ReferenceServer server;
};

// The revision is the measure. If the copy leaves an admin at revision n, opening keeps it at n
// and the edit makes it n + 1; for a scorer it stays at 0 throughout.
TEST_P(LibraryServerTest, OpeningSendsNothingAndAnEditReachesTheServerOnceForAnAdmin) {
  QTest::mouseClick(screen->rows().front().duplicate, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return screen->openSet().has_value(); }));
  settle();
  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  ASSERT_TRUE(services.advanceAndSettle(kSyncDelayAfterWriteMs));
  const bool admin = GetParam() == Role::Admin;
  const std::int64_t afterCopy = libraryRevision();
  EXPECT_EQ(afterCopy > 0, admin);

  // Opened and left unchanged: nothing goes to the server.
  QTest::mouseClick(rowOf(screen->library()[0].id).edit, Qt::LeftButton);
  // The save pause passes while the editor is still open, so a save set off by merely opening
  // would show up in the revision below.
  ASSERT_TRUE(services.advanceAndSettle(RuleSetLibraryScreen::kSaveDelayMs));
  QTest::mouseClick(screen->backButton(), Qt::LeftButton);
  ASSERT_TRUE(services.advanceAndSettle(kSyncDelayAfterWriteMs));
  EXPECT_EQ(libraryRevision(), afterCopy);

  // One edit of several keys, then the pause: one upload for an admin, none for a scorer.
  QTest::mouseClick(rowOf(screen->library()[0].id).edit, Qt::LeftButton);
  typeName(QStringLiteral("XYZ"));
  // Two steps in this order: the pause first lets the edit be written, and the sync delay then
  // runs from that write. The three keys fall within one pause and so make one write.
  ASSERT_TRUE(services.advanceAndSettle(RuleSetLibraryScreen::kSaveDelayMs));
  ASSERT_TRUE(services.advanceAndSettle(kSyncDelayAfterWriteMs));
  EXPECT_EQ(libraryRevision(), admin ? afterCopy + 1 : afterCopy);
}

// The suffixes become part of the test names, which may hold letters and digits but no blanks.
INSTANTIATE_TEST_SUITE_P(Roles, LibraryServerTest, ::testing::Values(Role::Admin, Role::Scorer),
                         [](const auto& info) { return info.param == Role::Admin ? "Admin" : "Scorer"; });

TEST(LibraryPictures, ListAndEditorInBothThemesAndLanguages) {
  ServicesHarness services;
  installInterFont(*qApp);
  RuleSet broken = bankRules();
  broken.id = "club-broken";
  broken.name = "Club rules";
  broken.effectiveFrom = "2025-01-01";
  broken.structure.days = 0;
  bool saved = false;
  // Stored before a screen exists, so the four screens below each find it on their first read. The
  // callback writes to a local by reference, hence the wait before going on.
  services->edits().saveLibraryRuleSet(broken, [&](StoreResult<HostDone>) { saved = true; });
  ASSERT_TRUE(waitFor([&] { return saved; }));
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      services->language().setLang(lang);
      const QString suffix = themeName(theme) + QLatin1Char('-') + languageCode(lang);
      RuleSetLibraryScreen screen(*services);
      ASSERT_TRUE(waitFor([&] { return !screen.isLoading() && screen.library().size() == 1; }));
      test::lookAtEverySize(screen, QStringLiteral("rule-sets-") + suffix);
      // The built-in sets come first and have no edit button, so the last row is the stored set.
      QTest::mouseClick(screen.rows().back().edit, Qt::LeftButton);
      test::lookAtEverySize(screen, QStringLiteral("rule-set-editor-") + suffix);
    }
  }
  // The theme belongs to the whole application, so it is put back for tests that run later in the
  // same process.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora
