// The code page routines on the hot paths (sort keys for the path sort, upper-casing for
// case-ignoring look-ups, comparison), over the Path: lines of a generated project of 32,767
// paths: the hand-written Windows-1251 routines as they were before the code pages became
// values, the cp1251 names as the call sites use them now, and a CodePage chosen at run time
// as a workspace will hold it, side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "BenchSupport.h"
#include "text/CodePage.h"
#include "text/CodePages.h"

namespace tamrel::bench {
namespace {

// The former Windows-1251 implementation: constant tables of its own translation unit behind
// out-of-line functions (noinline stands for the translation unit it lived in).
namespace before {

constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

struct Tables {
  std::array<char16_t, 256> unicode{};
  std::array<char, 256> upper{};
  std::array<char16_t, 256> upperUnicode{};
  std::array<unsigned char, 256> rank{};
  std::array<unsigned char, 256> upperRank{};
};

constexpr Tables makeTables() {
  Tables t{};
  for (int b = 0; b < 256; ++b) {
    t.unicode[b] = b < 0x80 ? static_cast<char16_t>(b) : b < 0xC0 ? kHigh[b - 0x80] : static_cast<char16_t>(0x0410 + (b - 0xC0));
    t.upper[b] = static_cast<char>(b);
  }
  for (int b = 'a'; b <= 'z'; ++b) t.upper[b] = static_cast<char>(b - 32);
  for (int b = 0xE0; b <= 0xFF; ++b) t.upper[b] = static_cast<char>(b - 32);
  constexpr int pairs[][2] = {{0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                              {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
                              {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
  for (auto [small, capital] : pairs) t.upper[small] = static_cast<char>(capital);
  for (int b = 0; b < 256; ++b) t.upperUnicode[b] = t.unicode[static_cast<unsigned char>(t.upper[b])];
  for (int b = 0; b < 256; ++b) {
    int below = 0;
    for (int o = 0; o < 256; ++o)
      if (t.unicode[o] < t.unicode[b]) ++below;
    t.rank[b] = static_cast<unsigned char>(below);
  }
  for (int b = 0; b < 256; ++b) t.upperRank[b] = t.rank[static_cast<unsigned char>(t.upper[b])];
  return t;
}

constexpr Tables kTables = makeTables();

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
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) {
      const char16_t x = table[static_cast<unsigned char>(a[i])], y = table[static_cast<unsigned char>(b[i])];
      if (x != y) return x < y ? -1 : 1;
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
