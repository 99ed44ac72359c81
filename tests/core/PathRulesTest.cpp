// SPDX-License-Identifier: GPL-3.0-or-later
// The path and key rules, each against the cases where the commands' readings differ: names
// with no dot, several dots or a leading dot, paths with no separator or a closing one, keys
// the tree writes and keys it never writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripted.h"
#include "text/PathRules.h"

namespace tamrel {
namespace {

using test::cp;

// The four functions part ways on names with several dots or none. "roads.shp.xml" is cut at the
// first dot into "roads" and "shp.xml", but its stem, cut at the last dot, is "roads.shp".
TEST(PathRules, FileNamesByTheFirstAndTheLastDot) {
  struct Case {
    const char* name;
    std::string text, afterOrName, after, before, stem;
  };
  const std::vector<Case> cases = {
      {"one dot", "roads.shp", "shp", "shp", "roads", "roads"},
      {"two dots", "roads.shp.xml", "shp.xml", "shp.xml", "roads", "roads.shp"},
      {"no dot", "roads", "roads", "", "roads", "roads"},
      {"leading dot", ".hidden", "hidden", "hidden", "", ""},
      {"closing dot", "roads.", "", "", "roads", "roads"},
      {"empty", "", "", "", "", ""},
      {"cyrillic", cp("дороги.Shp"), "Shp", "Shp", cp("дороги"), cp("дороги")},
  };
  for (const auto& c : cases) {
    // Differs from afterFirstDot() only where there is no dot: "roads" comes back whole instead of
    // empty. A closing dot is still a dot, so "roads." gives an empty text in both.
    EXPECT_EQ(afterFirstDotOrName(c.text), c.afterOrName) << c.name;
    EXPECT_EQ(afterFirstDot(c.text), c.after) << c.name;
    EXPECT_EQ(beforeFirstDot(c.text), c.before) << c.name;
    EXPECT_EQ(stemBeforeLastDot(c.text), c.stem) << c.name;
  }
}

// Dots are looked for in the name alone, so "c:/v1.2/roads" has no type and keeps its directory
// whole. Either separator ends the directory, whichever comes last.
TEST(PathRules, PathsTakenApart) {
  struct Case {
    const char* name;
    std::string path, directory, fileName;
    std::size_t nameAt;
    std::string base, type;
  };
  // The functions read a path without a separator differently: splitDirectoryAndName() returns
  // "roads.shp" as the directory with an empty name, while nameStart() gives 0 and the base and
  // type treat it as a name. With a closing separator the name starts at the end of the text, 8
  // for "c:/data/".
  const std::vector<Case> cases = {
      {"slashes", "c:/data/roads.shp", "c:/data/", "roads.shp", 8, "c:/data/roads", "shp"},
      {"backslashes", "c:\\data\\roads.shp.xml", "c:\\data\\", "roads.shp.xml", 8, "c:\\data\\roads", "shp.xml"},
      {"dot in the directory only", "c:/v1.2/roads", "c:/v1.2/", "roads", 8, "c:/v1.2/roads", ""},
      {"dot in both", "c:/v1.2/a.b", "c:/v1.2/", "a.b", 8, "c:/v1.2/a", "b"},
      {"no separator", "roads.shp", "roads.shp", "", 0, "roads", "shp"},
      {"closing separator", "c:/data/", "c:/data/", "", 8, "c:/data/", ""},
      {"mixed separators", "c:/data\\sub/x.dbf", "c:/data\\sub/", "x.dbf", 12, "c:/data\\sub/x", "dbf"},
      {"empty", "", "", "", 0, "", ""},
  };
  for (const auto& c : cases) {
    const auto [directory, name] = splitDirectoryAndName(c.path);
    EXPECT_EQ(directory, c.directory) << c.name;
    EXPECT_EQ(name, c.fileName) << c.name;
    EXPECT_EQ(nameStart(c.path), c.nameAt) << c.name;
    EXPECT_EQ(pathBeforeFirstDotOfName(c.path), c.base) << c.name;
    EXPECT_EQ(pathAfterFirstDotOfName(c.path), c.type) << c.name;
  }
}

TEST(PathRules, ClosingSeparatorsJoinAndSlashes) {
  struct Case {
    const char* name;
    std::string text, slashClosed, backslashClosed, opened;
  };
  // A path closed by either separator is left as it is, so "c:/data/" gets no backslash added.
  // Opening takes off the whole run of separators but never empties a root. For an empty text the
  // two closers differ: the slash is not added, the backslash is.
  const std::vector<Case> cases = {
      {"open", "c:/data", "c:/data/", "c:/data\\", "c:/data"},
      {"closed by slash", "c:/data/", "c:/data/", "c:/data/", "c:/data"},
      {"closed by backslash", "c:\\data\\", "c:\\data\\", "c:\\data\\", "c:\\data"},
      {"several closing", "d:/x//\\", "d:/x//\\", "d:/x//\\", "d:/x"},
      {"root", "/", "/", "/", "/"},
      {"empty", "", "", "\\", ""},
  };
  for (const auto& c : cases) {
    // addClosingSlash() changes its argument in place, so it works on a copy and the case stays
    // intact for the calls below.
    std::string closed = c.text;
    addClosingSlash(closed);
    EXPECT_EQ(closed, c.slashClosed) << c.name;
    EXPECT_EQ(withClosingBackslash(c.text), c.backslashClosed) << c.name;
    EXPECT_EQ(withoutClosingSeparators(c.text), c.opened) << c.name;
  }
  std::string mixed = "c:\\a/b\\c.shp";
  toSlashes(mixed);
  EXPECT_EQ(mixed, "c:/a/b/c.shp");
  // A relative second part is joined with a separator, an absolute one replaces the first, and an
  // empty one leaves the first closed by a separator.
  EXPECT_EQ(nativeJoin("/home/u", "data/x"), "/home/u/data/x");
  EXPECT_EQ(nativeJoin("/home/u", "/mnt/x"), "/mnt/x");
  EXPECT_EQ(nativeJoin("/home/u", ""), "/home/u/");
}

TEST(PathRules, NodeKeys) {
  EXPECT_EQ(directoryKey(cp("c:/Данные/"), kWindows1251), "d" + cp("C:/ДАННЫЕ/"));
  // Capitals follow the code page: 0xDF is "ß" in Windows-1252, has no capital there and stays.
  // The literal is split because the "e" after it would otherwise be read as another hex digit.
  EXPECT_EQ(directoryKey("c:/stra\xDF" "e/", kWindows1252), "dC:/STRA\xDF" "E/");
  EXPECT_EQ(fileKey(0), "f 0");
  EXPECT_EQ(fileKey(32766), "f 32766");
  struct Case {
    const char* key;
    // The loose kind goes by the first letter in either case, so "rx" is a root. The exact one
    // wants the small letter, and nothing after "r".
    NodeKind loose, exact;
    // Strict reading takes the number only in the form fileKey() writes: one space, no leading
    // zero. It accepts ten digits, more than 32 bits hold, and knows no table, so the caller must
    // check the range.
    std::int64_t strictIndex;
    // Loose reading skips extra spaces and zeros but gives -1 outside the table. It does not look
    // at the kind: "x 5" gives 5, though nodeKindOf() calls that key None.
    int looseIndex;  // against a table of 100 entries
  };
  const std::vector<Case> cases = {
      {"r", NodeKind::Root, NodeKind::Root, -1, -1},
      {"R", NodeKind::Root, NodeKind::None, -1, -1},
      {"rx", NodeKind::Root, NodeKind::None, -1, -1},
      {"dC:/DATA/", NodeKind::Directory, NodeKind::Directory, -1, -1},
      {"D", NodeKind::Directory, NodeKind::None, -1, -1},
      {"f 12", NodeKind::File, NodeKind::File, 12, 12},
      {"f 0", NodeKind::File, NodeKind::File, 0, 0},
      {"F 12", NodeKind::File, NodeKind::None, -1, 12},
      {"f 012", NodeKind::File, NodeKind::File, -1, 12},
      {"f12", NodeKind::File, NodeKind::File, -1, 12},
      {"f   7", NodeKind::File, NodeKind::File, -1, 7},
      {"f 100", NodeKind::File, NodeKind::File, 100, -1},  // beyond the table
      {"f -1", NodeKind::File, NodeKind::File, -1, -1},
      {"f 1x", NodeKind::File, NodeKind::File, -1, -1},
      {"f ", NodeKind::File, NodeKind::File, -1, -1},
      {"f 9999999999", NodeKind::File, NodeKind::File, 9999999999LL, -1},
      {"f 12345678901", NodeKind::File, NodeKind::File, -1, -1},
      {"x 5", NodeKind::None, NodeKind::None, -1, 5},
      {"", NodeKind::None, NodeKind::None, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nodeKindOf(c.key), c.loose) << c.key;
    EXPECT_EQ(nodeKindExact(c.key), c.exact) << c.key;
    EXPECT_EQ(fileKeyIndex(c.key), c.strictIndex) << c.key;
    EXPECT_EQ(looseFileKeyIndex(c.key, 100), c.looseIndex) << c.key;
  }
  // Both readings must undo fileKey(), across the step from one digit to two and up to 32766, the
  // last index of a table of 32767.
  for (int i : {0, 1, 9, 10, 32766}) {
    EXPECT_EQ(fileKeyIndex(fileKey(i)), i);
    EXPECT_EQ(looseFileKeyIndex(fileKey(i), 32767), i);
  }
}

}  // namespace
}  // namespace tamrel
