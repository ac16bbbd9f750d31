// The catalogue as data: the required keys, both languages, placeholders and agreed texts.
#include "ui/texts/text_catalogue.h"

#include "data/workbook/workbook_import.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Compares the text catalogue with a hand-kept list of keys, a file of agreed texts and a few
// fixed rules. The families are joined into one list whose positions must match the numeric values
// of TextKey, so a new key has to go in the same place here as in the catalogue. The tests that
// cover the whole catalogue walk TextKey by number up to kTextKeyCount. The others look at chosen
// keys, at the keys that workbook errors name, and at names that must not be found.
struct Family {
  const char* name;
  // Written by hand beside the keys, so that a key lost or added shows up under its family's name.
  // Change both together.
  int count;
  const char* keys;  // separated by blanks
};

// The keys every screen, report and finding relies on, by family, in catalogue order.
const Family kFamilies[] = {
    {"Competitions list and common actions", 29,
      "competitions newCompetition importWorkbook importing importFailed workbookTooManyPegs "
      "noCompetitions "
      "competitionsToday noCompetitionsToday name ruleSet create cancel open delete "
      "confirmDelete deleteWord typeToConfirm updated back saved saving "
      "workbookFile createFailed deleteFailed importLeftOutTitle importLeftOut importLeftOutTeam "
      "importLeftOutAngler "},
    {"Competition tabs, score-card and result words, teams and reserves", 41,
      "scoreCards results teams rules day zone subZone peg angler team helper fish weight "
      "catchPoints adjusted zonePoints penalty bonus points total position filler emptyPeg "
      "teamPointsForDay noDraw individual teamResults affiliationNo nominated yes no reserve "
      "noTeams newTeamName addTeam addAngler addReserve substitute substituteFor "
      "reserveOption takeoverOption "},
    {"Broken draw rules", 6,
      "breakRepeatPeg breakOutsidePeg breakLastAndFirst breakNotSamePeg breakFeederFifths "
      "breakFeederEnds "},
    {"Champion of Champions", 5,
      "halvardCup halvardCupTitle halvardCupYear halvardCupNone halvardCupHint "},
    {"National ranking list and cancelled days and championships", 12,
      "rankingList year rankingWindow rankingNone rankingHint rankingFilledTitle "
      "rankingFirstTimeTitle dayCancelled dayCancelledTitle dayCancelledNote "
      "championshipCancelled championshipCancelledTitle "},
    {"Record fish, record certificate and line classes", 25,
      "recordFish recordFishTitle recordCertificate competition trevanNumber recordDate "
      "recordAgeClass recordJunior recordU13 recordLength recordGirth recordLine "
      "recordLengthMm recordGirthMm recordLineMm recordWeighedAtOnce recordLineClass "
      "recordOfficial recordOfficialSignature recordAnglerSignature recordNote line_light "
      "line_medium line_heavy line_open "},
    {"Selection trials", 31,
      "trials trialsNeedSection trialistName addTrialist trialSession trialSessionTitle "
      "trialOf rankingShort trialRankingTitle trialNoRanking tarnby tarnbyTitle trialsMark "
      "selectors selectorsTitle selectorsLow belowMinimum aboveMaximum trialsNote trialColours "
      "colours_protea colours_norvak colours_trevan trialsDraw trialsRedraw trialsConfirmRedraw "
      "trialsDrawPdf trialsScoreCards trialZonePeg trialsDrawNote trialsScoreNote "},
    {"Championship entry", 9,
      "province championships loanFrom loanFromTitle issueTeamCount issueProvinceCount "
      "issueSameProvince issueFeederNoPoc issueTooManyLoans "},
    {"PoC anglers and the team bonus", 8,
      "poc pocTitle pocInTeam pocCount averagedTitle pocReplaced bonusAuto bonusAutoTitle "},
    {"Age and sex eligibility", 8,
      "birthDate sex sexM sexF issueTooYoung issueTooOld issueOnlyLadies issueOnlyMen "},
    {"Teams tab and draw tab", 15,
      "teamsHint confirmRemoveTeam confirmRemoveAngler draw makeDraw redraw noDrawYet "
      "rotationHint undoDraw confirmNewDraw confirmRedraw teamsNotDrawn problemZoneRepeats "
      "problemTooFewTeams problemDuplicateZone "},
    {"Rule summary words", 15,
      "facet days zones maxSubZoneSize pointsPerFish pointsPerKg minQualifyingFish "
      "helperDeduction placing placingDescending placingAscending tieBreakers teamBonus "
      "numberOfTeams category "},
    {"Language, theme and help", 8,
      "langCode themeLight themeDark otherLang help helpHint howTo helpTips "},
    {"Updates", 12,
      "updates updateHint updateDesktopOnly updateAvailable updateNone updateOffline "
      "updateCheck updateChecking updateInstall updateInstalling updateLater updateFailed "},
    {"Section, division, level, species and score-card columns", 17,
      "section division level rulesSpecies groupsHint catchGroup bagLimit groupInUse "
      "speciesHint species weighed minLength overBagLimit pdfSpeciesRules pdfMaxFish "
      "pdfMinLength pdfNotWeighed "},
    {"Settings", 15,
      "settings display language theme showGuides showGuidesHint website websiteHint siteUrl "
      "uploadToken uploadTokenHint show hide testConnection connectionOk "},
    {"Publishing", 15,
      "publish republish publishHint publishedOk publishedAt copyLink linkCopied openSite "
      "unpublish confirmUnpublish unpublishedOk publishNoToken publishBadToken publishOffline "
      "publishServer "},
    {"PDF reports: titles, column heads and buttons", 18,
      "meritList allResults allDays blankScoreCard signature pdfNo pdfHelper pdfWeight "
      "pdfCatchPts pdfAdjusted pdfZonePts pdfPenalty pdfSignature pdfSubZone making "
      "showInFolder pageOf pdfTeamNote "},
    {"Rule-set library and rule-set files", 24,
      "ruleSets ruleSetsHint libraryEditHint rulesCompetitionHint rulesHaveIssues builtIn "
      "custom hasIssues edit duplicate copy confirmDeleteRuleSet saveToLibrary savedToLibrary "
      "confirmOverwriteLibrary exportRules importRules exported rulesImported resetToTemplate "
      "confirmResetRules confirmReplaceRules fileNotRuleSet fileNewerVersion "},
    {"Rules editor", 81,
      "rulesGeneral rulesStructure rulesCatch rulesHandicaps rulesZonePlacing rulesIndividual "
      "rulesTeam ruleVersion effectiveFrom notes facet_bank facet_feeder facet_match "
      "facet_carp daysHint zonesHint anglersPerTeam anglersPerTeamHint rotation "
      "rotationFieldHint shortSubZone shortFiller shortFewer fillerKeepsHandicap reserves "
      "sessionHours infoOnly catchMode modeFishAndWeight modeWeightOnly modeFishOnly "
      "minQualifyingHint weightDecimals handicapHint categoryHandicap addRow blankCatch "
      "blankZero blankLast blankLastPlusOne blankAverageUnplaced equalPositions equalShared "
      "equalAveraged addTieBreaker tb_adjustedCatchPoints tb_catchPoints tb_fishCount "
      "tb_weight tb_totalFish tb_totalWeight tb_bestAngler tb_heaviestAngler tb_bestDayWeight "
      "tb_bestDayPoints tb_pegNumberSum tb_affiliationNumberDescending penaltyFloorZero "
      "standardPenalty standardPenaltyHint penaltyTeamsInZone penaltyFixed penaltyPerOffence "
      "disqualified disqualifiedTitle tookOver countBest countBestHint bonusLabel bonusPoints "
      "dayEqualPositions overallEqualPositions dayTieBreakers overallTieBreakers "
      "overallTieBreakersHint missingAngler everyDayFirst drawKind drawBank drawFeeder "
      "testCalculator "},
    {"Rule-set validation findings", 15,
      "issueRequired issuePositiveWhole issueWholeNumber issueAtLeastTwo issueDuplicateZones "
      "issueZoneLetters issueZoneRepeats issueTeamSize issueRotation issueNotNegative "
      "issueDuplicateGroups issueUnknownGroup issueNoPoints issueDecimals issueHandicapRange "},
    {"Summary reports, competition details, officials and heavy fish", 37,
      "trophyList catchSummary teamStats totals fishKg place venue dates firstDay lastDay "
      "datesAsTyped organisers officials official_chief official_control official_zone "
      "official_computer addOfficial competitionDetails nameFromDetails organisersHint "
      "totalFish totalWeight heaviestFish heaviestBag mostFish teamPlaces championTeam "
      "championAngler dayWinners teamTotal teamStatsNote pdfHandicap heavyFishTitle "
      "heavyFishHint addHeavyFish noHeavyFish "},
    {"Medals", 25,
      "reports medals medal_gold medal_silver medal_bronze medal medalTable region regionHint "
      "categoryN categoryEntrants noCategoryAnglers uncategorisedNote anglerCount rulesMedals "
      "medalsHint medalsEnabled medalRankBy rank_individualResult rank_totalWeight "
      "rank_totalFish medalTableOrder order_goldFirst order_totalMedals order_points "},
    {"Login, account and sync", 27,
      "loginTitle loginHint username password loggingIn loginFailed loginOffline loginTooMany "
      "logOut confirmLogOut confirmLogOutPending roleAdmin roleScorer roleViewer syncing "
      "syncedAt syncOffline syncPending syncError syncNow onServer onServerHint notUploaded "
      "downloading downloadFailed byUser readOnly "},
    {"Competition screen: saving and reading the record", 4,
      "saveFailed recordUnreadable closeUnsaved confirmCloseUnsaved "},
};

