// The competitions list driven as a user drives it, over the run's services with the clock set by
// hand (today is 2025-04-06): who sees what, creating, importing and deleting.
#include "ui/screens/list/competitions_list_screen.h"

#include "core/model/built_in_rule_sets.h"
#include "data/store/local_record_store.h"
#include "data/sync/sync_loop.h"
#include "data/workbook/workbook_import.h"
#include "support/await_call.h"
#include "support/fake_open_dialog.h"
#include "support/ui/input_events.h"
#include "support/ui/services_harness.h"
#include "support/xlsx_fixture.h"
#include "ui/screens/list/championship_panels.h"
#include "ui/screens/list/new_competition_form.h"
#include "ui/texts/text_catalogue.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/input_fields.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using namespace kelvora::test;

// The id also makes the name, so "march" becomes "Comp march". The update time is the same by
// default, which leaves the order to the dates.
CompetitionRecord listedRecord(const std::string& id, const std::string& dates,
                               const std::string& updatedAt = "2025-01-01T08:00:00.000Z") {
  const RuleSet& rules = builtInRuleSets().front();
  CompetitionDetails details;
  details.dates = dates;
  Competition competition = newCompetition("Comp " + id, rules, details);
  return newRecord("Comp " + id, rules, std::move(competition), id, updatedAt);
}

class CompetitionsListTest : public ::testing::Test {
protected:
  // Replaces the whole session. The user id matters as well as the role, since a scorer may delete
  // a synced competition only as its creator. Settling afterwards lets the change take effect
  // before the test goes on.
  void setRole(const char* role, const char* userId = "5") {
    Session session{QStringLiteral("token"),
                    *User::fromJson(Json{{"id", userId}, {"name", "Sam"}, {"role", role}}),
                    QStringLiteral("http://offline.invalid")};
    harness->session().setSession(session);
    harness.advanceAndSettle(0);
  }

  // Writes to the store past the screen. A test that does this with a screen already open sends
  // the notice or calls reload itself.
  void store(const CompetitionRecord& record) {
    ASSERT_TRUE((awaitCall<StoreResult<HostDone>>(
                     [&](auto done) { harness->store().save(record, done); }))
                    .ok());
  }

  // Puts the server's list where the last fetched one is kept, so no server is needed. The tests
  // call it before makeScreen, so the first load finds it.
  void setRemote(const std::vector<RemoteCompetition>& entries) {
    Json list = Json::array();
    for (const auto& e : entries) list.push_back(remoteCompetitionToJson(e));
    harness.storage.setItem(QString::fromLatin1(kRemoteListStorageKey),
                            QString::fromStdString(toJsonText(list)));
  }

  // The screen holds a pointer to the fixture's chooser, so it must not outlive the test. It is
  // really shown, because the tests use isVisible, keyboard focus and mouse clicks.
  std::unique_ptr<CompetitionsListScreen> makeScreen() {
    auto screen = std::make_unique<CompetitionsListScreen>(*harness);
    screen->setOpenDialog(&chooser);
    screen->resize(1024, 700);
    screen->show();
    settle(*screen);
    return screen;
  }

  // Lets the store's answers arrive.
  void settle(CompetitionsListScreen& screen) {
    // The clock is not moved on (0); what is already due is run, and then the event loop turns
    // until the load is over.
    harness.advanceAndSettle(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading(); }));
  }

  // The screen for a scorer in English, its new-competition form opened with its button.
  std::unique_ptr<CompetitionsListScreen> screenWithForm() {
    // The role comes first: a viewer's screen hides the button that is clicked below.
    setRole("scorer");
    harness->language().setLang(Language::en);
    auto screen = makeScreen();
    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    return screen;
  }

  // Asks the store and not the screen, so a test can tell what was saved or deleted from what is
  // merely shown. The order is the store's.
  std::vector<std::string> storedIds() {
    auto listed = awaitCall<StoreResult<std::vector<RecordSummary>>>(
        [&](auto done) { harness->store().list(done); });
    std::vector<std::string> ids;
    for (const auto& s : listed.value()) ids.push_back(s.id);
    return ids;
  }

  // Compares the whole text of a label, not a part of it. Labels inside a folded section do not
  // count, so a test unfolds the year first.
  static bool showsText(QWidget& root, const QString& text) {
    for (QLabel* label : root.findChildren<QLabel*>())
      if (label->isVisibleTo(&root) && label->text() == text) return true;
    return false;
  }

  ServicesHarness harness;
  FakeOpenDialog chooser;
};

