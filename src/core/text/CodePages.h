// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-bit code pages a project's bytes may be in, as values: decoding to Unicode, encoding
// from UTF-8 (refusing what the code page cannot hold), upper- and lower-casing one byte for
// one, and the ordering of texts by the Unicode code points of their characters. Every routine
// is a look-up in 256-entry tables built at compile time, so a workspace can carry any of them
// at the price of Windows-1251 alone.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

class CodePage {
 public:
  // The tables behind the routines, indexed by byte (text/CodePageBuild.h builds them).
  struct Tables {
    static constexpr int kMaxPages = 8;
    // First, at the object's own address: the hottest loop then indexes the object itself.
    std::array<char, 256> upper{};
    std::array<char, 256> lower{};
    std::array<char16_t, 256> unicode{};
    // Place of the byte's code point among the code page's 256 (all distinct), and the same
    // for the upper-cased byte: comparing ranks is comparing code points.
    std::array<unsigned char, 256> rank{};
    std::array<unsigned char, 256> upperRank{};
    // Encoding: the high byte of a code point picks a page (1-based; 0 means no byte has a
    // code point there), its low byte a candidate byte in the page, which is the answer when
    // it decodes back to the code point.
    std::array<unsigned char, 256> pageOf{};
    std::array<std::array<unsigned char, 256>, kMaxPages> pages{};
  };

  constexpr CodePage(int number, std::string_view name, const Tables& tables)
      : m_tables(tables), m_number(number), m_name(name) {}
  // One object per code page: compare them by address, pass them by reference.
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  // The code page of a Windows or DOS number (1250, 1251, 1252, 1253, 1254, 1257, 866);
  // nullptr for any other.
  static const CodePage* byNumber(int number);

  int number() const { return m_number; }
  // "Windows-1252", "CP866".
  std::string_view name() const { return m_name; }

  // A byte the code page leaves undefined maps to the code point of the same number (0x98 to
  // U+0098 in Windows-1251), so that decoding and encoding stay lossless.
  char32_t toUnicode(unsigned char byte) const { return m_tables.unicode[byte]; }

  // The capital of a letter when the code page holds it as one character, else the byte
  // itself ("ß" stays); lower() the other way.
  char upper(char byte) const { return m_tables.upper[static_cast<unsigned char>(byte)]; }
  char lower(char byte) const { return m_tables.lower[static_cast<unsigned char>(byte)]; }
  constexpr const std::array<char, 256>& upperTable() const { return m_tables.upper; }
  std::string upper(std::string_view text) const;
  std::string lower(std::string_view text) const;

  // Bytes to UTF-8 and back. fromUtf8 gives nothing when a character has no byte in the code
  // page or when the input is not valid UTF-8.
  std::string toUtf8(std::string_view text) const;
  std::optional<std::string> fromUtf8(std::string_view utf8) const;

  // Three-way comparison by the Unicode code points of the decoded characters; with
  // ignoreCase the characters are upper-cased first.
  int compare(std::string_view a, std::string_view b, bool ignoreCase) const;

  // The key that compare() orders by: each byte replaced by its rank, so that byte-wise
  // comparison of keys (memcmp) gives the same order as compare().
  std::string sortKey(std::string_view text, bool ignoreCase) const;
  // The same key written to out, which has room for text.size() bytes.
  void sortKeyInto(std::string_view text, bool ignoreCase, char* out) const;

 private:
  std::optional<unsigned char> byteOf(char32_t codePoint) const;

  Tables m_tables;
  int m_number;
  std::string_view m_name;
};

// Each code page once; kWindows1251 is a project's unless it is told otherwise.
extern const CodePage kWindows1250;
extern const CodePage kWindows1251;
extern const CodePage kWindows1252;
extern const CodePage kWindows1253;
extern const CodePage kWindows1254;
extern const CodePage kWindows1257;
extern const CodePage kCp866;

// Every code page the program knows, in the order the front ends offer them.
extern const std::array<const CodePage*, 7> kCodePages;
// Their numbers as the option's diagnostics list them: "1250, 1251, ..., 866".
std::string codePageNumbersText();
// The code page an option's value names by its number ("1252"); nullptr for anything else
// (no sign, no spaces, no other number).
const CodePage* codePageOfArgument(std::string_view value);

}  // namespace tamrel
