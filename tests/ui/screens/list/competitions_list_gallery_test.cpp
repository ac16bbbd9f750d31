// The competitions list in both themes and languages at both window sizes, written to gallery/ to be
// looked at: an empty store; a failed import; stored data that cannot be read; 40 competitions
// over three years with the form open; and the championship panels open over stored championships.
#include "ui/screens/list/competitions_list_screen.h"

#include "core/model/built_in_rule_sets.h"
#include "data/store/local_record_store.h"
#include "support/await_call.h"
#include "support/championship_fixtures.h"
#include "support/fake_open_dialog.h"
#include "support/memory_record_store.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "ui/screens/list/championship_panels.h"
#include "ui/screens/list/new_competition_form.h"
#include "ui/widgets/fold_section.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using namespace kelvora::test;

// Returns void because ASSERT_TRUE can only be used in a function without a return value. Waiting
// for the answer makes the record readable as soon as this returns.
void store(ServicesHarness& harness, const CompetitionRecord& record) {
  ASSERT_TRUE((awaitCall<StoreResult<HostDone>>(
                   [&](auto done) { harness->store().save(record, done); }))
                  .ok());
}

// The host name ends in the reserved domain .invalid, which does not resolve, so a sync run under
// this session reaches no server.
void loginAs(ServicesHarness& harness, const char* role) {
  harness->session().setSession(
      Session{QStringLiteral("token"), *User::fromJson(Json{{"id", "5"}, {"name", "Sam"}, {"role", role}}),
              QStringLiteral("http://offline.invalid")});
}

// 40 competitions from 2023 to 2025, one running today.
void storeForty(ServicesHarness& harness) {
  const RuleSet& rules = builtInRuleSets().front();
  // i % 3 spreads the entries over the years, and since 7 and 12 share no factor i * 7 % 12 visits
  // every month. The day stays within 1 to 27 and so exists in each month. For i = 5 this gives
  // 2025, month 1 + 35 % 12 = 12 and day 6: "2025-12-06".
  for (int i = 0; i < 40; ++i) {
    const int year = 2023 + i % 3;
    const int month = 1 + (i * 7) % 12;
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    const std::string dates = std::to_string(year) + "-" + two(month) + "-" + two(1 + i % 27);
    CompetitionDetails details;
    // The first entry gets a range around the harness's today instead, so that the list has
    // something to show under today.
    details.dates = i == 0 ? std::string("2025-04-05 – 2025-04-07") : dates;
    details.level = i % 4 == 0 ? "SA Kampioenskappe" : "Klub";
    const std::string name = "Vaaldam " + std::to_string(year) + " · wedstryd " + std::to_string(i + 1);
    // The update time is the same for all forty, so the dates set their order.
    store(harness, newRecord(name, rules, newCompetition(name, rules, details),
                             "c" + std::to_string(i), "2025-03-01T08:00:00.000Z"));
  }
}

void scrollTo(CompetitionsListScreen& screen, QWidget* target) {
  auto* area = screen.findChild<QScrollArea*>();
  // With margins of 0 the area scrolls no further than it must to bring the target into view.
  area->ensureWidgetVisible(target, 0, 0);
}

// Fill puts data and session into a new harness before the screen exists; arrange brings the
// loaded screen into the state to be pictured. Both run once for each pair of theme and language,
// four times in all, so neither may rely on what an earlier run left.
template <typename Fill, typename Arrange>
void gallery(const char* name, Fill fill, Arrange arrange) {
  installInterFont(*qApp);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      // A harness per picture keeps the stored data and the session of one run out of the next.
      ServicesHarness harness;
      // Filling comes before the screen is built so that its first load already finds the data.
      fill(harness);
      harness->language().setLang(lang);
      CompetitionsListScreen screen(*harness);
      screen.resize(1024, 700);
      screen.show();
      harness.advanceAndSettle(0);
      // A sync run's notice reloads the list: the rows must be in place before they are arranged.
      ASSERT_TRUE(waitFor([&] { return !screen.isLoading(); }));
      arrange(harness, screen);
      // The scroll area sizes its page on the turn after the page asked for a new layout.
      for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
      // The file name carries the scene, theme and language, so a scene's name must be unique or
      // its pictures overwrite another's.
      lookAtEverySize(screen, QStringLiteral("competitions-%1-%2-%3")
                         .arg(QString::fromLatin1(name), themeName(theme), languageCode(lang)));
    }
  }
  // The application object is shared by the tests of this process, so the theme is put back for
  // those that follow.
  applyTheme(*qApp, Theme::light);
}

TEST(CompetitionsListGallery, AFailedImport) {
  QTemporaryDir dir;
  const QString legacy = dir.filePath(QStringLiteral("Uitslae 2019.xls"));
  QFile file(legacy);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Eight given bytes and 504 zeros make 512. The length is passed explicitly because the text
  // constructor would otherwise stop at a zero byte.
  file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
  // Closing writes the buffered bytes out before the import opens the file.
  file.close();
  // The chooser is declared outside the gallery call because each screen is given only a pointer
  // to it.
  FakeOpenDialog chooser;
  chooser.answer = legacy;
  gallery(
      "import-error", [](ServicesHarness& h) { loginAs(h, "scorer"); },
      [&](ServicesHarness&, CompetitionsListScreen& screen) {
        screen.setOpenDialog(&chooser);
        screen.importButton()->click();
        // The import ends after the click has returned, so the picture waits until the message is
        // there.
        ASSERT_TRUE(waitFor([&] { return !screen.errorText().isEmpty(); }));
      });
}

