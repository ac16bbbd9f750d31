/*
 * Checks that competitions, days, anglers and teams can be read from JSON and written back without
 * losing anything they did not understand. Reading gives typed fields with fallbacks for wrong
 * shapes, while the stored form is kept beside them and used again when writing. The tests first
 * compare whole texts after a round trip, then look at what readers see, and then at how an edit
 * replaces a kept value. The last ones fix the order of keys in maps and objects.
 */
#include "core/model/competition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// Reads the text as E and writes it again with no edit in between, so a difference comes from
// reading or writing alone.
template <class E>
std::string roundTrip(const std::string& text) {
  return toJsonText(E::fromJson(parseJson(text)).toJson());
}

struct TextCase {
  const char* name;
  std::string text;
};

// Each stored text must come back byte for byte: absent, null and false kept apart, unknown keys
// kept, wrong shapes kept.
TEST(CompetitionJson, EntitiesComeBackAsTheyWereStored) {
  // The reserve has a null start zone and the trial entrant has none at all, and the two must stay
  // different in the text. In the last case numbers stand where text belongs and the other way
  // round; they come back as stored although the typed fields cannot hold them.
  const TextCase anglers[] = {
      {"team angler",
       R"({"id":"a1","name":"Piet","teamId":"t1","startZone":"A","helperRating":3,"nominated":true,)"
       R"("affiliationNo":12345,"birthDate":"1960-02-01","sex":"M","category":2,"poc":true,)"
       R"("loanFrom":"Vrystaat"})"},
      {"reserve",
       R"({"id":"a2","name":"","teamId":"t1","startZone":null,"helperRating":null,"nominated":false})"},
      {"trial entrant", R"({"id":"a3","name":"Sarie","teamId":null})"},
      {"cleared category",
       R"({"id":"a4","name":"X","teamId":"t1","startZone":"B","helperRating":null,"nominated":false,"category":null})"},
      {"trial data",
       R"({"id":"a5","name":"Y","teamId":null,"trial":{"colours":null,"zone":2,"sub":null,)"
       R"("pegs":[3,7,1,9],"of":[10,10,10,10],"places":[1,null,null,null],"selectors":null,"tarnby":55.5}})"},
      {"unknown keys",
       R"({"id":"a6","name":"Z","teamId":"t1","future":{"x":[1,2]},"startZone":"C"})"},
      {"wrong shapes",
       R"({"id":7,"name":"Q","teamId":"t1","startZone":5,"helperRating":"3","nominated":"yes","affiliationNo":1.5})"},
  };
  for (const auto& c : anglers) {
    // Unknown keys move behind the known ones; everything else keeps its place.
    const std::string back = roundTrip<Angler>(c.text);
    // This case cannot be compared with its own input, because "future" stands before "startZone"
    // there and moves behind it.
    if (std::string(c.name) == "unknown keys") {
      EXPECT_EQ(back,
                R"({"id":"a6","name":"Z","teamId":"t1","startZone":"C","future":{"x":[1,2]}})");
    } else {
      EXPECT_EQ(back, c.text) << c.name;
    }
  }

  // A map that is stored empty is written as {}, and a missing one is not added. The same goes for
  // flags: a stored false stays, although a missing flag means the same to a reader. The catches
  // with numeric ids are already in the order in which the map holds its keys, so they come back
  // unchanged.
  const TextCase days[] = {
      {"fresh day",
       R"({"day":1,"subZones":[],"catches":{},"anglerPenalties":{},"teamPenalties":{},"teamBonus":{}})"},
      {"played day",
       R"({"day":2,"subZones":[{"zone":"A","index":1,"slots":[{"kind":"angler","peg":"A1L","anglerId":"a1"},)"
       R"({"kind":"empty","peg":"A2"},{"kind":"filler","peg":"x@A1","sourcePeg":""}]}],)"
       R"("catches":{"a1":{"fish":3,"weightKg":2.345,"groups":{"yellowfish":{"fish":2,"weightKg":1.5},)"
       R"("other":{"fish":1,"weightKg":0.845}}}},"anglerPenalties":{"a1":5},"teamPenalties":{"t1":2},)"
       R"("teamBonus":{"t1":false,"t2":true},"substitutes":{},"takeovers":{"a1":"a2"},)"
       R"("disqualified":{"a1":false},"cancelled":true})"},
      {"numeric angler ids in browser order",
       R"({"day":1,"subZones":[],"catches":{"7":{"fish":0,"weightKg":0},"12345":{"fish":1,"weightKg":1},)"
       R"("x":{"fish":2,"weightKg":2}},"anglerPenalties":{},"teamPenalties":{},"teamBonus":{}})"},
      {"missing maps stay missing", R"({"day":3,"subZones":[]})"},
      {"stored false flag", R"({"day":1,"cancelled":false})"},
      {"text weight",
       R"({"day":1,"catches":{"a":{"fish":"3","weightKg":"2,5"}},"teamBonus":{"t":1}})"},
  };
  for (const auto& c : days) EXPECT_EQ(roundTrip<CompetitionDay>(c.text), c.text) << c.name;

  // The last case has an object, a text and a number where lists belong. None of them can be read
  // as a list, yet the text must not shrink to empty lists.
  const TextCase competitions[] = {
      {"new", R"({"name":"Premier","teams":[],"anglers":[],"days":[]})"},
      {"full",
       R"({"name":"P","section":"masters","division":"A","level":"Premier","dates":"05-07 April 2025",)"
       R"("venue":"Vaal","organisers":["Jan"],"officials":[{"role":"chief","name":"Koos"}],"cancelled":true,)"
       R"("publish":{"slug":"p-2025","publishedAt":"2025-04-07T10:00:00.000Z"},)"
       R"("teams":[{"id":"t1","name":"Gauteng A","region":"Gauteng"}],"anglers":[],"days":[],)"
       R"("drawOrder":[{"A":["t1",""],"B":[]}],"heavyFish":[{"id":"h1","anglerId":"","species":"Karp",)"
       R"("weightKg":8.2,"day":2,"record":{"weighedAtOnce":true,"lengthMm":700,"official":"Koos"}}]})"},
      {"not a list", R"({"name":"P","teams":{},"anglers":"none","days":[1],"drawOrder":5})"},
  };
  for (const auto& c : competitions) EXPECT_EQ(roundTrip<Competition>(c.text), c.text) << c.name;
}

