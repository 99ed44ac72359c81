// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping files: what is a rule, what is a comment, what is refused, and that what the
// writer writes reads back as the same rules.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "commands/MappingCommand.h"
#include "replace/ApplyMapping.h"
#include "replace/PathMapping.h"
#include "workspace/Workspace.h"

namespace tamrel {
namespace {

using test::cp;

// The sample text is UTF-8 with a byte order mark, and its eight lines come to three rules. The
// mark has to be dropped before the first line is judged: with it in front, the line would not
// begin with "#", and its tab would make it look like a rule.
TEST(PathMapping, ReadsRulesAndSkipsBlankAndCommentLines) {
  const auto parsed = parseMapping(
      "\xEF\xBB\xBF# a comment\tholding a tab\n"
      "c:/data/\t/srv/gis/\r\n"
      "\n"
      "   \n"
      "  # indented comment\n"
      "Z:\\Карты\\\t/mnt/карты/\n"
      "C:\\DATA\\\t/srv/gis/\n"
      "last/\tno newline at the end", kWindows1251);
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
  ASSERT_EQ(parsed.rules.size(), 3u) << "the same rule again, in other case and separators, is one rule";
  EXPECT_EQ(parsed.rules[0].oldPath, "c:/data/");
  EXPECT_EQ(parsed.rules[0].newPath, "/srv/gis/");
  EXPECT_EQ(parsed.rules[0].line, 2);
  // Rules hold their paths in the bytes of the code page given to the parser, not in the file's
  // UTF-8, so the expected texts go through cp().
  EXPECT_EQ(parsed.rules[1].oldPath, cp("Z:\\Карты\\"));
  EXPECT_EQ(parsed.rules[1].newPath, cp("/mnt/карты/"));
  // Lines are counted from one as they stand in the file: the empty line, the line of spaces and
  // the indented comment (3 to 5) count too.
  EXPECT_EQ(parsed.rules[1].line, 6);
  EXPECT_EQ(parsed.rules[2].newPath, "no newline at the end");
}

TEST(PathMapping, RefusesLinesThatAreNoRuleNamingTheirLine) {
  struct Case {
    const char* name;
    // Only a view with its own length carries the bytes after a NUL. A plain literal would be cut
    // at "d:/new/g", hence the sv suffix on those two cases and append() taking the view.
    std::string_view text;  // may hold a NUL byte
  };
  using namespace std::string_view_literals;
  for (const Case& c : {Case{"no tab", "c:/data/ /srv/\n"}, Case{"empty old", "\t/srv/\n"},
                        Case{"two tabs", "a/\tb/\tc/\n"}, Case{"outside the code page", "a/\t/srv/数据/\n"},
                        Case{"no new path", "c:/gis/\t\n"},
                        Case{"a NUL byte in the new path", "c:/gis/\td:/new/g\0is/\n"sv},
                        Case{"a NUL byte in the old path", "c:/g\0is/\td:/new/\n"sv},
                        Case{"a directory name ending in a space", "c:/gis/\td:/new /gis/\n"},
                        Case{"a directory name ending in a dot", "c:/gis/\td:/new./\n"},
                        Case{"the same old path with another new one", "OK\\\tother/\n"}}) {
    // The last case relies on this first line: "OK\" equals "ok/" once case and separators are
    // ignored, and its new path differs from "fine/".
    const auto parsed = parseMapping(std::string("ok/\tfine/\n").append(c.text), kWindows1251);
    EXPECT_EQ(parsed.rules.size(), 1u) << c.name;
    ASSERT_EQ(parsed.errors.size(), 1u) << c.name;
    EXPECT_EQ(parsed.errors[0].line, 2) << c.name;
    EXPECT_FALSE(parsed.errors[0].message.empty()) << c.name;
  }
}

TEST(PathMapping, AContradictionNamesBothLinesAndACrOnlyFileSaysSo) {
  const auto contradicting = parseMapping("a/\tb/\n# note\nA\\\tc/\n", kWindows1251);
  ASSERT_EQ(contradicting.errors.size(), 1u);
  EXPECT_EQ(contradicting.errors[0].line, 3);
  EXPECT_NE(contradicting.errors[0].message.find("строке 1"), std::string::npos) << contradicting.errors[0].message;

  // A lone CR ends no line here, so both rules run together into one line with two tabs. The
  // message must mention CR, since a complaint about tabs would not tell the user what to change.
  const auto crOnly = parseMapping("a/\tb/\rc/\td/\r", kWindows1251);
  ASSERT_EQ(crOnly.errors.size(), 1u);
  EXPECT_NE(crOnly.errors[0].message.find("CR"), std::string::npos) << crOnly.errors[0].message;
  EXPECT_TRUE(crOnly.rules.empty());
  // One rule ended by CR alone is still a rule.
  EXPECT_EQ(parseMapping("a/\tb/\r", kWindows1251).rules.size(), 1u);
  // ".." and "." are no names that end in a dot.
  EXPECT_TRUE(parseMapping("a/\t../b/./c/\n", kWindows1251).errors.empty());
}

// Parser and writer are held against each other: of everything handed to the writer, a single rule
// may come back, and without an error.
TEST(PathMapping, WhatTheWriterWritesReadsBackAsItsRulesOnly) {
  MappingWriter w(kWindows1251);
  // The line break inside the comment matters: if the second line got no "#" of its own, it would
  // read back as a line without a tab, which is an error.
  w.comment("found 3 of 3\nsecond line");
  EXPECT_TRUE(w.rule(cp("c:/данные/"), "/srv/new/"));
  w.blank();
  w.commentedRule("c:/x/", "/srv/choice/");
  // Four rules that could not be read back: a tab in the old path would shift the columns, a line
  // break would split the rule, a leading "#" would turn it into a comment, and an empty old path
  // is refused by the parser. The writer returns false and leaves no rule behind.
  EXPECT_FALSE(w.rule("a\tb/", "/srv/"));
  EXPECT_FALSE(w.rule("c:/y/", "/srv/\n/z/"));
  EXPECT_FALSE(w.rule("#c:/y/", "/srv/"));
  EXPECT_FALSE(w.rule("", "/srv/"));
  const auto parsed = parseMapping(w.text(), kWindows1251);
  EXPECT_TRUE(parsed.errors.empty());
  ASSERT_EQ(parsed.rules.size(), 1u);
  EXPECT_EQ(parsed.rules[0].oldPath, cp("c:/данные/"));
  EXPECT_EQ(parsed.rules[0].newPath, "/srv/new/");
  // A choice becomes a rule when its "# " is taken away.
  std::string text = w.text();
  const std::size_t at = text.find("# c:/x/");
  // Must stop the test here: erase() at npos would throw instead of reporting a failed
  // expectation.
  ASSERT_NE(at, std::string::npos);
  text.erase(at, 2);
  EXPECT_EQ(parseMapping(text, kWindows1251).rules.size(), 2u);
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

// The table in its order, one "path" per entry, "*" after a changed one.
std::string mappedTable(const PathTable& p) {
  std::string out;
  for (const PathEntry& e : p.entries) out += e.path + (e.changed ? "*" : "") + "\n";
  return out;
}

// Each case runs a mapping over a small table and checks the new paths, the change marks and the
// count per rule. The expected tables are in path order, not in the order the paths were given: in
// the first case "e:/x/DATA.2002" comes before "e:/x/data/" because "." sorts before "/".
TEST(ApplyMapping, RulesAreTextRulesOverTheWholePathOfEveryEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::string rules;  // the mapping file
    bool prefix, extensions;
    std::string expected;
    // Counts keep the order of the file even though longer old texts are tried for first: with
    // "b/" before "a/b/", the result is 0 and 1.
    std::vector<int> hits;  // per rule, in the file's order
  };
  // One rule at most changes an entry. "c:/gis/roads/b.shp" fits both "c:/gis/" and
  // "c:/gis/roads/"; the longer one makes it "y:/r/b.shp", and the other does not touch it again.
  // An old text with a closing separator also fits a path that ends just before it, so
  // "z:/home/adrian" becomes "/srv/a", still without a separator, while "z:/home/adrian2" stays.
  const std::vector<Case> cases = {
      {"only the matched text changes: the rest keeps its own case",
       {"c:/data/a.shp", "C:/DATA.2002/ROADS.SHP"}, "c:/\te:/x/\n", false, false,
       "e:/x/DATA.2002/ROADS.SHP*\ne:/x/data/a.shp*\n", {2}},
      {"a rule reaches into the file name",
       {"z:/home/adrian/default_values.dbf", "z:/home/adrian/other.dbf"}, "adrian/default\tsrv/default\n", false,
       false, "z:/home/adrian/other.dbf\nz:/home/srv/default_values.dbf*\n", {1}},
      {"the longest old text first, one rule per entry, the counts add up",
       {"c:/gis/a.shp", "c:/gis/roads/b.shp", "d:/gis/c.shp"}, "c:/gis/\tx:/g/\nc:/gis/roads/\ty:/r/\n", false, false,
       "d:/gis/c.shp\nx:/g/a.shp*\ny:/r/b.shp*\n", {1, 1}},
      {"old texts that end at one place: the longer one", {"z:/a/b/c.shp"}, "b/\tx/\na/b/\ty/\n", false, false,
       "z:/y/c.shp*\n", {0, 1}},
      {"a longer old text later in the path wins over a shorter one before it", {"c:/data/gis/x.shp"},
       "data/\tD/\ngis/x.shp\tG.shp\n", false, false, "c:/data/G.shp*\n", {0, 1}},
      {"--prefix: only at the start", {"c:/gis/a.shp", "d:/c:/gis/b.shp"}, "c:/gis/\tx:/\n", true, false,
       "d:/c:/gis/b.shp\nx:/a.shp*\n", {1}},
      {"a work directory without its separator moves and keeps its form",
       {"z:/home/adrian", "z:/home/adrian/x.dbf", "z:/home/adrian2"}, "z:/home/adrian/\t/srv/a/\n", false, false,
       "/srv/a*\n/srv/a/x.dbf*\nz:/home/adrian2\n", {2}},
      {"a directory entry with its separator", {"C:/BASINS/data/", "c:/basins/x.shp"}, "c:/basins/\td:/b/\n", false,
       false, "d:/b/data/*\nd:/b/x.shp*\n", {2}},
      {"backslashes match slashes", {"c:\\gis\\a.shp"}, "C:/GIS/\td:/\n", false, false, "d:/a.shp*\n", {1}},
      {"extensions only when asked", {"c:/ext/tool.avx", "c:/ext/a.shp"}, "c:/ext/\td:/e/\n", false, false,
       "c:/ext/tool.avx\nd:/e/a.shp*\n", {1}},
      {"extensions asked for", {"c:/ext/tool.avx", "c:/ext/a.shp"}, "c:/ext/\td:/e/\n", false, true,
       "d:/e/a.shp*\nd:/e/tool.avx*\n", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Harness h;
    // No project is opened: the paths are put straight into the table, so the project's name and
    // directory are set by hand.
    h.ws.project.ProjFileFullName = "/nowhere/p.apr";
    h.ws.project.ProjHomeDir = "/nowhere/";
    test::setPaths(h.ws, c.paths);
    h.ws.FillTree();
    const ParsedMapping mapping = parseMapping(c.rules, kWindows1251);
    ASSERT_TRUE(mapping.errors.empty());
    const std::vector<int> hits =
        applyMapping(h.ws, mapping.rules, MappingScope{c.prefix ? RuleMatch::AtStart : RuleMatch::Anywhere, c.extensions, CopyOptions{}});
    EXPECT_EQ(mappedTable(h.ws.paths), c.expected);
    EXPECT_EQ(hits, c.hits);
    int total = 0;
    for (int n : hits) total += n;
    // Since an entry is changed by one rule at most, the counts can be summed without counting an
    // entry twice.
    EXPECT_EQ(total, h.ws.lastReport.changedEntries) << "each rule's count is the entries it changed";
  }
}

}  // namespace
}  // namespace tamrel
