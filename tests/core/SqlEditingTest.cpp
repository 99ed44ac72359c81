// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the SQL grid through the workspace: the in-place editor, F2, the sort
// buttons and the header double-click, and find and replace over the selected block.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;

// A project with three objects, loaded into the workspace.
class SqlEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text =
        "(SQLTbl.1\r\n\tQuery:\t\"SELECT name FROM roads WHERE type = 'a'\"\r\n\tConnect:\t\"dsn=from\"\r\n)\r\n"
        "(SQLTbl.2\r\n\tQuery:\t\"SELECT id FROM Rivers\"\r\n\tConnect:\t\"dsn=gis\"\r\n)\r\n"
        "(SQLTbl.3\r\n\tQuery:\t\"SELECT a FROM lakes WHERE b = 1\"\r\n\tConnect:\t\"dsn=FROM\"\r\n)\r\n";
    ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", text), true));
    ASSERT_EQ(h.ws.grid.rows(), 4);
  }
  Grid& grid() { return h.ws.grid; }
  // What the replace button asks for: the texts over the selected block.
  void replaceSelected(const std::string& find, const std::string& replace) {
    h.ws.replaceSql({find, replace, SqlReplaceRequest::selectedBlock(h.ws.grid)});
  }
  std::vector<std::string> column(int c) {
    std::vector<std::string> v;
    for (int r = 1; r < grid().rows(); ++r) v.push_back(grid().textMatrix(r, c));
    return v;
  }
  TempDir dir;
  Harness h;
};

using Texts = std::vector<std::string>;

TEST_F(SqlEditing, DoubleClickOpensTheEditorOnlyOnDataCellsOfColumnsTwoToFive) {
  struct Case {
    const char* name;
    int row, col;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"SELECT cell", 1, 2, true},   {"connect cell", 3, 5, true},   {"sequence number", 2, 1, false},
      {"fixed column", 2, 0, false}, {"header, column 0", 0, 0, false},
  };
  for (const auto& c : cases) {
    grid().setRow(c.row);
    grid().setCol(c.col);
    EXPECT_EQ(h.ws.gridDblClick(), c.opens) << c.name;
    EXPECT_EQ(h.ws.editedCell.row, c.row) << c.name;
    EXPECT_EQ(h.ws.editedCell.col, c.col) << c.name;
    EXPECT_EQ(column(1), (Texts{"1", "2", "3"})) << c.name << ": nothing sorted";
    grid().setRow(1);
    grid().setCol(4);
    EXPECT_EQ(h.ws.gridKeyDown(113), true) << c.name << ": F2 does the same";
    grid().setRow(c.row);
    grid().setCol(c.col);
    EXPECT_EQ(h.ws.gridKeyDown(113), c.opens) << c.name;
    EXPECT_EQ(h.ws.editedCell.row, c.row) << c.name;
    EXPECT_EQ(h.ws.editedCell.col, c.col) << c.name;
  }
}

TEST_F(SqlEditing, DoubleClickOnTheHeaderSortsAscending) {
  grid().setRow(0);
  grid().setCol(3);  // FROM: lakes, roads, Rivers by code points ("R" < "l" < "r")
  EXPECT_FALSE(h.ws.gridDblClick());
  EXPECT_EQ(column(3), (Texts{"Rivers", "lakes", "roads"}));
  EXPECT_EQ(grid().textMatrix(0, 3), "FROM");
  grid().setRow(0);
  grid().setCol(1);
  EXPECT_FALSE(h.ws.gridDblClick());
  EXPECT_EQ(column(1), (Texts{"1", "2", "3"})) << "column 1 sorts numerically";
}

TEST_F(SqlEditing, EnterAndLosingTheFocusKeepTheTextEscapeTheCellsOwn) {
  grid().setRow(2);
  grid().setCol(4);
  ASSERT_TRUE(h.ws.gridDblClick());
  h.ws.closeEditor("x > 1", false);
  EXPECT_EQ(grid().textMatrix(2, 4), "x > 1");
  h.ws.closeEditor("x > 1", false);  // the editor loses the focus as it hides
  EXPECT_EQ(grid().textMatrix(2, 4), "x > 1");

  grid().setRow(1);
  grid().setCol(2);
  ASSERT_TRUE(h.ws.gridDblClick());
  grid().setRow(3);  // the user clicks elsewhere: the edit belongs to the cell it opened on
  grid().setCol(5);
  h.ws.closeEditor(cp("имя, тип"), false);
  EXPECT_EQ(grid().textMatrix(1, 2), cp("имя, тип"));
  EXPECT_EQ(grid().textMatrix(3, 5), "dsn=FROM");

  grid().setRow(3);
  grid().setCol(3);
  ASSERT_TRUE(h.ws.gridDblClick());
  h.ws.closeEditor("typed", true);
  EXPECT_EQ(grid().textMatrix(3, 3), "lakes");
}

