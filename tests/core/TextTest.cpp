// SPDX-License-Identifier: GPL-3.0-or-later
// The text routines every command stands on: replacing ignoring case, taking paths apart,
// line splitting, the Path: line rule and the code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Scripted.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/Lines.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::cp;

struct StrTranCase {
  const char* name;
  // In the order of StrTran's arguments: the search text comes first, then the text searched.
  std::string what, in, repl, expected;
};

TEST(StrTran, ReplacesEveryOccurrenceIgnoringCase) {
  // The search goes on after the piece just replaced, in the original text. So "aa" in "aaaa" is
  // found twice, giving "bb", and replacing "a" by "aa" in "aXa" ends at "aaXaa" instead of
  // feeding on its own output. An empty search text matches nothing and returns the text as it is.
  const std::vector<StrTranCase> cases = {
      {"backslashes", "\\", "c:\\data\\roads.shp", "/", "c:/data/roads.shp"},
      {"case ignored", "c:/DATA/", "C:/data/roads.shp", "d:/new/", "d:/new/roads.shp"},
      {"no overlap", "aa", "aaaa", "b", "bb"},
      {"inserted text not searched", "a", "aXa", "aa", "aaXaa"},
      {"empty text", "x", "", "y", ""},
      {"absent", "zz", "abc", "y", "abc"},
      {"empty search text", "", "abc", "y", "abc"},
      {"kept case around", "DATA", "c:/Data/x/data", "gis", "c:/gis/x/gis"},
      {"cyrillic ignoring case", cp("ДАННЫЕ"), cp("c:/данные/дороги.shp"), cp("гис"), cp("c:/гис/дороги.shp")},
      {"yo and ukrainian letters", cp("ЁЖІЇЄҐЎ"), cp("x/ёжіїєґў/y"), "Z", "x/Z/y"},
      {"delete", "from", "SELECT a FROM t from", "", "SELECT a  t "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrTran(c.what, c.in, c.repl, kWindows1251), c.expected) << c.name;
  }
}

TEST(StrTran, PositionsPastThe16BitLimitOverflow) {
  // The backslash is character 40001, too far for a 16-bit position. The limit concerns the place
  // of a match, not the length: the same 40000 characters without a backslash pass, and a match at
  // 30001 fits.
  const std::string longLine = std::string(40000, 'x') + "\\";
  EXPECT_THROW(StrTran("\\", longLine, "/", kWindows1251), Failure);
  EXPECT_EQ(StrTran("\\", std::string(40000, 'x'), "/", kWindows1251), std::string(40000, 'x'));  // nothing to replace
  EXPECT_EQ(StrTran("\\", std::string(30000, 'x') + "\\", "/", kWindows1251), std::string(30000, 'x') + "/");
}

TEST(StrTran, TheSlashLimitLiesBetween32765And32766BytesBeforeABackslash) {
  // The 1-based position of a backslash within the rest of the line is 16-bit, and so is the
  // start of the rest after it: 32,765 bytes before a backslash fit, 32,766 do not, both for
  // the first stretch of a line and for one after an earlier backslash.
  struct Case {
    const char* name;
    std::string text;
    bool fits;
  };
  // With 32,765 bytes before it the backslash is at position 32766 and the rest starts at 32767,
  // the last value that fits. One byte more puts that start at 32768. Counting begins anew after
  // an earlier backslash, which is why a line longer than the limit can still fit.
  const std::vector<Case> cases = {
      {"32,765 before the first", std::string(32765, 'x') + "\\y", true},
      {"32,766 before the first", std::string(32766, 'x') + "\\y", false},
      {"32,765 after an earlier one", "a\\" + std::string(32765, 'x') + "\\", true},
      {"32,766 after an earlier one", "a\\" + std::string(32766, 'x') + "\\", false},
      {"70,000 without one", std::string(70000, 'x'), true},
  };
  // Holds three routines to the same limit: the check alone, the general replacement that throws,
  // and the conversion in place that returns false. If they drifted apart, a line could be
  // accepted by one and refused by another.
  for (const auto& c : cases) {
    EXPECT_EQ(slashesFit(c.text), c.fits) << c.name;
    bool threw = false;
    try {
      (void)StrTran("\\", c.text, "/", kWindows1251);
    } catch (const Failure&) {
      threw = true;
    }
    EXPECT_EQ(threw, !c.fits) << c.name;
    std::string inPlace = c.text;
    EXPECT_EQ(slashesInPlace(inPlace), c.fits) << c.name;
    // On refusal the text must equal the original, so slashesInPlace may not stop halfway with
    // some slashes already converted.
    std::string expected = c.text;
    if (c.fits) std::replace(expected.begin(), expected.end(), '\\', '/');
    EXPECT_EQ(inPlace, expected) << c.name << ": converted whole, or left as it was";
  }
}