TEST_F(CompetitionsListTest, TodayAndFoldedYearsWithTheirCounts) {
  setRole("scorer");
  store(listedRecord("running", "2025-04-05 – 2025-04-07"));
  store(listedRecord("march", "2025-03-01"));
  store(listedRecord("old1", "2023-05-01"));
  store(listedRecord("old2", "2023-06-01"));
  setRemote({RemoteCompetition{"server", "Server comp", 4, "2024-02-02T08:00:00.000Z",
                               std::string("2024-02-01"), false, std::nullopt,
                               std::string("Tom")}});
  auto screen = makeScreen();
  // "running" spans the 6th and stands under today. That is why the title of 2025 counts 1
  // although two stored competitions belong to that year.
  ASSERT_EQ(screen->groups().today.size(), 1u);
  // 2024 has nothing but the server's entry, so the count takes in competitions that are not held
  // here.
  for (const auto& [year, title] : {std::pair{"2025", "2025 (1)"}, std::pair{"2024", "2024 (1)"},
                                    std::pair{"2023", "2023 (2)"}}) {
    FoldSection* fold = screen->yearSection(QString::fromLatin1(year));
    // Stops here when the year has no section, as the next lines use the pointer.
    ASSERT_TRUE(fold) << year;
    EXPECT_EQ(fold->title(), QString::fromLatin1(title));
    EXPECT_FALSE(fold->isOpen());
  }
  // A reload on a notice keeps what the user unfolded.
  screen->yearSection(QStringLiteral("2023"))->setOpen(true);
  store(listedRecord("old3", "2023-07-01"));
  // The record was saved behind the screen's back; this notice is what makes it load again.
  harness->notices().notifyDataChanged("");
  settle(*screen);
  // The section is looked up again rather than kept in a variable, since a reload may have rebuilt
  // it.
  EXPECT_EQ(screen->yearSection(QStringLiteral("2023"))->title(), QStringLiteral("2023 (3)"));
  EXPECT_TRUE(screen->yearSection(QStringLiteral("2023"))->isOpen());
}

TEST_F(CompetitionsListTest, StoredDataThatCannotBeReadIsSaidSoNotShownAsNone) {
  const QString entry = QString::fromLatin1(kCompetitionsKey);
  // JSON that ends in the middle of a text, so no part of the entry can be read as a list.
  const QString cutShort = QStringLiteral(R"([{"id":"c1","name":"Vaal)");
  harness.storage.setItem(entry, cutShort);
  setRole("scorer");
  auto screen = makeScreen();
  const Translate t = harness->language().t();
  // The label joins the translated message and the store's own reason with a line break. The
  // labels are searched afresh on each call because a reload replaces rows.
  const auto saysUnreadable = [&] {
    for (QLabel* label : screen->findChildren<QLabel*>())
      if (label->isVisibleTo(screen.get()) &&
          label->text() == t(TextKey::storeUnreadable) + QLatin1Char('\n') + screen->readError())
        return true;
    return false;
  };
  // "No competitions" would tell the user that nothing is stored while there is data that merely
  // cannot be read.
  EXPECT_FALSE(showsText(*screen, t(TextKey::noCompetitions)));
  ASSERT_TRUE(screen->readError().contains(QString::fromLatin1(kCompetitionsKey)))
      << screen->readError().toStdString();
  // Rows made by a reload are shown by their layout on a later turn of the event loop.
  EXPECT_TRUE(QTest::qWaitFor(saysUnreadable));
  // The damaged text must still be there unchanged: neither loading nor showing the message may
  // write over it.
  EXPECT_EQ(harness.storage.getItem(entry), cutShort);

  // Once the entry reads again, the list shows what it holds and the message goes.
  harness.storage.removeItem(entry);
  // Dated today, so it is found in the today group without unfolding a year.
  store(listedRecord("again", "2025-04-06"));
  screen->reload();
  settle(*screen);
  EXPECT_TRUE(screen->readError().isEmpty());
  EXPECT_EQ(screen->groups().today.size(), 1u);
  EXPECT_FALSE(saysUnreadable());
}