// The key strings end in a blank so that their pieces join cleanly. That would give an empty last
// key if empty parts were kept: "name ruleSet " must give two keys, not three.
QStringList splitKeys(const char* keys) {
  return QString::fromLatin1(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Gives the distinct placeholders in sorted order, so "{b} {a} {b}" becomes "{a}", "{b}". Two
// languages may therefore place or repeat them differently, as long as they use the same set.
QStringList placeholdersOf(const QString& text) {
  // Static, so the pattern is compiled once for all calls. It needs at least one letter, digit or
  // underscore between the braces: "{}" and "{a b}" are plain text to it.
  static const QRegularExpression pattern(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
  QStringList found;
  for (const auto& match : pattern.globalMatch(text)) found << match.captured();
  // List comparison depends on order, so without sorting two texts with another word order would
  // seem to differ.
  found.sort();
  found.removeDuplicates();
  return found;
}

// Ties the list above to the enumeration in both directions, by number and by name.
TEST(TextCatalogue, HoldsEveryFamilyKeyOnceInCatalogueOrder) {
  QStringList expected;
  for (const Family& family : kFamilies) {
    const QStringList keys = splitKeys(family.keys);
    // An EXPECT, so the loop goes on and one run reports every family whose count is off.
    EXPECT_EQ(keys.size(), family.count) << family.name;
    expected << keys;
  }
  // This must stop the test on a mismatch, because the loop below indexes the list up to
  // kTextKeyCount and would run past the end of a shorter one.
  ASSERT_EQ(static_cast<std::size_t>(expected.size()), kTextKeyCount);
  // A set drops repeats, so equal sizes mean that no key stands twice, within a family or across
  // two of them.
  EXPECT_EQ(QSet<QString>(expected.begin(), expected.end()).size(), expected.size());
  for (std::size_t i = 0; i < kTextKeyCount; ++i) {
    // The cast relies on the enumerators being numbered from 0 without gaps. The first family has
    // 29 keys and fills 0 to 28, so "scoreCards" must be number 29.
    const auto key = static_cast<TextKey>(i);
    EXPECT_EQ(textKeyName(key), expected[static_cast<qsizetype>(i)]);
    // The way back from name to key is checked too, so both lookups must agree for each key.
    EXPECT_EQ(findTextKey(expected[static_cast<qsizetype>(i)]), key);
  }
}

TEST(TextCatalogue, EveryTextIsPresentInBothLanguagesWithTheSamePlaceholders) {
  for (std::size_t i = 0; i < kTextKeyCount; ++i) {
    const auto key = static_cast<TextKey>(i);
    const LocalText text = catalogueEntry(key);
    // Puts the key's name in each failure message below, which would otherwise show only the
    // texts.
    SCOPED_TRACE(textKeyName(key).toStdString());
    // Trimmed first, so a text made of blanks counts as missing.
    EXPECT_FALSE(text.af.trimmed().isEmpty());
    EXPECT_FALSE(text.en.trimmed().isEmpty());
    // A value filled in for one language must have a place in the other as well: "deur {name}"
    // goes with "by {name}".
    EXPECT_EQ(placeholdersOf(text.af), placeholdersOf(text.en));
  }
}

TEST(TextCatalogue, AgreedTextsStandExactly) {
  // The macro must be a string literal, since it is joined to the path at compile time.
  QFile file(QStringLiteral(KELVORA_FIXTURES_DIR "/texts/reviewed_texts.tsv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int checked = 0;
  // The file is read as bytes, without Qt's text mode, so it needs plain line feeds. A carriage
  // return would stay at the end of the third column and fail the comparison.
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    // A line feed at the end of the file gives an empty last line, which is skipped here along
    // with blank lines and comments.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    QStringList fields = line.split(QLatin1Char('\t'));
    // The columns are read by index below, so a line with a missing or extra tab has to end the
    // test here.
    ASSERT_EQ(fields.size(), 3) << line.toStdString();
    // Line breaks are written in the file as a backslash and an n. They are turned into real ones
    // only after the splitting, so they cannot cut a line in two.
    for (QString& field : fields) field.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    const auto key = findTextKey(fields[0]);
    ASSERT_TRUE(key.has_value()) << fields[0].toStdString();
    // The column order is key, English, Afrikaans. The catalogue files given to the generator put
    // Afrikaans before English.
    EXPECT_EQ(catalogueText(*key, Language::en), fields[1]) << fields[0].toStdString();
    EXPECT_EQ(catalogueText(*key, Language::af), fields[2]) << fields[0].toStdString();
    ++checked;
  }
  // Without this, a file holding nothing but comments would pass with no text compared.
  EXPECT_GT(checked, 0);
}

TEST(TextCatalogue, PdfColumnHeadsKeepOneLineBreak) {
  for (TextKey key : {TextKey::pdfNo, TextKey::pdfHelper, TextKey::pdfWeight, TextKey::pdfCatchPts,
                      TextKey::pdfAdjusted, TextKey::pdfZonePts, TextKey::pdfSignature,
                      TextKey::pdfSubZone, TextKey::pdfHandicap}) {
    for (Language lang : {Language::af, Language::en}) {
      // One break means exactly two lines in the column head, in each language. A text with none
      // or with two fails.
      EXPECT_EQ(catalogueText(key, lang).count(QLatin1Char('\n')), 1) << textKeyName(key).toStdString();
    }
  }
}

TEST(TextCatalogue, WorkbookErrorsNameTheirTextsAndLimit) {
  // The error gives the name of its text as a string, which the compiler cannot check against the
  // catalogue. This lookup does.
  const QString key = WorkbookError(WorkbookError::Kind::TooManyPegs, "").textKey();
  const auto found = findTextKey(key);
  ASSERT_TRUE(found.has_value()) << key.toStdString();
  for (Language lang : {Language::af, Language::en}) {
    // The limit stands in the texts as plain digits, so changing kMaxWorkbookPegsPerDay means
    // changing both texts. A thousands separator in the text would break the match.
    EXPECT_TRUE(catalogueText(*found, lang).contains(QString::number(kMaxWorkbookPegsPerDay)));
  }
  // This kind names no text, so a caller must expect an empty key.
  EXPECT_TRUE(WorkbookError(WorkbookError::Kind::Damaged, "").textKey().isEmpty());
}

// Lookup needs the exact name. "Delete" and "confirmdelete" differ from real keys only in case, "
// name" only by a blank, and "tb_" is just the start of several keys.
TEST(TextCatalogue, UnknownNamesAreNotKeys) {
  for (const char* name : {"", "tb_", "Delete", "delete_", "confirmdelete", " name"}) {
    EXPECT_FALSE(findTextKey(QString::fromLatin1(name)).has_value()) << name;
  }
}

}  // namespace
}  // namespace kelvora