TEST(CompetitionJson, ReadersSeeAbsentAndNullAlikeAndWrongShapesAsFallbacks) {
  const auto trial = Angler::fromJson(parseJson(R"({"id":"a","name":"","teamId":null})"));
  const auto reserve = Angler::fromJson(parseJson(R"({"id":"a","name":"","startZone":null})"));
  const auto zoned = Angler::fromJson(parseJson(R"({"id":"a","name":"","startZone":"A"})"));
  EXPECT_TRUE(trial.startZone.isAbsent());
  EXPECT_TRUE(reserve.startZone.isNull());
  // The difference between absent and null is kept for writing. Code that reads the value through
  // get() finds no value in both cases.
  EXPECT_EQ(trial.startZone.get(), reserve.startZone.get());
  EXPECT_EQ(zoned.startZone.get(), std::optional<std::string>("A"));
  EXPECT_FALSE(trial.teamId.get().has_value());

  // Assigning a text writes the text, and assigning nullptr writes an explicit null. Fields that
  // were absent and not assigned, such as the team, stay out of the result.
  Angler edited = zoned;
  edited.startZone = "B";
  edited.category = nullptr;
  EXPECT_EQ(toJsonText(edited.toJson()), R"({"id":"a","name":"","startZone":"B","category":null})");

  // The text "3" is not converted to a number: the count reads as 0, and the valid weight beside
  // it still counts.
  const auto k = Catch::fromJson(parseJson(R"({"fish":"3","weightKg":2.5})"));
  EXPECT_EQ(k.fish, 0);
  EXPECT_EQ(k.weightKg, 2.5);

  // At the top level a wrong shape is not kept: a list read as a competition writes an empty
  // object.
  const auto bad = Competition::fromJson(parseJson(R"([1,2])"));
  EXPECT_TRUE(bad.teams.empty());
  EXPECT_TRUE(bad.days.empty());
  EXPECT_EQ(toJsonText(bad.toJson()), "{}");
}