// The database file's own trouble, as the host found it, reaches the user in the interface
// language.
TEST(CompetitionsListDatabase, AnEmptiedDatabaseFileIsSaidSoInTheInterfaceLanguage) {
  // The path of the file differs from run to run, so each expected message is kept as the text
  // before it and the text after it.
  const struct {
    Language lang;
    QString before, after;
  } cases[] = {
      {Language::af, QStringLiteral("Die databasislêer "),
       QStringLiteral(" is leeg: wat dit gehou het, is weg. Dit is gelaat soos dit is.")},
      {Language::en, QStringLiteral("The database file "),
       QStringLiteral(" is empty: what it held is gone. It was left as it is.")},
  };
  for (const auto& c : cases) {
    // The empty byte array becomes the content of the database file, so the store starts on a file
    // of length zero.
    ServicesHarness harness(StoreKind::sql, QByteArray());
    harness->language().setLang(c.lang);
    CompetitionsListScreen screen(*harness);
    harness.advanceAndSettle(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isLoading(); }));
    EXPECT_EQ(screen.readError(),
              c.before + QDir::toNativeSeparators(harness.databaseFile()) + c.after);
  }
}

TEST_F(CompetitionsListTest, AViewerSeesNoEditingControls) {
  // One record serves both roles, so any difference between the two screens comes from the role.
  store(listedRecord("mine", "2025-03-01"));
  for (const char* role : {"viewer", "scorer"}) {
    setRole(role);
    // A new screen for each role, made after the session is set.
    auto screen = makeScreen();
    const bool edits = std::string(role) == "scorer";
    EXPECT_EQ(screen->newButton()->isVisible(), edits) << role;
    EXPECT_EQ(screen->importButton()->isVisible(), edits) << role;
    // For a viewer the delete button is not just hidden: the lookup finds none.
    EXPECT_EQ(screen->deleteButton(QStringLiteral("mine")) != nullptr, edits) << role;
    // The badge belongs to a row of this year and counts as visible only when the year is
    // unfolded.
    screen->yearSection(QStringLiteral("2025"))->setOpen(true);
    // Rows made by a late reload are shown by their layout on the next turn of the event loop.
    const QString badge = harness->language().t()(TextKey::notUploaded);
    if (edits)
      EXPECT_TRUE(QTest::qWaitFor([&] { return showsText(*screen, badge); })) << role;
    else
      EXPECT_FALSE(showsText(*screen, badge)) << role;
  }
}

TEST_F(CompetitionsListTest, DeletingAsksForTheWordOfTheLanguage) {
  setRole("scorer");
  store(listedRecord("gone", "2025-03-01"));
  store(listedRecord("kept", "2025-03-02"));
  auto screen = makeScreen();
  struct Case {
    Language language;
    const char* word;
    const char* id;
    bool confirm;
    std::vector<std::string> left;
  };
  // The cases run in this order on one screen and one store. The first is refused, so both records
  // stay; the second is confirmed and takes "gone" away.
  const Case cases[] = {{Language::en, "DELETE", "kept", false, {"kept", "gone"}},
                        {Language::af, "VERWYDER", "gone", true, {"kept"}}};
  for (const Case& c : cases) {
    harness->language().setLang(c.language);
    // The change of language may rebuild the rows, so the button is fetched only after the screen
    // has settled.
    settle(*screen);
    // The answer must be ready before the click, as the question is answered by the confirmer and
    // not by a user.
    harness.confirmer->nextAnswer = c.confirm;
    QPushButton* remove = screen->deleteButton(QString::fromLatin1(c.id));
    ASSERT_TRUE(remove) << c.word;
    remove->click();
    settle(*screen);
    ASSERT_FALSE(harness.confirmer->asked.empty());
    EXPECT_EQ(harness.confirmer->asked.back().typeToConfirm, QString::fromUtf8(c.word));
    EXPECT_TRUE(harness.confirmer->asked.back().danger);
    auto ids = storedIds();
    // Both lists are sorted because the order in which the store lists its records is not what is
    // tested.
    std::sort(ids.begin(), ids.end());
    auto expected = c.left;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected) << c.word;
  }
  EXPECT_EQ(screen->openButton(QStringLiteral("gone")), nullptr);
}

