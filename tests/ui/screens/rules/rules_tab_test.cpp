// The rules tab offscreen, around a stand-in for the competition screen: saving to the library,
// export and import through the file helpers, the reset to the template, and its pictures.
#include "ui/screens/rules/rules_tab.h"

#include "core/draw/day_layout.h"
#include "core/model/built_in_rule_sets.h"
#include "core/model/rule_validation.h"
#include "core/model/rules_file.h"
#include "data/workbook/workbook_import.h"
#include "support/memory_record_store.h"
#include "support/fake_open_dialog.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "support/store_records.h"
#include "support/ui/tab_host.h"
#include "ui/screens/list/competition_list_entries.h"
#include "support/ui/tab_page.h"
#include "ui/screens/rules/rules_editor.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvora {
namespace {

using test::ServicesHarness;
using test::TabHost;
using test::waitFor;

// The template that the tests measure against. It is handed out by reference, so builtInRuleSets()
// has to return a list that outlives the call.
const RuleSet& bankRules() { return builtInRuleSets().front(); }

// The competition inside is empty, so the record itself holds no days and no catches. Id and time
// are fixed, so each call gives the same record for the same rules.
CompetitionRecord clubDay(const RuleSet& rules) {
  return newRecord("Club day", rules, Competition{}, "club-day", "2025-04-06T10:00:00.000Z");
}

// Tests change host.record directly and call host.show() to bring the change to the tab, or press
// the tab's buttons and read the outcome from the host, the library and the status label.
class RulesTabTest : public ::testing::Test {
 protected:
  // The language is set before the tab is built, because the tests compare the English messages
  // word for word.
  RulesTabTest() : host(clubDay(bankRules())) {
    services->language().setLang(Language::en);
    tab = std::make_unique<RulesTab>(*services, host.actions());
    auto dialog = std::make_unique<test::FakeOpenDialog>();
    // The plain pointer is taken before the move, since the tab owns the dialog afterwards. Tests
    // set its answer through this pointer, which is good only as long as the tab keeps that
    // dialog.
    openDialog = dialog.get();
    tab->setOpenDialog(std::move(dialog));
    host.attach(tab.get());
    tab->resize(1024, 700);
    tab->show();
  }

  std::vector<RuleSet> library() {
    // The optional tells "no answer yet" from "answered with an empty library"; a plain vector
    // could not, and the wait would have nothing to wait for.
    std::optional<std::vector<RuleSet>> sets;
    services->store().listRuleSets([&](StoreResult<std::vector<RuleSet>> read) { sets = read.value(); });
    EXPECT_TRUE(waitFor([&] { return sets.has_value(); }));
    return sets.value_or(std::vector<RuleSet>{});
  }

  // Presses the button and waits until the tab's message says something.
  QString press(QPushButton* button) {
    // Hides the message of an earlier press. Without this the wait below would end at once and
    // return the old text.
    tab->reset();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !tab->statusLabel()->isHidden(); }));
    return tab->statusLabel()->text();
  }

  // A file on disk holding the text.
  QString fileWith(const QByteArray& text) {
    // The counter gives each call its own name, rules-1.kvrules, then rules-2.kvrules, so one test
    // can write several files without overwriting an earlier one.
    const QString path = folder.filePath(QStringLiteral("rules-%1.kvrules").arg(++files));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // The file is closed, and its buffer written out, when the QFile goes out of scope here, so a
    // reader that opens the path finds the whole text.
    return path;
  }

  // The order of these members matters. They are destroyed from the bottom up, so the tab goes
  // before the host and the services it was built with.
  ServicesHarness services;
  TabHost host;
  std::unique_ptr<RulesTab> tab;
  test::FakeOpenDialog* openDialog = nullptr;
  QTemporaryDir folder;
  int files = 0;
};