TEST_F(SqlEditing, AClosingEditorNeverWritesOutsideTheEditableCells) {
  struct Case {
    const char* name;
    int row, col;
  };
  for (const auto& c : std::vector<Case>{{"sequence number", 2, 1}, {"fixed column", 1, 0}, {"header", 0, 3}}) {
    grid().setRow(c.row);
    grid().setCol(c.col);
    h.ws.gridDblClick();
    h.ws.closeEditor("x", false);
    EXPECT_NE(grid().textMatrix(c.row, c.col), "x") << c.name;
  }
  // An edit still open over row 3 when a reload leaves one row.
  grid().setRow(3);
  grid().setCol(2);
  ASSERT_TRUE(h.ws.gridDblClick());
  dir.write("p.apr", "(FN.1\r\n)\r\n");
  h.ws.FillSQLGrid();
  h.ws.closeEditor("late", false);
  EXPECT_EQ(grid().rows(), 2);
  EXPECT_TRUE(h.prompter.asked.empty());
}

TEST_F(SqlEditing, SortButtonsUseNumericModesOnColumnZeroAndGenericOtherwise) {
  // Right after the loading the current cell is in column 0: a numeric sort on empty keys.
  h.ws.sortSQL(1);
  EXPECT_EQ(column(1), (Texts{"1", "2", "3"}));
  grid().setRow(1);
  grid().setCol(2);  // SELECT: a, id, name
  h.ws.sortSQL(1);
  EXPECT_EQ(column(2), (Texts{"name", "id", "a"}));
  h.ws.sortSQL(0);
  EXPECT_EQ(column(2), (Texts{"a", "id", "name"}));
  EXPECT_EQ(column(1), (Texts{"3", "2", "1"}));
  grid().setCol(1);
  h.ws.sortSQL(0);
  EXPECT_EQ(column(1), (Texts{"1", "2", "3"}));
  EXPECT_EQ(column(2), (Texts{"name", "id", "a"})) << "whole rows moved back";
}

TEST_F(SqlEditing, ReplaceWorksOnTheSelectedBlockIgnoringCaseAndNeverOnColumnOne) {
  struct Case {
    const char* name;
    int row, col, rowSel, colSel;
    std::string find, repl;
    std::vector<Texts> columns;  // columns 1 to 5 afterwards
  };
  const Texts seq = {"1", "2", "3"};
  const Texts sel = {"name", "id", "a"};
  const Texts from = {"roads", "Rivers", "lakes"};
  const Texts where = {"type = 'a'", "", "b = 1"};
  const Texts conn = {"dsn=from", "dsn=gis", "dsn=FROM"};
  const std::vector<Case> cases = {
      {"the whole grid, any case", 1, 1, 3, 5, "From", "To", {seq, sel, from, where, {"dsn=To", "dsn=gis", "dsn=To"}}},
      {"one cell only", 3, 5, 3, 5, "from", "x", {seq, sel, from, where, {"dsn=from", "dsn=gis", "dsn=x"}}},
      {"right after loading: the empty cell of column 0", 1, 0, 1, 0, "a", "b", {seq, sel, from, where, conn}},
      {"a block spanning column 1 from the right", 3, 2, 1, 1, "1", "one", {seq, sel, from, where, conn}},
      {"digits of the sequence numbers stay", 1, 0, 3, 4, "1", "X", {seq, sel, from, {"type = 'a'", "", "b = X"}, conn}},
      {"a replace text holding the find text", 1, 3, 2, 3, "r", "rr", {seq, sel, {"rroads", "rriverrs", "lakes"}, where, conn}},
      {"an empty replace text deletes", 1, 2, 3, 3, "a", "", {seq, {"nme", "id", ""}, {"rods", "Rivers", "lkes"}, where, conn}},
      {"an empty find text changes nothing", 1, 1, 3, 5, "", "x", {seq, sel, from, where, conn}},
  };
  for (const auto& c : cases) {
    h.ws.FillSQLGrid();
    grid().setRow(c.row);
    grid().setCol(c.col);
    grid().setRowSel(c.rowSel);
    grid().setColSel(c.colSel);
    replaceSelected(c.find, c.repl);
    for (int col = 1; col <= 5; ++col) EXPECT_EQ(column(col), c.columns[static_cast<std::size_t>(col - 1)]) << c.name << ", column " << col;
    for (int r = 1; r < grid().rows(); ++r) EXPECT_EQ(grid().textMatrix(r, 0), "") << c.name;
    EXPECT_EQ(grid().textMatrix(0, 3), "FROM") << c.name;
  }
  EXPECT_TRUE(h.prompter.asked.empty());
}

