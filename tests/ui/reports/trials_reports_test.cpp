/*
 * Builds trialists in memory, prints the trials draw and the trials score cards to PDF, and reads
 * the text back with the poppler tools. The builders at the top separate a trialist who has only
 * been entered from one with a start zone and four session pegs, and both reports must cope with
 * the two side by side. A session is an index from 0 to 3, and the zone fished in it follows from
 * the start zone, so the expected places differ from the zones passed in. Most checks compare a
 * whole line of text or the order of names on the page.
 */
#include "ui/reports/trials_reports.h"

#include "core/championships/trials.h"
#include "report_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using test::english;
using test::afrikaans;
using test::pdfLayoutText;
using test::lineWith;

using test::popplerOutput;

// Leaves the trial unset, which is how someone without a draw looks to the reports.
Angler trialist(std::string id, std::string name) {
  Angler angler;
  angler.id = std::move(id);
  angler.name = std::move(name);
  return angler;
}

// A drawn trialist: start zone, sub-zone (0 for none) and the four session pegs.
Angler drawn(std::string id, std::string name, int zone, int sub, SessionNumbers pegs) {
  Angler angler = trialist(std::move(id), std::move(name));
  AnglerTrial trial;
  trial.zone = double(zone);
  // Sub-zone 0 is left unset rather than stored, so the labels print Zone 2 and not Zone 2.0.
  if (sub != 0) trial.sub = double(sub);
  trial.pegs = std::move(pegs);
  angler.trial = trial;
  return angler;
}

CompetitionRecord trialsRecord(std::vector<Angler> anglers) {
  CompetitionRecord record;
  record.id = "r1";
  record.name = "Selection trials 2026";
  record.rules.name = "TREVAN bank rules";
  // The level is what the score card pages print as the section label at the right of the title.
  record.competition.level = "Trials";
  record.competition.anglers = std::move(anglers);
  return record;
}

int pageCount(const QByteArray& pdf) {
  const QString info = popplerOutput(QStringLiteral("pdfinfo"), {}, pdf);
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  // Gives -1 when the output holds no page count, which no test expects, so a PDF that can't be
  // read fails the comparison.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The expected rows contain a middle dot, and the line helper gives back UTF-8 bytes, so the wide
// text is converted before comparing.
std::string utf8(const char16_t* text) { return QString::fromUtf16(text).toStdString(); }

TEST(TrialPlaceLabel, ZoneSubZoneAndPegOnlyWhenZoneAndPegAreKnown) {
  struct Case {
    std::optional<int> zone;
    std::optional<int> sub;
    std::optional<double> peg;
    const char16_t* english;
  };
  const Case cases[] = {
      {1, 2, 9, u"Zone 1.2 \u00b7 9"},
      {3, std::nullopt, 12, u"Zone 3 \u00b7 12"},
      {std::nullopt, 1, 9, u""},
      {2, 1, std::nullopt, u""},
      {2, std::nullopt, 0, u""},
  };
  // A missing sub-zone only shortens the label, but a missing zone or peg empties it. Peg 0 counts
  // as missing too, which is why zone 2 with peg 0 gives nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(trialPlaceLabel(english(), c.zone, c.sub, c.peg), QString::fromUtf16(c.english))
        << c.zone.value_or(0) << " " << c.sub.value_or(0) << " " << c.peg.value_or(-1);
  }
  EXPECT_EQ(trialPlaceLabel(afrikaans(), 4, 1, 30), QStringLiteral("Sone 4.1 \u00b7 30"));
  // Sessions count from 0 with two to a day, so index 2 is the first session of day 2.
  EXPECT_EQ((QStringList{trialSessionText(english(), 0), trialSessionText(english(), 1),
                         trialSessionText(english(), 2), trialSessionText(english(), 3)}),
            (QStringList{QStringLiteral("D1 S1"), QStringLiteral("D1 S2"), QStringLiteral("D2 S1"),
                         QStringLiteral("D2 S2")}));
}