TEST_F(RulesTabTest, ExportThenImportGivesBackTheSameSetIdIncluded) {
  RuleSet mine = bankRules();
  // An id that differs from the built-in's, so the comparison after the import shows that the id
  // came out of the file.
  mine.id = "club-rules-7";
  mine.name = "Club rules";
  host.record.rules = mine;
  host.show();
  services.host.dialogAnswer = QStringLiteral("/exports/club.kvrules");
  EXPECT_EQ(press(tab->exportButton()), QStringLiteral("Exported"));
  const QByteArray written = services.host.files.value(QStringLiteral("/exports/club.kvrules"));
  ASSERT_FALSE(written.isEmpty());

  // The competition goes back to the built-in rules first; otherwise it would already equal the
  // exported set and the import would prove nothing.
  host.record.rules = bankRules();
  host.show();
  openDialog->answer = fileWith(written);
  EXPECT_EQ(press(tab->importButton()), QStringLiteral("Imported rules from 'Club rules'"));
  EXPECT_EQ(host.record.rules, mine);
  EXPECT_TRUE(services.confirmer->asked.empty());  // no catches: nothing asked

  // A cancelled save dialog says nothing.
  services.host.dialogAnswer.reset();
  tab->reset();
  QTest::mouseClick(tab->exportButton(), Qt::LeftButton);
  // press() is no use here, as it waits for a message that must not come. The wait is for the
  // second save dialog instead, the first being that of the export above; the events are then run
  // so that a late message would still be seen.
  ASSERT_TRUE(waitFor([&] { return services.host.calls.count(QStringLiteral("fileSaveDialog")) == 2; }));
  QApplication::processEvents();
  EXPECT_TRUE(tab->statusLabel()->isHidden());
}

TEST_F(RulesTabTest, ABadFileIsRefusedBeforeAnyQuestion) {
  struct Case {
    const char* name;
    QByteArray text;
    QString message;
  };
  // The last case is a real rule file with only its version raised from 1 to 9, so nothing but the
  // version can be the reason for the refusal. The replacement relies on the exact spacing
  // rulesFileText() writes; if that changes, the text stays a valid file and the case fails.
  const Case cases[] = {
      {"not JSON", "hello", QStringLiteral("This file is not a Kelvora rule set.")},
      {"a foreign JSON file", R"({"format":"other"})", QStringLiteral("This file is not a Kelvora rule set.")},
      {"a newer version",
       QByteArray::fromStdString(rulesFileText(bankRules())).replace("\"schemaVersion\": 1", "\"schemaVersion\": 9"),
       QStringLiteral("This rule set was made with a newer version of Kelvora. Please update the program.")},
  };
  // The club day has no catches, so the view is put together by hand to say that it does.
  // Importing a good file then asks a question, which is what gives the empty list of questions in
  // the loop its meaning.
  CompetitionView withCatches{&host.record, &host.results, false, true};
  tab->showRecord(withCatches);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openDialog->answer = fileWith(c.text);
    EXPECT_EQ(press(tab->importButton()), c.message);
    EXPECT_TRUE(tab->statusLabel()->property("error").toBool());
    EXPECT_TRUE(services.confirmer->asked.empty());
    EXPECT_EQ(host.record.rules, bankRules());
  }
  // A good file with catches asks first; a refusal changes nothing and says nothing new.
  RuleSet other = bankRules();
  other.name = "Other";
  openDialog->answer = fileWith(QByteArray::fromStdString(rulesFileText(other)));
  services.confirmer->nextAnswer = false;
  // Clicked directly, since press() expects a message and a refused question leaves none. The wait
  // is for the question itself.
  QTest::mouseClick(tab->importButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !services.confirmer->asked.empty(); }));
  EXPECT_TRUE(services.confirmer->asked.back().danger);
  EXPECT_EQ(host.record.rules, bankRules());
}

TEST_F(RulesTabTest, SavingABuiltInSetMakesACopyThatTheCompetitionTakes) {
  // The reset is offered because the rules still carry a built-in's id, which is how their
  // template is known.
  EXPECT_TRUE(tab->resetButton()->isVisible());
  EXPECT_EQ(press(tab->saveToLibraryButton()), QStringLiteral("Saved as '%1'").arg(QString::fromStdString(bankRules().name)));
  std::vector<RuleSet> sets = library();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_NE(sets[0].id, bankRules().id);
  // The competition moves to the copy's new id. The next save therefore finds its own set in the
  // library and overwrites it instead of adding a second one.
  EXPECT_EQ(host.record.rules.id, sets[0].id);
  EXPECT_FALSE(tab->resetButton()->isVisible());  // no longer the built-in's id
  EXPECT_TRUE(services.confirmer->asked.empty());

  // Saving again overwrites the copy after the question; a deep copy, not the competition's.
  host.record.rules.name = "Renamed";
  host.show();
  press(tab->saveToLibraryButton());
  ASSERT_EQ(services.confirmer->asked.size(), 1u);
  // The question quotes the name the set was first saved under, not "Renamed", which is about to
  // replace it.
  EXPECT_EQ(services.confirmer->asked[0].message,
            QStringLiteral("Overwrite '%1' in the library?").arg(QString::fromStdString(bankRules().name)));
  EXPECT_FALSE(services.confirmer->asked[0].danger);
  sets = library();
  // Still one set: the overwrite goes by id, so the new name does not make a new entry.
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].name, "Renamed");
}

