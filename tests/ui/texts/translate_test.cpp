// The text function: placeholders filled in one pass, numbers, missing values, unknown keys.
#include "ui/texts/text_catalogue.h"
#include "ui/texts/translate.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvora {
namespace {

// Checks placeholder filling on bare strings, then the translator that looks a text up by its key
// and fills it. The FillCase rows all run through the one body of FillPlaceholders, which compares
// the filled text with the expected one. The Translate tests build a translator for a language
// with makeTranslator and call it with fixed keys, with keys known only at run time and with
// values of the value families. No state is shared between tests, so they can run in any order.
struct FillCase {
  const char* name;
  const char* text;
  std::vector<TextParam> params;
  const char* expected;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name when a
// test fails; without it the struct would be shown as raw bytes.
void PrintTo(const FillCase& c, std::ostream* out) {
  *out << c.name;
}

class FillPlaceholders : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholders, FillsAsExpected) {
  const FillCase& c = GetParam();
  // Both strings are read as UTF-8, which the row with {é} depends on. The parameters go in as
  // pointer and length, so a row without any passes length 0.
  EXPECT_EQ(fillPlaceholders(QString::fromUtf8(c.text), c.params.data(), c.params.size()),
            QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillPlaceholders,
    ::testing::Values(
        FillCase{"plain", "No braces here", {}, "No braces here"},
        FillCase{"one", "Page {page}", {{"page", 1}}, "Page 1"},
        FillCase{"leftToRight", "{a}-{b}-{a}", {{"a", QStringLiteral("x")}, {"b", QStringLiteral("y")}}, "x-y-x"},
        FillCase{"absentGivesEmpty", "by {name}", {}, "by "},
        FillCase{"nullGivesEmpty", "by {name}", {{"name", nullptr}}, "by "},
        FillCase{"zeroIsWritten", "PoC {count}/{required}", {{"count", 0}, {"required", 2}}, "PoC 0/2"},
        FillCase{"decimalPlain", "{x}", {{"x", 0.15}}, "0.15"},
        FillCase{"negativeZero", "{x}", {{"x", -0.0}}, "0"},
        FillCase{"largeNumber", "{x}", {{"x", 1e21}}, "1e+21"},
        FillCase{"notANumber", "{x}", {{"x", std::numeric_limits<double>::quiet_NaN()}}, "NaN"},
        FillCase{"unusedIgnored", "Page {page} of {pages}", {{"page", 1}, {"pages", 3}, {"extra", 9}}, "Page 1 of 3"},
        FillCase{"noSecondPass", "{a} {b}", {{"a", QStringLiteral("{b}")}, {"b", QStringLiteral("B")}}, "{b} B"},
        FillCase{"bracesAroundOtherStay", "{ a} {a-b} {} {é}", {{"a", 1}}, "{ a} {a-b} {} {é}"},
        FillCase{"doubledBraces", "{{a}}", {{"a", 1}}, "{1}"},
        FillCase{"unclosed", "{a", {{"a", 1}}, "{a"},
        FillCase{"underscoresAndDigits", "{max_2}", {{"max_2", 7}}, "7"},
        FillCase{"caseCounts", "{Name}", {{"name", QStringLiteral("x")}}, ""},
        FillCase{"noTrimming", " {a} ", {{"a", QStringLiteral(" b ")}}, "  b  "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Translate, GivesTheCatalogueTextOfItsLanguage) {
  const Translate en = makeTranslator(Language::en);
  const Translate af = makeTranslator(Language::af);
  EXPECT_EQ(en(TextKey::filler, {{"peg", QStringLiteral("A3")}}), QStringLiteral("Filler (repeats peg A3)"));
  EXPECT_EQ(af(TextKey::filler, {{"peg", QStringLiteral("A3")}}), QStringLiteral("Vuller (herhaal pen A3)"));
  EXPECT_EQ(en(TextKey::byUser), QStringLiteral("by "));
  EXPECT_EQ(en(TextKey::langCode), QStringLiteral("en"));
  EXPECT_EQ(af(TextKey::langCode), QStringLiteral("af"));
  EXPECT_EQ(en(TextKey::deleteWord), QStringLiteral("DELETE"));
  EXPECT_EQ(af(TextKey::deleteWord), QStringLiteral("VERWYDER"));
}

TEST(Translate, RunTimeKeysFallBackToTheKeyItself) {
  const Translate en = makeTranslator(Language::en);
  EXPECT_EQ(en(QStringView(u"pageOf"), {{"page", 1}, {"pages", 3}}), QStringLiteral("Page 1 of 3"));
  // A key without a text comes back as itself, so a gap shows up on screen instead of leaving an
  // empty place. For a value of a family that is prefix and value together, hence tb_newerRule
  // below.
  EXPECT_EQ(en(QStringView(u"noSuchKey")), QStringLiteral("noSuchKey"));
  EXPECT_EQ(en.value(ValueFamily::tieBreaker, u"newerRule"), QStringLiteral("tb_newerRule"));
}

TEST(Translate, EveryValueOfTheValueFamiliesHasAText) {
  // The values are listed by hand, so a value that is not entered here is not checked.
  const struct {
    ValueFamily family;
    std::vector<const char16_t*> values;
  } families[] = {
      {ValueFamily::tieBreaker,
       {u"adjustedCatchPoints", u"catchPoints", u"fishCount", u"weight", u"totalFish", u"totalWeight",
        u"bestAngler", u"heaviestAngler", u"bestDayWeight", u"bestDayPoints", u"pegNumberSum",
        u"affiliationNumberDescending"}},
      {ValueFamily::facet, {u"bank", u"feeder", u"match", u"carp"}},
      {ValueFamily::official, {u"chief", u"control", u"zone", u"computer"}},
      {ValueFamily::medal, {u"gold", u"silver", u"bronze"}},
      {ValueFamily::rankBy, {u"individualResult", u"totalWeight", u"totalFish"}},
      {ValueFamily::tableOrder, {u"goldFirst", u"totalMedals", u"points"}},
      {ValueFamily::colours, {u"protea", u"norvak", u"trevan"}},
      {ValueFamily::lineClass, {u"light", u"medium", u"heavy", u"open"}},
  };
  for (const auto& entry : families) {
    for (const char16_t* value : entry.values) {
      // With the prefix tb_ the value weight gives the key tb_weight. The key is added to the
      // message so that a failure names the value that lacks a text, and the loop goes on to
      // report the others.
      const QString key = valueFamilyPrefix(entry.family) + QString::fromUtf16(value);
      EXPECT_TRUE(findTextKey(key).has_value()) << key.toStdString();
    }
  }
  EXPECT_EQ(makeTranslator(Language::en).value(ValueFamily::medal, u"gold"), QStringLiteral("Gold"));
  EXPECT_EQ(makeTranslator(Language::af).value(ValueFamily::colours, u"trevan"), QStringLiteral("VELDRA A"));
}

}  // namespace
}  // namespace kelvora