TEST(TrialsDrawPdf, ListsTrialistsByNameWithNumbersByValueAndTheirPlaceEverySession) {
  // The peg list is in session order and is paired with the zones of the rotation: 9 is fished in
  // zone 1, 3 in zone 3, 5 in zone 2 and 7 in zone 4.
  Angler piet10 = drawn("a1", "Piet 10", 1, 2, {9, 3, 5, 7});
  piet10.affiliationNo = 4711;
  piet10.trial->colours = "protea";
  piet10.poc = true;  // colours win over PoC
  Angler piet9 = drawn("a2", "Piet 9", 2, 0, {1, 2, 3, 4});
  piet9.poc = true;
  Angler annatjie = drawn("a3", "annatjie", 4, 0, {6, 6, 6, 6});
  annatjie.trial->colours = "norvak";
  const Angler late = trialist("a4", "Zelda");  // entered after the draw
  const CompetitionRecord record = trialsRecord({piet10, piet9, annatjie, late});

  const QString text = pdfLayoutText(trialsDrawPdf(record, english(), test::printedAt()));
  EXPECT_TRUE(text.contains(QStringLiteral("Trials \u00b7 Draw"))) << text.toStdString();
  // Heads sit at the bottom of their cells: the number's head runs over two lines.
  EXPECT_EQ(lineWith(text, QStringLiteral("Angler")), "Angler no. Colours D1 S1 D1 S2 D2 S1 D2 S2");

  const qsizetype annatjieAt = text.indexOf(QStringLiteral("annatjie"));
  const qsizetype piet9At = text.indexOf(QStringLiteral("Piet 9"));
  const qsizetype piet10At = text.indexOf(QStringLiteral("Piet 10"));
  const qsizetype zeldaAt = text.indexOf(QStringLiteral("Zelda"));
  // Sorting ignores case, so annatjie comes before Piet, and compares digits as numbers, so 9
  // comes before 10. Plain character order would get both wrong.
  EXPECT_TRUE(annatjieAt >= 0 && annatjieAt < piet9At && piet9At < piet10At && piet10At < zeldaAt)
      << text.toStdString();

  // Start zone 1 fishes zones 1, 3, 2, 4 and keeps its sub-zone; start zone 2 fishes 2, 4, 1, 3.
  EXPECT_EQ(lineWith(text, QStringLiteral("Piet 10")),
            utf8(u"Piet 10 4711 Protea Zone 1.2 \u00b7 9 Zone 3.2 \u00b7 3 Zone 2.2 \u00b7 5 Zone 4.2 \u00b7 7"));
  EXPECT_EQ(lineWith(text, QStringLiteral("Piet 9")),
            utf8(u"Piet 9 PoC Zone 2 \u00b7 1 Zone 4 \u00b7 2 Zone 1 \u00b7 3 Zone 3 \u00b7 4"));
  // Start zone 4 goes through zones 4, 2, 3 and 1. The peg is 6 each time, so only the zone
  // changes along the row.
  EXPECT_EQ(lineWith(text, QStringLiteral("annatjie")),
            utf8(u"annatjie NORVAK Zone 4 \u00b7 6 Zone 2 \u00b7 6 Zone 3 \u00b7 6 Zone 1 \u00b7 6"));
  // Someone without a trial is still listed, with the name alone and no placeholder in the session
  // cells.
  EXPECT_EQ(lineWith(text, QStringLiteral("Zelda")), "Zelda");
  EXPECT_TRUE(text.contains(QStringLiteral("each session's peg was drawn separately.")));
  // The explanation of the place labels must stand below the last trialist. Its text goes on after
  // the peg, so it can't be mistaken for the same label in the table.
  EXPECT_GT(text.indexOf(QStringLiteral("Zone 1.2 \u00b7 9 = zone 1")), zeldaAt);
}

