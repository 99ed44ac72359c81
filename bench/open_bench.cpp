// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a project as the window does it, without showing it: reading the Path: lines, the
// sort, the tree and the SQL grid; and the listing that tamrel-cli list prints.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "commands/ExportListing.h"

namespace tamrel::bench {
namespace {

void BM_OpenSequence(benchmark::State& state) {
  const std::string file = projectFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BenchWorkspace b;
    benchmark::DoNotOptimize(b.ws.openSequence(file, true));
    benchmark::DoNotOptimize(b.ws.tree.count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenSequence)->Arg(1000)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReadSortTree(benchmark::State& state) {
  const std::string file = projectFile(static_cast<int>(state.range(0)));
  BenchWorkspace b;
  b.ws.openSequence(file, true);
  for (auto _ : state) {
    b.fileSystem.newCommand();
    b.ws.RtfToArray();
    aSort(b.ws.paths, 0, true, b.ws.codePage(), b.prompter);
    b.ws.FillTree();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSortTree)->Arg(1000)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FullListing(benchmark::State& state) {
  const std::string file = projectFile(static_cast<int>(state.range(0)));
  BenchWorkspace b;
  b.ws.openSequence(file, true);
  for (auto _ : state) {
    b.fileSystem.newCommand();
    benchmark::DoNotOptimize(exportListing(b.ws, true));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FullListing)->Arg(1000)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace tamrel::bench

BENCHMARK_MAIN();
