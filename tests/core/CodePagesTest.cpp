// SPDX-License-Identifier: GPL-3.0-or-later
// The code pages as values: letters of each code page decoded, cased and ordered; the
// Windows-1251 instance against the hand-written Windows-1251 tables the program has always
// used; encoding that refuses what a code page cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Cp1251Reference.h"
#include "text/CodePage.h"
#include "text/CodePages.h"

namespace tamrel {
namespace {

std::string byteText(int byte) { return std::string(1, static_cast<char>(byte)); }

struct LetterCase {
  int page;
  const char* letter;  // UTF-8
  int byte;
  const char* capital;  // UTF-8: upper() of the byte
  const char* small;    // UTF-8: lower() of the byte
};

TEST(CodePages, DecodeAndCaseLettersOfEachCodePage) {
  const std::vector<LetterCase> cases = {
      {1252, "ß", 0xDF, "ß", "ß"},  // its capital is two letters
      {1252, "ä", 0xE4, "Ä", "ä"},
      {1252, "Ä", 0xC4, "Ä", "ä"},
      {1252, "ÿ", 0xFF, "Ÿ", "ÿ"},  // the capital sits in 0x80-0x9F
      {1252, "€", 0x80, "€", "€"},
      {1252, "µ", 0xB5, "µ", "µ"},  // its capital is Greek, outside the code page
      {1250, "ł", 0xB3, "Ł", "ł"},
      {1250, "Ž", 0x8E, "Ž", "ž"},
      {1250, "ő", 0xF5, "Ő", "ő"},
      {1253, "α", 0xE1, "Α", "α"},
      {1253, "ς", 0xF2, "Σ", "ς"},
      {1253, "ά", 0xDC, "Ά", "ά"},
      {1253, "µ", 0xB5, "Μ", "µ"},  // here the Greek capital is in the code page
      {1254, "ı", 0xFD, "I", "ı"},
      {1254, "i", 0x69, "I", "i"},
      {1254, "İ", 0xDD, "İ", "İ"},  // its small letter is two characters
      {1254, "ş", 0xFE, "Ş", "ş"},
      {1257, "ą", 0xE0, "Ą", "ą"},
      {1257, "Ų", 0xD8, "Ų", "ų"},
      {1257, "ž", 0xFE, "Ž", "ž"},
      {866, "а", 0xA0, "А", "а"},
      {866, "р", 0xE0, "Р", "р"},
      {866, "ё", 0xF1, "Ё", "ё"},
      {866, "░", 0xB0, "░", "░"},
      {1251, "ё", 0xB8, "Ё", "ё"},
      {1251, "ґ", 0xB4, "Ґ", "ґ"},
      {1251, "я", 0xFF, "Я", "я"},
      {1251, "z", 0x7A, "Z", "z"},
  };
  for (const auto& c : cases) {
    const CodePage* page = CodePage::byNumber(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    const std::string name = std::to_string(c.page) + " " + c.letter;
    EXPECT_EQ(page->fromUtf8(c.letter), byteText(c.byte)) << name;
    EXPECT_EQ(page->toUtf8(byteText(c.byte)), c.letter) << name;
    EXPECT_EQ(page->toUtf8(page->upper(byteText(c.byte))), c.capital) << name;
    EXPECT_EQ(page->toUtf8(page->lower(byteText(c.byte))), c.small) << name;
    EXPECT_EQ(page->upper(static_cast<char>(c.byte)), page->upper(byteText(c.byte))[0]) << name;
  }
}

struct OrderCase {
  int page;
  const char *a, *b;  // UTF-8
  bool ignoreCase;
  int expected;
};

TEST(CodePages, OrderIsByCodePointNotByByte) {
  const std::vector<OrderCase> cases = {
      {1251, "ё", "я", false, 1},   // 0xB8 < 0xFF, but U+0451 > U+044F
      {1251, "Ёж", "ёж", true, 0},
      {1252, "€", "ÿ", false, 1},   // 0x80 < 0xFF, but U+20AC > U+00FF
      {1252, "a", "B", false, 1},
      {1252, "a", "B", true, -1},
      {1252, "straße", "STRASSE", true, 1},
      {1250, "ł", "m", false, 1},
      {1253, "Ά", "Α", false, -1},  // 0xA2 < 0xC1 and U+0386 < U+0391
      {1253, "ω", "Α", true, 1},
      {1254, "ı", "I", true, 0},
      {1257, "ą", "b", false, 1},
      {866, "░", "я", false, 1},    // box drawing after the letters
      {866, "р", "П", true, 1},
      {866, "abc", "abcd", false, -1},
  };
  for (const auto& c : cases) {
    const CodePage* page = CodePage::byNumber(c.page);
    ASSERT_NE(page, nullptr);
    const std::string a = *page->fromUtf8(c.a), b = *page->fromUtf8(c.b);
    const std::string name = std::to_string(c.page) + " " + c.a + " " + c.b;
    EXPECT_EQ(page->compare(a, b, c.ignoreCase), c.expected) << name;
    EXPECT_EQ(page->compare(b, a, c.ignoreCase), -c.expected) << name;
    const int byKey = page->sortKey(a, c.ignoreCase).compare(page->sortKey(b, c.ignoreCase));
    EXPECT_EQ((byKey > 0) - (byKey < 0), c.expected) << name;
  }
}

TEST(CodePages, NamesNumbersAndUnknownNumbers) {
  for (int number : {1250, 1251, 1252, 1253, 1254, 1257, 866}) {
    const CodePage* page = CodePage::byNumber(number);
    ASSERT_NE(page, nullptr) << number;
    EXPECT_EQ(page->number(), number);
    EXPECT_EQ(page->name(), number == 866 ? "CP866" : "Windows-" + std::to_string(number));
  }
  EXPECT_EQ(CodePage::byNumber(1251), &kWindows1251);
  EXPECT_EQ(CodePage::byNumber(1252), &kWindows1252);
  for (int number : {0, -1, 437, 1255, 1256, 1258, 65001}) EXPECT_EQ(CodePage::byNumber(number), nullptr) << number;
}

TEST(CodePages, TheSameBytesReadInTwoCodePages) {
  const std::string bytes = "Stra\xDF" "e.shp";
  EXPECT_EQ(kWindows1252.toUtf8(bytes), "Straße.shp");
  EXPECT_EQ(kWindows1251.toUtf8(bytes), "StraЯe.shp");
  EXPECT_EQ(kWindows1252.fromUtf8("Straße.shp"), bytes);
  EXPECT_EQ(kWindows1252.upper(bytes), "STRA\xDF" "E.SHP");
}

TEST(CodePages, EncodingRefusesWhatTheCodePageCannotHold) {
  struct Refusal {
    int page;
    const char* utf8;
  };
  const std::vector<Refusal> refused = {
      {1252, "Я"},  {1251, "ß"},          {1250, "ä€Я"}, {1253, "ä"},          {1254, "ł"},
      {1257, "α"},  {866, "€"},           {866, "ä"},    {1252, "\xC3"},       // cut short
      {1252, "\xC0\xA0"},                                                      // overlong
      {1252, "\xE0\x80\xAF"},                                                  // overlong in three bytes
      {1251, "\xF0\x80\x80\xAF"},                                              // overlong in four bytes
      {1252, "\xF0\x9F\x98\x80"},                                              // beyond U+FFFF
      {1252, "\x80"},                                                          // stray continuation
  };
  for (const auto& r : refused) EXPECT_EQ(CodePage::byNumber(r.page)->fromUtf8(r.utf8), std::nullopt) << r.page << " " << r.utf8;
}

TEST(CodePages, EveryByteRoundTripsAndOrdersByCodePoint) {
  for (int number : {1250, 1251, 1252, 1253, 1254, 1257, 866}) {
    const CodePage& page = *CodePage::byNumber(number);
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(page.fromUtf8(page.toUtf8(all)), all) << number;
    // Whole texts of every length map byte by byte, as single bytes do.
    for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{7}, all.size()}) {
      const std::string text = all.substr(256 - length);
      std::string upper, lower, key;
      for (char c : text) {
        upper += page.upper(c);
        lower += page.lower(c);
        key += page.sortKey(std::string(1, c), true);
      }
      EXPECT_EQ(page.upper(text), upper) << number << " " << length;
      EXPECT_EQ(page.lower(text), lower) << number << " " << length;
      EXPECT_EQ(page.sortKey(text, true), key) << number << " " << length;
    }
    std::vector<int> bytes(256);
    for (int b = 0; b < 256; ++b) bytes[b] = b;
    std::sort(bytes.begin(), bytes.end(), [&](int x, int y) { return page.toUnicode(x) < page.toUnicode(y); });
    for (int i = 0; i < 256; ++i)
      EXPECT_EQ(static_cast<unsigned char>(page.sortKey(byteText(bytes[i]), false)[0]), i) << number << " " << bytes[i];
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      EXPECT_EQ(page.sortKey(byteText(b), true), page.sortKey(byteText(page.upper(c)), false)) << number << " " << b;
      // A capital's small letter upper-cases back to it, and casing keeps the byte's meaning.
      if (page.lower(c) != c) {
        EXPECT_EQ(page.upper(page.lower(c)), c) << number << " " << b;
      }
    }
  }
}

