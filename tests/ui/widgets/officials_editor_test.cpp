// The officials editor inside a dialog with a default button, driven with real keys and clicks:
// what it stores for venue, organisers and officials, and that Enter never submits the dialog.
#include "data/host/key_value_storage.h"
#include "ui/texts/language.h"
#include "ui/widgets/officials_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

using Names = std::vector<std::string>;

// The holder plays the form: it merges every change into its own fields and hands them back, as
// the new-competition form and the teams tab do.
class OfficialsEditorTest : public ::testing::Test {
protected:
  // The editor is a child of the form, which deletes it. It uses the language, and that in turn
  // the storage, so both are declared before the form and outlive it.
  OfficialsEditorTest() : language(storage), editor(new OfficialsEditor(&language, &form)) {
    // Fixed here because the tests compare English labels.
    language.setLang(Language::en);
    auto* layout = new QVBoxLayout(&form);
    auto* create = new QPushButton(QStringLiteral("Create"), &form);
    create->setDefault(true);
    layout->addWidget(editor);
    layout->addWidget(create);
    QObject::connect(&form, &QDialog::accepted, [this] { ++submitted; });
    // Runs inside the signal, so the details are up to date as soon as a key or click has been
    // handled. The editor gets its own change back while the user is still typing. This round trip
    // relies on setFields() not reporting an edit of its own.
    QObject::connect(editor, &OfficialsEditor::edited, [this](const OfficialsFields& fields) {
      mergeOfficialsFields(details, fields);
      ++edits;
      editor->setFields(officialsFieldsOf(details));
    });
    form.show();
    QApplication::setActiveWindow(&form);
  }

  // The click puts the focus and the cursor in the field; the text is then added to what is there,
  // without clearing it.
  void typeInto(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, text);
  }

  MemoryKeyValueStorage storage;
  LanguageProvider language;
  QDialog form;
  OfficialsEditor* editor;
  // The holder's copy and the state the tests check. The editor sees changes made directly to it
  // after the next setFields().
  CompetitionDetails details;
  int submitted = 0;
  int edits = 0;
};

TEST_F(OfficialsEditorTest, VenueIsStoredTrimmedWhileTypedAndRemovedWhenEmpty) {
  typeInto(editor->venueField(), QStringLiteral("  Vaal Dam "));
  // The stored name loses its outer blanks while the field keeps them. If the trimmed name were
  // written back during typing, the blank before a next word would be lost.
  EXPECT_EQ(details.venue, std::optional<std::string>("Vaal Dam"));
  EXPECT_EQ(editor->venueField()->text(), QStringLiteral("  Vaal Dam ")) << "the typed text stays";
  editor->venueField()->selectAll();
  QTest::keyClick(editor->venueField(), Qt::Key_Backspace);
  // Clearing removes the venue altogether; an empty string is not stored in its place.
  EXPECT_FALSE(details.venue.has_value());

  details.venue = "Sterkfontein";
  // The user's click left the cursor in this field, yet a really different venue replaces its text
  // at once.
  editor->setFields(officialsFieldsOf(details));
  EXPECT_EQ(editor->venueField()->text(), QStringLiteral("Sterkfontein")) << "a change from elsewhere shows";
}

TEST_F(OfficialsEditorTest, OrganisersAreSplitWhenTheFieldIsLeftOrOnEnter) {
  const struct {
    const char* name;
    const char* typed;
    // The list expected after leaving or Enter. No value means that the organisers are removed,
    // which differs from an empty list.
    std::optional<Names> stored;
    int key;  // 0: leave the field by clicking elsewhere
  } cases[] = {
      {"left", " Jan Smit , , Piet Koen ", Names{"Jan Smit", "Piet Koen"}, 0},
      {"enter", "Anna,Bets", Names{"Anna", "Bets"}, Qt::Key_Return},
      {"keypad enter", "Anna", Names{"Anna"}, Qt::Key_Enter},
      {"only commas", " , ,", std::nullopt, Qt::Key_Return},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a known name, so it shows both that typing leaves the old list alone
    // and that the end of the edit replaces it.
    details.organisers = Names{"Old"};
    editor->setFields(officialsFieldsOf(details));
    QLineEdit* field = editor->organisersField();
    QTest::mouseClick(field, Qt::LeftButton);
    // The field shows "Old" at this point; without the selection the typed names would be joined
    // to it.
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(c.typed));
    EXPECT_EQ(details.organisers, std::optional<Names>(Names{"Old"})) << "nothing is stored while typing";
    if (c.key) {
      QTest::keyClick(field, static_cast<Qt::Key>(c.key));
    } else {
      QTest::mouseClick(editor->venueField(), Qt::LeftButton);
    }
    // " Jan Smit , , Piet Koen " splits at its commas into three parts. The blank one is dropped
    // and the others are trimmed, which leaves two names. Of " , ," nothing is left, so the list
    // is removed.
    EXPECT_EQ(details.organisers, c.stored);
    EXPECT_EQ(submitted, 0) << "Enter submitted the surrounding form";
    EXPECT_TRUE(form.isVisible());
  }
  // Follows from the last case: with the organisers removed, the commas disappear from the field
  // too.
  EXPECT_EQ(editor->organisersField()->text(), QString());
}

