/*
 * Checks JSON writing and reading, and the limits put on incoming text. Written text must match
 * what JavaScript's JSON.stringify gives, both for numbers and for layout. The reader is tested on
 * key order, repeated keys, large whole numbers and malformed text. Limits are tested twice: as
 * errors thrown while parsing, and as a separate check of the raw text that only answers yes or
 * no.
 */
#include "core/model/json.h"
#include "core/model/json_shape.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

namespace kelvora {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(Json, NumbersAreWrittenAsTheBrowserWritesThem) {
  // Exponents begin at 1e21 and below 0.000001, so 1e-7 has one and 0.000001 does not. Negative
  // zero loses its sign, and values JSON cannot express become null.
  const NumberCase cases[] = {
      {1000, "1000"},        {0.15, "0.15"},         {-0.05, "-0.05"},
      {1e21, "1e+21"},       {1e-7, "1e-7"},         {-0.0, "0"},
      {123456789012345680000.0, "123456789012345680000"},
      {0.000001, "0.000001"}, {1.5e-10, "1.5e-10"},  {2.5e+25, "2.5e+25"},
      {0.1 + 0.2, "0.30000000000000004"},            {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatJsNumber(c.value), c.text) << c.text;
}

TEST(Json, CompactAndIndentedTextMatchJsonStringify) {
  // The key z goes in before a, so a writer that sorted its keys would fail.
  Json value = Json::object();
  value["z"] = 1;
  value["a"] = Json::array({1.5, "ä\n\"\x01", nullptr, true});
  value["empty"] = Json::object();
  value["list"] = Json::array();
  value["nested"] = {{"x", Json::array({Json::object()})}};

  EXPECT_EQ(toJsonText(value),
            "{\"z\":1,\"a\":[1.5,\"ä\\n\\\"\\u0001\",null,true],\"empty\":{},\"list\":[],"
            "\"nested\":{\"x\":[{}]}}");
  EXPECT_EQ(toJsonText(value, 2),
            "{\n  \"z\": 1,\n  \"a\": [\n    1.5,\n    \"ä\\n\\\"\\u0001\",\n    null,\n    true\n  ],\n"
            "  \"empty\": {},\n  \"list\": [],\n  \"nested\": {\n    \"x\": [\n      {}\n    ]\n  }\n}");
}

TEST(Json, ReaderKeepsKeyOrderAndRefusesBadText) {
  // The three leading bytes are the UTF-8 byte order mark, which the reader must skip.
  const Json value = parseJson("\xEF\xBB\xBF{\"b\":1,\"a\":2}");
  EXPECT_EQ(toJsonText(value), "{\"b\":1,\"a\":2}");

  // The byte FF never occurs in UTF-8, and 1e999 is well-formed but too large for a double.
  const std::string bad[] = {"", "{", "{\"a\":}", "\"\xFF\"", "[1,]", "[1] 2", "[1e999]"};
  for (const auto& text : bad) EXPECT_THROW(parseJson(text), JsonError) << text;

  // A key given twice keeps its first place and its last value, in narrow and wide objects.
  EXPECT_EQ(toJsonText(parseJson(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
  std::string wide = "{";
  for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Both closing keys repeat earlier ones, so the size stays 40. The object inside k39 also uses
  // k3, which must not be mixed up with the outer k3.
  wide += R"("k3":"again","k39":[{"k3":1,"k3":2}]})";
  const Json wideValue = parseJson(wide);
  ASSERT_EQ(wideValue.size(), 40u);
  EXPECT_EQ(wideValue.begin().key(), "k0");
  EXPECT_EQ(wideValue["k3"], "again");
  EXPECT_EQ(std::next(wideValue.begin(), 3).key(), "k3");
  EXPECT_EQ(toJsonText(wideValue["k39"]), R"([{"k3":2}])");
}

TEST(Json, WholeNumbersBeyondADoubleAreReadAsTheyAreWritten) {
  // 9007199254740992 is 2^53. The next whole number has no double of its own and falls back to it.
  const std::pair<const char*, const char*> cases[] = {
      {"9007199254740992", "9007199254740992"},
      {"-9007199254740992", "-9007199254740992"},
      {"9007199254740993", "9007199254740992"},
      {"-9007199254740993", "-9007199254740992"},
      {"18446744073709551615", "18446744073709552000"},
      {"123456789012345678901234567890", "1.2345678901234568e+29"},
  };
  for (const auto& [text, written] : cases) {
    const Json value = parseJson(text);
    EXPECT_EQ(toJsonText(value), written) << text;
    EXPECT_EQ(parseJson(toJsonText(value)), value) << text;
  }
  // Both texts print alike but are held differently: the first stays an integer, the second
  // becomes a double.
  EXPECT_TRUE(parseJson("9007199254740992").is_number_integer());
  EXPECT_TRUE(parseJson("9007199254740993").is_number_float());
}

TEST(Json, ReaderLimitsDepthAndObjectMembers) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth)));
  // The object itself takes up one level, so one list fewer fits inside it.
  EXPECT_NO_THROW(parseJson("{\"a\":" + nested(kMaxJsonDepth - 1) + "}"));
  for (const std::string& text :
       {nested(kMaxJsonDepth + 1), nested(100000), "{\"a\":" + nested(kMaxJsonDepth) + "}"}) {
    try {
      parseJson(text);
      ADD_FAILURE() << "read " << text.size() << " bytes";
    } catch (const JsonLimitError& error) {
      EXPECT_EQ(error.kind(), JsonLimitError::Kind::Depth);
    }
  }

