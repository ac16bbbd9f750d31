// The heavy-fish panel driven with real clicks and keys inside the results tab: the species and
// anglers offered, adding, editing and removing fish with the heaviest marks moving, the record
// claim and its detail row, and the certificate.
#include "ui/screens/results/heavy_fish_panel.h"

#include "support/ui/input_events.h"
#include "support/ui/results_records.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/reports/report_fixtures.h"
#include "ui/screens/results/results_tab.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/pdf_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kelvora {
namespace {

// Drives the heavy-fish panel inside a shown results tab with synthetic clicks and keys, then
// checks both the widgets and the competition record kept by the host. A test builds a record with
// the helpers here, hands it to open(), acts on widgets through row() and panel(), and reads the
// data back through stored(). Edits are expected in host->record and in the redrawn rows, so the
// larger tests compare both ends. open() has to run before the other fixture helpers, because they
// dereference the host and tab it creates.
HeavyFish fish(std::string id, std::string species, double weightKg, std::string anglerId = {}) {
  HeavyFish f;
  f.id = std::move(id);
  f.species = std::move(species);
  f.weightKg = weightKg;
  f.anglerId = std::move(anglerId);
  return f;
}

// A fish of angler-1 whose record claim has been ticked.
HeavyFish claimedFish() {
  HeavyFish claimed = fish("f1", "Karp", 9.8, "angler-1");
  // An engaged record is what makes a fish claimed, so the panel opens with its detail row and
  // tests can use row(0).detail without a click.
  claimed.record = RecordFish{};
  claimed.record->weighedAtOnce = true;
  return claimed;
}

CompetitionRecord recordWithFish(std::vector<HeavyFish> list) {
  CompetitionRecord record = test::smallChampionship();
  test::addHeavyFishRules(record);
  // An empty list leaves the optional heavyFish untouched instead of storing an empty vector in
  // it.
  if (!list.empty()) record.competition.heavyFish = std::move(list);
  return record;
}

QStringList comboLabels(const QComboBox* combo) {
  QStringList labels;
  for (int i = 0; i < combo->count(); ++i) labels << combo->itemText(i);
  return labels;
}

class HeavyFishPanelTest : public ::testing::Test {
protected:
  void open(CompetitionRecord record) {
    services->language().setLang(Language::en);
    host = std::make_unique<test::TabHost>(std::move(record));
    tab = std::make_unique<ResultsTab>(*services, host->actions());
    tab->resize(1024, 700);
    tab->show();
    // Only a widget in the active window can hold the keyboard focus, which the focusWidget()
    // checks depend on.
    QApplication::setActiveWindow(tab.get());
    host->attach(tab.get());
    QApplication::processEvents();
  }
  HeavyFishPanel& panel() { return *tab->heavyFishPanel(); }
  // Looks the row up anew at each call, so after a removal index 0 gives the fish that moved up.
  // at() throws on a bad index instead of reading past the end.
  HeavyFishPanel::Row& row(std::size_t i) { return *panel().rows().at(i); }
  // Dereferences the optional, so call it only while the list exists; once the last fish is gone,
  // ask has_value() instead.
  const std::vector<HeavyFish>& stored() { return *host->record.competition.heavyFish; }
  // Which rows are bold and which carry the star, as "b*" per row.
  QStringList marks() {
    QApplication::processEvents();
    QStringList out;
    // isVisibleTo() asks whether the star would show if the panel did, so the panel's own
    // visibility does not matter. The heaviest fish of a species gives "b*", or "b-" while it
    // weighs 0 kg.
    for (const auto& r : panel().rows())
      out << QString(r->weight->font().bold() ? u"b"_s : u"-"_s) + (r->star->isVisibleTo(&panel()) ? u"*"_s : u"-"_s);
    return out;
  }
  // Selecting everything makes the first key replace the old value. An empty text sends no key at
  // all and leaves the old value selected.
  void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  // The order matters: members are destroyed in reverse, so the tab goes before the host it is
  // attached to, and the services go last.
  test::ServicesHarness services;
  std::unique_ptr<test::TabHost> host;
  std::unique_ptr<ResultsTab> tab;
};

TEST_F(HeavyFishPanelTest, OffersWeighedSpeciesThenListedOnesAndAnglersByName) {
  open(recordWithFish({fish("f1", "Paling", 1.5, "angler-3")}));
  // The record stores "Paling" and the box shows "Eel". It comes last because it is offered for
  // the listed fish, after the weighed species.
  EXPECT_EQ(comboLabels(row(0).species), (QStringList{u"Carp"_s, u"Yellowfish"_s, u"Eel"_s}));
  // The leading dash is the choice of no angler.
  EXPECT_EQ(comboLabels(row(0).angler), (QStringList{u"\u2013"_s, u"Gauteng A angler"_s, u"Gauteng B angler"_s,
                                                      u"Idle Angler"_s, u"Vaal angler"_s}));
  EXPECT_EQ(row(0).species->currentText(), u"Eel"_s);
  EXPECT_EQ(row(0).team->text(), u"Vaal"_s);
  EXPECT_TRUE(panel().emptyText()->isHidden());
}

TEST_F(HeavyFishPanelTest, AddingNeedsASpeciesAndAnAngler) {
  struct Case {
    const char* name;
    bool weighedSpecies;
    bool listedFish;
    bool anglers;
    bool enabled;
  };
  // The species of a listed fish is enough to allow adding when none is weighed, but without
  // anglers the button stays off whatever the species.
  const Case cases[] = {{"weighed species and anglers", true, false, true, true},
                        {"no weighed species, no fish", false, false, true, false},
                        {"no weighed species, a listed fish", false, true, true, true},
                        {"no anglers", true, false, false, false}};
  for (const Case& c : cases) {
    // Built afresh for each case, so flags and anglers cleared in one do not carry over to the
    // next.
    CompetitionRecord record = recordWithFish({});
    if (!c.weighedSpecies)
      for (Species& s : record.rules.catchRules.species) s.weighed = false;
    if (c.listedFish) record.competition.heavyFish = std::vector<HeavyFish>{fish("f1", "Paling", 2)};
    if (!c.anglers) record.competition.anglers.clear();
    open(record);
    EXPECT_EQ(panel().addButton()->isEnabled(), c.enabled) << c.name;
    EXPECT_EQ(panel().addButton()->text(), u"+ Add fish"_s);
  }
}

TEST_F(HeavyFishPanelTest, AddsEditsAndRemovesFishWhileTheHeaviestMarksMove) {
  open(recordWithFish({}));
  EXPECT_FALSE(panel().emptyText()->isHidden());
  EXPECT_EQ(panel().emptyText()->text(), u"No fish yet."_s);
  QTest::mouseClick(panel().addButton(), Qt::LeftButton);
  QTest::mouseClick(panel().addButton(), Qt::LeftButton);
  ASSERT_EQ(stored().size(), 2u);
  // A new fish starts with the first species offered, no angler and no weight. The two ids must
  // differ even though everything else is equal.
  EXPECT_EQ(stored()[0].species, "Karp");
  EXPECT_EQ(stored()[0].anglerId, "");
  EXPECT_EQ(stored()[0].weightKg, 0);
  EXPECT_NE(stored()[0].id, stored()[1].id);
  // Two of one species at 0 kg: the first is the heaviest, bold without a star.
  EXPECT_EQ(marks(), (QStringList{u"b-"_s, u"--"_s}));

  // The decimal comma is accepted and left as typed: the field keeps "4,5" while 4.5 is stored.
  // The focus check catches a row replaced in mid-typing, which would lose the keys that follow.
  typeInto(row(1).weight, u"4,5"_s);
  EXPECT_EQ(stored()[1].weightKg, 4.5);
  EXPECT_EQ(QApplication::focusWidget(), row(1).weight) << "typing lost the field";
  EXPECT_EQ(row(1).weight->text(), u"4,5"_s);
  EXPECT_EQ(marks(), (QStringList{u"--"_s, u"b*"_s}));
  EXPECT_EQ(row(1).star->toolTip(), u"4.500"_s);

  typeInto(row(0).weight, u"4.5"_s);
  EXPECT_EQ(marks(), (QStringList{u"b*"_s, u"--"_s})) << "of equal weights the first";

  // Another species is its own heaviest.
  row(1).species->setFocus();
  // Down on a closed combo box selects the next entry without opening the list, here from Karp to
  // Geelvis.
  QTest::keyClick(row(1).species, Qt::Key_Down);
  EXPECT_EQ(stored()[1].species, "Geelvis");
  EXPECT_EQ(marks(), (QStringList{u"b*"_s, u"b*"_s}));

  row(0).angler->setFocus();
  // From the dash, the first press reaches the Gauteng A angler and the second the Gauteng B
  // angler, angler-2. The team label follows the angler.
  QTest::keyClick(row(0).angler, Qt::Key_Down);
  QTest::keyClick(row(0).angler, Qt::Key_Down);
  EXPECT_EQ(stored()[0].anglerId, "angler-2");
  EXPECT_EQ(row(0).team->text(), u"Gauteng B"_s);

  QTest::mouseClick(row(0).remove, Qt::LeftButton);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].species, "Geelvis");
  QTest::mouseClick(row(0).remove, Qt::LeftButton);
  // Removing the last fish resets the optional itself, so stored() may not be called from here on.
  EXPECT_FALSE(host->record.competition.heavyFish.has_value()) << "the empty list stays";
  QApplication::processEvents();
  EXPECT_TRUE(panel().rows().empty());
  EXPECT_FALSE(panel().emptyText()->isHidden());
}