struct SplitCase {
  const char* name;
  std::string path, dir, ext, fl;
};

TEST(PathParts, DirNameExtNameFlName) {
  // The directory ends at the last separator of either kind, and the extension starts after the
  // last dot of the whole path. In "c:/data.old/roads" that dot lies in the directory, so the
  // extension is "old/roads" and the name is empty. Without a separator DirName returns the whole
  // text, and a path that ends in one comes back whole from FlName.
  const std::vector<SplitCase> cases = {
      {"drive path", "c:/data/roads.shp", "c:/data/", "shp", "roads"},
      {"later separator counts", "C:\\gis\\a/b.shp", "C:\\gis\\a/", "shp", "b"},
      {"directory only", "c:/data/", "c:/data/", "", "c:/data/"},
      {"network path", "\\\\server\\share\\x.dbf", "\\\\server\\share\\", "dbf", "x"},
      {"bare name", "roads.shp", "roads.shp", "shp", "roads"},
      {"empty", "", "", "", ""},
      {"two dots", "c:/data/a.b.dbf", "c:/data/", "dbf", "a.b"},
      {"no extension", "c:/data/readme", "c:/data/", "", "readme"},
      {"final dot", "c:/data/file.", "c:/data/", "", "file"},
      {"two final dots", "file..", "file..", "", "file."},
      {"dot in directory only", "c:/data.old/roads", "c:/data.old/", "old/roads", ""},
      {"a.b.c", "a.b.c", "a.b.c", "c", "a.b"},
      {"noext", "noext", "noext", "", "noext"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirName(c.path), c.dir) << c.name;
    EXPECT_EQ(ExtName(c.path), c.ext) << c.name;
    EXPECT_EQ(FlName(c.path), c.fl) << c.name;
  }
}

// Collects what LineReader yields. The lines arrive as views, so they are copied into strings that
// outlast the reader.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  LineReader reader(text);
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