TEST_F(CompetitionsListTest, ADeletedSyncedCompetitionLeavesTheListAtOnce) {
  setRole("admin");
  store(listedRecord("synced", "2025-03-01"));
  // Records revision 4 for the competition, the same as the server's entry below. After the
  // deletion the local revision is not behind the server's, and that keeps the server's entry off
  // the list.
  ASSERT_TRUE(awaitCall<StoreResult<HostDone>>([&](auto done) {
                harness->store().write(StoreBatch().setSyncState("synced", 4), done);
              }).ok());
  setRemote({RemoteCompetition{"synced", "Comp synced", 4, "2025-03-01T08:00:00.000Z",
                               std::string("2025-03-01"), false, std::string("5"), std::nullopt}});
  auto screen = makeScreen();
  harness.confirmer->nextAnswer = true;
  QPushButton* remove = screen->deleteButton(QStringLiteral("synced"));
  ASSERT_TRUE(remove);
  remove->click();
  settle(*screen);
  EXPECT_EQ(screen->openButton(QStringLiteral("synced")), nullptr) << "no longer offered, not even as on the website";
  // Without the local record the entry could come back as one that exists only on the server; the
  // label for that must not appear.
  EXPECT_FALSE(showsText(*screen, harness->language().t()(TextKey::onServer)));
  // Leaving the list is only half of a deletion: one entry with the key "deleted" must wait in the
  // outbox so that the server learns of it.
  auto queued = awaitCall<StoreResult<std::vector<OutboxEntry>>>(
      [&](auto done) { harness->store().outbox("synced", done); });
  ASSERT_TRUE(queued.ok());
  ASSERT_EQ(queued.value().size(), 1u);
  EXPECT_EQ(queued.value().front().key, "deleted") << "the deletion still goes to the server";
}

TEST_F(CompetitionsListTest, AServerOnlyEntryOpensForDownloadAndCannotBeDeleted) {
  setRole("admin");
  // User 5 is an admin and also the creator of "web", so the missing delete button can only come
  // from the competition not being held here. "dead" differs in being marked as deleted.
  setRemote({RemoteCompetition{"web", "Web comp", 3, "2025-02-02T08:00:00.000Z",
                               std::string("2025-02-01"), false, std::string("5"), std::nullopt},
             RemoteCompetition{"dead", "Deleted", 3, "2025-02-02T08:00:00.000Z",
                               std::string("2025-02-01"), true, std::nullopt, std::nullopt}});
  auto screen = makeScreen();
  // The spy is attached before the click; it records only what is emitted after it was made.
  QSignalSpy opened(screen.get(), &CompetitionsListScreen::openCompetition);
  EXPECT_EQ(screen->openButton(QStringLiteral("dead")), nullptr);
  ASSERT_TRUE(screen->openButton(QStringLiteral("web")));
  EXPECT_EQ(screen->deleteButton(QStringLiteral("web")), nullptr);
  // The button sits in a folded year and has to be visible for a real mouse click to reach it.
  screen->yearSection(QStringLiteral("2025"))->setOpen(true);
  QTest::mouseClick(screen->openButton(QStringLiteral("web")), Qt::LeftButton);
  ASSERT_EQ(opened.count(), 1);
  // The signal carries the id of the competition as its first argument.
  EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("web"));
}

TEST_F(CompetitionsListTest, TheFormMakesTheNameAndCreatesTheCompetition) {
  auto screen = screenWithForm();
  QSignalSpy opened(screen.get(), &CompetitionsListScreen::openCompetition);
  NewCompetitionForm* form = screen->form();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(form->firstDayField()->hasFocus());
  // Without a first and last day the form is incomplete, so the button is disabled at the start.
  EXPECT_FALSE(form->createButton()->isEnabled());

  // The feeder section brings its template; the first day sets the last from its days.
  Q_EMIT form->sectionChoice()->valueChosen(QStringLiteral("feeder"));
  EXPECT_EQ(form->values().ruleSetId, "trevan-feeder");
  EXPECT_TRUE(form->divisionChoice()->isVisibleTo(form));
  // The last day is set by hand first, to 20 May, to show that a newly entered first day replaces
  // it with the one derived from the rule set's days.
  Q_EMIT form->lastDayField()->isoDateEdited(QStringLiteral("2025-05-20"));
  Q_EMIT form->firstDayField()->isoDateEdited(QStringLiteral("2025-04-05"));
  const RuleSet& feeder = *findBuiltInRuleSet("trevan-feeder");
  EXPECT_EQ(form->values().lastDay, lastDayFor("2025-04-05", feeder));
  EXPECT_TRUE(form->createButton()->isEnabled());

  // Another section also changes the rule set, which the record at the end confirms with
  // "trevan-disabled".
  Q_EMIT form->sectionChoice()->valueChosen(QStringLiteral("disabled"));
  EXPECT_FALSE(form->divisionChoice()->isVisibleTo(form));
  QTest::keyClicks(form->levelField(), QStringLiteral("Klub"));
  const QString name = form->nameLabel()->text();
  // The section is followed directly by the dates: the name has no division for the disabled
  // section.
  EXPECT_TRUE(name.startsWith(QStringLiteral("Klub · Disabled · "))) << name.toStdString();

  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  // The record is saved after the click has returned; settling gives the store's answer time to
  // arrive before the signals are counted.
  settle(*screen);
  ASSERT_EQ(opened.count(), 1);
  const std::string id = opened.at(0).at(0).toString().toStdString();
  auto record = awaitCall<StoreResult<std::optional<CompetitionRecord>>>(
      [&](auto done) { harness->store().get(id, done); });
  // Both are needed: the call can succeed and still find no record under the id.
  ASSERT_TRUE(record.ok() && record.value());
  // The stored name must be the one the label showed before the button was pressed.
  EXPECT_EQ(QString::fromStdString(record.value()->name), name);
  EXPECT_EQ(record.value()->rules.id, "trevan-disabled");
}

