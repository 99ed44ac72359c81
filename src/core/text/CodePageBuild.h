// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a code page's look-up tables at compile time from its decoding and its casing, which
// scripts/gen-codepages.py writes out; only the generated CodePageTables.cpp includes this.
#pragma once

#include <array>
#include <stdexcept>

#include "text/CodePages.h"

namespace tamrel {

// A table that breaks a rule the routines rely on fails the build (a throw in a constant
// expression), not a sort at run time.
constexpr CodePage::Tables buildCodePageTables(const std::array<char16_t, 256>& unicode,
                                               const std::array<unsigned char, 256>& upper,
                                               const std::array<unsigned char, 256>& lower) {
  CodePage::Tables t{};
  t.unicode = unicode;
  for (int b = 0; b < 256; ++b) {
    t.upper[b] = static_cast<char>(upper[b]);
    t.lower[b] = static_cast<char>(lower[b]);
  }
  // The bytes in the order of their code points, by a bottom-up merge sort: a comparison of
  // every pair would take more steps than compilers allow a constant expression.
  std::array<int, 256> order{}, merged{};
  for (int b = 0; b < 256; ++b) order[b] = b;
  for (int width = 1; width < 256; width *= 2) {
    for (int lo = 0; lo < 256; lo += 2 * width) {
      const int mid = lo + width < 256 ? lo + width : 256;
      const int hi = lo + 2 * width < 256 ? lo + 2 * width : 256;
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) merged[k++] = unicode[order[j]] < unicode[order[i]] ? order[j++] : order[i++];
      while (i < mid) merged[k++] = order[i++];
      while (j < hi) merged[k++] = order[j++];
    }
    order = merged;
  }
  for (int r = 0; r < 256; ++r) {
    if (r > 0 && unicode[order[r]] == unicode[order[r - 1]]) throw std::logic_error("two bytes with one code point");
    t.rank[order[r]] = static_cast<unsigned char>(r);
  }
  for (int b = 0; b < 256; ++b) t.upperRank[b] = t.rank[upper[b]];
  int pages = 0;
  for (int b = 0; b < 256; ++b) {
    const int high = unicode[b] >> 8;
    if (t.pageOf[high] == 0) {
      if (pages == CodePage::Tables::kMaxPages) throw std::logic_error("more pages than kMaxPages");
      t.pageOf[high] = static_cast<unsigned char>(++pages);
    }
    t.pages[t.pageOf[high] - 1][unicode[b] & 0xFF] = static_cast<unsigned char>(b);
  }
  return t;
}

}  // namespace tamrel
