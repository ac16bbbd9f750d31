// A real competition's results, computed by the scoring engine, published to the reference server
// and taken down again.
// The record's headers come before any Qt header, whose `slots` keyword macro would rewrite them.
#include "core/model/competition.h"
#include "core/scoring/competition_results.h"
#include "data/publish/publish_api.h"
#include "data/publish/published_results.h"
#include "devserver/reference_server.h"
#include "support/await_call.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvora {
namespace {

// Takes only the rules and the competition from the fixture file. The id, name and time are set
// here, because the slug is built from the name and the id and the test expects an exact value.
CompetitionRecord workedExample() {
  std::ifstream in(std::filesystem::path(KELVORA_FIXTURES_DIR) / "scoring" / "worked_example" /
                       "input.json",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const Json input = parseJson(text.str());
  CompetitionRecord record;
  record.id = "5b1c9e2a-0000-4000-8000-000000000001";
  record.name = "Worked Example Cup";
  record.updatedAt = "2025-04-06T10:00:00.000Z";
  // at() throws when the member is missing, so a fixture without rules or competition stops the
  // test here instead of yielding an empty record.
  record.rules = RuleSet::fromJson(input.at("rules"));
  record.competition = Competition::fromJson(input.at("competition"));
  return record;
}

TEST(PublishRoundTrip, AComputedCompetitionIsPublishedAndRemoved) {
  const CompetitionRecord record = workedExample();
  const CompetitionResults results = computeResults(record.rules, record.competition);
  const Json document = buildPublishedResults(record, results);

  ASSERT_EQ(document["teams"].size(), record.competition.teams.size());
  // Starts below the first position, 1. The check is "not less than" because tied teams may share
  // a position.
  double previous = 0;
  for (const Json& team : document["teams"]) {
    EXPECT_GE(team["position"].get<double>(), previous);
    previous = team["position"].get<double>();
    EXPECT_FALSE(team["name"].get<std::string>().empty());
  }
  // Only anglers who fished are published, so the expected length is counted from the results and
  // not taken from the competition's list of anglers.
  std::size_t fished = 0;
  for (const AnglerResult& angler : results.anglers) fished += angler.fished ? 1 : 0;
  EXPECT_EQ(document["anglers"].size(), fished);
  EXPECT_FALSE(document["draw"].empty());

  test::ReferenceServer server;
  server.addUser("sam", "secret", "Sam", test::Role::Scorer);
  test::ManualClock clock;
  HttpClient client(clock);
  const Session session{QString::fromStdString(server.openSession("sam")),
                        *User::fromJson(Json{{"id", "u1"}, {"role", "scorer"}}),
                        QString::fromStdString(server.baseUrl())};
  // The upload token is empty and the address equals the session's site, so both requests are
  // authorised by the session.
  const PublishSettings settings{QString::fromStdString(server.baseUrl()), QString()};
  const std::string slug = publishSlug(record);
  // "Worked Example Cup" becomes worked-example-cup, followed by the first eight characters of the
  // id, 5b1c9e2a.
  EXPECT_EQ(slug, "worked-example-cup-5b1c9e2a");

  const auto published = test::awaitCall<PublishResult<Json>>([&](PublishCallback<Json> done) {
    publishResults(client, settings, session, document, std::move(done));
  });
  ASSERT_TRUE(published.ok()) << published.error().message.toStdString();
  EXPECT_EQ(server.publishedDocument(slug), document);

  const auto removed = test::awaitCall<PublishResult<Json>>([&](PublishCallback<Json> done) {
    // Removal goes by slug alone, so the value from publishSlug must be the one
    // buildPublishedResults wrote into the document.
    unpublishResults(client, settings, session, QString::fromStdString(slug), std::move(done));
  });
  ASSERT_TRUE(removed.ok()) << removed.error().message.toStdString();
  EXPECT_FALSE(server.publishedDocument(slug));
}

}  // namespace
}  // namespace kelvora
