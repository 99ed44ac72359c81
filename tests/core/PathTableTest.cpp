// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the Path: entries of a project and sorting them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Scripted.h"
#include "project/PathTable.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;

std::vector<std::string> pathsOf(const PathTable& t) {
  std::vector<std::string> v;
  for (const auto& e : t.entries) v.push_back(e.path);
  return v;
}

TEST(RtfToArray, ReadsEveryPathLineInFileOrder) {
  TempDir dir;
  Harness h;
  h.ws.project.ProjFileFullName = dir.write(
      "p.apr",
      "(FN.1\n\tPath:\t\"c:\\gis\\x.shp\"\n)\r\n"           // LF and CR LF mixed
      "  PATH:\t\"C:/A/y.shp\" trailing \"q\"\r"             // capitals, a lone CR, text after the quotes
      "\tSource:\t\"MsgBox.Input(\\\"Enter path: \\\")\"\r\n"  // script text that mentions path:
      "\tPath:\t\"\"\r\n"                                    // empty path
      "\tPath:\tbroken\r\n"                                  // fewer than two quotes
      "\tPath:\t\"c:/a/z.shp\"\r\n"
      "\tPath:\t\"c:/a/z.shp\"");                            // the same path twice, no final line end
  h.ws.RtfToArray();
  const auto& e = h.ws.paths.entries;
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(pathsOf(h.ws.paths),
            (std::vector<std::string>{"c:/gis/x.shp", "C:/A/y.shp", "", "", "c:/a/z.shp", "c:/a/z.shp"}));
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(e[static_cast<std::size_t>(k)].number, k);
    EXPECT_FALSE(e[static_cast<std::size_t>(k)].changed);
    EXPECT_FALSE(e[static_cast<std::size_t>(k)].empty);
  }
  EXPECT_EQ(h.progress.starts, 1);
  EXPECT_EQ(h.progress.finishes, 1);
  EXPECT_FALSE(h.progress.visible);
  EXPECT_GT(h.progress.value, 100) << "the bar moves by the bytes of the lines read";
  EXPECT_TRUE(h.prompter.asked.empty());
}

// A line whose backslash lies past what the slash turning can reach keeps its backslashes:
// the table holds it as the file does, and the writer is the one to say it cannot write it.
TEST(RtfToArray, ALineTooLongToConvertKeepsItsBackslashes) {
  struct Case {
    std::size_t before;  // bytes of the path before its backslash; the line has 8 more
    bool converted;
  };
  for (const Case& c : {Case{32757, true}, Case{32758, false}}) {
    SCOPED_TRACE(c.before);
    TempDir dir;
    const std::string path = std::string(c.before, 'x') + "\\b.shp";
    Harness h;
    h.ws.project.ProjFileFullName = dir.write("p.apr", "\tPath:\t\"" + path + "\"\r\n\tPath:\t\"c:\\d\\e.shp\"\r\n");
    h.ws.RtfToArray();
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    EXPECT_EQ(pathsOf(h.ws.paths), (std::vector<std::string>{c.converted ? slashed : path, "c:/d/e.shp"}));
    EXPECT_TRUE(h.prompter.asked.empty());
  }
}

TEST(RtfToArray, ProjectWithoutPathLinesHasOneEmptyEntry) {
  TempDir dir;
  for (const std::string& content : {std::string(), std::string("(ODB.1\r\n)\r\n")}) {
    Harness h;
    h.ws.project.ProjFileFullName = dir.write("p.apr", content);
    h.ws.RtfToArray();
    ASSERT_EQ(h.ws.paths.size(), 1u);
    EXPECT_TRUE(h.ws.paths[0].empty);
    EXPECT_EQ(h.ws.paths[0].path, "");
  }
}

TEST(RtfToArray, StopsAtThe16BitLimitAndSaysSo) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "\tPath:\t\"c:/d/f" + std::to_string(i) + ".shp\"\r\n";
  Harness h;
  h.ws.project.ProjFileFullName = dir.write("big.apr", text);
  h.ws.RtfToArray();
  EXPECT_EQ(h.ws.paths.size(), static_cast<std::size_t>(kMaxEntries));
  EXPECT_EQ(h.ws.paths.linesBeyondLimit, 40000 - kMaxEntries);
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_NE(h.prompter.asked[0].text.find("40000"), std::string::npos);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::RefusalTooManyPathLines);
}