// Import and reset would be dropped for a viewer (and an import then reported as done): neither
// is offered. The library copy is the viewer's own.
TEST_F(RulesTabTest, AViewerStillKeepsALibraryCopyButIsOfferedNoChangeOfTheRules) {
  host.readOnly = true;
  host.show();
  press(tab->saveToLibraryButton());
  ASSERT_EQ(library().size(), 1u);
  // Unlike an editor's competition, a viewer's does not take over the id of the copy, so the whole
  // rule set still equals the built-in.
  EXPECT_EQ(host.record.rules, bankRules());
  EXPECT_FALSE(tab->importButton()->isEnabled());
  EXPECT_TRUE(tab->resetButton()->isVisible());
  EXPECT_FALSE(tab->resetButton()->isEnabled());
  // Qt passes no mouse clicks to a disabled button, so neither click may lead to a question or a
  // change.
  QTest::mouseClick(tab->importButton(), Qt::LeftButton);
  QTest::mouseClick(tab->resetButton(), Qt::LeftButton);
  EXPECT_TRUE(services.confirmer->asked.empty());
  EXPECT_EQ(host.changes, 0);
  EXPECT_TRUE(tab->exportButton()->isEnabled());
}

TEST_F(RulesTabTest, ResetPutsBackTheTemplateAfterTheDangerQuestion) {
  // Only the contents change and the id stays the built-in's; with another id the reset button
  // would be hidden.
  host.record.rules.name = "Changed";
  host.record.rules.structure.days = 1;
  host.show();
  // No wait is needed: the question is answered and the rules are put back within the click. The
  // question comes even though this competition has no catches.
  QTest::mouseClick(tab->resetButton(), Qt::LeftButton);
  ASSERT_EQ(services.confirmer->asked.size(), 1u);
  EXPECT_TRUE(services.confirmer->asked[0].danger);
  EXPECT_EQ(host.record.rules, bankRules());
}

TEST_F(RulesTabTest, IssuesDisableSavingAndShowTheirCount) {
  // An empty name is the single problem here, which gives the count of 1 in the warning. Exporting
  // stays possible with it.
  host.record.rules.name.clear();
  host.show();
  EXPECT_FALSE(tab->saveToLibraryButton()->isEnabled());
  EXPECT_TRUE(tab->exportButton()->isEnabled());
  const auto warnings = tab->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](QLabel* label) {
    return label->isVisible() && label->text().startsWith(QStringLiteral("1 problem(s)"));
  }));
}