// A request names its block itself: the grid's selection stays as it is, a block reaching
// past the grid visits only its cells, and the sequence numbers stay whatever the block.
TEST_F(SqlEditing, ARequestReplacesInItsOwnBlockOnly) {
  grid().setRow(2);
  grid().setCol(3);
  h.ws.replaceSql({"a", "A", {0, 99, 0, 99}});
  EXPECT_EQ(column(2), (Texts{"nAme", "id", "A"}));
  EXPECT_EQ(column(3), (Texts{"roAds", "Rivers", "lAkes"}));
  EXPECT_EQ(column(1), (Texts{"1", "2", "3"}));
  EXPECT_EQ(grid().row(), 2);
  EXPECT_EQ(grid().col(), 3);
  h.ws.replaceSql({"A", "a", {2, 2, 3, 3}});
  EXPECT_EQ(column(3), (Texts{"roAds", "Rivers", "lAkes"})) << "row 2 holds no A";
  h.ws.replaceSql({"A", "a", SqlReplaceRequest::dataBlock(grid())});
  EXPECT_EQ(column(2), (Texts{"name", "id", "a"}));
  EXPECT_EQ(column(3), (Texts{"roads", "Rivers", "lakes"}));
  EXPECT_TRUE(h.prompter.asked.empty());
}

TEST_F(SqlEditing, ALineBreakNeverEntersACell) {
  // The writer gives each cell one line of the project: a break would split the query line.
  for (const std::string& text : {std::string("a\r\nb"), std::string("a\nb"), std::string("a\rb")}) {
    h.prompter.asked.clear();
    grid().setRow(1);
    grid().setCol(4);
    ASSERT_TRUE(h.ws.gridDblClick());
    h.ws.closeEditor(text, false);
    EXPECT_EQ(grid().textMatrix(1, 4), "type = 'a'");
    grid().setRow(1);
    grid().setCol(2);
    grid().setRowSel(3);
    grid().setColSel(5);
    replaceSelected("a", text);
    EXPECT_EQ(column(2), (Texts{"name", "id", "a"}));
    ASSERT_EQ(h.prompter.asked.size(), 2u);
    EXPECT_EQ(h.prompter.asked[0].id, MessageId::CellHasLineBreak);
    EXPECT_EQ(h.prompter.asked[1].id, MessageId::ReplacementHasLineBreak);
  }
}

TEST_F(SqlEditing, ReplaceThatWouldOverflowACellLeavesItAndSaysSo) {
  const std::string longText = std::string(40000, 'b') + "a";
  grid().setTextMatrix(2, 4, longText);
  grid().setRow(1);
  grid().setCol(2);
  grid().setRowSel(3);
  grid().setColSel(4);
  replaceSelected("a", "A");
  EXPECT_EQ(grid().textMatrix(2, 4), longText);
  EXPECT_EQ(grid().textMatrix(3, 2), "A") << "the other cells are replaced";
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  // One cell not replaced, with the overflow failure that stopped it.
  EXPECT_EQ(h.prompter.asked[0].text.rfind("Замена не сделана в ячейках: 1\n\r6 ", 0), 0u) << h.prompter.asked[0].text;
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

// The header row is never data: find and replace and both sort buttons leave it as it is,
// also when a header double-click has left row 0 current.
TEST_F(SqlEditing, TheHeaderRowNeverChanges) {
  const Texts header = {"", "", "SELECT", "FROM", "WHERE", "Connection"};
  auto headerRow = [&] {
    Texts t;
    for (int c = 0; c < grid().cols(); ++c) t.push_back(grid().textMatrix(0, c));
    return t;
  };
  struct Case {
    const char* name;
    std::function<void()> command;
  };
  const std::vector<Case> cases = {
      {"find and replace over a block from row 0",
       [&] {
         grid().setRow(0);
         grid().setCol(2);
         grid().setRowSel(grid().rows() - 1);
         grid().setColSel(5);
         replaceSelected("o", "0");
       }},
      {"find and replace after a header double-click",
       [&] {
         grid().setRow(0);
         grid().setCol(3);
         h.ws.gridDblClick();
         replaceSelected("from", "x");
       }},
      {"sort ascending after a header double-click",
       [&] {
         grid().setRow(0);
         grid().setCol(2);
         h.ws.gridDblClick();
         h.ws.sortSQL(0);
       }},
      {"sort descending with a block from row 0",
       [&] {
         grid().setRow(0);
         grid().setCol(2);
         grid().setRowSel(3);
         grid().setColSel(5);
         h.ws.sortSQL(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.command();
    EXPECT_EQ(headerRow(), header);
    Texts numbers = column(1);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (Texts{"1", "2", "3"})) << "every data row is still there";
  }
  // The commands did act on the data rows.
  const Texts from = column(3);
  EXPECT_NE(std::find(from.begin(), from.end(), "r0ads"), from.end()) << ::testing::PrintToString(from);
}

}  // namespace
}  // namespace tamrel
