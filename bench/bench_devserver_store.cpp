// The reference server's data file against what it holds: one stored change (one sync request
// with one change, committed to disk) and a start over the file (opened, checked whole), with 1,
// 10 and 75 MB of competition entries already stored. A change must cost the same whatever is
// stored beside it; a start grows with the file only through the check of its integrity.
#include "devserver/reference_server.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace kelvora {
namespace {

constexpr int kEntryBytes = 1000;
constexpr int kEntriesPerRequest = 1000;

test::ReferenceServerOptions optionsFor(const std::filesystem::path& file) {
  test::ReferenceServerOptions options;
  options.dataFile = file.string();
  options.keepRequestLog = false;
  options.maxStoredPerAccount = std::int64_t{1} << 40;
  return options;
}

Json syncRequest(const std::string& id, std::int64_t since, Json changes) {
  return Json{{"competition", id}, {"since", since}, {"changes", std::move(changes)}};
}

// The data files, made once per size and removed at the end.
struct StoredFiles {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("kelvora-bench-devserver-" + std::to_string(::getpid()));
  std::map<int, std::filesystem::path> bySize;
  ~StoredFiles() { std::filesystem::remove_all(folder); }
};

// A data file holding `megabytes` of entries in ten competitions.
const std::filesystem::path& storedFile(int megabytes) {
  static StoredFiles files;
  if (auto it = files.bySize.find(megabytes); it != files.bySize.end()) return it->second;
  std::filesystem::create_directories(files.folder);
  const auto file = files.folder / ("stored-" + std::to_string(megabytes) + "mb.sqlite");
  {
    test::ReferenceServer server(optionsFor(file));
    server.addUser("sam", "sam-pass", "Sam", test::Role::Scorer);
    const std::string value(kEntryBytes, 'x');
    const int entries = megabytes * 1000 * 1000 / kEntryBytes;
    for (int done = 0; done < entries; done += kEntriesPerRequest) {
      const std::string id = "c" + std::to_string(done * 10 / entries);
      Json changes = Json::array();
      for (int i = done; i < done + kEntriesPerRequest && i < entries; ++i)
        changes.push_back({{"key", "x:" + std::to_string(i)}, {"value", value}});
      server.syncAs("sam", syncRequest(id, 0, std::move(changes)));
    }
  }
  return files.bySize[megabytes] = file;
}

void BM_StoreOneChange(benchmark::State& state) {
  test::ReferenceServer server(optionsFor(storedFile(static_cast<int>(state.range(0)))));
  std::int64_t rev = server.revision("c0").value_or(0);
  int round = 0;
  for (auto _ : state) {
    const Json answer = server.syncAs(
        "sam", syncRequest("c0", rev, Json::array({{{"key", "pen:1:a"}, {"value", ++round}}})));
    rev = answer.at("rev").get<std::int64_t>();
  }
  state.counters["stored_MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StoreOneChange)
    ->Arg(1)
    ->Arg(10)
    ->Arg(75)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StartOverStoredData(benchmark::State& state) {
  const auto options = optionsFor(storedFile(static_cast<int>(state.range(0))));
  for (auto _ : state) test::ReferenceServer server(options);
  state.counters["stored_MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StartOverStoredData)
    ->Arg(1)
    ->Arg(10)
    ->Arg(75)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kelvora
