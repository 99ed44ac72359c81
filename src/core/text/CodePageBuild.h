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
  for (int b = 0; b < 256; ++b) {
    int below = 0;
    for (int o = 0; o < 256; ++o) {
      if (o != b && unicode[o] == unicode[b]) throw std::logic_error("two bytes with one code point");
      if (unicode[o] < unicode[b]) ++below;
    }
    t.rank[b] = static_cast<unsigned char>(below);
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
