// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows-1251 tables as the program wrote them by hand before the code pages were
// generated: the reference the generated Windows-1251 code page is tested against, and the
// former implementation the code page benchmark measures it beside.
#pragma once

#include <array>

namespace tamrel::test {

struct Cp1251Reference {
  std::array<char16_t, 256> unicode{};
  std::array<char, 256> upper{};
  std::array<char, 256> lower{};
  std::array<char16_t, 256> upperUnicode{};
  std::array<unsigned char, 256> rank{};
  std::array<unsigned char, 256> upperRank{};
};

constexpr Cp1251Reference makeCp1251Reference() {
  // Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
  constexpr std::array<char16_t, 64> high = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
      0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
      0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
      0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
      0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
  };
  Cp1251Reference t{};
  for (int b = 0; b < 256; ++b) {
    t.unicode[b] = b < 0x80 ? static_cast<char16_t>(b) : b < 0xC0 ? high[b - 0x80] : static_cast<char16_t>(0x0410 + (b - 0xC0));
    t.upper[b] = static_cast<char>(b);
  }
  for (int b = 'a'; b <= 'z'; ++b) t.upper[b] = static_cast<char>(b - 32);
  for (int b = 0xE0; b <= 0xFF; ++b) t.upper[b] = static_cast<char>(b - 32);
  // Lower-case letters of 0x80-0xBF and their capitals.
  constexpr int pairs[][2] = {{0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                              {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
                              {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
  for (auto [small, capital] : pairs) t.upper[small] = static_cast<char>(capital);
  for (int b = 0; b < 256; ++b) t.lower[b] = static_cast<char>(b);
  for (int b = 0; b < 256; ++b)
    if (static_cast<unsigned char>(t.upper[b]) != b) t.lower[static_cast<unsigned char>(t.upper[b])] = static_cast<char>(b);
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

}  // namespace tamrel::test