TEST_F(HeavyFishPanelTest, TheFocusStaysInThePanelWhenAFishIsRemoved) {
  open(recordWithFish({fish("f1", "Karp", 1), fish("f2", "Karp", 2), fish("f3", "Geelvis", 3)}));
  // Removed with the keyboard, one after the other: the fish that moved up takes the focus.
  row(0).remove->setFocus();
  QTest::keyClick(row(0).remove, Qt::Key_Space);
  ASSERT_EQ(stored().size(), 2u);
  // row(0) is evaluated after the removal, so this is the button of f2, not the one that was
  // pressed.
  EXPECT_EQ(QApplication::focusWidget(), row(0).remove);
  EXPECT_EQ(row(0).id, "f2");
  // Nothing moves up after the last fish: the add button takes it.
  row(1).remove->setFocus();
  QTest::keyClick(row(1).remove, Qt::Key_Space);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), panel().addButton());
}

TEST_F(HeavyFishPanelTest, ARecordClaimHasItsDetailRow) {
  open(recordWithFish({fish("f1", "Karp", 9.8, "angler-1")}));
  EXPECT_EQ(row(0).detail, nullptr);
  QTest::mouseClick(row(0).record, Qt::LeftButton);
  ASSERT_TRUE(stored()[0].record.has_value());
  // Comparing the whole JSON shows that a fresh claim has no other key: measurements not yet
  // entered are left out, not written as zero.
  EXPECT_EQ(stored()[0].record->toJson().dump(), R"({"weighedAtOnce":true})");
  ASSERT_NE(row(0).detail, nullptr);
  // This reference is used through all the edits below, so they must leave the detail widgets in
  // place.
  HeavyFishPanel::Detail& d = *row(0).detail;
  EXPECT_EQ(d.official->suggestions(), (QStringList{u"Jan Smit"_s, u"Piet Pompies"_s}));
  EXPECT_EQ(d.lineClass->text(), u"Line class: \u2013"_s);

  typeInto(d.length, u"640"_s);
  typeInto(d.girth, u"410"_s);
  typeInto(d.line, u"0,25"_s);
  typeInto(d.official, u"Jan Smit"_s);
  d.day->setFocus();
  QTest::keyClick(d.day, Qt::Key_Down);
  QTest::keyClick(d.day, Qt::Key_Down);
  // Used only until the next edit; later checks go through stored() again, because an edit may
  // replace the list this points into.
  const RecordFish& claim = *stored()[0].record;
  EXPECT_EQ(claim.lengthMm, 640);
  EXPECT_EQ(claim.girthMm, 410);
  EXPECT_EQ(claim.lineMm, 0.25);
  EXPECT_EQ(claim.official, "Jan Smit");
  // The day belongs to the fish itself, not to its record claim.
  EXPECT_EQ(stored()[0].day, 2);
  // The expected name is looked up by its key, so the check holds the class and not its wording. A
  // 0.25 mm line gives "medium" while the fish was weighed at once; unticking that further down
  // gives "open".
  EXPECT_EQ(d.lineClass->text(), u"Line class: "_s + services->language().t().value(ValueFamily::lineClass, u"medium"_s));

  // Zero means not measured: the optional is emptied instead of holding 0.
  typeInto(d.length, u"0"_s);
  EXPECT_FALSE(stored()[0].record->lengthMm.has_value());
  // This only selects the text, and the Backspace after it clears the field. An empty name is
  // stored as no official, not as an empty string.
  typeInto(d.official, QString());
  QTest::keyClick(d.official, Qt::Key_Backspace);
  EXPECT_FALSE(stored()[0].record->official.has_value());
  QTest::mouseClick(d.weighedAtOnce, Qt::LeftButton);
  EXPECT_FALSE(stored()[0].record->weighedAtOnce);
  EXPECT_EQ(d.lineClass->text(), u"Line class: "_s + services->language().t().value(ValueFamily::lineClass, u"open"_s));

  // Unticked and ticked again: a fresh claim.
  QTest::mouseClick(row(0).record, Qt::LeftButton);
  EXPECT_FALSE(stored()[0].record.has_value());
  QApplication::processEvents();
  EXPECT_EQ(row(0).detail, nullptr);
  QTest::mouseClick(row(0).record, Qt::LeftButton);
  // The old claim still held a girth of 410, a line of 0.25 and an unticked weighedAtOnce; none of
  // them may come back.
  EXPECT_EQ(stored()[0].record->toJson().dump(), R"({"weighedAtOnce":true})");
}