  // Here depth is at most 3 and each object may hold 2 members. Members are counted per object, so
  // two objects of two members pass.
  const JsonLimits limits{3, 2};
  EXPECT_NO_THROW(parseJson(R"([{"a":1,"b":2},{"a":1,"b":[]}])", limits));
  const std::pair<const char*, JsonLimitError::Kind> refused[] = {
      {R"({"a":1,"b":2,"c":3})", JsonLimitError::Kind::ObjectMembers},
      {R"({"a":1,"a":2,"a":3})", JsonLimitError::Kind::ObjectMembers},  // every key counts
      {R"([{"a":[[1]]}])", JsonLimitError::Kind::Depth},
  };
  for (const auto& [text, kind] : refused) {
    try {
      parseJson(text, limits);
      ADD_FAILURE() << text;
    } catch (const JsonLimitError& error) {
      EXPECT_EQ(error.kind(), kind) << text;
    }
  }
}

TEST(Json, ShapeBoundsDepthObjectMembersAndKeyComparisons) {
  // The bounds are depth 3, 3 members per object and 4 key comparisons over the whole text. An
  // object of n keys costs n(n-1)/2, so the row with an inner object of three keys and an outer
  // one of two costs 3 + 1 and just fits.
  const JsonShape shape{3, 3, 4};
  struct Case {
    const char* text;
    bool within;
  };
  const Case cases[] = {
      {R"({"a":1,"b":2,"c":3})", true},
      {R"({"a":1,"b":2,"c":3,"d":4})", false},
      {R"({"a":{"b":1,"c":2,"d":3},"e":[1,2,3,4,5,6]})", true},  // lists are not bounded
      {R"({"a":"1,2,3,4","b":"\",\",\",\","})", true},    // commas in texts do not count
      {R"([[[1]]])", true},
      {R"([[[[1]]]])", false},
      {R"({"a":[{"b":1}]})", true},
      {R"({"a":[{"b":{}}]})", false},
      {R"([{"a":1,"b":2,"c":3},{"a":1}])", true},            // 3 comparisons
      {R"([{"a":1,"b":2,"c":3},{"a":1,"b":2,"c":3}])", false},  // 6
      {R"("[[[[{")", true},
      {"", true},
  };
  // Only shape is judged, not validity: the empty text passes here although parseJson refuses it.
  for (const Case& c : cases) EXPECT_EQ(withinShape(c.text, shape), c.within) << c.text;
}

}  // namespace
}  // namespace kelvora
