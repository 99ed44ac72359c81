// SPDX-License-Identifier: GPL-3.0-or-later
// The writer and the whole save: ArrayToFile over the generated project with nothing changed
// and with every path changed, and Save with its backup and atomic write.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace tamrel::bench {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_ArrayToFile(benchmark::State& state) {
  const std::string file = projectFile(static_cast<int>(state.range(0)));
  const bool changeAll = state.range(1) != 0;
  BenchWorkspace b;
  b.ws.openSequence(file, true);
  if (changeAll)
    for (auto& e : b.ws.paths.entries) {
      e.path = "d:/gis/" + e.path.substr(e.path.size() > 8 ? 8 : 0);
      e.changed = true;
    }
  const std::string input = readAll(file);
  for (auto _ : state) benchmark::DoNotOptimize(b.ws.ArrayToFile(input).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArrayToFile)
    ->ArgsProduct({{1000, 10000, 32767}, {0, 1}})
    ->ArgNames({"paths", "changed"})
    ->Unit(benchmark::kMillisecond);

// Save over a copy of the project: read, compare with what was opened, backup, write.
void BM_Save(benchmark::State& state) {
  const std::string file = projectFile(static_cast<int>(state.range(0)));
  const auto dir = std::filesystem::temp_directory_path() / "tamrel-bench-save";
  std::filesystem::create_directories(dir);
  const std::string copy = (dir / "p.apr").string();
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  BenchWorkspace b;
  b.ws.openSequence(copy, true);
  for (auto _ : state) b.ws.save();
  if (b.prompter.asked != static_cast<int>(state.iterations())) state.SkipWithError("a save reported a failure");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Save)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrel::bench

BENCHMARK_MAIN();