TEST_F(HeavyFishPanelTest, AnOfficialPickedFromTheSuggestionsIsStoredAndStays) {
  open(recordWithFish({claimedFish()}));
  HeavyFishPanel::Detail& d = *row(0).detail;
  // The typed "Ja" differs from the chosen name, so storing just the typed part would fail here.
  ASSERT_TRUE(test::chooseSuggestion(d.official, u"Ja"_s, u"Jan Smit"_s));
  EXPECT_EQ(stored()[0].record->official, "Jan Smit");
  typeInto(row(0).detail->length, u"640"_s);  // the next edit keeps the choice
  EXPECT_EQ(stored()[0].record->official, "Jan Smit");
  EXPECT_EQ(row(0).detail->official->text(), u"Jan Smit"_s);
}

TEST_F(HeavyFishPanelTest, TheCertificateIsPrintedForTheFishsAngler) {
  open(recordWithFish({claimedFish()}));
  PdfButton* certificate = row(0).detail->certificate;
  EXPECT_EQ(certificate->title(), u"Vaaldam 2025 - Record catch certification - Gauteng A angler"_s);
  // Answers the save dialog with this path; the saved bytes are then found under the same path in
  // services.host.files.
  services.host.dialogAnswer = u"/home/official/certificate.pdf"_s;
  QSignalSpy ended(certificate, &PdfButton::finished);
  QTest::mouseClick(certificate->button(), Qt::LeftButton);
  // The signal may already have come during the click. wait() looks only for a further one, so
  // calling it then would run into the 30 seconds.
  if (ended.isEmpty()) {
    ASSERT_TRUE(ended.wait(30000));
  }
  ASSERT_FALSE(certificate->errorText()) << certificate->errorText()->toStdString();
  const QString text =
      test::popplerOutput(u"pdftotext"_s, {}, services.host.files.value(u"/home/official/certificate.pdf"_s));
  EXPECT_TRUE(text.contains(u"Gauteng A angler"_s)) << text.toStdString();
}

TEST_F(HeavyFishPanelTest, AViewerChangesNothing) {
  open(recordWithFish({fish("f1", "Karp", 9.8, "angler-1")}));
  host->readOnly = true;
  // The flag was set after opening, so the tab learns of it only when the host shows the record
  // again.
  host->show();
  EXPECT_FALSE(panel().addButton()->isEnabled());
  EXPECT_FALSE(row(0).remove->isEnabled());
  EXPECT_TRUE(row(0).weight->isReadOnly());
  typeInto(row(0).weight, u"12"_s);
  EXPECT_EQ(stored()[0].weightKg, 9.8);
  // Counting changes also catches an edit that would have written back the same values.
  EXPECT_EQ(host->changes, 0);
}

}  // namespace
}  // namespace kelvora
