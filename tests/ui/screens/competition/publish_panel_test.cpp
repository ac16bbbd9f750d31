// The publish panel over the run's services and the reference server: publish, the link, the
// public page, republish, removal with its question, a late answer after a rename, every error
// kind's text, and pictures of the panel's states.
#include "ui/screens/competition/publish_panel.h"

#include "data/publish/published_results.h"
#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/ui/results_records.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/texts/text_catalogue.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace kelvora {
namespace {

using test::ReferenceServer;
using test::Role;
using test::waitFor;

// The championship under an id as the program makes them (a UUID), which the slug ends with.
CompetitionRecord championship() {
  CompetitionRecord record = test::smallChampionship();
  record.id = "3f2a9c1e-77b0-4d2e-9a51-0c6e2b8d4f10";
  return record;
}

class PublishPanelTest : public ::testing::Test {
public:
  // Settings and the stored record come first and the panel last, so it starts out with a working
  // token and a record that publishing can update in the store.
  PublishPanelTest() : host(championship()) {
    server.addUser("ada", "pw-ada", "Ada", Role::Scorer);
    server.addUploadToken("good-token", "ada");
    services->language().setLang(Language::en);
    useToken(u"good-token"_s);
    std::optional<StoreResult<HostDone>> saved;
    services->store().save(host.record, [&](StoreResult<HostDone> r) { saved.emplace(r); });
    EXPECT_TRUE(waitFor([&] { return saved.has_value(); }));
    panel = std::make_unique<PublishPanel>(*services, host.actions());
    host.attach(panel.get());
    // Worked out before any test renames the competition; later checks compare with this first
    // slug.
    sentSlug = publishSlug(host.record);
  }

  // Without a site the reference server's own address is used. Returns once the settings are
  // saved, so the next click already works with them.
  void useToken(const QString& token, const QString& site = {}) {
    const QString address = site.isEmpty() ? QString::fromStdString(server.baseUrl()) : site;
    bool saved = false;
    services->publishSettings().savePublishSettings({address, token}, [&](HostResult<HostDone>) { saved = true; });
    EXPECT_TRUE(waitFor([&] { return saved; }));
  }

  // Presses the button and waits for the panel to rest again.
  void press(QPushButton* button) {
    // The panel resting is not enough: the publish details are written to the record after the
    // server's answer, so the write queue must have emptied as well before stored() is asked.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !panel->isBusy() && services->queue().isIdle(); }));
  }

  // Reads the store afresh, apart from the host's copy, so tests can check that both agree. A
  // failed read and a missing record both come back as a default record.
  CompetitionRecord stored() {
    std::optional<CompetitionRecord> record;
    bool answered = false;
    services->store().get(host.record.id, [&](StoreResult<std::optional<CompetitionRecord>> r) {
      if (r.ok()) record = r.value();
      answered = true;
    });
    EXPECT_TRUE(waitFor([&] { return answered; }));
    return record.value_or(CompetitionRecord{});
  }

  // A hidden label may still hold an old text, so hidden counts as no message.
  std::string message() const {
    return panel->messageLabel()->isHidden() ? std::string() : panel->messageLabel()->text().toStdString();
  }
  bool shownAsError() const { return panel->messageLabel()->property("error").toBool(); }
  // isHidden asks for each control's own state, so the answer does not depend on whether the panel
  // itself is on the screen.
  bool publishedControlsShown() const {
    return !panel->publishedLabel()->isHidden() && !panel->copyButton()->isHidden() &&
           !panel->openButton()->isHidden() && !panel->removeButton()->isHidden();
  }

