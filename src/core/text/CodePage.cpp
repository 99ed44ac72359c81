#include "text/CodePage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tamrel::cp1251 {
namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

struct Tables {
  std::array<char16_t, 256> unicode{};
  std::array<char, 256> upper{};
  std::array<char, 256> lower{};
  std::array<char16_t, 256> upperUnicode{};
  std::array<unsigned char, 256> rank{};       // place of the byte's code point in code point order
  std::array<unsigned char, 256> upperRank{};  // the same for the upper-cased byte
};

constexpr Tables makeTables() {
  Tables t{};
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80) t.unicode[b] = static_cast<char16_t>(b);
    else if (b < 0xC0) t.unicode[b] = kHigh[b - 0x80];
    else t.unicode[b] = static_cast<char16_t>(0x0410 + (b - 0xC0));
    t.upper[b] = static_cast<char>(b);
  }
  for (int b = 'a'; b <= 'z'; ++b) t.upper[b] = static_cast<char>(b - 32);
  for (int b = 0xE0; b <= 0xFF; ++b) t.upper[b] = static_cast<char>(b - 32);
  // Lower-case letters of 0x80-0xBF and their capitals, found by their code points.
  constexpr std::array<std::array<int, 2>, 15> pairs = {{
      {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
      {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
      {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD},
  }};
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

constexpr Tables kTables = makeTables();

std::optional<unsigned char> byteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
  for (int i = 0; i < 64; ++i)
    if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

}  // namespace

char32_t toUnicode(unsigned char byte) { return kTables.unicode[byte]; }

constinit const std::array<char, 256> kUpperTable = kTables.upper;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = kTables.upper[static_cast<unsigned char>(c)];
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = kTables.lower[static_cast<unsigned char>(c)];
  return out;
}

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char ch : text) {
    char32_t cp = kTables.unicode[static_cast<unsigned char>(ch)];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    int extra = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= utf8.size()) return std::nullopt;
      unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000))
      return std::nullopt;  // overlong form
    auto b = byteOf(cp);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
  }
  return out;
}

std::string ru(std::string_view utf8Literal) {
  auto r = fromUtf8(utf8Literal);
  if (!r) throw std::logic_error("program text outside Windows-1251");
  return *r;
}

int compare(std::string_view a, std::string_view b, bool ignoreCase) {
  const auto& table = ignoreCase ? kTables.upperUnicode : kTables.unicode;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // Equal bytes are equal characters: only where the bytes differ is the table looked at.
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

void sortKeyInto(std::string_view text, bool ignoreCase, char* out) {
  const auto& table = ignoreCase ? kTables.upperRank : kTables.rank;
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
}

std::string sortKey(std::string_view text, bool ignoreCase) {
  std::string key(text.size(), '\0');
  sortKeyInto(text, ignoreCase, key.data());
  return key;
}

}  // namespace tamrel::cp1251