// Typing as officials do: today's date into the empty first day, Enter there, a level picked from
// its suggestions.
TEST_F(CompetitionsListTest, TheFormTakesTodayTypedAndAPickedLevelAndEnterInADateCreatesNothing) {
  auto screen = screenWithForm();
  QSignalSpy opened(screen.get(), &CompetitionsListScreen::openCompetition);
  NewCompetitionForm* form = screen->form();
  ASSERT_TRUE(form->firstDayField()->hasFocus());
  // The date is typed key by key, so the field passes through unfinished dates before the form
  // takes the whole one.
  QTest::keyClicks(form->firstDayField(), QStringLiteral("2025-04-06"));
  EXPECT_EQ(form->values().firstDay, "2025-04-06");
  EXPECT_FALSE(form->values().lastDay.empty());
  // "kl" is only the beginning; the value comes from the suggestion that is picked, with its own
  // capital letter.
  ASSERT_TRUE(chooseSuggestion(form->levelField(), QStringLiteral("kl"), QStringLiteral("Klub")));
  EXPECT_EQ(form->values().level, "Klub");
  // The form must be complete at this point. Otherwise Enter could create nothing anyway and the
  // check below would prove little.
  ASSERT_TRUE(form->createButton()->isEnabled());

  form->firstDayField()->setFocus();
  QTest::keyClick(form->firstDayField(), Qt::Key_Return);
  settle(*screen);
  EXPECT_EQ(opened.count(), 0) << "Enter in a date field moves on; it does not create";
  EXPECT_FALSE(form->firstDayField()->hasFocus());
  EXPECT_EQ(storedIds().size(), 0u);
}

// Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value. The file
// is closed, and so written out, when it goes out of scope, before the caller has the path.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// Every sheet the import needs, the roster giving one federation number twice.
QByteArray workbookWithRepeatedNumber() {
  std::vector<XlsxSheet> sheets;
  // Going through the required names keeps the workbook complete if that list grows; the sheets
  // without cells are present but empty.
  for (const QString& name : requiredWorkbookSheets()) {
    std::vector<XlsxCell> cells;
    if (name == QStringLiteral("Spanne & Pennommers"))
      cells = {number(QStringLiteral("I10"), 40100), text(QStringLiteral("J10"), QStringLiteral("Jan")),
               number(QStringLiteral("I11"), 40100), text(QStringLiteral("J11"), QStringLiteral("Dubbel"))};
    sheets.push_back({name, cells});
  }
  return buildXlsx(sheets);
}