TEST(TrialsDrawPdf, PrintsInAfrikaansAndSortsWithTheAfrikaansCollation) {
  const CompetitionRecord record = trialsRecord(
      {drawn("a1", "Sarel 2", 3, 1, {1, 1, 1, 1}), drawn("a2", "Sarel 11", 3, 2, {2, 2, 2, 2}),
       drawn("a3", "\u00c9tienne", 1, 0, {5, 5, 5, 5}), drawn("a4", "Fanie", 1, 0, {4, 4, 4, 4})});
  const QString text = pdfLayoutText(trialsDrawPdf(record, afrikaans(), test::printedAt()));
  EXPECT_TRUE(text.contains(QStringLiteral("Proewe \u00b7 Trekking"))) << text.toStdString();
  EXPECT_EQ(lineWith(text, QStringLiteral("Hengelaar")), "Hengelaar nr Kleure D1 S1 D1 S2 D2 S1 D2 S2");
  // Start zone 3 fishes zones 3, 1, 4 and 2, and the sub-zone, 2, goes along to each.
  EXPECT_EQ(lineWith(text, QStringLiteral("Sarel 11")),
            utf8(u"Sarel 11 Sone 3.2 \u00b7 2 Sone 1.2 \u00b7 2 Sone 4.2 \u00b7 2 Sone 2.2 \u00b7 2"));
  const qsizetype etienne = text.indexOf(QStringLiteral("\u00c9tienne"));
  const qsizetype fanie = text.indexOf(QStringLiteral("Fanie"));
  const qsizetype sarel2 = text.indexOf(QStringLiteral("Sarel 2"));
  const qsizetype sarel11 = text.indexOf(QStringLiteral("Sarel 11"));
  // The accented capital sorts as an E, ahead of F. By character code it would come after every
  // plain letter and end up last.
  EXPECT_TRUE(etienne >= 0 && etienne < fanie && fanie < sarel2 && sarel2 < sarel11) << text.toStdString();
}

TEST(TrialsDrawPdf, BeforeTheDrawEverySessionCellIsEmpty) {
  Angler pocOnly = trialist("a1", "Koos");
  pocOnly.poc = true;
  const CompetitionRecord record = trialsRecord({pocOnly, trialist("a2", "Jan")});
  const QByteArray pdf = trialsDrawPdf(record, english(), test::printedAt());
  const QString text = pdfLayoutText(pdf);
  // PoC is kept on the angler and not in the trial, so it prints before there is a draw.
  EXPECT_EQ(lineWith(text, QStringLiteral("Koos")), "Koos PoC");
  EXPECT_EQ(lineWith(text, QStringLiteral("Jan")), "Jan");
  EXPECT_EQ(pageCount(pdf), 1);
}

// Zone 1 whole, zone 2 split: session 0 and session 1 as the draw's move-on order gives them.
CompetitionRecord scoreCardRecord() {
  // Peg 0 stands for no peg in that session. Andries is entered first but has the higher peg in
  // session 0 and the lower one in session 1, so the two cards must list the pair in opposite
  // orders.
  Angler a = drawn("a1", "Andries", 1, 0, {2, 7, 0, 0});
  a.affiliationNo = 1001;
  // Chris and the two after him have no peg in session 1, so zone 2's trialists give no card for
  // that session.
  return trialsRecord({a, drawn("a2", "Bennie", 1, 0, {1, 8, 0, 0}), drawn("a3", "Chris", 2, 2, {6, 0, 0, 0}),
                       drawn("a4", "Dawid", 2, 1, {4, 0, 0, 0}), drawn("a5", "Eben", 2, 1, {3, 0, 0, 0}),
                       trialist("a6", "Frik")});
}

