#include "core/model/json.h"
#include "core/model/json_shape.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kelvora {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(Json, NumbersAreWrittenAsTheBrowserWritesThem) {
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
  const Json value = parseJson("\xEF\xBB\xBF{\"b\":1,\"a\":2}");
  EXPECT_EQ(toJsonText(value), "{\"b\":1,\"a\":2}");

  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  const std::string bad[] = {"", "{", "{\"a\":}", "\"\xFF\"", "[1,]", deep};
  for (const auto& text : bad) EXPECT_THROW(parseJson(text), JsonError);
  EXPECT_NO_THROW(parseJson(std::string(100, '[') + std::string(100, ']')));
}

TEST(Json, ShapeBoundsDepthObjectMembersAndKeyComparisons) {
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
  for (const Case& c : cases) EXPECT_EQ(withinShape(c.text, shape), c.within) << c.text;
}

}  // namespace
}  // namespace kelvora
