// Memory through a long day: the largest benchmark competition (the stress field: 60 teams, 4 days)
// opened in the real window, built as main() builds it over the native host and a real SQLite
// file, on a private X server. Every tab is shown, with every day (and the score cards' every
// zone, the results' every view); the peak resident memory of that first visit is the first
// figure (at most 100 MB, aim 80). Then the competition is opened, toured and closed 50 times
// more, and the growth of the resident memory over those rounds is the second (under 5 MB).
//
// The tour runs in a process of its own (this program started with --tour), so that neither
// the benchmark library nor the making of the stress field counts.
#include "start_programs.h"

#include "data/store/sql_record_store.h"
#include "src/desktop_identity.h"
#include "src/host_runtime.h"
#include "src/main_window_setup.h"
#include "src/native_host.h"
#include "support/await_store.h"
#include "support/closed_port.h"
#include "support/memory_record_store.h"
#include "support/scoring_fixtures.h"
#include "ui/app/app_services.h"
#include "ui/frame/app_frame.h"
#include "ui/frame/main_window.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/draw/draw_tab.h"
#include "ui/screens/results/results_tab.h"
#include "ui/screens/score_cards/score_cards_tab.h"
#include "ui/widgets/color_scheme.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace kelvora {
namespace {

constexpr int kRounds = 50;
constexpr char kRecordId[] = "stress-field";
const QString kIdentifier = QStringLiteral("org.example.kelvora.bench");

HostRuntime::Options runtimeOptions(const std::string& profile,
                                    std::function<QWidget*()> dialogParent = {}) {
  HostRuntime::Options options;
  options.folders = appFoldersBelow(QString::fromStdString(profile), kIdentifier);
  options.credentialService = QStringLiteral("kelvora-bench-memory");
  options.dialogParent = std::move(dialogParent);
  // The check at start runs as it does for a user, against an address that refuses it.
  const QString refusing = QStringLiteral("https://127.0.0.1:%1/updates/latest.json");
  options.updateEndpoints = QStringList{refusing.arg(test::refusingPort())};
  return options;
}

// Stores the stress field in the profile's database, as a synced competition would lie there.
int seed(const std::string& profile) {
  int argc = 1;
  char name[] = "bench_memory";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  HostRuntime runtime(runtimeOptions(profile));
  SystemClock clock;
  SqlRecordStore store(runtime.host(), clock);
  CompetitionRecord record = test::fieldRecord(test::stressField());
  record.id = kRecordId;
  const auto saved = test::BlockingStore(store).write(StoreBatch().save(std::move(record)));
  return saved.ok() ? 0 : 1;
}

// Lets the window take in what was asked of it and paint it, as the event loop would.
void settle(QWidget& window) {
  // Outside a running loop deletions wait for an explicit call: each turn makes one, as the
  // running loop would between the events that follow.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  window.repaint();
}

// With KELVORA_BENCH_TRACE set, where the resident memory, the heap in use and the number of
// widgets stand after each step of every tour: which screen holds what.
void trace(const QString& step) {
  static const bool on = qEnvironmentVariableIsSet("KELVORA_BENCH_TRACE");
  if (!on) return;
  std::cerr << step.toStdString() << ": resident " << bench::residentKb("VmRSS") << " kB, peak "
            << bench::residentKb("VmHWM") << " kB, heap " << (mallinfo2().uordblks >> 10) << " kB, "
            << QApplication::allWidgets().size() << " widgets" << std::endl;
}

void clickEach(QWidget* group, QWidget& window) {
  if (!group) return;
  for (QPushButton* button : group->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(group)) continue;
    button->click();
    settle(window);
    trace(QStringLiteral("  ") + button->text());
  }
}