TEST(TrialsScoreCardsPdf, OnePagePerZoneOrSubZoneWithTheTrialistsByPeg) {
  const QByteArray pdf = trialsScoreCardsPdf(scoreCardRecord(), english(), test::printedAt(), {0, 1});
  // Session 0 gives zone 1 whole and zone 2 as two sub-zones, session 1 gives only zone 3, where
  // start zone 1 moves to: 3 + 1 = 4 pages. It stops the test on failure because the loop below
  // indexes four pages.
  ASSERT_EQ(pageCount(pdf), 4);
  const QStringList pages = pdfLayoutText(pdf).split(u'\f');
  const QString dot = QStringLiteral(" \u00b7 ");
  const QStringList titles = {
      QStringLiteral("Trials") + dot + QStringLiteral("D1 S1") + dot + QStringLiteral("Zone 1"),
      QStringLiteral("Trials") + dot + QStringLiteral("D1 S1") + dot + QStringLiteral("Zone 2 (Sub-zone 1)"),
      QStringLiteral("Trials") + dot + QStringLiteral("D1 S1") + dot + QStringLiteral("Zone 2 (Sub-zone 2)"),
      QStringLiteral("Trials") + dot + QStringLiteral("D1 S2") + dot + QStringLiteral("Zone 3"),
  };
  const std::vector<QStringList> rows = {
      {QStringLiteral("1 Bennie"), QStringLiteral("2 Andries 1001")},
      {QStringLiteral("3 Eben"), QStringLiteral("4 Dawid")},
      {QStringLiteral("6 Chris")},
      {QStringLiteral("7 Andries 1001"), QStringLiteral("8 Bennie")},
  };
  for (int i = 0; i < 4; ++i) {
    const QString& page = pages[i];
    // The title, then the section label of a trials competition at the right.
    EXPECT_EQ(lineWith(page, QStringLiteral("Trials \u00b7")), (titles[i] + QStringLiteral(" Trials")).toStdString());
    EXPECT_EQ(lineWith(page, QStringLiteral("Signature")), "Peg Angler no. Fish (kg) Place Signature");
    // Starts at -1 so that a name at the very top would pass, while one that isn't found, also -1,
    // fails.
    qsizetype last = -1;
    for (const QString& row : rows[size_t(i)]) {
      // Takes the second word of the row, the name, since a bare peg number could also match other
      // figures on the page.
      const qsizetype at = page.indexOf(row.section(u' ', 1, 1));
      EXPECT_GT(at, last) << row.toStdString();
      last = at;
      EXPECT_EQ(lineWith(page, row.section(u' ', 1, 1)), row.toStdString());
    }
    EXPECT_TRUE(page.contains(QString::number(rows[size_t(i)].size()) +
                              QStringLiteral(" anglers in this zone/sub-zone. Places by the TREVAN bank angling rules")))
        << page.toStdString();
    // Frik has no trial, so he must not appear on a card in either session.
    EXPECT_FALSE(page.contains(QStringLiteral("Frik")));
  }
}

// The baselines of the body rows lie at least 9 mm apart, so there is room to write by hand.
TEST(TrialsScoreCardsPdf, RowsAreTallEnoughToWriteIn) {
  // The bbox output gives each word with its coordinates in points. Only session 0 is printed, so
  // each of the two names should occur once.
  const QString box = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")},
                                    trialsScoreCardsPdf(scoreCardRecord(), english(), test::printedAt(), {0}));
  const QRegularExpression word(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>(Bennie|Andries)<"));
  std::vector<double> tops;
  for (auto it = word.globalMatch(box); it.hasNext();) tops.push_back(it.next().captured(1).toDouble());
  ASSERT_EQ(tops.size(), 2u) << box.toStdString();
  // Points per millimetre, about 2.83, so a 9 mm row is about 25.5 points high.
  const double mm = 72 / 25.4;
  // The gap between the tops of the two names is the height of one row. It is checked in both
  // directions, so rows made taller need a new figure here as well.
  EXPECT_NEAR(tops[1] - tops[0], 9 * mm, 0.5);
}

TEST(TrialsScoreCardsPdf, BeforeTheDrawTheFileIsOnePageWithTheFooterAlone) {
  // All four sessions are asked for but nobody has a peg in any of them, so no card is made and
  // one page without a title remains.
  const QByteArray pdf = trialsScoreCardsPdf(trialsRecord({trialist("a1", "Jan")}), english(), test::printedAt(),
                                             {0, 1, 2, 3});
  EXPECT_EQ(pageCount(pdf), 1);
  // Line breaks and runs of spaces are reduced to single spaces and the ends trimmed, so the
  // footer can be tested as the start and the end of the whole text.
  const QString text = pdfLayoutText(pdf).simplified();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Kelvora \u00b7 "))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("Page 1 of 1"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Trials")));
}

}  // namespace
}  // namespace kelvora