  // The panel refers to the services and the host, so it is declared after them and destroyed
  // before them.
  ReferenceServer server;
  test::ServicesHarness services;
  test::TabHost host;
  std::unique_ptr<PublishPanel> panel;
  std::string sentSlug;
};

TEST_F(PublishPanelTest, PublishPutsThePageUpAndShowsItsLink) {
  EXPECT_EQ(panel->publishButton()->text(), u"Publish to website"_s);
  EXPECT_FALSE(panel->publishedLabel()->isVisibleTo(panel.get()));
  EXPECT_FALSE(panel->copyButton()->isVisibleTo(panel.get()));
  EXPECT_FALSE(panel->removeButton()->isVisibleTo(panel.get()));

  press(panel->publishButton());
  EXPECT_EQ(message(), "Published.");
  EXPECT_FALSE(shownAsError());
  EXPECT_EQ(panel->publishButton()->text(), u"Update website"_s);
  EXPECT_TRUE(publishedControlsShown());
  EXPECT_TRUE(panel->publishedLabel()->text().startsWith(u"Published "_s));
  ASSERT_TRUE(host.record.competition.publish);
  EXPECT_EQ(host.record.competition.publish->slug, sentSlug);
  // The harness's clock starts at this time and the test does not move it, so the stamp is exact.
  EXPECT_EQ(host.record.competition.publish->publishedAt, "2025-04-06T10:00:00.000Z");
  // The open screen's copy and the stored record must carry the same details, or the next autosave
  // would bring back the older ones.
  EXPECT_EQ(stored().competition.publish, host.record.competition.publish);
  const auto document = server.publishedDocument(sentSlug);
  ASSERT_TRUE(document);
  EXPECT_EQ((*document)["teams"][0]["name"], "Gauteng A");

  const QString address = QString::fromStdString(server.baseUrl() + "/c/" + sentSlug);
  EXPECT_EQ(panel->publicAddress(), address);
  QTest::mouseClick(panel->copyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
  EXPECT_EQ(message(), "Link copied – paste it into WhatsApp.");
  QTest::mouseClick(panel->openButton(), Qt::LeftButton);
  // Opening goes through the services' host, which here notes the address instead of starting a
  // browser.
  ASSERT_TRUE(waitFor([&] { return !services.host.openedUrls.isEmpty(); }));
  EXPECT_EQ(services.host.openedUrls.back(), address);

  // Fetches the very address the panel shows, so the link has to lead to the page and not just
  // look right.
  std::optional<HttpOutcome> page;
  HttpCall call;
  call.url = address;
  services->http().send(call, [&](HttpOutcome outcome) { page = outcome; });
  ASSERT_TRUE(waitFor([&] { return page.has_value(); }));
  EXPECT_EQ(page->status.value_or(0), 200);
  EXPECT_TRUE(page->body.contains("Gauteng B"));

  // The address follows the settings at once, without publishing again.
  useToken(u"good-token"_s, u"https://uitslae.example.org//"_s);
  // The setting ends in two slashes, yet a single one may stand before the "c" of the path.
  EXPECT_EQ(panel->publicAddress(), QString::fromStdString("https://uitslae.example.org/c/" + sentSlug));
}

TEST_F(PublishPanelTest, RepublishKeepsTheAddressAfterARename) {
  press(panel->publishButton());
  // The slug is made from the name, so a fresh one would now differ. The old address can survive
  // just by being taken from the publish details in the record.
  host.record.name = host.record.competition.name = "Ander Naam";
  host.show();
  // Holding the answer keeps the panel busy for as long as the checks below need.
  server.holdAnswers("/api/publish.php");
  QTest::mouseClick(panel->publishButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
  // While it travels only publishing and removing wait; the link stays usable.
  EXPECT_EQ(panel->publishButton()->text(), u"Working…"_s);
  EXPECT_FALSE(panel->publishButton()->isEnabled());
  EXPECT_FALSE(panel->removeButton()->isEnabled());
  EXPECT_TRUE(panel->copyButton()->isEnabled());
  EXPECT_TRUE(panel->openButton()->isEnabled());
  server.releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return !panel->isBusy() && services->queue().isIdle(); }));
  EXPECT_EQ(message(), "Published.");
  EXPECT_EQ(host.record.competition.publish->slug, sentSlug);
  EXPECT_EQ((*server.publishedDocument(sentSlug))["name"], "Ander Naam");
  // Checks the request itself too: the old slug must be what was sent, not something the server
  // put right.
  EXPECT_EQ(server.requestsTo("/api/publish.php").back().json()["slug"], sentSlug);
}

