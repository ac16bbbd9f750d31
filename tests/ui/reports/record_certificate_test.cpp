/*
 * Renders the certificate for one claimed fish and checks the text that pdftotext extracts from
 * it. certificateCase supplies a complete claim, and the tests change or remove single values of
 * it before rendering. certificateText returns the page as text, and certificateValues builds on
 * it to give the value printed beside each label. The first test checks the order of the rows, the
 * table of cases checks single values, and the rest cover the deadline, an unknown fish and the
 * Afrikaans texts.
 */
#include "report_fixtures.h"
#include "ui/reports/report_common.h"
#include "ui/reports/reports.h"

#include <gtest/gtest.h>

#include <map>

namespace kelvora {
namespace {

using test::english;

using test::popplerOutput;

// What the certificate prints where a value is missing, to be filled in by hand. Tests compare it
// in full, so its length of 20 must match the report's; the signature rows use 30 instead.
const QString kFill(20, u'_');

// A competition with one team and one angler, and a claimed carp caught on day 2.
struct CertificateCase {
  CompetitionRecord record;
  // Returns a reference into the record, so changes made through it are what gets rendered. It
  // needs heavyFish to be set and to hold at least one fish.
  HeavyFish& fish() { return (*record.competition.heavyFish)[0]; }
  // Must not be called once fish().record has been reset, because it dereferences that optional
  // without a check.
  RecordFish& claim() { return *fish().record; }
  Angler& angler() { return record.competition.anglers[0]; }
};

// Every value the certificate can print is present here except a junior class, as the angler is
// born in 1980. Cases therefore need to touch only the value they are about.
CertificateCase certificateCase() {
  CertificateCase c;
  c.record.id = "r1";
  c.record.name = "Gauteng Interprovincial 2025";
  c.record.rules.name = "TREVAN bank rules";
  c.record.rules.catchRules.weightDecimals = 3;
  Competition& competition = c.record.competition;
  // The day of a fish counts from the first date of this range: day 1 is 30 April, so day 2 is
  // 2025-05-01, across the end of the month.
  competition.dates = "30 April - 02 May 2025";
  competition.venue = "Vaal Dam";
  Team team;
  team.id = "t1";
  team.name = "Gauteng A";
  competition.teams.push_back(team);
  Angler angler;
  angler.id = "a1";
  angler.name = "Jan van Wyk";
  angler.teamId = "t1";
  angler.affiliationNo = 31337;
  angler.birthDate = "1980-01-01";
  competition.anglers.push_back(angler);
  HeavyFish fish;
  fish.id = "f1";
  fish.anglerId = "a1";
  fish.species = "Karp";
  // Has more decimals than the three set in the catch rules, so the output shows the rounding:
  // 12.3456 prints as 12.346.
  fish.weightKg = 12.3456;
  fish.day = 2;
  RecordFish claim;
  claim.weighedAtOnce = true;
  claim.lengthMm = 812;
  claim.girthMm = 540;
  claim.lineMm = 0.25;
  claim.official = "Koos Kok";
  fish.record = claim;
  competition.heavyFish = std::vector<HeavyFish>{fish};
  return c;
}

// The -layout option keeps a label and its value on the same line of text, which both the ordered
// check and certificateValues depend on.
QString certificateText(const CompetitionRecord& record, const std::string& fishId = "f1") {
  return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")},
                       recordCertificatePdf(record, fishId, english(), test::printedAt()));
}

// The values of the label/value rows by label, read from the layout text.
std::map<QString, QString> certificateValues(const CompetitionRecord& record) {
  // Must hold the English label of each row that a case expects. A row whose label is not listed
  // here never reaches the map and would be reported as missing.
  static const QStringList labels = {
      QStringLiteral("Competition"),   QStringLiteral("Venue"),         QStringLiteral("Date of catch"),
      QStringLiteral("Angler"),        QStringLiteral("TREVAN number"), QStringLiteral("Team"),
      QStringLiteral("Junior class"),  QStringLiteral("Species"),       QStringLiteral("Weight (kg)"),
      QStringLiteral("Length"),        QStringLiteral("Girth"),         QStringLiteral("Line diameter"),
      QStringLiteral("Weighed straight away"), QStringLiteral("Line class"), QStringLiteral("Official"),
      QStringLiteral("Official's signature"), QStringLiteral("Angler's signature")};
  std::map<QString, QString> values;
  for (const QString& line : certificateText(record).split(u'\n')) {
    const QString trimmed = line.trimmed();
    for (const QString& label : labels) {
      // The two spaces stand for the gap between the columns. They keep "Angler" from matching the
      // row "Angler's signature", and a sentence that merely begins with a label from being read
      // as a row.
      if (trimmed.startsWith(label + QStringLiteral("  "))) values[label] = trimmed.mid(label.size()).trimmed();
    }
  }
  return values;
}

TEST(RecordCertificatePdf, PrintsTheClaimInOrderWithSignatureLinesAndTheDeadline) {
  const QString text = certificateText(certificateCase().record);
  const QStringList expected = {
      QStringLiteral("Record catch certification"),
      QStringLiteral("Competition Gauteng Interprovincial 2025"),
      QStringLiteral("Venue Vaal Dam"),
      QStringLiteral("Date of catch 2025-05-01 (Day 2)"),
      QStringLiteral("Angler Jan van Wyk"),
      QStringLiteral("TREVAN number 31337"),
      QStringLiteral("Team Gauteng A"),
      QStringLiteral("Junior class ") + kFill,
      QStringLiteral("Species Carp"),
      QStringLiteral("Weight (kg) 12.346"),
      QStringLiteral("Length 812 mm"),
      QStringLiteral("Girth 540 mm"),
      QStringLiteral("Line diameter 0.25 mm"),
      QStringLiteral("Weighed straight away Yes"),
      QStringLiteral("Line class Medium (0.30 mm and thinner)"),
      QStringLiteral("Official Koos Kok"),
      QStringLiteral("Official's signature ") + QString(30, u'_'),
      QStringLiteral("Angler's signature ") + QString(30, u'_'),
  };
  QStringList lines;
  for (const QString& line : text.split(u'\n')) {
    // Drops empty lines and shrinks the column gap to one space, so the expected rows can be
    // written as plain "label value" text.
    if (!line.trimmed().isEmpty()) lines << line.simplified();
  }
  qsizetype from = 0;
  for (const QString& want : expected) {
    // Searches from behind the previous match, so a row printed too early is not found. On a miss,
    // at is -1 and from stays where it was, so the remaining rows are still checked.
    const qsizetype at = lines.indexOf(want, from);
    EXPECT_GE(at, from) << want.toStdString() << "\n" << text.toStdString();
    if (at >= 0) from = at + 1;
  }
  // 2025-05-01 plus 90 days.
  EXPECT_TRUE(text.simplified().contains(QStringLiteral("within 90 days (by 2025-07-30)"))) << text.toStdString();
}

TEST(RecordCertificatePdf, FillsWhatIsMissingWithLinesToWriteOn) {
  struct Case {
    // The name appears in the failure message, change edits a fresh certificateCase, and expected
    // lists only the labels that matter to the case; other rows are not compared.
    const char* name;
    std::function<void(CertificateCase&)> change;
    std::map<QString, QString> expected;
  };
  // The ages sit on the edges of the classes for a catch on 2025-05-01. Born 2012-05-02 is still
  // 12, born 2007-05-02 is still 17, and born 2007-05-01 turns 18 that very day and gets no junior
  // class. Without a claim, "Weighed straight away" reads No but the line class stays blank,
  // whereas a claim that says no gives the Open class.
  const std::vector<Case> cases = {
      {"no day: the first day, no day in brackets",
       [](CertificateCase& c) { c.fish().day.reset(); },
       {{QStringLiteral("Date of catch"), QStringLiteral("2025-04-30")}}},
      {"dates that name no day",
       [](CertificateCase& c) { c.record.competition.dates = "Easter weekend"; },
       {{QStringLiteral("Date of catch"), kFill + QStringLiteral(" (Day 2)")},
        {QStringLiteral("Junior class"), kFill}}},
      {"measures rounded to whole millimetres, line to two decimals",
       [](CertificateCase& c) {
         c.claim().lengthMm = 520.4;
         c.claim().girthMm = 399.5;
         // Exactly on the limit of the Medium class, which includes 0.30 mm. The value prints
         // without a trailing zero, as 0.3 mm.
         c.claim().lineMm = 0.3;
       },
       {{QStringLiteral("Length"), QStringLiteral("520 mm")},
        {QStringLiteral("Girth"), QStringLiteral("400 mm")},
        {QStringLiteral("Line diameter"), QStringLiteral("0.3 mm")},
        {QStringLiteral("Line class"), QStringLiteral("Medium (0.30 mm and thinner)")}}},
      {"not weighed at once",
       [](CertificateCase& c) { c.claim().weighedAtOnce = false; },
       {{QStringLiteral("Weighed straight away"), QStringLiteral("No")},
        {QStringLiteral("Line class"), QStringLiteral("Open (kept in the keepnet)")}}},
      {"weighed at once without a line",
       [](CertificateCase& c) { c.claim().lineMm.reset(); },
       {{QStringLiteral("Line diameter"), kFill}, {QStringLiteral("Line class"), kFill}}},
      {"no claim at all",
       [](CertificateCase& c) { c.fish().record.reset(); },
       {{QStringLiteral("Length"), kFill},
        {QStringLiteral("Weighed straight away"), QStringLiteral("No")},
        {QStringLiteral("Line class"), kFill},
        {QStringLiteral("Official"), kFill}}},
      {"aged 12 on the catch date",
       [](CertificateCase& c) { c.angler().birthDate = "2012-05-02"; },
       {{QStringLiteral("Junior class"), QStringLiteral("Junior U13")}}},
      {"aged 17 on the catch date",
       [](CertificateCase& c) { c.angler().birthDate = "2007-05-02"; },
       {{QStringLiteral("Junior class"), QStringLiteral("Junior (13 to 17)")}}},
      {"aged 18 on the catch date",
       [](CertificateCase& c) { c.angler().birthDate = "2007-05-01"; },
       {{QStringLiteral("Junior class"), kFill}}},
      {"no birth date",
       [](CertificateCase& c) { c.angler().birthDate.reset(); },
       {{QStringLiteral("Junior class"), kFill}}},
      {"an angler without team or number",
       [](CertificateCase& c) {
         // Without a team the row becomes a blank to write on, while the angler's name still
         // prints.
         c.angler().teamId = nullptr;
         c.angler().affiliationNo.reset();
       },
       {{QStringLiteral("Angler"), QStringLiteral("Jan van Wyk")},
        {QStringLiteral("TREVAN number"), kFill},
        {QStringLiteral("Team"), kFill}}},
      {"no angler chosen yet",
       [](CertificateCase& c) { c.fish().anglerId.clear(); },
       {{QStringLiteral("Angler"), kFill}, {QStringLiteral("Team"), kFill}, {QStringLiteral("Junior class"), kFill}}},
      {"a species of the user's own and no venue",
       [](CertificateCase& c) {
         // A species without a translation prints as typed, unlike the stored "Karp", which
         // becomes "Carp" in the English certificate.
         c.fish().species = "Tiervis";
         c.record.competition.venue.reset();
       },
       {{QStringLiteral("Species"), QStringLiteral("Tiervis")}, {QStringLiteral("Venue"), kFill}}},
  };
  for (const Case& test : cases) {
    CertificateCase c = certificateCase();
    test.change(c);
    const std::map<QString, QString> values = certificateValues(c.record);
    for (const auto& [label, value] : test.expected) {
      const auto found = values.find(label);
      // A label that was not found fails here with "(missing)" instead of dereferencing the end
      // iterator, and the loop goes on to the next label.
      EXPECT_TRUE(found != values.end() && found->second == value)
          << test.name << ": " << label.toStdString() << " = "
          << (found == values.end() ? std::string("(missing)") : found->second.toStdString());
    }
  }
}

TEST(RecordCertificatePdf, WithoutACatchDateTheDeadlineIsADash) {
  CertificateCase c = certificateCase();
  // The fish still has its day 2, but without dates there is nothing to count from, so no deadline
  // can be worked out.
  c.record.competition.dates.reset();
  EXPECT_TRUE(certificateText(c.record).simplified().contains(QStringLiteral("within 90 days (by -)")));
}

TEST(RecordCertificatePdf, AnUnknownFishGivesTheHeaderAlone) {
  // No fish in the record has the id "gone". The report still yields a readable page, but prints
  // neither the competition's details nor signature rows.
  const QString text = certificateText(certificateCase().record, "gone").simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("Record catch certification"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Vaal Dam")));
  EXPECT_FALSE(text.contains(QStringLiteral("signature")));
}

TEST(RecordCertificatePdf, PrintsInAfrikaansWithTheSpeciesNameAsStored) {
  // Calls the report directly because certificateText is fixed to English.
  const QString text = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")},
                                     recordCertificatePdf(certificateCase().record, "f1",
                                                          reportTranslate(Translate(Language::af)),
                                                          test::printedAt()))
                           .simplified();
  EXPECT_TRUE(text.contains(QStringLiteral("Sertifisering van rekordvangs"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Spesie Karp")));
  EXPECT_TRUE(text.contains(QStringLiteral("Datum van vangs 2025-05-01 (Dag 2)")));
  EXPECT_TRUE(text.contains(QStringLiteral("Dadelik geweeg Ja")));
}

}  // namespace
}  // namespace kelvora
