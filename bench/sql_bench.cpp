// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the SQL table objects of a generated project into the grid, as opening and the
// "SQL" button do, and sorting the loaded rows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "BenchSupport.h"

namespace tamrel::bench {
namespace {

// A project of sqlObjects SQL table objects among 2,000 Path: lines, written once per size.
std::string sqlProject(int sqlObjects) {
  const auto path = std::filesystem::temp_directory_path() / ("tamrel-sql-bench-" + std::to_string(sqlObjects) + ".apr");
  if (!std::filesystem::exists(path)) {
    GeneratorOptions o;
    o.pathLines = 2000;
    o.directories = 200;
    o.sqlObjects = sqlObjects;
    o.scripts = 4;
    const std::string bytes = generateProject(o);
    const std::string tmp = path.string() + ".tmp";
    std::ofstream(tmp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::rename(tmp, path);
  }
  return path.string();
}

void BM_FillSQLGrid(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  BenchWorkspace b;
  b.ws.project.ProjFileFullName = sqlProject(objects);
  for (auto _ : state) {
    b.ws.FillSQLGrid();
    benchmark::DoNotOptimize(b.ws.grid.rows());
  }
  if (b.ws.grid.loadedObjects() != objects || b.prompter.asked != 0) state.SkipWithError("the loading did not load every object");
  state.SetComplexityN(objects);
}
BENCHMARK(BM_FillSQLGrid)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SortSQLGrid(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  BenchWorkspace b;
  b.ws.project.ProjFileFullName = sqlProject(objects);
  b.ws.FillSQLGrid();
  int mode = 1;
  for (auto _ : state) {
    b.ws.grid.setRow(1);
    b.ws.grid.setCol(2);
    b.ws.grid.setColSel(5);
    b.ws.grid.sort(mode, b.ws.codePage());
    mode = 3 - mode;  // ascending and descending by turns, so that every run moves rows
  }
  state.SetComplexityN(objects);
}
BENCHMARK(BM_SortSQLGrid)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace tamrel::bench
BENCHMARK_MAIN();
