// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-project replacement on a generated project: one pass over the entries, one sort and
// one tree build, as the replace command does it with "Во всем проекте" ticked.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace tamrel::bench {
namespace {

void BM_WholeProjectReplace(benchmark::State& state) {
  const std::string file = projectFile(static_cast<int>(state.range(0)));
  BenchWorkspace b;
  if (!b.ws.openSequence(file, true)) {
    state.SkipWithError("the generated project did not open");
    return;
  }
  const PathTable original = b.ws.paths;
  const Tree originalTree = b.ws.tree;
  for (auto _ : state) {
    state.PauseTiming();
    b.ws.paths = original;
    b.ws.tree = originalTree;
    ReplaceRequest request;
    request.node = 2;  // the first directory node
    request.scope = ReplaceScope::WholeProject;
    request.oldPath = "c:/data/";
    request.newPath = "d:/gis/";
    state.ResumeTiming();
    b.ws.replace(request);
    benchmark::DoNotOptimize(b.ws.tree.count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WholeProjectReplace)->Arg(1000)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace tamrel::bench

BENCHMARK_MAIN();