TEST_F(OfficialsEditorTest, OfficialsAreAddedChangedAndRemovedAndAnEmptyListRemovesTheKey) {
  QTest::mouseClick(editor->addButton(), Qt::LeftButton);
  QTest::mouseClick(editor->addButton(), Qt::LeftButton);
  ASSERT_TRUE(details.officials.has_value());
  // Must hold before the entries are read, as at() throws beyond the end of the list.
  ASSERT_EQ(details.officials->size(), 2u);
  EXPECT_EQ(details.officials->at(0).role, "chief");
  // An official added to an empty list starts as "chief", one added after that as "zone".
  EXPECT_EQ(details.officials->at(1).role, "zone");
  // The list stores the role's key while the choice shows its text in the current language.
  EXPECT_EQ(editor->roleChoice(1)->currentText(), QStringLiteral("Zone official"));
  EXPECT_EQ(editor->roleChoice(0)->accessibleName(), QStringLiteral("Officials"));
  EXPECT_EQ(editor->nameField(0)->accessibleName(), QStringLiteral("Name"));
  EXPECT_EQ(editor->deleteButton(0)->accessibleName(), QStringLiteral("Delete"));

  typeInto(editor->nameField(1), QStringLiteral("Koos "));
  QTest::keyClick(editor->nameField(1), Qt::Key_Return);
  // Unlike the venue, the name keeps its trailing blank in the stored data.
  EXPECT_EQ(details.officials->at(1).name, "Koos ") << "names are stored as typed";
  EXPECT_EQ(submitted, 0);
  editor->roleChoice(1)->setFocus();
  QTest::keyClick(editor->roleChoice(1), Qt::Key_Up);
  // One step up in the choice leads from "zone" to "control", the entry before it, and is stored
  // at once.
  EXPECT_EQ(details.officials->at(1).role, "control");
  QTest::keyClick(editor->roleChoice(1), Qt::Key_Return);
  EXPECT_EQ(submitted, 0);

  QTest::mouseClick(editor->deleteButton(0), Qt::LeftButton);
  ASSERT_EQ(details.officials->size(), 1u);
  // The remaining official has moved from index 1 to 0 with his name, so the next click on button
  // 0 removes him.
  EXPECT_EQ(details.officials->at(0).name, "Koos ");
  QTest::mouseClick(editor->deleteButton(0), Qt::LeftButton);
  // Removing the last official drops the whole list, and the next one added counts as the first
  // again.
  EXPECT_FALSE(details.officials.has_value());
  QTest::mouseClick(editor->addButton(), Qt::LeftButton);
  EXPECT_EQ(details.officials->at(0).role, "chief") << "the first official again";
}

TEST_F(OfficialsEditorTest, TheFocusStaysInTheListWhenAnOfficialIsRemoved) {
  details.officials = std::vector<Official>{makeOfficial("chief", "Anna"), makeOfficial("zone", "Ben")};
  editor->setFields(officialsFieldsOf(details));
  // Removal by keyboard: Space presses the focused button, which disappears with its line. Without
  // a new home for the focus, the user would lose the place in the list.
  editor->deleteButton(0)->setFocus();
  QTest::keyClick(editor->deleteButton(0), Qt::Key_Space);
  ASSERT_EQ(details.officials->size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), editor->deleteButton(0)) << "Ben's line, moved up";
  QTest::keyClick(editor->deleteButton(0), Qt::Key_Space);
  ASSERT_FALSE(details.officials.has_value());
  EXPECT_EQ(QApplication::focusWidget(), editor->addButton());
}

TEST_F(OfficialsEditorTest, SwitchingTheLanguageRelabelsAndKeepsTheChoices) {
  details.officials = std::vector<Official>{makeOfficial("computer", "Sarel")};
  editor->setFields(officialsFieldsOf(details));
  // Just the shown texts change. The stored role stays "computer", and neither setFields() nor the
  // switch may report an edit, which the count below confirms.
  language.setLang(Language::af);
  EXPECT_EQ(editor->roleChoice(0)->currentText(), QStringLiteral("Rekenaar"));
  EXPECT_EQ(editor->organisersField()->placeholderText(), QStringLiteral("Skei met kommas"));
  EXPECT_EQ(edits, 0);
}

}  // namespace
}  // namespace kelvora