TEST(PathParts, AbsolutePathsByDriveNetworkOrRoot) {
  struct Case {
    const char* path;
    bool absolute;
  };
  // A drive letter with a colon is enough, without a slash after it, but it must stand at the
  // start. A single "/" counts as a root while a single "\" does not; two leading separators count
  // in whatever mix.
  const std::vector<Case> cases = {
      {"c:", true},     {"c:x", true},      {"c:/data/x.shp", true}, {"//srv", true}, {"\\\\srv\\a", true},
      {"\\/srv", true}, {"/", true},        {"/mnt/x", true},        {"a/b", false},  {"", false},
      {"c", false},     {"\\x", false},     {"data/c:", false},      {".", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << "\"" << c.path << "\"";
}

TEST(LineReader, EndsLinesAtCrCrLfOrLf) {
  using V = std::vector<std::string>;
  // A line end closes a line and does not open another, so the text after the final one gives no
  // extra empty line.
  EXPECT_EQ(splitLines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(splitLines("a\nb\n"), (V{"a", "b"})) << "Unix line ends must not read as one line";
  EXPECT_EQ(splitLines("a\rb\r"), (V{"a", "b"}));
  EXPECT_EQ(splitLines("a\r\n\r\nb"), (V{"a", "", "b"})) << "an empty line, and a last line without a line end";
  EXPECT_EQ(splitLines("a\n\rb"), (V{"a", "", "b"})) << "LF then CR is two line ends";
  // An empty text has no lines, whereas a lone line end makes one empty line.
  EXPECT_EQ(splitLines(""), V{});
  EXPECT_EQ(splitLines("\r\n"), V{""});
  EXPECT_EQ(splitLines("x\ty\r\n\tz"), (V{"x\ty", "\tz"}));
}

// The line ends are found eight bytes at a time: a line end in any place of a word, and
// bytes that are one bit away from CR or LF (or are them with the high bit set), must split
// exactly as a byte-by-byte reading does.
std::vector<std::string> splitLinesByteByByte(const std::string& text) {
  // The plain reference that the faster reader is measured against, so it should stay simple and
  // share no code with it.
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t e = i;
    while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
    lines.push_back(text.substr(i, e - i));
    i = e;
    if (i < text.size()) {
      ++i;
      // CR followed by LF is passed as one line end: for "a\r\nb" the index moves from 1 to 3. LF
      // followed by CR is left as two, which yields an empty line between them.
      if (text[i - 1] == '\r' && i < text.size() && text[i] == '\n') ++i;
    }
  }
  return lines;
}

TEST(LineReader, SplitsAsByteByByteReadingAtEveryPlaceOfAWord) {
  const std::string endings[] = {"\r\n", "\n", "\r", "\n\r"};
  // Lengths 0 to 24 move the first line end through the places of three eight-byte words.
  for (std::size_t len = 0; len <= 24; ++len)
    for (const std::string& end : endings) {
      // The middle stretch of 0 to 8 bytes is made of 0x8D, which is CR with the high bit set and
      // must not end a line. It also shifts the second line end against the first.
      const std::string text = std::string(len, 'x') + end + std::string(len % 9, '\x8d') + end + "tail";
      EXPECT_EQ(splitLines(text), splitLinesByteByByte(text)) << "line length " << len;
    }
  // Besides CR and LF this holds bytes close to them in bits: 0x0C and 0x0B differ in the lowest
  // bit, 0x8D and 0x8A in the highest. A zero byte is included because it is ordinary text here
  // and must not end the reading.
  const char alphabet[] = {'\r', '\n', '\x0c', '\x0e', '\x0b', '\x8d', '\x8a', '\x00', '\xff', 'a', ' ', '\t'};
  // A fixed start value makes the texts the same on each run, so a reported round can be repeated.
  unsigned state = 12345;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // Lengths run from 0 to 69 and then start over, which covers texts shorter than a word as well
    // as several words long.
    const int n = round % 70;
    for (int k = 0; k < n; ++k) {
      state = state * 1103515245u + 12345u;
      // Mostly ordinary bytes, so that lines are long enough to span whole words.
      const unsigned r = (state >> 16) % 40;
      // Of the 40 values, the 12 lowest pick from the alphabet and the other 28 give a letter. The
      // array has no terminating zero, so its size is exactly its 12 entries.
      text += r < sizeof alphabet ? alphabet[r] : static_cast<char>('a' + r % 26);
    }
    EXPECT_EQ(splitLines(text), splitLinesByteByByte(text)) << "round " << round;
  }
}

TEST(PathLineRule, FirstWordEndingInPathFollowedByColon) {
  struct Case {
    const char* line;
    bool isPath;
  };
  // The colon must touch the word, so "Path :" fails, and "path" must end it, so "PathName:" fails
  // while "SrcPath:" passes. Script text that contains "path:" further along is no path line,
  // because the first word decides.
  const std::vector<Case> cases = {
      {"\tPath:\t\"c:/gis/x.shp\"", true},
      {"Path:\"x\"", true},
      {"  PATH:\t\"c:\\gis\\x.shp\"", true},
      {"\tpath:\t\"x\"", true},
      {"\tSrcPath:\t\"x\"", true},
      {"\tImage_Path:\t\"x\"", true},
      {"\tPath :\t\"x\"", false},
      {"\tPathName:\t\"x\"", false},
      {"thePath = MsgBox.Input(\\\"Enter path: \\\", \\\"Path\\\", \\\"\\\")\\n", false},
      {"\tSource:\t\"x = \\\"path:\\\"\"", false},
      {"ath:", false},
      {"", false},
      {"Path", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPathLine(c.line), c.isPath) << c.line;
}

// One byte for one keeps the length, so a position found in the upper-cased text is valid in the
// original.
TEST(CodePage, UpperCasingIsOneByteForOne) {
  EXPECT_EQ(cp1251::upper(cp("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")), cp("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
  EXPECT_EQ(cp1251::upper(cp("іїєґў")), cp("ІЇЄҐЎ"));
  EXPECT_EQ(cp1251::upper("roads.shp"), "ROADS.SHP");
  // Signs without a case come back unchanged.
  EXPECT_EQ(cp1251::upper(cp("№«»")), cp("№«»"));
  EXPECT_EQ(cp1251::lower(cp("ROADS.SBN ДОРОГИ.ЁЖІЇЄҐЎ №")), cp("roads.sbn дороги.ёжіїєґў №"));
}

TEST(CodePage, RoundTripAndRefusal) {
  // Includes the zero byte and values without a common character, so the conversion may not drop
  // or merge a byte value.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(cp1251::fromUtf8(cp1251::toUtf8(all)), all) << "every byte survives decoding and encoding";
  EXPECT_EQ(cp1251::toUtf8(cp("Смена пути в проекте")), "Смена пути в проекте");
  // Text that the code page cannot hold gives no value at all instead of a substitute character.
  EXPECT_FALSE(cp1251::fromUtf8("中文").has_value());
  // 0xC3 announces a second byte between 0x80 and 0xBF, and 0x28 is not one.
  EXPECT_FALSE(cp1251::fromUtf8("\xC3\x28").has_value()) << "invalid UTF-8";
  EXPECT_FALSE(cp1251::fromUtf8("\xC0\x80").has_value()) << "overlong form";
  EXPECT_FALSE(cp1251::fromUtf8("\xE0\x80\xAF").has_value()) << "three-byte overlong \"/\"";
  EXPECT_FALSE(cp1251::fromUtf8("\xF0\x80\x80\xAF").has_value()) << "four-byte overlong \"/\"";
  EXPECT_FALSE(cp1251::fromUtf8("ü").has_value()) << "German letters are not in the Cyrillic code page";
}

TEST(CodePage, OrdersByUnicodeCodePoints) {
  // Byte order would put Ё (0xA8) before А (0xC0) and "№" (0xB9) before "я"; code points put
  // Ё (U+0401) before А (U+0410) too, but № (U+2116) after every Cyrillic letter.
  EXPECT_LT(cp1251::compare(cp("Ё"), cp("А"), false), 0);
  EXPECT_GT(cp1251::compare(cp("№"), cp("я"), false), 0);
  // Without ignoring case the capital comes first: Z is U+005A, a is U+0061.
  EXPECT_LT(cp1251::compare("Z", "a", false), 0);
  EXPECT_EQ(cp1251::compare("abc", "ABC", true), 0);
  // Ignoring case, the shorter text is the beginning of the longer one and therefore sorts before
  // it.
  EXPECT_LT(cp1251::compare(cp("ёж"), cp("ЁЖИК"), true), 0);
  EXPECT_GT(cp1251::compare("b", "A", true), 0);
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

TEST(WildcardMatch, StarsQuestionMarksAndTheRest) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A star may stand for nothing and may run across dots, so "*.SHP" takes "A.B.SHP". The dot
  // itself is literal: "ROADS.*" refuses "ROADS", which has none. A question mark takes exactly
  // one character, and the pattern has to cover the whole name, so "A*B*C" fails on "AXXBYY" for
  // want of a final C.
  const Case cases[] = {
      {"ROADS.*", "ROADS.SHP", true},         {"ROADS.*", "ROADS.SHP.XML", true}, {"ROADS.*", "ROADS", false},
      {"ROADS.*", "ROADSX.SHP", false},       {"*.SHP", "A.B.SHP", true},         {"?.SHP", "AB.SHP", false},
      {"?.SHP", "A.SHP", true},               {"*", "", true},                    {"", "A", false},
      {"A*B*C", "AXXBYYC", true},             {"A*B*C", "AXXBYY", false},         {"**", "ANY", true},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace tamrel
