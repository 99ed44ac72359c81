// SPDX-License-Identifier: GPL-3.0-or-later
// The project writer through Save: unchanged projects come back as they were, changed paths
// land in their own lines, SQL objects are rebuilt only where their row was edited, and every
// failure leaves the project file as it was.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;

std::string fixture(const std::string& name) { return test::testData("writer/" + name); }

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opens the project and saves it with Yes to the question; the project's path.
std::string openProject(Harness& h, const TempDir& dir, const std::string& bytes, const std::string& name = "p.apr") {
  const std::string path = dir.write(name, bytes);
  EXPECT_TRUE(h.ws.openSequence(path, true));
  return path;
}

void saveYes(Harness& h) {
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
}

// The boxes shown after the save question, as "title: text".
std::vector<std::string> boxesAfterQuestion(const Harness& h) {
  std::vector<std::string> out;
  for (const auto& a : h.prompter.asked)
    if (a.text != "Сохранить изменения?") out.push_back(a.title + ": " + a.text);
  return out;
}

TEST(WriterRoundTrip, FixturesComeBackAsTheirGoldenFiles) {
  struct Case {
    const char* name;
    const char* fixture;
    const char* golden;
  };
  const Case cases[] = {
      {"scripts, escapes, 8-bit text, backslash paths, mixed line ends", "scripts.apr", "scripts.rewritten.apr"},
      {"SQL objects with Path: lines inside", "sql.apr", "sql.rewritten.apr"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    const std::string original = fixture(c.fixture);
    openProject(h, dir, original);
    saveYes(h);
    EXPECT_EQ(dir.read("p.apr"), fixture(c.golden)) << c.name;
    EXPECT_EQ(dir.read("p.old"), original) << c.name;
    EXPECT_TRUE(boxesAfterQuestion(h).empty()) << c.name << ": " << ::testing::PrintToString(boxesAfterQuestion(h));
  }
}

TEST(WriterRoundTrip, RealProjectsComeBackByteForByte) {
  const auto projects = test::realProjects();
  if (projects.empty()) GTEST_SKIP() << "no real projects beside the checkout";
  for (const auto& file : projects) {
    const std::string original = readFile(file);
    TempDir dir;
    Harness h;
    openProject(h, dir, original);
    saveYes(h);
    // These projects have CR LF line ends and no backslash in their Path: lines.
    std::string expected = original;
    if (expected.size() < 2 || expected.compare(expected.size() - 2, 2, "\r\n") != 0) expected += "\r\n";
    EXPECT_TRUE(dir.read("p.apr") == expected) << file.filename();
    // A project that comes back as it was is not written again, and the save says so.
    const std::vector<std::string> unchanged = {": Проект не изменён: файл не переписан."};
    EXPECT_EQ(boxesAfterQuestion(h), expected == original ? unchanged : std::vector<std::string>{})
        << file.filename();
    EXPECT_EQ(dir.exists("p.old"), expected != original) << file.filename();
  }
}

// Three FN objects; the table is sorted by path on opening, so its order differs from the file's.
const std::string kThree = "(FN.1\r\n\tPath:\t\"c:\\b\\x.shp\"\r\n)\r\n(FN.2\r\n\tPath:\t\"C:/A/y.shp\"\r\n)\r\n"
                           "(FN.3\r\n\tPath:\t\"c:/a/z.shp\"\r\n)\r\n";

PathEntry& entryNumbered(PathTable& t, int number) {
  for (auto& e : t.entries)
    if (e.number == number) return e;
  ADD_FAILURE() << "no entry " << number;
  return t.entries.front();
}

TEST(WriterChangedEntries, EachChangedPathGoesIntoItsOwnLine) {
  struct Change {
    int number;
    std::string path;
  };
  struct Case {
    const char* name;
    std::string project;
    std::vector<Change> changes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"table sorted by path in between: entries found by number", kThree, {{0, "d:/n/x.shp"}, {2, "e:/z.shp"}},
       "(FN.1\r\n\tPath:\t\"d:/n/x.shp\"\r\n)\r\n(FN.2\r\n\tPath:\t\"C:/A/y.shp\"\r\n)\r\n"
       "(FN.3\r\n\tPath:\t\"e:/z.shp\"\r\n)\r\n"},
      {"two entries share a path, only the changed one's line changes",
       "\tPath:\t\"c:/s.shp\"\r\n\tPath:\t\"c:/s.shp\"\r\n", {{1, "d:/s.shp"}},
       "\tPath:\t\"c:/s.shp\"\r\n\tPath:\t\"d:/s.shp\"\r\n"},
      {"two entries share a path, both changed", "\tPath:\t\"c:/s.shp\"\r\n\tPath:\t\"c:/s.shp\"\r\n",
       {{0, "d:/s.shp"}, {1, "d:/s.shp"}}, "\tPath:\t\"d:/s.shp\"\r\n\tPath:\t\"d:/s.shp\"\r\n"},
      {"the quoted text twice on the line, found ignoring case", "\tPath:\t\"c:/a.shp\" was C:/A.SHP\r\n",
       {{0, "d:/b.shp"}}, "\tPath:\t\"d:/b.shp\" was d:/b.shp\r\n"},
      {"backslashes in the changed line", "\tPath:\t\"c:\\data\\r.shp\"\r\n", {{0, "d:/gis/r.shp"}},
       "\tPath:\t\"d:/gis/r.shp\"\r\n"},
      {"nothing between the quotes: only the backslashes change", "\tPath:\t\"\" c:\\x\r\n", {{0, "d:/x"}},
       "\tPath:\t\"\" c:/x\r\n"},
      {"Path: lines inside an SQL object keep the later lines' numbering",
       "\tPath:\t\"c:/1.shp\"\r\n(SQLtbl.2\r\n\tPath:\t\"c:\\in\\2.dbf\"\r\n\tQuery:\t\"SELECT a FROM t\"\r\n"
       "\tPath:\t\"c:\\in\\3.dbf\"\r\n)\r\n\tPath:\t\"c:/4.shp\"\r\n",
       {{3, "d:/4.shp"}},
       "\tPath:\t\"c:/1.shp\"\r\n(SQLtbl.2\r\n\tPath:\t\"c:\\in\\2.dbf\"\r\n\tQuery:\t\"SELECT a FROM t\"\r\n"
       "\tPath:\t\"c:\\in\\3.dbf\"\r\n)\r\n\tPath:\t\"d:/4.shp\"\r\n"},
      {"Cyrillic paths", cp("\tPath:\t\"c:/ГИС/реки.shp\"\r\n"), {{0, cp("d:/Карты/реки.shp")}},
       cp("\tPath:\t\"d:/Карты/реки.shp\"\r\n")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    openProject(h, dir, c.project);
    for (const auto& ch : c.changes) {
      PathEntry& e = entryNumbered(h.ws.paths, ch.number);
      e.path = ch.path;
      e.changed = true;
    }
    saveYes(h);
    EXPECT_EQ(dir.read("p.apr"), c.expected) << c.name;
    EXPECT_TRUE(boxesAfterQuestion(h).empty()) << c.name << ": " << ::testing::PrintToString(boxesAfterQuestion(h));
    // The table is in path order again, for the tree's file keys.
    for (std::size_t i = 1; i < h.ws.paths.size(); ++i)
      EXPECT_LE(cp1251::upper(h.ws.paths[i - 1].path), cp1251::upper(h.ws.paths[i].path)) << c.name;
  }
}

TEST(WriterChangedEntries, SavingTwiceWritesOnceAndTheOldKeepsTheOriginal) {
  TempDir dir;
  Harness h;
  openProject(h, dir, kThree);
  PathEntry& e = entryNumbered(h.ws.paths, 1);
  e.path = "q:/y.shp";
  e.changed = true;
  saveYes(h);
  const std::string first = dir.read("p.apr");
  EXPECT_NE(first.find("\"q:/y.shp\""), std::string::npos);
  EXPECT_TRUE(boxesAfterQuestion(h).empty()) << ::testing::PrintToString(boxesAfterQuestion(h));
  // The second save would write the same bytes: it writes nothing, so the backup still holds
  // the original instead of a copy of the first result.
  saveYes(h);
  EXPECT_EQ(dir.read("p.apr"), first);
  EXPECT_EQ(dir.read("p.old"), kThree);
  EXPECT_EQ(boxesAfterQuestion(h), std::vector<std::string>{": Проект не изменён: файл не переписан."});
}

// Every failure of the writer stops it with its box and leaves the project as it was.
TEST(WriterFailures, StopWithTheWritersBoxAndWriteNothing) {
  std::string manyPaths;
  for (int i = 0; i < kMaxEntries; ++i) manyPaths += "\tPath:\t\"c:/p" + std::to_string(i) + ".shp\"\r\n";
  const std::string longLine = "\tPath:\t" + std::string(33000, 'x') + "\"a.shp\"\r\n";
  struct Case {
    const char* name;
    std::string project;
    std::function<void(Workspace&)> edit;
    const char* number;  // the failure number in the box
  };
  auto changeFirst = [](Workspace& ws) {
    ws.paths[0].path = "d:/new.shp";
    ws.paths[0].changed = true;
  };
  const std::vector<Case> cases = {
      {"more Path: lines than entries", kThree, [](Workspace& ws) { ws.paths.entries.pop_back(); }, "9"},
      {"changed entry's line without quotes", "\tPath:\tc:/a.shp\r\n", changeFirst, "5"},
      {"changed entry's line with one quote", "\tPath:\t\"c:/a.shp\r\n", changeFirst, "5"},
      {"a quote beyond the 32,767th character of a changed line", longLine, changeFirst, "6"},
      // The opening already refuses to save such a project; the writer must fail by itself too.
      {"32,768 Path: lines overflow the entry counter", manyPaths,
       [](Workspace& ws) { ws.project.saveRefusal.reset(); }, "6"},
      {"end of file before the query line", "\tPath:\t\"c:\\a.shp\"\r\n(SQLtbl.1\r\n\tName:\t\"q\"\r\n",
       [](Workspace&) {}, "62"},
      {"end of file right after the query line",
       "\tPath:\t\"c:\\a.shp\"\r\n(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t\"\r\n", [](Workspace&) {}, "62"},
      {"more objects than grid rows",
       "(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"c\"\r\n)\r\n"
       "(SQLtbl.2\r\n\tQuery:\t\"SELECT b FROM u\"\r\n\tConnect:\t\"d\"\r\n)\r\n",
       [](Workspace& ws) {
         while (ws.grid.rows() > 2) ws.grid.removeItem(ws.grid.rows() - 1);
         ws.grid.loaded.resize(2);
         ws.grid.loaded[0] = {ws.grid.textMatrix(1, 2), ws.grid.textMatrix(1, 3), ws.grid.textMatrix(1, 4),
                              ws.grid.textMatrix(1, 5)};
       },
       "9"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    openProject(h, dir, c.project);
    h.prompter.asked.clear();
    c.edit(h.ws);
    saveYes(h);
    const auto boxes = boxesAfterQuestion(h);
    ASSERT_EQ(boxes.size(), 1u) << c.name << ": " << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("ArrayToFile: ", 0), 0u) << c.name << ": " << boxes[0];
    EXPECT_NE(boxes[0].find("\n" + std::string(c.number) + "\n"), std::string::npos) << c.name << ": " << boxes[0];
    EXPECT_NE(boxes[0].find("Проект не записан"), std::string::npos) << c.name << ": " << boxes[0];
    EXPECT_EQ(h.prompter.asked.back().icon, Icon::Exclamation) << c.name;
    EXPECT_TRUE(dir.read("p.apr") == c.project) << c.name;
    // Nothing but the project and its backup: no temporary file is left behind.
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
      ++files;
      EXPECT_TRUE(f.path().filename() == "p.apr" || f.path().filename() == "p.old") << c.name << ": " << f.path();
    }
    EXPECT_LE(files, 2) << c.name;
    EXPECT_FALSE(h.progress.visible) << c.name;
  }
}