// A null entry of a day's map counts as absent while the entries beside it still count, and the
// stored text comes back unchanged.
TEST(CompetitionJson, ANullMapEntryIsAbsentAndTheOthersCount) {
  struct Case {
    const char* name;
    std::string text;
    std::function<std::string(const CompetitionDay&)> read;
    std::string expected;
  };
  // Marks an absent map as "none", so that losing the whole map because of one null entry would
  // not look like an empty map.
  const auto ids = [](const std::optional<ObjectMap<std::string>>& map) {
    std::string out = map ? "" : "none";
    if (map)
      for (const auto& [key, value] : *map) out += key + ">" + value + " ";
    return out;
  };
  // Takes the map as auto because the cases pass maps with different value types.
  const auto keys = [](const auto& map) {
    std::string out;
    for (const auto& entry : map) out += entry.first + " ";
    return out;
  };
  // In every case one entry is null and must not show up in the reading. For the disqualified map
  // the size is read too, since looking up a2 alone would not reveal an entry left for a1.
  const Case cases[] = {
      {"substitutes", R"({"day":1,"substitutes":{"a1":null,"a2":"r1"}})",
       [&](const CompetitionDay& d) { return ids(d.substitutes); }, "a2>r1 "},
      {"takeovers", R"({"day":1,"takeovers":{"a1":"r1","a2":null}})",
       [&](const CompetitionDay& d) { return ids(d.takeovers); }, "a1>r1 "},
      {"disqualified", R"({"day":1,"disqualified":{"a1":null,"a2":true}})",
       [](const CompetitionDay& d) {
         return std::to_string(d.disqualified->size()) + (d.isDisqualified("a2") ? " a2" : "");
       },
       "1 a2"},
      {"team bonus", R"({"day":1,"teamBonus":{"t1":null,"t2":false}})",
       [&](const CompetitionDay& d) { return keys(d.teamBonus); }, "t2 "},
      {"catches", R"({"day":1,"catches":{"a1":null,"a2":{"fish":1,"weightKg":2}}})",
       [&](const CompetitionDay& d) { return keys(d.catches); }, "a2 "},
      {"penalties", R"({"day":1,"anglerPenalties":{"a1":null,"a2":3},"teamPenalties":{"t1":null}})",
       [&](const CompetitionDay& d) { return keys(d.anglerPenalties) + "|" + keys(d.teamPenalties); },
       "a2 |"},
      {"catch columns",
       R"({"day":1,"catches":{"a1":{"fish":1,"weightKg":2,"groups":{"x":null,"y":{"fish":1,"weightKg":2}}}}})",
       [&](const CompetitionDay& d) { return keys(*d.catches.find("a1")->groups); }, "y "},
  };
  for (const auto& c : cases) {
    const CompetitionDay day = CompetitionDay::fromJson(parseJson(c.text));
    EXPECT_EQ(c.read(day), c.expected) << c.name;
    // Although the reader skips the null entry, writing must put it back in its old place.
    EXPECT_EQ(toJsonText(day.toJson()), c.text) << c.name;
  }

  // The same holds inside the draw order: a damaged zone no longer throws the whole draw away.
  const std::string stored = R"({"name":"P","drawOrder":[{"A":null,"B":["t1",5]},{"A":["t2"]}]})";
  const Competition competition = Competition::fromJson(parseJson(stored));
  ASSERT_TRUE(competition.drawOrder);
  // A zone that is null drops out of the day, but a wrong entry inside a zone list becomes an
  // empty id. It keeps its place so that the teams behind it do not move up a peg.
  EXPECT_EQ(competition.drawOrder->days,
            (std::vector<DrawDay>{DrawDay{{"B", {"t1", ""}}}, DrawDay{{"A", {"t2"}}}}));
  EXPECT_EQ(toJsonText(competition.toJson()), stored);
}