// The federation workbook as imported, catches and its own layout included.
CompetitionRecord workbookRecord() {
  QFile file(QStringLiteral(KELVORA_FIXTURES_DIR "/workbook/federation_workbook.xlsx"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return recordFromImport(importTrevanWorkbook(file.readAll()).competition,
                          QStringLiteral("federation.xlsx"), offeredRuleSets({}), "", "workbook",
                          "2025-04-14T18:00:00.000Z");
}

template <class Field>
Field* editorField(RulesTab& tab, TextKey label) {
  // Fields are found by their accessible name in English, so the tab has to be in English when
  // this is called.
  const QString name = Translate(Language::en)(label);
  for (Field* field : tab.editor()->findChildren<Field*>())
    if (field->accessibleName() == name) return field;
  // This marks the test as failed but does not stop it, so callers check the result for null
  // before using it.
  ADD_FAILURE() << name.toStdString();
  return nullptr;
}

// An edit of a field the layout reads asks first when it would move entered catches to other
// pegs; a refusal leaves the rules and the days as they were and puts the field back.
TEST(RulesTabLayout, MovingEnteredCatchesIsAskedFirst) {
  ServicesHarness services;
  services->language().setLang(Language::en);
  // Kept unchanged beside the host's own record, to compare with after each edit.
  const CompetitionRecord imported = workbookRecord();
  TabHost host(imported);
  RulesTab tab(*services, host.actions());
  host.attach(&tab);
  tab.resize(1024, 700);
  tab.show();
  // Leaving a field only counts in the active window, as the official's is.
  QApplication::setActiveWindow(&tab);

  // The version: nothing asked, the workbook's pegs stay.
  QLineEdit* version = editorField<QLineEdit>(tab, TextKey::ruleVersion);
  ASSERT_NE(version, nullptr);
  version->setFocus();
  // Moves the cursor to the end without selecting, so the typed b is added to the version instead
  // of replacing it. The edit counts once the focus leaves.
  version->end(false);
  QTest::keyClick(version, Qt::Key_B);
  version->clearFocus();
  EXPECT_EQ(host.record.rules.version, imported.rules.version + "b");
  EXPECT_TRUE(host.record.competition == imported.competition);
  EXPECT_TRUE(services.confirmer->asked.empty());

  NumberInput* pegs = editorField<NumberInput>(tab, TextKey::maxSubZoneSize);
  ASSERT_NE(pegs, nullptr);
  // The refusal comes first because it leaves the limit at 7, so the accepted round starts from
  // the same state.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "accepted" : "refused");
    services.confirmer->nextAnswer = yes;
    pegs->setFocus();
    // With the old text selected, the 3 replaces the 7 and does not join it to a two-digit number.
    pegs->selectAll();
    QTest::keyClick(pegs, Qt::Key_3);
    pegs->clearFocus();
    ASSERT_FALSE(services.confirmer->asked.empty());
    EXPECT_EQ(services.confirmer->asked.back().message,
              QStringLiteral("Catches have been entered. Results will be recalculated with the new "
                             "rules. Continue?"));
    EXPECT_TRUE(services.confirmer->asked.back().danger);
    // The record, the editor's rules and the field's text must agree after either answer: 3 once
    // accepted, 7 once refused.
    EXPECT_EQ(host.record.rules.structure.maxSubZoneSize, yes ? 3 : 7);
    EXPECT_EQ(tab.editor()->rules().structure.maxSubZoneSize, yes ? 3 : 7);
    EXPECT_EQ(pegs->text(), yes ? QStringLiteral("3") : QStringLiteral("7"));
    EXPECT_EQ(host.record.competition == imported.competition, !yes);
  }
}

// A layout field whose change leaves every day's pegs where they were asks nothing.
TEST(RulesTabLayout, AnEditThatMovesNoCatchAsksNothing) {
  ServicesHarness services;
  services->language().setLang(Language::en);
  CompetitionRecord record = test::laidOutRecord("drawn", 0, {.teams = 6, .days = defaultRuleSet().structure.days});
  // Laid out by its own rules beforehand, so that any difference found later could only come from
  // the changed draw method.
  record.competition = relayoutDays(record.rules, record.competition);
  // With broken rules or without catches the silence below could have another cause, so both are
  // ruled out first.
  ASSERT_TRUE(validateRuleSet(record.rules).empty());
  ASSERT_TRUE(hasCatches(record.competition));
  TabHost host(record);
  RulesTab tab(*services, host.actions());
  host.attach(&tab);
  RuleSet feeder = record.rules;
  feeder.structure.draw = DrawMethod::Feeder;
  // The editor's signal is sent by hand, which hands the tab the whole new rule set without going
  // through a field.
  Q_EMIT tab.editor()->rulesEdited(feeder);
  EXPECT_TRUE(services.confirmer->asked.empty());
  EXPECT_EQ(host.record.rules.structure.drawMethod(), DrawMethod::Feeder);
  EXPECT_TRUE(host.record.competition == record.competition);
}

// Rules with a problem; and rules with a long name just saved to the library, whose message
// must wrap within the page.
TEST(RulesTabPictures, BothThemesAndLanguages) {
  ServicesHarness services;
  installInterFont(*qApp);
  RuleSet broken = bankRules();
  broken.name.clear();
  RuleSet longName = bankRules();
  longName.name = "Suid-Afrikaanse Oewerhengel Kampioenskapreëls vir Senior Mans en Dames, hersien Maart 2025";
  // The looks refer to the two rule sets above and do not copy them. Only the second presses the
  // save button, to bring up its message.
  const struct {
    const char* name;
    const RuleSet& rules;
    bool save;
  } cases[] = {{"problem", broken, false}, {"saved", longName, true}};
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      services->language().setLang(lang);
      for (const auto& look : cases) {
        TabHost host(clubDay(look.rules));
        auto* tab = new RulesTab(*services, host.actions());
        test::TabPage page(tab);
        host.attach(tab);
        if (look.save) {
          page.show();
          QTest::mouseClick(tab->saveToLibraryButton(), Qt::LeftButton);
          // The message has to be up before the pictures are taken, or they would show the page
          // without it.
          ASSERT_TRUE(waitFor([&] { return !tab->statusLabel()->isHidden(); }));
        }
        test::lookAtEverySize(page, QStringLiteral("rules-tab-%1-%2-%3")
                                        .arg(QLatin1String(look.name), themeName(theme), languageCode(lang)));
      }
    }
  }
  // The theme belongs to the whole application, so it is put back for the tests that run after
  // this one.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora
