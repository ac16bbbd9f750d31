// Help topics and guides: the topic table, the two settings, the folding box and the guide body.
#include "data/host/key_value_storage.h"
#include "ui/texts/guide_body.h"
#include "ui/texts/guide_settings.h"
#include "ui/texts/help_topics.h"
#include "ui/texts/how_to_box.h"
#include "ui/texts/language.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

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
  ASSERT_EQ(std::size(expected), helpTopicOrder().size());
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const HelpTopicId id = helpTopicOrder()[i];
    const HelpTopic& topic = helpTopic(id);
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(helpTopicName(id), QString::fromLatin1(expected[i].id));
    EXPECT_EQ(findHelpTopic(QString::fromLatin1(expected[i].id)), id);
    EXPECT_EQ(topic.title.en, QString::fromUtf8(expected[i].en));
    EXPECT_EQ(topic.title.af, QString::fromUtf8(expected[i].af));
    EXPECT_EQ(topic.steps.size(), expected[i].steps);
    EXPECT_EQ(topic.tips.size(), expected[i].tips);
    EXPECT_FALSE(topic.intro.af.isEmpty());
    EXPECT_FALSE(topic.intro.en.isEmpty());
  }
  EXPECT_FALSE(findHelpTopic(u"help").has_value());
}

TEST(GuideBody, ShowsIntroNumberedStepsAndTipsInTheLanguage) {
  for (Language lang : {Language::af, Language::en}) {
    const QString html = guideBodyHtml(HelpTopicId::draw, lang);
    const HelpTopic& topic = helpTopic(HelpTopicId::draw);
    EXPECT_TRUE(html.contains(topic.intro.in(lang).toHtmlEscaped()));
    EXPECT_EQ(html.count(QStringLiteral("<li>")), 7 + 6);
    EXPECT_LT(html.indexOf(QStringLiteral("<ol>")), html.indexOf(QStringLiteral("<ul>")));
    EXPECT_TRUE(html.contains(makeTranslator(lang)(TextKey::helpTips)));
  }
}

class GuideBoxes : public ::testing::Test {
protected:
  MemoryKeyValueStorage storage;
  GuideSettings settings{storage};
  LanguageProvider language{storage};
  QWidget screen;

  HowToBox* makeBox(HelpTopicId topic) {
    auto* box = new HowToBox(topic, settings, &language, &screen);
    screen.show();
    return box;
  }
};

TEST_F(GuideBoxes, AFreshInstallationShowsEveryGuideFoldedAndVisible) {
  HowToBox* box = makeBox(HelpTopicId::competitions);
  EXPECT_TRUE(settings.guidesVisible());
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isOpen());
}

TEST_F(GuideBoxes, OpeningAndFoldingAreStoredAndReadAfterARestart) {
  HowToBox* box = makeBox(HelpTopicId::competitions);
  QTest::mouseClick(box->summaryButton(), Qt::LeftButton);
  EXPECT_TRUE(box->isOpen());
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.competitions")), QStringLiteral("open"));

  HowToBox* afterRestart = makeBox(HelpTopicId::competitions);
  EXPECT_TRUE(afterRestart->isOpen());
  QTest::mouseClick(afterRestart->summaryButton(), Qt::LeftButton);
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.competitions")), QStringLiteral("closed"));
  EXPECT_FALSE(makeBox(HelpTopicId::competitions)->isOpen());
}

TEST_F(GuideBoxes, ChangingTabsKeepsTheFoldStateAndStoresUnderTheShownTopic) {
  storage.setItem(QStringLiteral("kelvora.howto.draw"), QStringLiteral("open"));
  HowToBox* box = makeBox(HelpTopicId::teams);
  box->setTopic(HelpTopicId::draw);
  EXPECT_FALSE(box->isOpen());
  EXPECT_TRUE(box->summaryButton()->text().contains(QStringLiteral("Trekking")));

  QTest::mouseClick(box->summaryButton(), Qt::LeftButton);
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.draw")), QStringLiteral("open"));
  EXPECT_FALSE(storage.getItem(QStringLiteral("kelvora.howto.teams")).has_value());

  box->setTopic(HelpTopicId::results);
  box->reloadOpenState();
  EXPECT_FALSE(box->isOpen());
}

TEST_F(GuideBoxes, SwitchingGuidesOffHidesEveryBoxAtOnce) {
  HowToBox* first = makeBox(HelpTopicId::teams);
  HowToBox* second = makeBox(HelpTopicId::publish);
  EXPECT_TRUE(settings.setGuidesVisible(false));
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.show")), QStringLiteral("off"));
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_FALSE(makeBox(HelpTopicId::rules)->isVisible());

  settings.setGuidesVisible(true);
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.show")), QStringLiteral("on"));
  EXPECT_TRUE(first->isVisible());
}

TEST_F(GuideBoxes, OnlyOffHidesTheGuides) {
  for (const char* stored : {"on", "", "OFF", "no", "false"}) {
    storage.setItem(QStringLiteral("kelvora.howto.show"), QString::fromLatin1(stored));
    EXPECT_TRUE(settings.guidesVisible()) << stored;
  }
  storage.setItem(QStringLiteral("kelvora.howto.show"), QStringLiteral("off"));
  EXPECT_FALSE(settings.guidesVisible());
}

TEST_F(GuideBoxes, SwitchingTheLanguageRewritesTheGuideAndKeepsItOpen) {
  HowToBox* box = makeBox(HelpTopicId::settings);
  box->toggle();
  EXPECT_EQ(box->summaryButton()->text(), QStringLiteral("\u25BE Hoe om: Instellings en opdaterings"));
  const auto* body = box->findChild<QLabel*>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->text().contains(QStringLiteral("Wenke")));

  language.setLang(Language::en);
  EXPECT_TRUE(box->isOpen());
  EXPECT_EQ(box->summaryButton()->text(), QStringLiteral("\u25BE How to: Settings and updates"));
  EXPECT_TRUE(body->text().contains(QStringLiteral("Tips")));
}

}  // namespace
}  // namespace kelvora