TEST_F(PublishPanelTest, ALateAnswerKeepsTheNewNameAndRecordsTheSlugSent) {
  struct Case {
    const char* name;
    bool closeFirst;
  };
  for (const Case c : {Case{"screen open", false}, Case{"screen closed", true}}) {
    SCOPED_TRACE(c.name);
    if (!panel) {
      panel = std::make_unique<PublishPanel>(*services, host.actions());
      host.attach(panel.get());
    }
    // Kept as the state from before the rename: the press sends it, and commitEdit needs it to
    // tell what the user changed.
    const CompetitionRecord before = host.record;
    const std::string slugAtPress = publishSlug(before);
    std::vector<std::string> noticed;
    const auto stopListening = services->notices().onDataChanged([&](const std::string& id) { noticed.push_back(id); });
    server.holdAnswers("/api/publish.php");
    QTest::mouseClick(panel->publishButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    // The user renames meanwhile and the screen's autosave lands before the answer.
    CompetitionRecord renamed = before;
    renamed.name = renamed.competition.name = std::string("Nuwe Naam ") + c.name;
    bool saved = false;
    // Puts the new name in the store while the answer is held. The panel must then add its publish
    // details to this record and not write back the one it had at the press.
    services->edits().commitEdit(before, renamed, [&](StoreResult<CompetitionRecord>) { saved = true; });
    ASSERT_TRUE(waitFor([&] { return saved; }));
    host.record = renamed;
    if (c.closeFirst) {
      // The host lets go of the panel before it is destroyed, so it is not left with a pointer to
      // a dead widget.
      host.attach(nullptr);
      panel.reset();
    } else {
      host.show();
    }
    server.releaseAnswers();
    // A closed panel cannot be asked whether it is busy, so both cases wait for the result in the
    // store: the publish details are there and no write is left.
    ASSERT_TRUE(waitFor([&] {
      return server.heldCount() == 0 && stored().competition.publish.has_value() && services->queue().isIdle();
    }));
    const CompetitionRecord now = stored();
    EXPECT_EQ(now.competition.name, renamed.name);
    // Makes sure the rename really leads to another slug; otherwise the check of the recorded slug
    // would prove nothing.
    EXPECT_NE(slugAtPress, publishSlug(renamed));
    // Other open views hear of the change as they hear of a sync's.
    EXPECT_EQ(noticed, std::vector<std::string>{before.id});
    stopListening();
    // The page is up under the slug that was sent, so that one must be recorded. The slug of the
    // new name would give a link to a page that does not exist.
    EXPECT_EQ(now.competition.publish->slug, slugAtPress);
    if (!c.closeFirst) {
      EXPECT_EQ(host.record.competition.name, renamed.name);
      EXPECT_EQ(host.record.competition.publish, now.competition.publish);
    }
    // Reset for the next case: the page goes, the record forgets it.
    host.record.competition.publish.reset();
    std::optional<StoreResult<HostDone>> cleared;
    CompetitionRecord plain = now;
    // Were the details left in the store, the next case's wait for them would be met before its
    // own answer had come.
    plain.competition.publish.reset();
    services->store().save(plain, [&](StoreResult<HostDone> r) { cleared.emplace(r); });
    ASSERT_TRUE(waitFor([&] { return cleared.has_value(); }));
  }
}

TEST_F(PublishPanelTest, RemovalAsksFirstAndTakesThePageDown) {
  press(panel->publishButton());
  // Drops the request made by publishing, so that what is counted below belongs to the removal.
  server.clearRequests();

  // First the user says no: the question has been asked, but no request may go out and the record
  // keeps its publish details.
  services.confirmer->nextAnswer = false;
  QTest::mouseClick(panel->removeButton(), Qt::LeftButton);
  ASSERT_EQ(services.confirmer->asked.size(), 1u);
  EXPECT_EQ(services.confirmer->asked[0].title, u"Remove from website"_s);
  EXPECT_EQ(services.confirmer->asked[0].message, u"Remove this competition from the website?"_s);
  EXPECT_EQ(services.confirmer->asked[0].confirmLabel, u"Remove from website"_s);
  EXPECT_TRUE(services.confirmer->asked[0].danger);
  EXPECT_TRUE(server.requestsTo("/api/publish.php").empty());
  EXPECT_TRUE(host.record.competition.publish);

  services.confirmer->nextAnswer = true;
  press(panel->removeButton());
  const auto requests = server.requestsTo("/api/publish.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "DELETE");
  // A removal names its page in the query and not in a body, with the slug recorded at publishing.
  EXPECT_EQ(requests[0].query, "slug=" + sentSlug);
  EXPECT_FALSE(server.publishedDocument(sentSlug));
  EXPECT_EQ(message(), "Removed from the website.");
  EXPECT_FALSE(host.record.competition.publish);
  EXPECT_FALSE(stored().competition.publish);
  EXPECT_EQ(panel->publishButton()->text(), u"Publish to website"_s);
  EXPECT_FALSE(panel->removeButton()->isVisibleTo(panel.get()));
}

TEST_F(PublishPanelTest, FailuresShowTheirTextAndChangeNothing) {
  struct Case {
    const char* name;
    bool publishFirst;  // the failure is the removal's
    std::function<void(PublishPanelTest&)> arrange;
    QString message;
  };
  // Each row breaks one thing and gives the text the user must then see. A JSON body with an error
  // has its text quoted, as in "(Broken today)"; the body "<html>" holds none, so the status is
  // named instead, "(HTTP 502)".
  const Case cases[] = {
      {"no token and nobody logged in", false, [](PublishPanelTest& t) { t.useToken({}); },
       u"Log in, or enter the upload token in Settings."_s},
      {"token refused", false, [](PublishPanelTest& t) { t.useToken(u"wrong"_s); },
       u"The website refused: viewers can't publish, or the token is wrong."_s},
      {"server error with its text", false,
       [](PublishPanelTest& t) { t.server.failNext(1, 500, R"({"error":"Broken today"})", "/api/publish.php"); },
       u"The website returned an error (Broken today)"_s},
      {"server error without text", false,
       [](PublishPanelTest& t) { t.server.failNext(1, 502, "<html>", "/api/publish.php"); },
       u"The website returned an error (HTTP 502)"_s},
      {"server unreachable", false, [](PublishPanelTest& t) { t.server.goDown(); },
       u"Could not reach the website. Is there internet?"_s},
      {"a plain http address elsewhere", false,
       [](PublishPanelTest& t) { t.useToken(u"good-token"_s, u"http://kelvora.example.org"_s); },
       catalogueText(TextKey::siteNotHttps, Language::en)},
      {"removal refused by the server", true,
       [](PublishPanelTest& t) { t.server.failNext(1, 500, R"({"error":"Nee"})", "/api/publish.php"); },
       u"The website returned an error (Nee)"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the row before may have left: a refused token, another address, a server that is
    // down, or a published record.
    useToken(u"good-token"_s);
    server.comeBack();
    host.record.competition.publish.reset();
    host.show();
    if (c.publishFirst) press(panel->publishButton());
    const auto before = host.record.competition.publish;
    const int changes = host.changes;
    // Arranged after the first publish, so that in the removal row the one failure hits the
    // removal and not the publishing.
    c.arrange(*this);
    press(c.publishFirst ? panel->removeButton() : panel->publishButton());
    EXPECT_EQ(message(), c.message.toStdString());
    EXPECT_TRUE(shownAsError());
    // A failed call must not reach the host as a change, or the screen would save a record in
    // which nothing happened.
    EXPECT_EQ(host.changes, changes);
    EXPECT_EQ(host.record.competition.publish, before);
    // The user can try again at once; a failure must not leave the panel in its busy state.
    EXPECT_TRUE(panel->publishButton()->isEnabled());
  }
  server.comeBack();
}

TEST(PublishPanelGallery, StatesInBothThemesAndLanguages) {
  installInterFont(*qApp);
  ReferenceServer server;
  server.addUser("ada", "pw-ada", "Ada", Role::Scorer);
  server.addUploadToken("good-token", "ada");
  test::ServicesHarness services;
  bool saved = false;
  services->publishSettings().savePublishSettings({QString::fromStdString(server.baseUrl()), u"good-token"_s},
                                                  [&](HostResult<HostDone>) { saved = true; });
  ASSERT_TRUE(waitFor([&] { return saved; }));
  test::TabHost host(championship());
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      services->language().setLang(lang);
      const QString suffix = u"-%1-%2"_s.arg(themeName(theme), languageCode(lang));
      // The panel as the toolbar holds it: one row across the top of the screen.
      QWidget page;
      auto* column = new QVBoxLayout(&page);
      column->setContentsMargins(24, 16, 24, 16);
      // Owned by the page, which deletes it at the end of each round.
      auto* panel = new PublishPanel(*services, host.actions(), &page);
      column->addWidget(panel);
      column->addStretch(1);
      // The round before left the record published; without this the first picture would show the
      // wrong state.
      host.record.competition.publish.reset();
      host.attach(panel);
      test::lookAtEverySize(page, u"publish-panel-unpublished"_s + suffix);

      // The answer is held while the pictures are taken, since the busy state would otherwise be
      // over too soon.
      server.holdAnswers("/api/publish.php");
      QTest::mouseClick(panel->publishButton(), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
      test::lookAtEverySize(page, u"publish-panel-busy"_s + suffix);
      server.releaseAnswers();
      ASSERT_TRUE(waitFor([&] { return !panel->isBusy() && services->queue().isIdle(); }));
      test::lookAtEverySize(page, u"publish-panel-published"_s + suffix);

      // Fails an update of a page that is already up, so the picture shows the error beside the
      // published controls.
      server.failNext(1, 403, "{}", "/api/publish.php");
      QTest::mouseClick(panel->publishButton(), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return !panel->isBusy(); }));
      test::lookAtEverySize(page, u"publish-panel-failed"_s + suffix);
      // The page and its panel go at the end of this round, while the host lives on into the next,
      // so it must let go of the panel first.
      host.attach(nullptr);
    }
  }
}

}  // namespace
}  // namespace kelvora
