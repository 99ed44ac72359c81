// SPDX-License-Identifier: GPL-3.0-or-later
// The code page routines on the hot paths (sort keys for the path sort, upper-casing for
// case-ignoring look-ups, comparison), over the Path: lines of a generated project of 32,767
// paths: the hand-written Windows-1251 routines as they were before the code pages became
// values, the cp1251 names as the call sites use them now, and a CodePage chosen at run time
// as a workspace will hold it, side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "../tests/support/Cp1251Reference.h"
#include "BenchSupport.h"
#include "text/CodePage.h"
#include "text/CodePages.h"

namespace tamrel::bench {
namespace {

// The former Windows-1251 implementation: its hand-written constant tables behind out-of-line
// functions (noinline stands for the translation unit it lived in).
namespace before {

constexpr test::Cp1251Reference kTables = test::makeCp1251Reference();

[[gnu::noinline]] std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = kTables.upper[static_cast<unsigned char>(c)];
  return out;
}

[[gnu::noinline]] void sortKeyInto(std::string_view text, bool ignoreCase, char* out) {
  const auto& table = ignoreCase ? kTables.upperRank : kTables.rank;
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
}

[[gnu::noinline]] int compare(std::string_view a, std::string_view b, bool ignoreCase) {
  const auto& table = ignoreCase ? kTables.upperUnicode : kTables.unicode;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t x, y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x == y) {
        i += 8;
        continue;
      }
    }
    if (a[i] != b[i]) {
      const char16_t x = table[static_cast<unsigned char>(a[i])];
      const char16_t y = table[static_cast<unsigned char>(b[i])];
      if (x != y) return x < y ? -1 : 1;
    }
    ++i;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace before

// The Path: lines of the generated project, as the path table holds them after opening.
const std::vector<std::string>& paths() {
  static const std::vector<std::string> all = [] {
    BenchWorkspace b;
    b.ws.openSequence(projectFile(32767), true);
    std::vector<std::string> out;
    for (const auto& e : b.ws.paths.entries) out.push_back(e.path);
    return out;
  }();
  return all;
}

// The code page as a workspace will hold it: picked by number at run time.
const CodePage& runtimeWindows1251() {
  const CodePage* page = CodePage::byNumber(1251);
  benchmark::DoNotOptimize(page);
  return *page;
}

template <class SortKeyInto>
void sortKeys(benchmark::State& state, SortKeyInto sortKeyInto) {
  const auto& all = paths();
  std::vector<char> arena;
  for (const auto& p : all) arena.resize(arena.size() + p.size());
  for (auto _ : state) {
    std::size_t at = 0;
    for (const auto& p : all) {
      sortKeyInto(p, arena.data() + at);
      at += p.size();
    }
    benchmark::DoNotOptimize(arena.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}

void BM_SortKey_Before(benchmark::State& state) {
  sortKeys(state, [](std::string_view t, char* out) { before::sortKeyInto(t, true, out); });
}
void BM_SortKey_Cp1251(benchmark::State& state) {
  sortKeys(state, [](std::string_view t, char* out) { cp1251::sortKeyInto(t, true, out); });
}
void BM_SortKey_CodePage(benchmark::State& state) {
  const CodePage& page = runtimeWindows1251();
  sortKeys(state, [&](std::string_view t, char* out) { page.sortKeyInto(t, true, out); });
}

// The results are kept, as a look-up table of upper-cased names keeps them: one buffer reused
// for every path would put the table and the buffer at one fixed distance, and the timing
// would measure that accident of addresses (it moved by half between code pages of equal
// code) instead of the routine.
template <class Upper>
void uppers(benchmark::State& state, Upper upper) {
  const auto& all = paths();
  std::vector<std::string> out(all.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < all.size(); ++i) out[i] = upper(all[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}

void BM_Upper_Before(benchmark::State& state) { uppers(state, [](std::string_view t) { return before::upper(t); }); }
void BM_Upper_Cp1251(benchmark::State& state) { uppers(state, [](std::string_view t) { return cp1251::upper(t); }); }
void BM_Upper_CodePage(benchmark::State& state) {
  const CodePage& page = runtimeWindows1251();
  uppers(state, [&](std::string_view t) { return page.upper(t); });
}
// Every code page costs the same: only the table differs.
void BM_Upper_EachCodePage(benchmark::State& state) {
  const CodePage* page = CodePage::byNumber(static_cast<int>(state.range(0)));
  benchmark::DoNotOptimize(page);
  uppers(state, [&](std::string_view t) { return page->upper(t); });
}

// A case-ignoring sort of the whole table by comparison (the path sort's other form).
template <class Compare>
void sorts(benchmark::State& state, Compare compare) {
  const auto& all = paths();
  std::vector<int> order(all.size());
  for (auto _ : state) {
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(all[a], all[b]) < 0; });
    benchmark::DoNotOptimize(order.data());
  }
}

void BM_CompareSort_Before(benchmark::State& state) {
  sorts(state, [](std::string_view a, std::string_view b) { return before::compare(a, b, true); });
}
void BM_CompareSort_Cp1251(benchmark::State& state) {
  sorts(state, [](std::string_view a, std::string_view b) { return cp1251::compare(a, b, true); });
}
void BM_CompareSort_CodePage(benchmark::State& state) {
  const CodePage& page = runtimeWindows1251();
  sorts(state, [&](std::string_view a, std::string_view b) { return page.compare(a, b, true); });
}

BENCHMARK(BM_SortKey_Before)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortKey_Cp1251)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortKey_CodePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Upper_Before)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Upper_Cp1251)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Upper_CodePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Upper_EachCodePage)->Arg(1250)->Arg(1252)->Arg(1253)->Arg(1254)->Arg(1257)->Arg(866)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompareSort_Before)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareSort_Cp1251)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareSort_CodePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrel::bench
BENCHMARK_MAIN();
