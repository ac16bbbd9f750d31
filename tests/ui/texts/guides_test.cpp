// Help topics and the guide settings: the topic table and the visibility setting.
#include "data/host/key_value_storage.h"
#include "ui/texts/guide_settings.h"
#include "ui/texts/help_topics.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Holds the help topics against a table of ids, titles and numbers of steps and tips, and checks
// which stored values hide the guides. The table follows helpTopicOrder(), so moving a topic or
// adding a step means changing its row here.
TEST(HelpTopics, TitlesAndCountsInDisplayOrder) {
  const struct {
    const char* id;
    const char* en;
    const char* af;
    std::size_t steps;
    std::size_t tips;
  } expected[] = {
      {"start", "Log in", "Teken in", 3, 2},
      {"competitions", "Competitions", "Kompetisies", 7, 8},
      {"teams", "Teams", "Spanne", 9, 6},
      {"draw", "Draw", "Trekking", 7, 6},
      {"scoreCards", "Score cards", "Telkaarte", 9, 3},
      {"results", "Results and reports", "Uitslae en verslae", 5, 5},
      {"publish", "Publish to the website", "Publiseer op die webwerf", 3, 4},
      {"rules", "Competition rules", "Kompetisie se reëls", 4, 7},
      {"trials", "National trials", "Nasionale proewe", 6, 5},
      {"ruleSets", "Rule sets", "Reëlstelle", 4, 2},
      {"settings", "Settings and updates", "Instellings en opdaterings", 6, 2},
      {"sync", "Syncing and working offline", "Sinchronisering en werk sonder internet", 3, 3},
  };
  // The loop indexes both lists by the same number, so their lengths must agree before it starts.
  ASSERT_EQ(std::size(expected), helpTopicOrder().size());
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const HelpTopicId id = helpTopicOrder()[i];
    const HelpTopic& topic = helpTopic(id);
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(helpTopicName(id), QString::fromLatin1(expected[i].id));
    EXPECT_EQ(findHelpTopic(QString::fromLatin1(expected[i].id)), id);
    // Read as UTF-8, since some titles hold letters outside ASCII, such as the "ë" in "reëls".
    EXPECT_EQ(topic.title.en, QString::fromUtf8(expected[i].en));
    EXPECT_EQ(topic.title.af, QString::fromUtf8(expected[i].af));
    EXPECT_EQ(topic.steps.size(), expected[i].steps);
    EXPECT_EQ(topic.tips.size(), expected[i].tips);
    EXPECT_FALSE(topic.intro.af.isEmpty());
    EXPECT_FALSE(topic.intro.en.isEmpty());
  }
  EXPECT_FALSE(findHelpTopic(u"help").has_value());
}

TEST(GuideSettings, OnlyOffHidesTheGuides) {
  MemoryKeyValueStorage storage;
  GuideSettings settings{storage};
  // Only the exact word "off" hides the guides. "OFF", "false" and an empty value leave them
  // visible.
  for (const char* stored : {"on", "", "OFF", "no", "false"}) {
    storage.setItem(QStringLiteral("kelvora.howto.show"), QString::fromLatin1(stored));
    EXPECT_TRUE(settings.guidesVisible()) << stored;
  }
  // The settings object was made before any value was stored, so it has to notice later changes in
  // the storage.
  storage.setItem(QStringLiteral("kelvora.howto.show"), QStringLiteral("off"));
  EXPECT_FALSE(settings.guidesVisible());
}

}  // namespace
}  // namespace kelvora
