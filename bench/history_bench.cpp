// SPDX-License-Identifier: GPL-3.0-or-later
// What the undo history costs a command on a generated project: recording the state a
// whole-project replacement left (the table compared and copied, the grid compared), recording
// after a command that changed nothing (both compared in full), an SQL cell edit's record (the
// grid copied, the table shared), and the undo of the replacement (the table back, the tree
// rebuilt). The replacement itself is measured beside them for the ratio.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace tamrel::bench {
namespace {

bool open(BenchWorkspace& b, benchmark::State& state) {
  if (b.ws.openSequence(projectFile(static_cast<int>(state.range(0))), true)) return true;
  state.SkipWithError("the generated project did not open");
  return false;
}

void replaceWholeProject(Workspace& ws) {
  ReplaceRequest request;
  request.node = 2;  // the first directory node
  request.scope = ReplaceScope::WholeProject;
  request.oldPath = "c:/data/";
  request.newPath = "d:/gis/";
  ws.replace(request);
}

void BM_ReplaceWholeProject(benchmark::State& state) {
  BenchWorkspace b;
  if (!open(b, state)) return;
  const PathTable original = b.ws.paths;
  for (auto _ : state) {
    state.PauseTiming();
    b.ws.paths = original;
    b.ws.FillTree();
    b.ws.history.reset(b.ws.paths, b.ws.grid);
    state.ResumeTiming();
    replaceWholeProject(b.ws);
    benchmark::DoNotOptimize(b.ws.tree.count());
  }
}

void BM_RecordReplacement(benchmark::State& state) {
  BenchWorkspace b;
  if (!open(b, state)) return;
  const PathTable original = b.ws.paths;
  replaceWholeProject(b.ws);
  const PathTable replaced = b.ws.paths;
  for (auto _ : state) {
    state.PauseTiming();
    b.ws.history.reset(original, b.ws.grid);
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.ws.history.record({}, replaced, b.ws.grid));
  }
}

void BM_RecordUnchanged(benchmark::State& state) {
  BenchWorkspace b;
  if (!open(b, state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(b.ws.history.record({}, b.ws.paths, b.ws.grid));
}

void BM_RecordCellEdit(benchmark::State& state) {
  BenchWorkspace b;
  if (!open(b, state)) return;
  Grid edited = b.ws.grid;
  edited.setTextMatrix(1, 2, "edited");
  for (auto _ : state) {
    state.PauseTiming();
    b.ws.history.reset(b.ws.paths, b.ws.grid);
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.ws.history.record({}, b.ws.paths, edited));
  }
}

void BM_UndoReplacement(benchmark::State& state) {
  BenchWorkspace b;
  if (!open(b, state)) return;
  replaceWholeProject(b.ws);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.ws.undo());
    state.PauseTiming();
    b.ws.redo();
    state.ResumeTiming();
  }
}

#define SIZES ->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReplaceWholeProject) SIZES;
BENCHMARK(BM_RecordReplacement) SIZES;
BENCHMARK(BM_RecordUnchanged) SIZES;
BENCHMARK(BM_RecordCellEdit) SIZES;
BENCHMARK(BM_UndoReplacement) SIZES;

}  // namespace
}  // namespace tamrel::bench

BENCHMARK_MAIN();
