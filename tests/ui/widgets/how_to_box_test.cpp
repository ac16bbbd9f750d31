// The folding "How to" box and the guide body: fold state, visibility and language.
#include "data/host/key_value_storage.h"
#include "ui/texts/guide_settings.h"
#include "ui/texts/help_topics.h"
#include "ui/texts/language.h"
#include "ui/widgets/guide_body.h"
#include "ui/widgets/how_to_box.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Checks the guide's HTML and the box that folds it, whose state is kept in a key-value storage.
// GuideBoxes gives each test a fresh storage shared by the guide settings, the language provider
// and the boxes. A click on a box writes open or closed under the key of its topic, and a box made
// later on the same storage reads that back, as after a restart. Switching the guides off or
// changing the language acts on existing boxes at once, without making them anew.
TEST(GuideBody, ShowsIntroNumberedStepsAndTipsInTheLanguage) {
  for (Language lang : {Language::af, Language::en}) {
    const QString html = guideBodyHtml(HelpTopicId::draw, lang);
    const HelpTopic& topic = helpTopic(HelpTopicId::draw);
    EXPECT_TRUE(html.contains(topic.intro.in(lang).toHtmlEscaped()));
    // Both lists together hold 13 items, so a step or tip added to the draw guide changes this
    // sum.
    EXPECT_EQ(html.count(QStringLiteral("<li>")), 7 + 6);
    EXPECT_LT(html.indexOf(QStringLiteral("<ol>")), html.indexOf(QStringLiteral("<ul>")));
    EXPECT_TRUE(html.contains(makeTranslator(lang)(TextKey::helpTips)));
  }
}

class GuideBoxes : public ::testing::Test {
protected:
  // Must stay the first member, as the settings and the provider below are built from it.
  MemoryKeyValueStorage storage;
  GuideSettings settings{storage};
  LanguageProvider language{storage};
  QWidget screen;

  HowToBox* makeBox(HelpTopicId topic) {
    auto* box = new HowToBox(topic, settings, &language, &screen);
    // isVisible() is true only when the parents are shown too, so without this even a box that is
    // not hidden would count as invisible. The screen owns the box and deletes it.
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
  // Draw is stored as open, yet the box stays folded: setTopic() changes the topic and leaves the
  // fold state alone.
  EXPECT_FALSE(box->isOpen());
  EXPECT_TRUE(box->summaryButton()->text().contains(QStringLiteral("Trekking")));

  QTest::mouseClick(box->summaryButton(), Qt::LeftButton);
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.draw")), QStringLiteral("open"));
  // The click opened the box under its new topic, so nothing may have been written for teams, the
  // topic it was made with.
  EXPECT_FALSE(storage.getItem(QStringLiteral("kelvora.howto.teams")).has_value());

  box->setTopic(HelpTopicId::results);
  box->reloadOpenState();
  // The box was open until now. Nothing is stored for results, so reading the state again folds
  // it.
  EXPECT_FALSE(box->isOpen());
}

TEST_F(GuideBoxes, SwitchingGuidesOffHidesEveryBoxAtOnce) {
  HowToBox* first = makeBox(HelpTopicId::teams);
  HowToBox* second = makeBox(HelpTopicId::publish);
  EXPECT_TRUE(settings.setGuidesVisible(false));
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.show")), QStringLiteral("off"));
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  // A box made while the guides are off must start hidden, even though its screen is shown.
  EXPECT_FALSE(makeBox(HelpTopicId::rules)->isVisible());

  settings.setGuidesVisible(true);
  EXPECT_EQ(storage.getItem(QStringLiteral("kelvora.howto.show")), QStringLiteral("on"));
  EXPECT_TRUE(first->isVisible());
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
  // This is the label found before the switch, so the box must rewrite its text in place; a new
  // label would leave this pointer dangling.
  EXPECT_TRUE(body->text().contains(QStringLiteral("Tips")));
}

}  // namespace
}  // namespace kelvora