// The table holds 32,768 entries but the writer can number only 32,767 Path: lines: the
// opening says so at the first project that could not be saved, and no earlier.
TEST(RtfToArray, RefusesToSaveFromThe32768thPathLineOn) {
  for (const int lines : {kMax16, kMax16 + 1}) {
    SCOPED_TRACE(lines);
    TempDir dir;
    std::string text;
    for (int i = 0; i < lines; ++i) text += "\tPath:\t\"c:/d/f" + std::to_string(i) + ".shp\"\r\n";
    Harness h;
    h.ws.project.ProjFileFullName = dir.write("big.apr", text);
    h.ws.RtfToArray();
    EXPECT_EQ(h.ws.paths.size(), static_cast<std::size_t>(lines));
    if (lines == kMax16) {
      EXPECT_TRUE(h.prompter.asked.empty());
      EXPECT_FALSE(h.ws.project.saveRefusal.has_value());
      continue;
    }
    ASSERT_EQ(h.prompter.asked.size(), 1u);
    EXPECT_NE(h.prompter.asked[0].text.find("32768"), std::string::npos) << h.prompter.asked[0].text;
    EXPECT_EQ(h.prompter.asked[0].id, MessageId::RefusalTooManyToWrite);
    EXPECT_TRUE(h.ws.project.saveRefusal.has_value());
  }
}

// The order the original sort gives: a bubble sort that swaps only strictly greater keys.
void bubbleSortByPath(std::vector<PathEntry>& e, bool ignoreCase) {
  for (std::size_t i = 1; i < e.size(); ++i)
    for (std::size_t j = e.size() - 1; j >= i; --j)
      if (cp1251::compare(e[j - 1].path, e[j].path, ignoreCase) > 0) std::swap(e[j - 1], e[j]);
}

TEST(aSort, GivesExactlyTheBubbleSortOrder) {
  const std::vector<std::string> alphabet = {"a", "A", "b", "B", cp("ё"), cp("Ё"), cp("я"), cp("Я"), cp("№"),
                                             "/", "_", "z", cp("і"), cp("І"), "1"};
  std::mt19937 rng(7);
  for (bool ignoreCase : {true, false}) {
    PathTable t;
    t.entries.clear();
    for (int i = 0; i < 400; ++i) {
      std::string s;
      for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k) s += alphabet[rng() % alphabet.size()];
      t.entries.push_back({s, i, false, false});
    }
    auto expected = t.entries;
    bubbleSortByPath(expected, ignoreCase);
    test::ScriptedPrompter p;
    ASSERT_TRUE(aSort(t, 0, ignoreCase, kWindows1251, p));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(t.entries[i].number, expected[i].number) << "at " << i << (ignoreCase ? " ignoring case" : "");
    }
  }
}

TEST(aSort, CaseIgnoringOrderKeepsFileOrderAmongEqualKeys) {
  PathTable t;
  t.entries = {{"c:/b/x.shp", 0, false, false},
               {"C:/A/y.shp", 1, false, false},
               {"c:/a/z.shp", 2, false, false},
               {"c:/a/Z.SHP", 3, false, false},
               {"c:/A/z.shp", 4, false, false}};
  test::ScriptedPrompter p;
  ASSERT_TRUE(aSort(t, 0, true, kWindows1251, p));
  EXPECT_EQ(pathsOf(t), (std::vector<std::string>{"C:/A/y.shp", "c:/a/z.shp", "c:/a/Z.SHP", "c:/A/z.shp", "c:/b/x.shp"}));
  ASSERT_TRUE(aSort(t, 1, false, kWindows1251, p));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(t.entries[static_cast<std::size_t>(k)].number, k) << "back in file order";
}

TEST(aSort, ColumnOutsideTheTableIsReportedAndChangesNothing) {
  PathTable t;
  t.entries = {{"b", 0, false, false}, {"a", 1, false, false}};
  for (int keyCol : {3, 5, -1}) {
    test::ScriptedPrompter p;
    EXPECT_FALSE(aSort(t, keyCol, true, kWindows1251, p));
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].text, "Номер колонки ( " + std::to_string(keyCol) + " ) < 0 или >2");
    EXPECT_EQ(p.asked[0].title, "aSort");
    EXPECT_EQ(pathsOf(t), (std::vector<std::string>{"b", "a"}));
  }
}

}  // namespace
}  // namespace tamrel
