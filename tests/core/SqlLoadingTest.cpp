// SPDX-License-Identifier: GPL-3.0-or-later
// FillSQLGrid on small projects written to disk: what the rows hold, the loaded texts the
// writer compares with, and how a failure leaves the grid.
#include <gtest/gtest.h>

#include <filesystem>

#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;

using Row = std::vector<std::string>;  // columns 0 to 5

// Builds one SQL object in the project's text form: marker line, Name, Query, connect line,
// closing parenthesis. The connect line comes right after the Query line because the loader takes
// whatever follows the query as the connect value. The connect argument replaces that whole line,
// so it must bring its own tab, keyword and quotes.
std::string sqlObject(int number, const std::string& query, const std::string& connect = "\tConnect:\t\"dsn=gis\"") {
  return "(SQLTbl." + std::to_string(number) + "\r\n\tName:\t\"T" + std::to_string(number) + "\"\r\n\tQuery:\t\"" +
         query + "\"\r\n" + connect + "\r\n)\r\n";
}

// Copies the grid cell by cell, header row included, so that a snapshot taken before a reload
// stays independent of the grid and can be compared with the state afterwards.
std::vector<Row> rowsOf(const Grid& g) {
  std::vector<Row> rows;
  for (int r = 0; r < g.rows(); ++r) {
    Row row;
    for (int c = 0; c < g.cols(); ++c) row.push_back(g.textMatrix(r, c));
    rows.push_back(row);
  }
  return rows;
}

// Row 0 of a loaded grid. Columns 0 and 1 have no heading; in the data rows column 0 stays empty
// and column 1 holds the running number.
const Row kHeader = {"", "", "SELECT", "FROM", "WHERE", "Connection"};

// Opens the project as the window does: the path reading, the tree and the SQL loading.
void open(Harness& h, const std::string& path) { ASSERT_TRUE(h.ws.openSequence(path, true)); }

TEST(FillSQLGrid, LoadsOneRowPerObjectWithHeadersWidthsAndLoadedTexts) {
  TempDir dir;
  // The ODB and FN objects lie around and between the SQL objects to show that they give no row.
  // The objects' own numbers 12, 13 and 14 do not reach the grid either; rows are numbered 1, 2, 3
  // in file order.
  const std::string text = "/3.1\r\n(ODB.1\r\n\tFirstRootClassName:\t\"Project\"\r\n)\r\n" +
                           sqlObject(12, "SELECT a, b FROM t1 WHERE x = 1") + "(FN.3\r\n\tPath:\t\"roads.shp\"\r\n)\r\n" +
                           sqlObject(13, "select * from t2", "\tConnect:\t\"" + cp("dsn=ГИС;uid=me") + "\"") +
                           sqlObject(14, "SELECT  id  FROM  t3  WHERE  n > 2  ORDER BY id");
  Harness h;
  open(h, dir.write("p.apr", text));
  const Grid& g = h.ws.grid;
  // In the third row the double spaces around the parts are trimmed, while those inside the WHERE
  // part stay: "n > 2  ORDER BY id" keeps its two spaces.
  EXPECT_EQ(rowsOf(g), (std::vector<Row>{kHeader,
                                         {"", "1", "a, b", "t1", "x = 1", "dsn=gis"},
                                         {"", "2", "*", "t2", "", cp("dsn=ГИС;uid=me")},
                                         {"", "3", "id", "t3", "n > 2  ORDER BY id", "dsn=gis"}}));
  // Must hold before the loop below, which indexes loaded by object.
  ASSERT_EQ(g.loadedObjects(), 3);
  // The loaded texts count from zero and leave out the header and the first two columns, so grid
  // cell (k, c) belongs to loaded[k - 1][c - 2]. The connection of row 1, cell (1, 5), is
  // loaded[0][3].
  for (int k = 1; k <= 3; ++k)
    for (int c = 2; c <= 5; ++c)
      EXPECT_EQ(g.loaded[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 2)], g.textMatrix(k, c));
  EXPECT_EQ(g.row(), 1);
  EXPECT_EQ(g.col(), 0);
  // The columns take about 3, 5, 30, 30, 10 and 20 percent of the grid's width, the same shares
  // that the test with a width of 1005 spells out.
  const std::vector<int> widths = {267, 445, 2668, 2668, 889, 1778};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(g.colWidth(c), widths[static_cast<std::size_t>(c)]) << c;
  EXPECT_TRUE(h.prompter.asked.empty());
  EXPECT_FALSE(h.progress.visible);
  // Progress is measured in bytes of the file, not in objects.
  EXPECT_EQ(h.progress.maximum, static_cast<std::int64_t>(text.size()));
}

