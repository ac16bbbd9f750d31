#include "core/scoring/competition_results.h"

#include "core/model/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvora {
namespace {

namespace fs = std::filesystem;

Json readJson(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return parseJson(text.str());
}

// Every folder under fixtures/scoring holds input.json ({rules, competition}) and
// expected.json (the results); KELVORA_WRITE_GOLDEN=1 writes expected.json from the engine
// for a new case, to be checked by hand before it is committed.
TEST(GoldenResults, EveryCaseGivesItsExpectedResults) {
  const fs::path root = fs::path(KELVORA_FIXTURES_DIR) / "scoring";
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    ++cases;
    const Json input = readJson(entry.path() / "input.json");
    const Json actual = toJson(computeResults(RuleSet::fromJson(input.at("rules")),
                                              Competition::fromJson(input.at("competition"))));
    const fs::path expectedPath = entry.path() / "expected.json";
    if (std::getenv("KELVORA_WRITE_GOLDEN")) {
      std::ofstream(expectedPath, std::ios::binary) << toJsonText(actual, 2) << "\n";
      continue;
    }
    const Json expected = readJson(expectedPath);
    EXPECT_EQ(toJsonText(actual), toJsonText(expected))
        << entry.path().filename() << ": " << Json::diff(expected, actual).dump();
  }
  EXPECT_GT(cases, 0) << "no cases under " << root;
}

}  // namespace
}  // namespace kelvora