TEST_F(CompetitionsListTest, ImportingWorkbooks) {
  setRole("scorer");
  harness->language().setLang(Language::en);
  QTemporaryDir dir;
  QFile fixture(QStringLiteral(KELVORA_FIXTURES_DIR "/workbook/federation_workbook.xlsx"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  struct Case {
    const char* name;
    QByteArray bytes;
    bool stored;
    bool asksAboutLeftOut;
  };
  // A file that is no workbook, a full workbook that imports without a question, and one that is
  // stored but asks about the row left out.
  const Case cases[] = {
      {"damaged.xlsx", QByteArray("not a zip at all"), false, false},
      {"federation.xlsx", fixture.readAll(), true, false},
      {"repeated.xlsm", workbookWithRepeatedNumber(), true, true},
  };
  auto screen = makeScreen();
  QSignalSpy opened(screen.get(), &CompetitionsListScreen::openCompetition);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Store and confirmer are shared by the cases, so each case compares with the counts it
    // started from.
    const auto before = storedIds();
    const std::size_t asked = harness.confirmer->asked.size();
    chooser.answer = writeFile(dir, c.name, c.bytes);
    // Signals from the case before would otherwise be counted again.
    opened.clear();
    QTest::mouseClick(screen->importButton(), Qt::LeftButton);
    // The import must be seen running before its end is awaited; otherwise the second wait could
    // succeed before the import had begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isImporting(); }));
    EXPECT_FALSE(screen->importButton()->isEnabled());
    EXPECT_EQ(screen->importButton()->text(), harness->language().t()(TextKey::importing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isImporting(); }));
    settle(*screen);
    EXPECT_TRUE(screen->importButton()->isEnabled());
    const auto after = storedIds();
    // A failed import must leave the store exactly as it was, without a half-made record.
    EXPECT_EQ(after.size(), before.size() + (c.stored ? 1 : 0));
    EXPECT_EQ(screen->errorText().isEmpty(), c.stored) << screen->errorText().toStdString();
    if (!c.stored) {
      EXPECT_TRUE(screen->errorText().startsWith(QStringLiteral("Could not import the workbook: ")));
      EXPECT_EQ(opened.count(), 0);
      continue;
    }
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(harness.confirmer->asked.size(), asked + (c.asksAboutLeftOut ? 1 : 0));
    if (c.asksAboutLeftOut) {
      EXPECT_TRUE(harness.confirmer->asked.back().message.contains(
          QStringLiteral("Row 11: Dubbel (TREVAN no. 40100)")))
          << harness.confirmer->asked.back().message.toStdString();
      auto record = awaitCall<StoreResult<std::optional<CompetitionRecord>>>([&](auto done) {
        harness->store().get(opened.at(0).at(0).toString().toStdString(), done);
      });
      // The generated workbook has no competition name in its cells, so the record takes the name
      // of the file, extension included.
      EXPECT_EQ(record.value()->name, "repeated.xlsm") << "a workbook without a name";
    }
  }
  // The file dialog offers exactly the two kinds of workbook the import reads.
  EXPECT_EQ(chooser.offered.back().extensions,
            (QStringList{QStringLiteral("xlsx"), QStringLiteral("xlsm")}));
}

TEST_F(CompetitionsListTest, AFailedImportSaysWhyInTheInterfaceLanguage) {
  setRole("scorer");
  // The test relies on Afrikaans being the harness's language at the start; if that changed, every
  // message below would fail without a clear reason.
  ASSERT_EQ(harness->language().lang(), Language::af);
  QTemporaryDir dir;
  // The opening shared by all four messages; what follows it is the reason particular to each
  // file.
  const QString lead = QStringLiteral("Kon nie die werkboek invoer nie: ");
  const struct {
    const char* name;
    std::optional<QByteArray> bytes;  // none: the file is gone when the import reads it
    QString message;
  } cases[] = {
      {"word.xlsx", QByteArray("PK\x03\x04 no zip"),
       lead + QStringLiteral("Die lêer is nie 'n Excel-werkboek (.xlsx of .xlsm) nie.")},
      {"old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'),
       lead + catalogueText(TextKey::workbookLegacyOrLocked, Language::af)},
      {"details.xlsx", buildXlsx({{QStringLiteral("Kompetisie Besonderhede"), {}}}),
       lead + QStringLiteral("Werkblad ontbreek / sheet missing: Spanne & Pennommers")},
      {"gone.xlsx", std::nullopt,
       lead + QStringLiteral("Die werkboek kan nie gelees word nie (No such file or directory).")},
  };
  auto screen = makeScreen();
  for (const auto& c : cases) {
    // Without bytes the path is handed over but no file is written there, so the import fails when
    // it tries to read it.
    chooser.answer =
        c.bytes ? writeFile(dir, c.name, *c.bytes) : dir.filePath(QString::fromLatin1(c.name));
    QTest::mouseClick(screen->importButton(), Qt::LeftButton);
    // Waits for the exact text and not just for any error, since the message of the case before
    // may still be shown when the wait begins.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      return !screen->isImporting() && screen->errorText() == c.message;
    })) << c.name
        << ": " << screen->errorText().toStdString();
  }
}

}  // namespace
}  // namespace kelvora