// ---- SQL objects: these need the SQL loading, which fills the grid and grid.loaded ----

const std::string kSql =
    "\tPath:\t\"c:\\a.shp\"\r\n"
    "(SQLtbl.1\r\n\tName:\t\"q1\"\r\n\tQuery:\t\"SELECT \\\"Name\\\", b FROM t1 WHERE x = 'Query: y'\"\r\n"
    "\tConnect:\t\"dsn=gis\"\r\n)\r\n"
    "(SQLtbl.2\r\n\tQuery:\t\"select * from t2 where k = 1\"\r\n\tConnect:\t\"dsn=two\"\r\n)\r\n"
    "(SQLtbl.3\r\n\tQuery:\t\"SELECT a FROM t3\"\r\n\tConnect:\t\"dsn=three\"\r\n)\r\n";

int rowOfObject(const Grid& g, int number) {
  for (int r = 1; r < g.rows(); ++r)
    if (g.textMatrix(r, 1) == std::to_string(number)) return r;
  return 0;
}

TEST(WriterSql, OnlyEditedRowsAreRebuilt) {
  struct Case {
    const char* name;
    int object;
    std::array<std::string, 4> cells;  // SELECT, FROM, WHERE, connect
    std::string queryLine, connectLine;
  };
  const std::vector<Case> cases = {
      {"WHERE emptied", 2, {"*", "t2", "", "dsn=two"}, "\tQuery:\t\"SELECT * FROM t2\"", "\tConnect:\t\"dsn=two\""},
      {"WHERE of spaces", 2, {"*", "t2", "  ", "dsn=two"}, "\tQuery:\t\"SELECT * FROM t2 WHERE   \"",
       "\tConnect:\t\"dsn=two\""},
      {"empty SELECT and WHERE", 3, {"", "t", "", "dsn=three"}, "\tQuery:\t\"SELECT  FROM t\"",
       "\tConnect:\t\"dsn=three\""},
      {"empty FROM", 3, {"a", "", "", "dsn=three"}, "\tQuery:\t\"SELECT a FROM \"", "\tConnect:\t\"dsn=three\""},
      {"connect edited", 2, {"*", "t2", "k = 1", "dsn=new"}, "\tQuery:\t\"SELECT * FROM t2 WHERE k = 1\"",
       "\tConnect:\t\"dsn=new\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    openProject(h, dir, kSql);
    ASSERT_EQ(h.ws.grid.loadedObjects(), 3) << c.name;
    // Sorted away from file order first: the writer puts the rows back.
    h.ws.grid.setRow(1);
    h.ws.grid.setCol(1);
    h.ws.grid.sort(4, kWindows1251);
    const int row = rowOfObject(h.ws.grid, c.object);
    ASSERT_NE(row, 0) << c.name;
    for (int col = 2; col <= 5; ++col) h.ws.grid.setTextMatrix(row, col, c.cells[static_cast<std::size_t>(col - 2)]);
    saveYes(h);
    std::string expected = kSql;
    const std::string oldQuery = c.object == 2 ? "\tQuery:\t\"select * from t2 where k = 1\"\r\n\tConnect:\t\"dsn=two\""
                                               : "\tQuery:\t\"SELECT a FROM t3\"\r\n\tConnect:\t\"dsn=three\"";
    expected.replace(expected.find(oldQuery), oldQuery.size(), c.queryLine + "\r\n" + c.connectLine);
    expected.replace(0, std::string("\tPath:\t\"c:\\a.shp\"").size(), "\tPath:\t\"c:/a.shp\"");
    EXPECT_EQ(dir.read("p.apr"), expected) << c.name;
    EXPECT_TRUE(boxesAfterQuestion(h).empty()) << c.name;
    EXPECT_EQ(h.ws.grid.textMatrix(c.object, 1), std::to_string(c.object)) << c.name << ": grid left in file order";
  }
}

TEST(WriterSql, ObjectsAfterAFailedLoadAreCopiedAsTheyAre) {
  // The second object's query has no " FROM ": the loading stops there.
  const std::string project =
      "(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t1\"\r\n\tConnect:\t\"c1\"\r\n)\r\n"
      "(SQLtbl.2\r\n\tQuery:\t\"SELECT broken\"\r\n\tConnect:\t\"c2\"\r\n)\r\n"
      "(SQLtbl.3\r\n\tQuery:\t\"SELECT \\\"q\\\" FROM t3\"\r\n\tConnect:\t\"c3\"\r\n)\r\n";
  TempDir dir;
  Harness h;
  openProject(h, dir, project);
  ASSERT_EQ(h.ws.grid.loadedObjects(), 1);
  h.ws.grid.setTextMatrix(1, 4, "z = 0");
  saveYes(h);
  std::string expected = project;
  const std::string q1 = "\tQuery:\t\"SELECT a FROM t1\"";
  expected.replace(expected.find(q1), q1.size(), "\tQuery:\t\"SELECT a FROM t1 WHERE z = 0\"");
  EXPECT_EQ(dir.read("p.apr"), expected);
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

TEST(WriterSqlObjects, ObjectsAreFoundOnTheLinesAsReadAndUnwrittenChangesAreTold) {
  // A new path holding "(SQLtbl." does not turn the next lines into an object; a changed entry
  // whose line lies inside an object is copied as it is, and the save says so.
  const std::string project =
      "\tPath:\t\"c:/a.shp\"\r\n\tPath:\t\"c:/b.shp\"\r\n(SQLtbl.1\r\n\tPath:\t\"c:/in.dbf\"\r\n"
      "\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"d\"\r\n)\r\n";
  test::TempDir dir;
  test::Harness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", project), true));
  for (PathEntry& e : h.ws.paths.entries) {
    e.changed = true;
    if (e.path == "c:/a.shp") e.path = "e:/(SQLtbl.1)/a.shp";
    if (e.path == "c:/b.shp") e.path = "e:/b.shp";
    if (e.path == "c:/in.dbf") e.path = "e:/in.dbf";
  }
  h.prompter.answers = {Answer::Yes};
  h.ws.save();
  EXPECT_EQ(dir.read("p.apr"),
            "\tPath:\t\"e:/(SQLtbl.1)/a.shp\"\r\n\tPath:\t\"e:/b.shp\"\r\n(SQLtbl.1\r\n\tPath:\t\"c:/in.dbf\"\r\n"
            "\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"d\"\r\n)\r\n");
  ASSERT_EQ(h.prompter.asked.size(), 2u);
  EXPECT_EQ(h.prompter.asked[1].title, "ArrayToFile");
  EXPECT_EQ(h.prompter.asked[1].id, MessageId::UnwrittenSqlPaths);
  EXPECT_NE(h.prompter.asked[1].text.find("e:/in.dbf"), std::string::npos);
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

// The SQL text of object 1's query line as the file now holds it.
std::string queryLineOf(const std::string& file) {
  const std::size_t at = file.find("\tQuery:");
  return file.substr(at, file.find("\r\n", at) - at);
}

// A cell edited, saved, edited back and saved again: the second save writes the text back,
// through Save and through Save As alike, also when find and replace makes the edits.
TEST(WriterSqlMemory, ACellChangedBackAfterASaveIsWritten) {
  const std::string project =
      "(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t WHERE x = 1\"\r\n\tConnect:\t\"c\"\r\n)\r\n"
      "(SQLtbl.2\r\n\tQuery:\t\"SELECT b FROM u\"\r\n\tConnect:\t\"d\"\r\n)\r\n";
  struct Case {
    const char* name;
    std::function<void(Workspace&, const std::string&, const std::string&)> edit;  // from, to
    bool saveAs;
  };
  auto byCell = [](Workspace& ws, const std::string&, const std::string& to) { ws.grid.setTextMatrix(1, 4, to); };
  auto byReplace = [](Workspace& ws, const std::string& from, const std::string& to) {
    ws.grid.setRow(1);
    ws.grid.setCol(2);
    ws.grid.setRowSel(ws.grid.rows() - 1);
    ws.grid.setColSel(5);
    ws.replaceSql({from, to, SqlReplaceRequest::selectedBlock(ws.grid)});
  };
  for (const Case& c : std::vector<Case>{{"cell, Save", byCell, false},
                                         {"find and replace, Save", byReplace, false},
                                         {"cell, Save As", byCell, true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Harness h;
    const std::string path = openProject(h, dir, project);
    const std::string target = c.saveAs ? dir.dir() + "q.apr" : path;
    auto saveNow = [&] {
      if (c.saveAs) {
        h.dialog.choices.push_back(target);
        h.prompter.answers.push_back(Answer::Yes);  // the second time it exists
        h.ws.saveAs();
      } else {
        saveYes(h);
      }
    };
    c.edit(h.ws, "x = 1", "x = 2");
    saveNow();
    EXPECT_EQ(queryLineOf(dir.read(c.saveAs ? "q.apr" : "p.apr")), "\tQuery:\t\"SELECT a FROM t WHERE x = 2\"");
    c.edit(h.ws, "x = 2", "x = 1");
    saveNow();
    const std::string written = dir.read(c.saveAs ? "q.apr" : "p.apr");
    EXPECT_EQ(queryLineOf(written), "\tQuery:\t\"SELECT a FROM t WHERE x = 1\"");
    // The object rebuilt from the row it was loaded from is the original text again.
    EXPECT_EQ(written, project);
  }
}

// The query and connect values are ArcView strings: \" is a quote and \\ a backslash of the
// SQL, other backslashes are the SQL's own. The cell shows the SQL; an edited row is written
// back encoded; an unedited object keeps its bytes.
TEST(WriterSqlQuotes, QuotedSqlIsShownDecodedAndWrittenEncoded) {
  const std::string project =
      "(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t WHERE owner = \\\"Smith\\\" AND p = 'c:\\\\d\\x'\"\r\n"
      "\tConnect:\t\"dsn=\\\"q\\\"\"\r\n)\r\n"
      "(SQLtbl.2\r\n\tQuery:\t\"SELECT \\\"b\\\" FROM u\"\r\n\tConnect:\t\"d\"\r\n)\r\n";
  TempDir dir;
  Harness h;
  openProject(h, dir, project);
  ASSERT_EQ(h.ws.grid.loadedObjects(), 2);
  EXPECT_EQ(h.ws.grid.textMatrix(1, 4), "owner = \"Smith\" AND p = 'c:\\d\\x'");
  EXPECT_EQ(h.ws.grid.textMatrix(1, 5), "dsn=\"q\"");
  EXPECT_EQ(h.ws.grid.textMatrix(2, 2), "\"b\"");
  h.ws.grid.setTextMatrix(1, 3, "t2");
  saveYes(h);
  const std::string written = dir.read("p.apr");
  // Object 1 rebuilt: its lone backslash comes back escaped, which reads as the same SQL.
  EXPECT_EQ(written,
            "(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t2 WHERE owner = \\\"Smith\\\" AND p = 'c:\\\\d\\\\x'\"\r\n"
            "\tConnect:\t\"dsn=\\\"q\\\"\"\r\n)\r\n"
            "(SQLtbl.2\r\n\tQuery:\t\"SELECT \\\"b\\\" FROM u\"\r\n\tConnect:\t\"d\"\r\n)\r\n");
  // Reloaded, the cells are what was typed and shown.
  h.ws.FillSQLGrid();
  EXPECT_EQ(h.ws.grid.textMatrix(1, 3), "t2");
  EXPECT_EQ(h.ws.grid.textMatrix(1, 4), "owner = \"Smith\" AND p = 'c:\\d\\x'");
  EXPECT_EQ(h.ws.grid.textMatrix(1, 5), "dsn=\"q\"");
  EXPECT_TRUE(boxesAfterQuestion(h).empty()) << ::testing::PrintToString(boxesAfterQuestion(h));
}

// The warning about paths inside SQL objects names only an entry whose text would change,
// and only once for the same change.
TEST(WriterSqlObjects, OnlyRealChangesInsideObjectsAreToldAndOnlyOnce) {
  const std::string project =
      "\tPath:\t\"c:/a.shp\"\r\n(SQLtbl.1\r\n\tPath:\t\"c:\\in.dbf\"\r\n\tPath:\t\"c:/same.dbf\"\r\n"
      "\tPath:\tno quotes\r\n\tPath:\t\"c:/one quote.dbf\r\n"  // read as empty paths: nothing to lose
      "\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"d\"\r\n)\r\n";
  TempDir dir;
  Harness h;
  openProject(h, dir, project);
  // Every entry visited, as a whole-project replacement marks them; only one really changes.
  for (PathEntry& e : h.ws.paths.entries) {
    e.changed = true;
    if (e.path == "c:/in.dbf") e.path = "e:/in.dbf";
  }
  auto warnings = [&] {
    std::vector<std::string> w;
    for (const auto& a : h.prompter.asked)
      if (a.id == MessageId::UnwrittenSqlPaths) w.push_back(a.text);
    return w;
  };
  saveYes(h);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(warnings()[0], "Эти пути стоят внутри объектов SQL, их строки записаны без изменений:\n\re:/in.dbf")
      << "the lines without quotes hold what was read";
  EXPECT_NE(warnings()[0].find("e:/in.dbf"), std::string::npos);
  EXPECT_EQ(warnings()[0].find("same.dbf"), std::string::npos) << warnings()[0];
  EXPECT_EQ(warnings()[0].find("a.shp"), std::string::npos) << warnings()[0];
  saveYes(h);
  EXPECT_EQ(warnings().size(), 1u) << "told again at the next save";
  // A new change of the same entry is told.
  for (PathEntry& e : h.ws.paths.entries)
    if (e.path == "e:/in.dbf") e.path = "f:/in.dbf";
  saveYes(h);
  ASSERT_EQ(warnings().size(), 2u);
  EXPECT_NE(warnings()[1].find("f:/in.dbf"), std::string::npos);
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

// Undo brings back the cells, not the memory of the file: after a save and a reload, an
// edit undone back to the text of the opening is written as well.
TEST(WriterSqlMemory, AnEditUndoneAfterASaveIsWritten) {
  const std::string project =
      "(SQLtbl.1\r\n\tQuery:\t\"SELECT a FROM t WHERE x = 1\"\r\n\tConnect:\t\"c\"\r\n)\r\n";
  for (bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "with a reload after the save" : "without a reload");
    TempDir dir;
    Harness h;
    openProject(h, dir, project);
    h.ws.editSqlCell(1, 4, "x = 2");
    saveYes(h);
    ASSERT_EQ(queryLineOf(dir.read("p.apr")), "\tQuery:\t\"SELECT a FROM t WHERE x = 2\"");
    if (reload) h.ws.FillSQLGrid();
    while (h.ws.grid.textMatrix(1, 4) != "x = 1" && h.ws.undo()) {
    }
    ASSERT_EQ(h.ws.grid.textMatrix(1, 4), "x = 1");
    saveYes(h);
    EXPECT_EQ(dir.read("p.apr"), project);
  }
}

}  // namespace
}  // namespace tamrel