TEST(FillSQLGrid, WidthsFollowTheGridsWidth) {
  TempDir dir;
  Harness h;
  // Set before the project is opened, because the loading works out the column widths from it.
  h.ws.grid.width = 1005;  // 30.15, 50.25, 301.5, 301.5, 100.5, 201: halves go to the even twip
  open(h, dir.write("p.apr", sqlObject(1, "SELECT a FROM t")));
  // Two halves are needed to pin the rounding: 301.5 goes up to 302, but 100.5 goes down to 100,
  // where ordinary rounding up of halves would give 101.
  const std::vector<int> widths = {30, 50, 302, 302, 100, 201};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(h.ws.grid.colWidth(c), widths[static_cast<std::size_t>(c)]) << c;
}

TEST(FillSQLGrid, ReadsTheObjectsAsTheyAreWritten) {
  struct Case {
    const char* name;
    std::string text;
    // Left without the header, which the loop adds.
    std::vector<Row> data;  // rows 1 and on
  };
  // The loader goes from marker line to query line to connect line, and most cases follow from
  // that order. After a marker it looks for a query line, so a second marker in between is passed
  // over and SQLTbl.3 becomes row 2. The line after the query is consumed as the connect value,
  // even if it is a marker itself. Removing "query:" from "SELECT query: FROM t WHERE QUERY:x"
  // leaves "SELECT  FROM t WHERE x", hence the empty SELECT cell and the WHERE cell "x".
  const std::vector<Case> cases = {
      {"markers in lower case",
       "(sqltbl.1\n\tquery:\t\"SELECT a FROM t\"\n\tconnect:\t\"dsn=x\"\n)\n",
       {{"", "1", "a", "t", "", "dsn=x"}}},
      {"markers in upper case, CR line ends",
       "(SQLTBL.1\r\tQUERY:\t\"SELECT a FROM t WHERE b = 2\"\r\tCONNECT:\t\"dsn=x\"\r)\r",
       {{"", "1", "a", "t", "b = 2", "dsn=x"}}},
      {"the marker anywhere in its line", "  x (SqLtBl.7 y\r\nQuery: \"SELECT a FROM t\"\r\nConnect: \"c\"\r\n",
       {{"", "1", "a", "t", "", "c"}}},
      {"Query: inside the query text is lost", sqlObject(1, "SELECT query: FROM t WHERE QUERY:x"),
       {{"", "1", "", "t", "x", "dsn=gis"}}},
      {"the line after the query line is the connect value, whatever it holds",
       "(SQLTbl.1\r\n\tQuery:\t\"SELECT a FROM t\"\r\n\t WHERE b = 1\"\r\n\tConnect:\t\"dsn=gis\"\r\n)\r\n",
       {{"", "1", "a", "t", "", "WHERE b = 1"}}},
      {"an object line between marker and query is skipped, not loaded",
       "(SQLTbl.1\r\n(SQLTbl.2\r\n\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"c\"\r\n" + sqlObject(3, "SELECT b FROM u"),
       {{"", "1", "a", "t", "", "c"}, {"", "2", "b", "u", "", "dsn=gis"}}},
      {"a marker on the connect line is not searched", "(SQLTbl.1\r\n\tQuery:\t\"SELECT a FROM t\"\r\n(SQLTbl.2\r\n",
       {{"", "1", "a", "t", "", "(SQLTbl.2"}}},
      {"connect line last, without a line end", "(SQLTbl.1\r\n\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"c\"",
       {{"", "1", "a", "t", "", "c"}}},
      {"no objects: the header and one empty row", "(FN.1\r\n\tPath:\t\"a.shp\"\r\n)\r\n", {{"", "", "", "", "", ""}}},
      {"an empty file", "", {{"", "", "", "", "", ""}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    open(h, dir.write("p.apr", c.text));
    std::vector<Row> expected = {kHeader};
    expected.insert(expected.end(), c.data.begin(), c.data.end());
    EXPECT_EQ(rowsOf(h.ws.grid), expected) << c.name;
    // The grid shows a blank data row when nothing was loaded. An empty number in column 1 tells
    // this placeholder from a real object, so the expected object count is 0 although there is one
    // data row.
    const bool none = c.data.size() == 1 && c.data[0][1].empty();
    EXPECT_EQ(h.ws.grid.loadedObjects(), none ? 0 : static_cast<int>(c.data.size())) << c.name;
    // Unusual layouts count as readable input and must not raise a message.
    EXPECT_TRUE(h.prompter.asked.empty()) << c.name;
  }
}

TEST(FillSQLGrid, AFailureStopsWithItsMessageAndKeepsTheRowsBefore) {
  struct Case {
    const char* name;
    std::string tail;  // after one good object
    // The failure number, as text, that the message has to start with.
    std::string number;
  };
  // 62 goes with a file that ends inside an object, 5 with a query that cannot be cut, 6 with a
  // position that does not fit 16 bits. In the second case the query is complete but its connect
  // line is absent, so the object is not kept. In the third, a good object 3 follows the bad one
  // and must not be loaded, since the loading stops instead of skipping. In the last, FROM starts
  // at character 7 + 32800 + 2 = 32809.
  const std::vector<Case> cases = {
      {"end of file after an object's first line", "(SQLTbl.2\r\n\tName:\t\"x\"\r\n", "62"},
      {"end of file right after the query line", "(SQLTbl.2\r\n\tQuery:\t\"SELECT b FROM u\"\r\n", "62"},
      {"a query without FROM", sqlObject(2, "SELECT b") + sqlObject(3, "SELECT c FROM v"), "5"},
      {"FROM before SELECT", sqlObject(2, "x FROM u SELECT b"), "5"},
      {"a keyword beyond the 32,767th character",
       sqlObject(2, "SELECT " + std::string(32800, 'b') + " FROM u"), "6"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    open(h, dir.write("p.apr", sqlObject(1, "SELECT a FROM t") + c.tail));
    // The exact comparison also shows that the failing object leaves no half-filled row behind.
    EXPECT_EQ(rowsOf(h.ws.grid), (std::vector<Row>{kHeader, {"", "1", "a", "t", "", "dsn=gis"}})) << c.name;
    EXPECT_EQ(h.ws.grid.loadedObjects(), 1) << c.name;
    // One failure gives one message. The assertion also protects the access to the first box
    // below.
    ASSERT_EQ(h.prompter.asked.size(), 1u) << c.name;
    const auto& box = h.prompter.asked[0];
    // The prefix is the digits plus two separator characters, four characters for "62". Including
    // the separator keeps a longer number from passing as a shorter one.
    EXPECT_EQ(box.text.substr(0, c.number.size() + 2), c.number + "\n\r") << c.name << ": " << box.text;
    EXPECT_GT(box.text.size(), c.number.size() + 2) << c.name << ": a description follows";
    EXPECT_EQ(box.title, "") << c.name;
    EXPECT_EQ(box.buttons, Buttons::Ok) << c.name;
    EXPECT_FALSE(h.progress.visible) << c.name;
    // A failure must still finish the progress display that was started; otherwise it would stay
    // open after the message.
    EXPECT_EQ(h.progress.starts, h.progress.finishes) << c.name;
  }
}

TEST(FillSQLGrid, AFailingFirstObjectLeavesTheHeaderAndOneEmptyRow) {
  TempDir dir;
  Harness h;
  open(h, dir.write("p.apr", sqlObject(1, "SELECT a")));
  // With no good object before the failure, the grid ends up in the same state as for a project
  // without SQL objects: the header and a blank row.
  EXPECT_EQ(rowsOf(h.ws.grid), (std::vector<Row>{kHeader, {"", "", "", "", "", ""}}));
  EXPECT_EQ(h.ws.grid.loadedObjects(), 0);
  EXPECT_EQ(h.prompter.asked.size(), 1u);
}

TEST(FillSQLGrid, ReloadingGivesTheSameGridAndDropsEdits) {
  TempDir dir;
  std::string text;
  // Different SELECT texts, c1 to c5, make a changed row order visible in the comparison.
  for (int n = 1; n <= 5; ++n) text += sqlObject(n, "SELECT c" + std::to_string(n) + " FROM t");
  Harness h;
  open(h, dir.write("p.apr", text));
  const auto first = rowsOf(h.ws.grid);
  ASSERT_EQ(first.size(), 6u);
  // Disturbs the contents, the current cell and the row order together, so the reload has to
  // rebuild the grid from the file and not patch what is there.
  h.ws.grid.setTextMatrix(3, 2, "edited");
  h.ws.grid.setRow(2);
  h.ws.grid.setCol(2);
  h.ws.grid.sort(2, kWindows1251);
  h.ws.FillSQLGrid();
  EXPECT_EQ(rowsOf(h.ws.grid), first);
  EXPECT_EQ(h.ws.grid.loadedObjects(), 5);
  // A second reload in a row would reveal rows or loaded texts piling up from one load to the
  // next.
  h.ws.FillSQLGrid();
  EXPECT_EQ(rowsOf(h.ws.grid), first);
  EXPECT_EQ(h.ws.grid.loadedObjects(), 5);
  // The current cell had been moved to row 2, column 2; loading puts it back to the first data
  // row.
  EXPECT_EQ(h.ws.grid.row(), 1);
  EXPECT_EQ(h.ws.grid.col(), 0);
}

TEST(FillSQLGrid, ReloadingAFileThatLostItsObjectsLeavesOneEmptyRow) {
  TempDir dir;
  Harness h;
  const std::string path = dir.write("p.apr", sqlObject(1, "SELECT a FROM t") + sqlObject(2, "SELECT b FROM u"));
  open(h, path);
  ASSERT_EQ(h.ws.grid.rows(), 3);
  // Row 2 will no longer exist after the reload, which shrinks the grid to two rows, so the
  // current row has to come back to 1.
  h.ws.grid.setRow(2);
  // Overwrites the file under the same name. The project still refers to that path, so FillSQLGrid
  // reads the new contents.
  dir.write("p.apr", "(FN.1\r\n)\r\n");
  h.ws.FillSQLGrid();
  EXPECT_EQ(rowsOf(h.ws.grid), (std::vector<Row>{kHeader, {"", "", "", "", "", ""}}));
  EXPECT_EQ(h.ws.grid.loadedObjects(), 0);
  EXPECT_EQ(h.ws.grid.row(), 1);
}

TEST(FillSQLGrid, AFileThatCannotBeReadLeavesTheGridUntouched) {
  TempDir dir;
  Harness h;
  const std::string path = dir.write("p.apr", sqlObject(1, "SELECT a FROM t"));
  open(h, path);
  // The edit serves as a trace: clearing or refilling the grid would remove it. This differs from
  // a failure in the middle of a file, after which the grid holds the rows read so far.
  h.ws.grid.setTextMatrix(1, 3, "edited");
  const auto before = rowsOf(h.ws.grid);
  // Removed after opening, so that the failure falls on the reload alone.
  std::filesystem::remove(dir.path() / "p.apr");
  h.ws.FillSQLGrid();
  EXPECT_EQ(rowsOf(h.ws.grid), before);
  EXPECT_EQ(h.ws.grid.loadedObjects(), 1);
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  // The failure's number, a line feed, a carriage return, then its description.
  EXPECT_EQ(h.prompter.asked[0].text.rfind("53\n\r", 0), 0u) << h.prompter.asked[0].text;
  EXPECT_GT(h.prompter.asked[0].text.size(), std::string("53\n\r").size());
  EXPECT_FALSE(h.progress.visible);
}

TEST(FillSQLGrid, StopsAtThe32768thObject) {
  TempDir dir;
  std::string text;
  // An object here takes at most 39 bytes, so 48 per object holds the text without growing it.
  text.reserve(32768 * 48);
  // The shortest form that loads: no Name line, no quotes, and "c" as the connect value, since the
  // line after the query needs no keyword.
  for (int n = 1; n <= 32768; ++n) text += "(SQLTbl." + std::to_string(n) + "\nQuery: SELECT a FROM t\nc\n";
  Harness h;
  open(h, dir.write("p.apr", text));
  // 32767 is the largest signed 16-bit number. The object after it fails with number 6, and the
  // 32767 rows before it stay; with the header that makes 32768 rows.
  EXPECT_EQ(h.ws.grid.loadedObjects(), 32767);
  EXPECT_EQ(h.ws.grid.rows(), 32768);
  EXPECT_EQ(h.ws.grid.textMatrix(32767, 1), "32767");
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].text.substr(0, 3), "6\n\r");
}

TEST(FillSQLGrid, RealProjectsWithoutSqlObjectsLoadCleanly) {
  const auto projects = test::realProjects();
  // These projects may not be present on a machine, so their absence skips the test instead of
  // failing it.
  if (projects.empty()) GTEST_SKIP() << "no real projects beside the checkout";
  for (const auto& path : projects) {
    Harness h;
    // Sets the path directly and calls the SQL loading alone, leaving out the path reading and the
    // tree that openSequence also runs. The name is converted because the project holds it in the
    // code page.
    h.ws.project.ProjFileFullName = *cp1251::fromUtf8(path.string());
    h.ws.FillSQLGrid();
    const std::string name = path.filename().string();
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(h.prompter.asked.empty()) << name << ": " << h.prompter.asked.front().text;
    EXPECT_EQ(h.ws.grid.loadedObjects(), 0) << name;
    // The header and the blank row that stands for "no objects".
    EXPECT_EQ(h.ws.grid.rows(), 2) << name;
    EXPECT_EQ(h.ws.grid.textMatrix(0, 5), "Connection") << name;
    EXPECT_EQ(h.progress.maximum, static_cast<std::int64_t>(std::filesystem::file_size(path))) << name;
  }
}

}  // namespace
}  // namespace tamrel
