// Start to the first frame: Kelvora, started as a new user starts it (a fresh profile, so the
// login screen), against a minimal Qt Widgets program built the same way (a window with one
// label), taking turns on a private X server. Each figure runs from just before the process is
// made to the moment the program's first screen has been painted, as the program reports it
// through its probe. The ratio of the medians is the figure: at most 1.5, aim 1.2.
#include "start_programs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvora {
namespace {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds from the process's making to its first painted frame; negative when it did not
// report one.
double startToFirstFrame(const bench::PrivateDisplay& display, const std::string& program) {
  bench::ScratchFolder profile;
  auto changes = bench::profileEnvironment(display, profile.path());
  changes["KELVORA_FIRST_FRAME_PROBE"] = "1";
  const bench::ProgramRun run = bench::runProgram({program}, bench::environmentWith(changes));
  const long long painted = bench::numberAfter(run.output, "first-frame");
  if (painted < 0) return -1;
  return static_cast<double>(painted - run.startedNs) / 1e6;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const bench::PrivateDisplay display;
  const std::string kelvora = KELVORA_PROGRAM;
  const std::string minimal = KELVORA_MINIMAL_WINDOW;
  // One start of each first, so that both find their files in the page cache.
  startToFirstFrame(display, minimal);
  startToFirstFrame(display, kelvora);
  std::vector<double> kelvoraMs;
  std::vector<double> minimalMs;
  for (auto _ : state) {
    const double ownMs = startToFirstFrame(display, kelvora);
    const double baseMs = startToFirstFrame(display, minimal);
    if (ownMs < 0 || baseMs < 0) {
      state.SkipWithError("a program did not report its first frame");
      break;
    }
    kelvoraMs.push_back(ownMs);
    minimalMs.push_back(baseMs);
    state.SetIterationTime(ownMs / 1000.0);
  }
  const double own = median(kelvoraMs);
  const double base = median(minimalMs);
  state.counters["kelvora_ms"] = own;
  state.counters["minimal_ms"] = base;
  state.counters["ratio"] = base > 0 ? own / base : 0;
  state.SetLabel(display.display().empty() ? "offscreen" : "Xvfb");
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora
