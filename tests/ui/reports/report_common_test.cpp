/*
 * Checks the helpers that turn keys and ids into printable text: the translation function with its
 * placeholders, and the index that looks up names in a record. Both give back the key or id they
 * were asked for when they do not know it.
 */
#include "ui/reports/report_common.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(ReportTranslate, FillsCatalogueTextsInTheLanguageAndKeepsUnknownKeys) {
  const ReportTranslate en = reportTranslate(Translate(Language::en));
  const ReportTranslate af = reportTranslate(Translate(Language::af));
  EXPECT_EQ(en("categoryEntrants", {{QStringLiteral("n"), QStringLiteral("B")}, {QStringLiteral("count"), 12}}),
            QStringLiteral("Category B (12 anglers)"));
  EXPECT_EQ(reportLanguage(en), QStringLiteral("en"));
  EXPECT_EQ(reportLanguage(af), QStringLiteral("af"));
  EXPECT_EQ(en("noSuchKey", {}), QStringLiteral("noSuchKey"));
}

TEST(RecordIndex, NamesAnglersAndTeamsOrFallsBackToTheId) {
  CompetitionRecord record;
  Team team;
  team.id = "t1";
  team.name = "Gauteng A";
  record.competition.teams.push_back(team);
  Angler angler;
  angler.id = "a1";
  angler.name = "Jan";
  angler.affiliationNo = 4711;
  record.competition.anglers.push_back(angler);
  // Built once the team and the angler are in the record, so that it can find both.
  const RecordIndex index = recordIndex(record);

  EXPECT_EQ(index.teamName(std::string_view("t1")), QStringLiteral("Gauteng A"));
  EXPECT_EQ(index.teamName(std::string_view("gone")), QStringLiteral("gone"));
  // An empty or null id means no team and gives an empty text; only an id that is set but unknown
  // is printed itself.
  EXPECT_EQ(index.teamName(std::string_view()), QString());
  EXPECT_EQ(index.teamName(Nullable<std::string>()), QString());
  EXPECT_EQ(index.anglerName("a1"), QStringLiteral("Jan"));
  EXPECT_EQ(index.anglerName("a9"), QStringLiteral("a9"));
  EXPECT_EQ(index.affiliationNo("a1"), QStringLiteral("4711"));
  // Unlike a name, a number does not fall back to the id, so an unknown angler gets an empty text.
  EXPECT_EQ(index.affiliationNo("a9"), QString());
}

}  // namespace
}  // namespace kelvora
