// SPDX-License-Identifier: GPL-3.0-or-later
// Finding moved files: indexing a tree of 100,000 files in 5,000 directories, and proposing
// new directories for a 32,767-path project whose files all moved there. The tree and the
// project are made once in the temporary directory and reused; `find_bench --make-tree`
// only makes them and prints where they are (for compare_find.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "BenchSupport.h"
#include "commands/MoveCommand.h"
#include "find/FileIndex.h"
#include "find/MoveFinder.h"

namespace tamrel::bench {
namespace {

constexpr int kGroups = 50, kLeaves = 4950, kFiles = 100000;

struct FindTree {
  std::string project;  // the project, every path under c:/data/
  std::string root;     // where its directories went: root/gNN/dirNNNN/
};

// The project's directories are spread over kGroups group directories; each leaf holds the
// project's files of its directory and other files, kFiles in all.
FindTree findTree() {
  const auto base = std::filesystem::temp_directory_path() / "tamrel-bench-find-v1";
  FindTree t{(base / "moved.apr").string(), (base / "tree").string()};
  if (std::filesystem::exists(base / "done")) return t;
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  GeneratorOptions o;
  o.pathLines = 32767;
  o.directories = kLeaves;
  const std::string bytes = generateProject(o);
  std::ofstream(t.project, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::vector<std::vector<std::string>> names(kLeaves);
  for (std::size_t at = 0; (at = bytes.find("Path:\t\"", at)) != std::string::npos;) {
    at += 7;
    const std::string path = bytes.substr(at, bytes.find('"', at) - at);
    const int dir = std::stoi(path.substr(path.find("dir") + 3, 4));
    names[static_cast<std::size_t>(dir)].push_back(path.substr(path.rfind('/') + 1));
  }
  int made = 0;
  for (int d = 0; d < kLeaves; ++d) {
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, "g%02d/dir%04d", d % kGroups, d);
    const auto dir = std::filesystem::path(t.root) / leaf;
    std::filesystem::create_directories(dir);
    const int want = kFiles / kLeaves + (d < kFiles % kLeaves ? 1 : 0);
    for (int i = 0; static_cast<int>(names[static_cast<std::size_t>(d)].size()) < want; ++i)
      names[static_cast<std::size_t>(d)].push_back("other" + std::to_string(i) + ".dbf");
    for (const std::string& n : names[static_cast<std::size_t>(d)]) {
      std::ofstream(dir / n);
      ++made;
    }
  }
  std::ofstream(base / "done") << made << "\n";
  return t;
}

FileIndex indexOf(PosixFileSystem& fs, const std::string& root) {
  FileIndex index;
  index.build(fs, {root}, IndexOptions{});
  return index;
}

bool opened(BenchWorkspace& b, const FindTree& t, benchmark::State& state) {
  if (b.ws.openSequence(t.project, true)) return true;
  state.SkipWithError("the project did not open");
  return false;
}

void BM_IndexTree(benchmark::State& state) {
  const FindTree t = findTree();
  for (auto _ : state) {
    PosixFileSystem fs;
    const FileIndex index = indexOf(fs, t.root);
    if (index.counts().files != kFiles) state.SkipWithError("the tree does not hold the files it should");
    benchmark::DoNotOptimize(index.directoryCount());
  }
}
BENCHMARK(BM_IndexTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ProposeMoves(benchmark::State& state) {
  const FindTree t = findTree();
  BenchWorkspace b;
  if (!opened(b, t, state)) return;
  const FileIndex index = indexOf(b.fileSystem, t.root);
  for (auto _ : state) {
    const auto proposals = proposeMoves(index, missingDirectories(b.ws));
    if (proposals.size() != static_cast<std::size_t>(kLeaves)) state.SkipWithError("a directory is not looked for");
    state.counters["proposed"] = static_cast<double>(unambiguousMoves(proposals).size());
    benchmark::DoNotOptimize(proposals.data());
  }
}
BENCHMARK(BM_ProposeMoves)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the find command does after opening: the walk and the proposals together.
void BM_IndexAndPropose(benchmark::State& state) {
  const FindTree t = findTree();
  BenchWorkspace b;
  if (!opened(b, t, state)) return;
  for (auto _ : state) {
    PosixFileSystem fs;
    const FileIndex index = indexOf(fs, t.root);
    const auto proposals = proposeMoves(index, missingDirectories(b.ws));
    benchmark::DoNotOptimize(proposals.data());
  }
}
BENCHMARK(BM_IndexAndPropose)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace tamrel::bench

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--make-tree") == 0) {
    const auto t = tamrel::bench::findTree();
    std::printf("%s\n%s\n", t.project.c_str(), t.root.c_str());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
