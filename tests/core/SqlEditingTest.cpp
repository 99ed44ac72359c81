// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL grid's commands of the workspace: a cell's new text, the sort buttons, and find and
// replace over the selected block.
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

TEST_F(SqlEditing, AnEditLandsInItsCellAndNeverOutsideTheEditableCells) {
  h.ws.editSqlCell(2, 4, "x > 1");
  EXPECT_EQ(grid().textMatrix(2, 4), "x > 1");
  h.ws.editSqlCell(1, 2, cp("имя, тип"));
  EXPECT_EQ(grid().textMatrix(1, 2), cp("имя, тип"));
  struct Case {
    const char* name;
    int row, col;
  };
  for (const auto& c : std::vector<Case>{{"sequence number", 2, 1}, {"fixed column", 1, 0}, {"header", 0, 3},
                                          {"past the last row", 4, 2}, {"past the last column", 1, 6}}) {
    h.ws.editSqlCell(c.row, c.col, "x");
    if (c.row < grid().rows() && c.col < grid().cols()) {
      EXPECT_NE(grid().textMatrix(c.row, c.col), "x") << c.name;
    }
  }
  EXPECT_EQ(column(1), (Texts{"1", "2", "3"}));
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
    h.ws.editSqlCell(1, 4, text);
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
// also when row 0 is current.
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
      {"find and replace after an ascending sort from the header row",
       [&] {
         grid().setRow(0);
         grid().setCol(3);
         h.ws.sortSQL(0);
         replaceSelected("from", "x");
       }},
      {"sort ascending twice from the header row",
       [&] {
         grid().setRow(0);
         grid().setCol(2);
         h.ws.sortSQL(0);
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