TEST(CompetitionJson, AnEditWinsOverTheKeptValue) {
  // The count reads as 0 and the text "3" is kept for writing. Once the field is set to 4 the kept
  // text must give way, while the untouched weight is written as before.
  auto k = Catch::fromJson(parseJson(R"({"fish":"3","weightKg":1})"));
  k.fish = 4;
  EXPECT_EQ(toJsonText(k.toJson()), R"({"fish":4,"weightKg":1})");

  // The day had no catches key, so the first entry has to bring the map into the text. The other
  // maps remain missing.
  auto day = CompetitionDay::fromJson(parseJson(R"({"day":1})"));
  day.catches.set("a", Catch{});
  EXPECT_EQ(toJsonText(day.toJson()), R"({"day":1,"catches":{"a":{"fish":0,"weightKg":0}}})");

  auto competition =
      Competition::fromJson(parseJson(R"({"name":"P","cancelled":true,"heavyFish":[]})"));
  // Clearing a flag that was stored as true removes the key instead of writing false, and
  // resetting the optional list removes its key as well. A false that was stored from the start is
  // kept, as the day cases above show.
  competition.cancelled = false;
  competition.heavyFish.reset();
  EXPECT_EQ(toJsonText(competition.toJson()), R"({"name":"P"})");
}

// Index keys are whole numbers from 0 to 4294967294 in plain decimal form, the order JavaScript
// gives to object keys. "02" has a leading zero and 4294967295 is one too large, so both count as
// ordinary keys and stay in order of insertion behind the sorted ones.
TEST(CompetitionJson, MapsKeepIndexKeysFirstInNumericOrder) {
  ObjectMap<int> map;
  for (const char* key : {"b", "10", "2", "a", "02", "0", "4294967295", "4294967294"})
    map.set(key, 1);
  std::string order;
  for (const auto& [key, value] : map) order += key + " ";
  EXPECT_EQ(order, "0 2 10 4294967294 b a 02 4294967295 ");

  map.set("b", 5);  // replacing keeps the place
  // Four index keys stand in front of "b", so it is still at position 4 after its value was
  // replaced.
  EXPECT_EQ(map.begin()[4].first, "b");
  EXPECT_EQ(*map.find("b"), 5);
  EXPECT_TRUE(map.erase("10"));
  EXPECT_FALSE(map.contains("10"));

  // Kept values are laid out the same way, as a browser would write them back.
  EXPECT_EQ(roundTrip<Team>(R"({"id":"t","name":"N","future":{"10":1,"x":[{"b":0,"3":0}],"2":2}})"),
            R"({"id":"t","name":"N","future":{"2":2,"10":1,"x":[{"3":0,"b":0}]}})");
  // The wrong value "x" under key 9 is sorted in among the valid entries, not added behind them.
  EXPECT_EQ(roundTrip<CompetitionDay>(R"({"day":1,"teamPenalties":{"10":1,"9":"x"}})"),
            R"({"day":1,"teamPenalties":{"9":"x","10":1}})");
}

// Known keys are found wherever they stand, and every other key is kept once, in stored order,
// however many there are.
TEST(CompetitionJson, KnownKeysAreFoundInAnyOrderAndTheRestKept) {
  // Two forms of the same 70 members: one with a comma after each, so that known keys can follow
  // directly, and one joined by commas without a trailing one, as the writer puts them out.
  std::string many;
  std::string manyBack;
  for (int i = 0; i < 70; ++i) {
    const std::string member = "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += member;
    manyBack += i == 0 ? member.substr(0, member.size() - 1) : "," + member.substr(0, member.size() - 1);
  }
  // Known keys come back in declared order wherever they stood, followed by the unknown ones in
  // stored order. A known key that is missing leaves no gap: without an id the text begins with
  // the name.
  const struct {
    const char* name;
    std::string text;
    std::string back;
  } cases[] = {
      {"declared order", R"({"id":"t","name":"N","region":"R"})", R"({"id":"t","name":"N","region":"R"})"},
      {"reversed", R"({"region":"R","name":"N","id":"t"})", R"({"id":"t","name":"N","region":"R"})"},
      {"unknown between known", R"({"name":"N","x":1,"id":"t","y":2})", R"({"id":"t","name":"N","x":1,"y":2})"},
      {"known after many unknown", "{" + many + R"("region":"R","id":"t","name":"N"})",
       R"({"id":"t","name":"N","region":"R",)" + manyBack + "}"},
      {"missing id stays missing", "{" + many + R"("name":"N","z":true})",
       R"({"name":"N",)" + manyBack + R"(,"z":true})"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip<Team>(c.text), c.back) << c.name;
}

}  // namespace
}  // namespace kelvora