// UTF-8 of a code point below U+10000, written out here so that the reference decides.
std::string utf8Of(char16_t point) {
  std::string out;
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

TEST(CodePages, Windows1251AndTheCp1251RoutinesAgreeWithTheHandWrittenTables) {
  // Both the code page and the cp1251 routines that wrap it are held against the reference,
  // never against each other.
  constexpr test::Cp1251Reference ref = test::makeCp1251Reference();
  EXPECT_EQ(kWindows1251.upperTable(), ref.upper);
  EXPECT_EQ(cp1251::kUpperTable, ref.upper);
  std::string all, allUtf8, allUpper, allLower;
  for (int b = 0; b < 256; ++b) {
    const std::string one = byteText(b);
    const unsigned char upperByte = static_cast<unsigned char>(ref.upper[b]);
    const unsigned char lowerByte = static_cast<unsigned char>(ref.lower[b]);
    all += one;
    allUtf8 += utf8Of(ref.unicode[b]);
    allUpper += byteText(upperByte);
    allLower += byteText(lowerByte);
    EXPECT_EQ(kWindows1251.toUnicode(b), static_cast<char32_t>(ref.unicode[b])) << b;
    EXPECT_EQ(cp1251::toUnicode(b), static_cast<char32_t>(ref.unicode[b])) << b;
    EXPECT_EQ(cp1251::upper(static_cast<char>(b)), static_cast<char>(upperByte)) << b;
    EXPECT_EQ(kWindows1251.lower(one), byteText(lowerByte)) << b;
    EXPECT_EQ(cp1251::lower(one), byteText(lowerByte)) << b;
    EXPECT_EQ(kWindows1251.toUtf8(one), utf8Of(ref.unicode[b])) << b;
    EXPECT_EQ(cp1251::toUtf8(one), utf8Of(ref.unicode[b])) << b;
    EXPECT_EQ(cp1251::fromUtf8(utf8Of(ref.unicode[b])), one) << b;
    EXPECT_EQ(static_cast<unsigned char>(kWindows1251.sortKey(one, true)[0]), ref.upperRank[b]) << b;
    EXPECT_EQ(static_cast<unsigned char>(cp1251::sortKey(one, true)[0]), ref.upperRank[b]) << b;
    EXPECT_EQ(static_cast<unsigned char>(cp1251::sortKey(one, false)[0]), ref.rank[b]) << b;
  }
  // Whole texts, as the program passes them.
  EXPECT_EQ(cp1251::toUtf8(all), allUtf8);
  EXPECT_EQ(cp1251::fromUtf8(allUtf8), all);
  EXPECT_EQ(cp1251::upper(all), allUpper);
  EXPECT_EQ(cp1251::lower(all), allLower);
  std::string keys(all.size(), '\0');
  cp1251::sortKeyInto(all, false, keys.data());
  for (int b = 0; b < 256; ++b) EXPECT_EQ(static_cast<unsigned char>(keys[b]), ref.rank[b]) << b;
  // Ordering: both compare as the reference code points order, on every pair of bytes.
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      const std::string a = "k" + byteText(x), b = "k" + byteText(y);
      const int byPoint = ref.unicode[x] < ref.unicode[y] ? -1 : ref.unicode[x] > ref.unicode[y] ? 1 : 0;
      const char16_t ux = ref.upperUnicode[x], uy = ref.upperUnicode[y];
      const int byUpperPoint = ux < uy ? -1 : ux > uy ? 1 : 0;
      ASSERT_EQ(kWindows1251.compare(a, b, false), byPoint) << x << " " << y;
      ASSERT_EQ(cp1251::compare(a, b, false), byPoint) << x << " " << y;
      ASSERT_EQ(kWindows1251.compare(a, b, true), byUpperPoint) << x << " " << y;
      ASSERT_EQ(cp1251::compare(a, b, true), byUpperPoint) << x << " " << y;
    }
}

}  // namespace
}  // namespace tamrel
