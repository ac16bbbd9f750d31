// Reading a sync answer whose list holds from 5,000 to 1,000,000 items (the largest 34 MB, under
// the answer limit): the time per item must stay flat as the list grows, both for the JSON reader
// alone and for the whole reading of an answer (shape check included). Run the largest sizes more
// than once (--benchmark_min_time=4): a single run also pays for the memory it touches first.
#include "core/model/json.h"
#include "data/sync/http_client.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// {"ok":true,"rev":7,"items":[{"key":"pen:1:<n>","value":2},...]}: small items, so that a list
// under the answer limit holds as many as can be.
std::string syncAnswerText(std::int64_t items) {
  std::string text = R"({"ok":true,"rev":7,"items":[)";
  text.reserve(static_cast<std::size_t>(items) * 28);
  for (std::int64_t i = 0; i < items; ++i) {
    if (i > 0) text += ',';
    text += R"({"key":"pen:1:)" + std::to_string(1000000 + i) + R"(","value":2})";
  }
  text += "]}";
  return text;
}

void listSizes(benchmark::internal::Benchmark* b) {
  for (const std::int64_t items : {5'000, 20'000, 100'000, 250'000, 500'000, 1'000'000})
    b->Arg(items);
  b->Unit(benchmark::kMillisecond);
}

void perItem(benchmark::State& state) {
  state.counters["per_item"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseList(benchmark::State& state) {
  const std::string text = syncAnswerText(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kelvora::parseJson(text));
  perItem(state);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseList)->Apply(listSizes);

void BM_ReadSyncAnswer(benchmark::State& state) {
  kelvora::HttpOutcome outcome;
  outcome.status = 200;
  outcome.body = QByteArray::fromStdString(syncAnswerText(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kelvora::JsonAnswer(outcome).isOk());
  perItem(state);
  state.counters["MB"] = static_cast<double>(outcome.body.size()) / 1e6;
}
BENCHMARK(BM_ReadSyncAnswer)->Apply(listSizes);

}  // namespace