// Opens the competition from the list, shows every tab with every day, and goes back.
void visitCompetition(AppFrame& frame, QWidget& window, const std::string& id) {
  frame.setView(AppView::competition(QString::fromStdString(id)));
  auto* screen = qobject_cast<CompetitionScreen*>(frame.mainScreen());
  if (!screen) throw std::runtime_error("the competition screen did not open");
  if (!test::waitFor([&] {
        return screen->document().status() == CompetitionDocument::Status::shown;
      })) {
    throw std::runtime_error("the competition was not shown");
  }
  settle(window);
  trace(QStringLiteral("opened"));
  const Competition& competition = screen->document().record()->competition;
  for (TabId tab : screen->tabBarTabs()) {
    screen->chooseTab(tab);
    settle(window);
    trace(QStringLiteral("tab %1").arg(static_cast<int>(tab)));
    CompetitionTab* shown = screen->tabWidget(tab);
    if (auto* draw = qobject_cast<DrawTab*>(shown)) {
      clickEach(draw->dayButtons(), window);
    } else if (auto* cards = qobject_cast<ScoreCardsTab*>(shown)) {
      for (const CompetitionDay& day : competition.days) {
        cards->chooseDay(day.day);
        settle(window);
        for (const std::string& zone : zonesOfDay(day)) {
          cards->chooseZone(QString::fromStdString(zone));
          settle(window);
          trace(QStringLiteral("  day %1 zone %2").arg(day.day).arg(QString::fromStdString(zone)));
        }
      }
    } else if (auto* results = qobject_cast<ResultsTab*>(shown)) {
      for (auto view : {ResultsTab::View::individual, ResultsTab::View::medals,
                        ResultsTab::View::teams}) {
        results->chooseView(view);
        settle(window);
      }
    }
  }
  frame.setView({});
  settle(window);
  settle(window);
  trace(QStringLiteral("closed"));
}

// The window as main() builds it, logged in as a scorer whose server refuses connections.
int tour(const std::string& profile, int rounds) {
  int argc = 1;
  char name[] = "kelvora";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QPointer<MainWindow> window;
  HostRuntime runtime(runtimeOptions(profile, [&window] { return window.data(); }));
  const AppConfig& config = runtime.config();
  QApplication::setApplicationName(config.productName);
  QApplication::setApplicationVersion(config.version);
  QApplication::setWindowIcon(applicationIcon(config));
  installInterFont(app);
  AppServices::Options options;
  options.desktopTheme = [] { return PortalColorScheme().preferredTheme(); };
  options.applyTheme = [&app](Theme theme) { applyTheme(app, theme); };
  AppServices services(&runtime.host(), runtime.localStorage(), std::move(options));
  MainWindow mainWindow(services);
  window = &mainWindow;
  applyWindowConfig(mainWindow, config.mainWindow);
  services.start();
  mainWindow.show();
  if (!test::waitFor([&] { return services.isReady(); })) return 1;

  const QString site = QStringLiteral("http://127.0.0.1:%1").arg(test::refusingPort());
  const auto user = User::fromJson(Json{{"id", 7}, {"name", "Bench Scorer"}, {"role", "scorer"}});
  services.session().setSession(Session{QStringLiteral("bench-token"), *user, site});
  AppFrame& frame = *mainWindow.frame();
  if (!test::waitFor([&] { return frame.mainScreen() && !frame.loginScreen(); })) return 1;
  settle(mainWindow);
  trace(QStringLiteral("list"));

  visitCompetition(frame, mainWindow, kRecordId);
  const long long peakKb = bench::residentKb("VmHWM");
  const long long afterFirstKb = bench::residentKb("VmRSS");
  for (int round = 0; round < rounds; ++round) visitCompetition(frame, mainWindow, kRecordId);
  const long long afterRoundsKb = bench::residentKb("VmRSS");
  std::cout << "peak-kb " << peakKb << "\nafter-first-kb " << afterFirstKb
            << "\nafter-rounds-kb " << afterRoundsKb << "\nend-peak-kb "
            << bench::residentKb("VmHWM") << std::endl;
  return 0;
}

void BM_CompetitionMemory(benchmark::State& state) {
  bench::PrivateDisplay display;
  for (auto _ : state) {
    bench::ScratchFolder profile;
    const std::vector<std::string> environment =
        bench::environmentWith(bench::profileEnvironment(display, profile.path()));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (bench::runProgram({self, "--seed", profile.path()}, environment, true).status != 0) {
      state.SkipWithError("the competition could not be stored");
      break;
    }
    const bench::ProgramRun run =
        bench::runProgram({self, "--tour", profile.path(), std::to_string(kRounds)}, environment, true);
    const long long peak = bench::numberAfter(run.output, "peak-kb");
    const long long first = bench::numberAfter(run.output, "after-first-kb");
    const long long rounds = bench::numberAfter(run.output, "after-rounds-kb");
    if (run.status != 0 || peak < 0 || first < 0 || rounds < 0) {
      state.SkipWithError("the tour did not finish");
      break;
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["growth_MB"] = static_cast<double>(rounds - first) / 1024.0;
    state.counters["rounds"] = kRounds;
  }
  state.SetLabel(display.display().empty() ? "offscreen" : "Xvfb");
}
BENCHMARK(BM_CompetitionMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kelvora

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--seed") == 0) return kelvora::seed(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--tour") == 0) return kelvora::tour(argv[2], std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