TEST(CompetitionsListGallery, EmptyStore) {
  gallery("empty", [](ServicesHarness& h) { loginAs(h, "scorer"); },
          [](ServicesHarness&, CompetitionsListScreen&) {});
}

TEST(CompetitionsListGallery, StoredDataThatCannotBeRead) {
  const auto damage = [](ServicesHarness& h) {
    // The text breaks off inside the list, which makes the whole entry unreadable as JSON. It is
    // written to the storage directly, as the store itself would not save it this way.
    h.storage.setItem(QString::fromLatin1(kCompetitionsKey), QStringLiteral(R"([{"id":"c1",)"));
    loginAs(h, "scorer");
  };
  const auto nothing = [](ServicesHarness&, CompetitionsListScreen&) {};
  gallery("unreadable", damage, nothing);
  }

TEST(CompetitionsListGallery, FortyCompetitionsWithTheFormOpen) {
  gallery("forty", [](ServicesHarness& h) {
            loginAs(h, "scorer");
            storeForty(h);
          },
          [](ServicesHarness&, CompetitionsListScreen& screen) {
            // The year is unfolded too, so the open form is pictured above real rows and not only
            // folded headings.
            screen.yearSection(QStringLiteral("2025"))->setOpen(true);
            screen.newButton()->click();
          });
  gallery("forty-list", [](ServicesHarness& h) {
            loginAs(h, "admin");
            storeForty(h);
          },
          [](ServicesHarness&, CompetitionsListScreen& screen) {
            // 2024 is unfolded while the view is brought to the heading of 2025, so a folded and
            // an unfolded year can be seen together.
            screen.yearSection(QStringLiteral("2024"))->setOpen(true);
            scrollTo(screen, screen.yearSection(QStringLiteral("2025")));
          });
}

// The division is not set and stays at the default of ChampionshipInfo.
ChampionshipInfo heldChampionship(std::string name, std::string section, int year, bool cancelled = false) {
  ChampionshipInfo info;
  info.name = std::move(name);
  info.section = std::move(section);
  info.dates = std::to_string(year) + "-04-05";
  info.cancelled = cancelled;
  return info;
}

// Seniors have a cancelled year between two held ones, for the ranking; the masters' team
// championship of 2025 fills the cup. The session is a viewer's, so the panels are pictured
// without editing controls.
void storeChampionships(ServicesHarness& h) {
  loginAs(h, "viewer");
  std::vector<CompetitionRecord> records = {
      rankedChampionship(heldChampionship("SA Seniors 2023", "seniors", 2023),
                         {{"Jan van der Merwe", 60, 40100}, {"Piet Pienaar", 40}}),
      rankedChampionship(heldChampionship("SA Seniors 2024", "seniors", 2024, true), {}),
      rankedChampionship(heldChampionship("SA Seniors 2025", "seniors", 2025),
                         {{"Jan van der Merwe", 80, 40100}, {"Koos Kruger", 95, 40233}}),
      teamChampionship(heldChampionship("SA Meesters 2025", "masters", 2025),
                       {{"Gauteng A", 12}, {"Vrystaat", 9}, {"Limpopo", 4}}),
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].id = "p" + std::to_string(i);
    store(h, records[i]);
  }
}

// Both panels open and computed; the picture shows the one named.
void openPanels(ServicesHarness& h, CompetitionsListScreen& screen, bool showRanking) {
  screen.yearSection(QStringLiteral("2025"))->setOpen(true);
  screen.halvardCupPanel(QStringLiteral("2025"))->setOpen(true);
  screen.rankingPanel()->setOpen(true);
  // These panels compute with their own runner, so the wait lasts until both results are in.
  // Waiting for one alone could picture the other half done.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return screen.halvardCupPanel(QStringLiteral("2025"))->standings() &&
           !screen.rankingPanel()->entries().empty();
  }));
  h.advanceAndSettle(0);
  // The results change the height of the page; the scroll bar's maximum is right only after the
  // layout has caught up.
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  // The ranking is pictured from the end of the page, the cup by scrolling to its panel.
  if (showRanking)
    screen.findChild<QScrollArea*>()->verticalScrollBar()->setValue(
        screen.findChild<QScrollArea*>()->verticalScrollBar()->maximum());
  else
    scrollTo(screen, screen.halvardCupPanel(QStringLiteral("2025")));
}

// Each picture fills its own stores again. The two runs differ only in the part of the page that
// is in view.
TEST(CompetitionsListGallery, ChampionshipPanelsOpen) {
  gallery("cup", storeChampionships,
          [](ServicesHarness& h, CompetitionsListScreen& screen) { openPanels(h, screen, false); });
  gallery("ranking", storeChampionships,
          [](ServicesHarness& h, CompetitionsListScreen& screen) { openPanels(h, screen, true); });
}

}  // namespace
}  // namespace kelvora
