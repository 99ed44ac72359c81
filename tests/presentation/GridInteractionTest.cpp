// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL grid as the user works it, without a toolkit: the editor opened by a double-click
// or F2 and closed by Enter, Escape, a loss of focus or a scroll, the header's sort, F5 and
// F6, the Tab walk, the keys' table, and the view's selection made into the grid's block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridInteraction.h"
#include "Scripted.h"
#include "text/CodePages.h"

namespace tamrel::presentation {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;
using Texts = std::vector<std::string>;

// The window around the grid: commands run at once unless a command already runs.
class Host final : public GridHost {
 public:
  explicit Host(Workspace& ws) : m_ws(ws) {}
  // Counts only the commands that really ran, so a test can show that a gesture started none. It
  // never sets the running flag itself: a test sets it by hand to play a command in progress.
  bool run(const std::function<void(Workspace&)>& command) override {
    if (running) return false;
    ++runs;
    command(m_ws);
    return true;
  }
  bool busy() const override { return running; }
  std::string& findText() override { return find; }
  std::string& replaceText() override { return replace; }

  bool running = false;
  int runs = 0;
  std::string find, replace;

 private:
  Workspace& m_ws;
};

// A project with three objects, loaded into the workspace.
class GridInteractionTest : public ::testing::Test {
 protected:
  // Three objects make rows 1 to 3 under the header row 0. Column 1 holds the sequence number, 2
  // to 4 the SELECT, FROM and WHERE parts of the query, 5 the connect string. The second object
  // has no WHERE, so cell (2, 4) is empty, which several tests rely on.
  void SetUp() override {
    const std::string text =
        "(SQLTbl.1\r\n\tQuery:\t\"SELECT name FROM roads WHERE type = 'a'\"\r\n\tConnect:\t\"dsn=from\"\r\n)\r\n"
        "(SQLTbl.2\r\n\tQuery:\t\"SELECT id FROM Rivers\"\r\n\tConnect:\t\"dsn=gis\"\r\n)\r\n"
        "(SQLTbl.3\r\n\tQuery:\t\"SELECT a FROM lakes WHERE b = 1\"\r\n\tConnect:\t\"dsn=FROM\"\r\n)\r\n";
    ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", text), true));
    ASSERT_EQ(grid().rows(), 4);
  }
  Grid& grid() { return h.ws.grid; }
  Texts column(int c) {
    Texts v;
    for (int r = 1; r < grid().rows(); ++r) v.push_back(grid().textMatrix(r, c));
    return v;
  }
  // Moves the grid's current cell directly, without a gesture passing through the model.
  void current(int r, int c) {
    grid().setRow(r);
    grid().setCol(c);
  }
  // Row and Col are one corner of the selection, RowSel and ColSel the opposite one, in either
  // order. With the current cell at (3, 4) and the other corner at (1, 2) this gives {1, 2, 3, 4}:
  // top, left, bottom, right.
  CellBlock block() {
    const Grid& g = grid();
    return {std::min(g.row(), g.rowSel()), std::min(g.col(), g.colSel()), std::max(g.row(), g.rowSel()),
            std::max(g.col(), g.colSel())};
  }

  TempDir dir;
  Harness h;
  // Members are built in the order of their declaration: the host needs the workspace of the
  // harness, and the model needs both, so these lines cannot change places.
  Host host{h.ws};
  GridInteraction model{h.ws, host};
};

TEST_F(GridInteractionTest, DoubleClickAndF2OpenTheEditorOnlyOnDataCellsOfColumnsTwoToFive) {
  struct Case {
    const char* name;
    int row, col;
    bool opens;
  };
  const Case cases[] = {
      {"SELECT cell", 1, 2, true}, {"connect cell", 3, 5, true}, {"sequence number", 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GridOutcome clicked = model.doubleClick({c.row, c.col});
    EXPECT_EQ(clicked.editorOpened, c.opens);
    EXPECT_EQ(model.editorOpen(), c.opens);
    // The cell is recorded even when no editor opens, as for the sequence number at (2, 1).
    EXPECT_EQ(model.editor().cell, (CellPos{c.row, c.col}));
    if (c.opens) {
      // The grid keeps bytes in the project's code page, while the editor's text is UTF-8, hence
      // the conversion before comparing.
      EXPECT_EQ(model.editor().text, h.ws.codePage().toUtf8(grid().textMatrix(c.row, c.col)));
    }
    // Closes what the double-click opened, so that F2 below starts from a closed editor.
    model.editorKey(GridKey::Escape, {}, "");
    EXPECT_EQ(column(1), (Texts{"1", "2", "3"})) << "nothing sorted";

    current(c.row, c.col);
    const GridOutcome f2 = model.gridKey(GridKey::F2, {});
    EXPECT_TRUE(f2.consumed);
    EXPECT_EQ(f2.editorOpened, c.opens) << "F2 does the same";
    EXPECT_EQ(model.editor().cell, (CellPos{c.row, c.col}));
    model.editorKey(GridKey::Escape, {}, "");
  }
  // Right after the loading the current cell is in column 0: F2 takes it and opens nothing.
  current(1, 0);
  EXPECT_FALSE(model.gridKey(GridKey::F2, {}).editorOpened);
  EXPECT_EQ(model.editor().cell, (CellPos{1, 0}));
  // Column 0 is fixed: a double-click there does nothing at all.
  current(2, 3);
  // Remembered to show that the double-click on column 0 does not even reach the host as a
  // command.
  const int runs = host.runs;
  EXPECT_FALSE(model.doubleClick({2, 0}).editorOpened);
  EXPECT_EQ(host.runs, runs);
  EXPECT_EQ(grid().row(), 2);
  EXPECT_EQ(grid().col(), 3);
}

TEST_F(GridInteractionTest, ADoubleClickOnTheHeaderSortsAscendingAndLeavesTheFirstDataCellCurrent) {
  // FROM: lakes, roads, Rivers by code points ("R" < "l" < "r").
  const GridOutcome outcome = model.doubleClick({0, 3});
  EXPECT_FALSE(outcome.editorOpened);
  EXPECT_TRUE(outcome.showSelection);
  EXPECT_EQ(column(3), (Texts{"Rivers", "lakes", "roads"}));
  // Sorting moves the data rows only; the header row keeps its place.
  EXPECT_EQ(grid().textMatrix(0, 3), "FROM");
  // The first data row in the column that was sorted, not the header cell that was clicked.
  EXPECT_EQ(model.shownSelection().current, (CellPos{1, 3}));
  // After the sort by FROM the sequence numbers stand as 2, 3, 1 (Rivers, lakes, roads), so
  // finding 1, 2, 3 below takes a new sort.
  model.doubleClick({0, 1});
  EXPECT_EQ(column(1), (Texts{"1", "2", "3"})) << "column 1 sorts numerically";
}

TEST_F(GridInteractionTest, EnterAndLosingTheFocusKeepTheTextEscapeTheCellsOwn) {
  model.doubleClick({2, 4});
  GridOutcome outcome = model.editorKey(GridKey::Enter, {}, "x > 1");
  EXPECT_TRUE(outcome.consumed);
  EXPECT_TRUE(outcome.editorClosed);
  EXPECT_TRUE(outcome.focusGrid) << "the grid keeps the keyboard";
  EXPECT_EQ(grid().textMatrix(2, 4), "x > 1");
  // Hiding the editor after Enter makes the toolkit report a lost focus as well. The edit is over
  // by then, so this second report must not end it again.
  EXPECT_FALSE(model.editorLostFocus("x > 1", false).editorClosed) << "the editor loses the focus as it hides";

  // The user clicks elsewhere: the edit belongs to the cell it opened on.
  model.doubleClick({1, 2});
  // The selection moves to (3, 5) while the editor is still open on (1, 2), as when a click
  // changes the current cell before the focus leaves. The text must go to (1, 2), and (3, 5) must
  // keep its own.
  const CellBlock elsewhere{3, 5, 3, 5};
  model.viewSelectionChanged({3, 5}, {&elsewhere, 1});
  outcome = model.editorLostFocus("имя, тип", false);
  EXPECT_TRUE(outcome.editorClosed);
  // The user has put the focus somewhere else, so the grid must not pull it back as it does after
  // Enter.
  EXPECT_FALSE(outcome.focusGrid);
  EXPECT_EQ(grid().textMatrix(1, 2), cp("имя, тип"));
  EXPECT_EQ(grid().textMatrix(3, 5), "dsn=FROM");

  // A menu or a box takes the focus only for a moment.
  model.doubleClick({3, 2});
  // The second argument tells a passing loss of focus from a real one; with true the edit goes on.
  EXPECT_FALSE(model.editorLostFocus("moment", true).editorClosed);
  EXPECT_TRUE(model.editorOpen());
  // Tab ends the edit as Enter does; Control+Tab is the editor's own.
  EXPECT_FALSE(model.editorKey(GridKey::Tab, {false, true, false}, "tabbed").consumed);
  // The same key without Control is taken by the model, and the text is kept.
  EXPECT_TRUE(model.editorKey(GridKey::Tab, {}, "tabbed").editorClosed);
  EXPECT_EQ(grid().textMatrix(3, 2), "tabbed");

  model.doubleClick({3, 3});
  // Read after the editor has opened, so that only what Escape itself records would show.
  const unsigned long events = h.ws.history.events();
  outcome = model.editorKey(GridKey::Escape, {}, "typed");
  EXPECT_TRUE(outcome.editorClosed);
  EXPECT_EQ(grid().textMatrix(3, 3), "lakes");
  EXPECT_EQ(h.ws.history.events(), events) << "Escape records nothing";
}

TEST_F(GridInteractionTest, AnEditStillOpenWhenAReloadRemovedItsRowWritesNowhere) {
  model.doubleClick({3, 2});
  // Replaces the project on disk with a single object while the editor is open on row 3. The
  // reload below leaves the header and row 1.
  dir.write("p.apr", "(FN.1\r\n)\r\n");
  h.ws.FillSQLGrid();
  // The edit still ends, but its text has no cell to go to: it must neither bring back row 3 nor
  // land in the new row 1, and the user is not asked anything.
  EXPECT_TRUE(model.commitEditor("late").editorClosed);
  EXPECT_EQ(grid().rows(), 2);
  EXPECT_EQ(grid().textMatrix(1, 2), "");
  EXPECT_TRUE(h.prompter.asked.empty());
}

TEST_F(GridInteractionTest, ATextOutsideTheCodePageKeepsTheEditorOpenUntilMendedOrEscaped) {
  model.doubleClick({1, 4});
  // The three attempts are evaluated from left to right before the loop body runs once. Each must
  // be refused with the editor left open, or the next would have nothing to commit.
  for (const GridOutcome& outcome :
       {model.editorKey(GridKey::Enter, {}, "日本"), model.commitEditor("日本"), model.editorLostFocus("日本", false)}) {
    EXPECT_TRUE(outcome.refused);
    EXPECT_FALSE(outcome.editorClosed);
  }
  EXPECT_TRUE(model.editorOpen());
  // One message for each refused attempt.
  ASSERT_EQ(h.prompter.asked.size(), 3u);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::CellNotInCodePage);
  // Another double-click or a key in the grid must not lose the text either.
  EXPECT_TRUE(model.doubleClick({2, 2}, "日本").refused);
  // The key counts as used although its command did not run, so the view does not act on it in its
  // own way.
  EXPECT_TRUE(model.gridKey(GridKey::F5, {}, "日本").consumed);
  EXPECT_EQ(host.find, "") << "F5 did not run";
  EXPECT_EQ(model.editor().cell, (CellPos{1, 4}));
  // Scrolled out of sight it cannot close: the cell comes back into sight.
  EXPECT_TRUE(model.cellScrolled(false, "日本", true).scrollToCell);
  // Escape drops the text instead of storing it, so the code page does not matter: it is the way
  // out when the text cannot be stored.
  EXPECT_TRUE(model.editorKey(GridKey::Escape, {}, "日本").editorClosed);
  EXPECT_EQ(grid().textMatrix(1, 4), "type = 'a'");
}

TEST_F(GridInteractionTest, ScrollingTheCellAwayEndsTheEditKeepingTheText) {
  model.doubleClick({3, 3});
  // The first argument says whether the cell is still visible, the last whether the editor has the
  // keyboard.
  EXPECT_FALSE(model.cellScrolled(true, "typed", true).editorClosed) << "still in sight";
  const GridOutcome outcome = model.cellScrolled(false, "typed", true);
  EXPECT_TRUE(outcome.editorClosed);
  EXPECT_TRUE(outcome.focusGrid) << "the editor had the keyboard: the grid takes it";
  EXPECT_EQ(grid().textMatrix(3, 3), "typed");
}

TEST_F(GridInteractionTest, AKeyInTheGridEndsTheEditFirst) {
  // The edit is open on (2, 3) while the current cell is (1, 5). F6 must first store "first" in
  // the edited cell and then copy the current one, so the two must not be mixed up.
  model.doubleClick({2, 3});
  current(1, 5);
  const GridOutcome outcome = model.gridKey(GridKey::F6, {}, "first");
  EXPECT_TRUE(outcome.editorClosed);
  EXPECT_EQ(grid().textMatrix(2, 3), "first");
  EXPECT_EQ(host.replace, "dsn=from");
}

TEST_F(GridInteractionTest, F5AndF6CopyTheCurrentCellEvenWhenEmptyOrASequenceNumber) {
  struct Case {
    const char* name;
    GridKey key;
    int row, col;
    std::string find, replace;
    bool consumed;
  };
  // The rows build on each other, since the host keeps its texts between them: F5 writes only the
  // find text and F6 only the replace text. After the first row has put "Rivers" into find, the
  // second still expects it there next to its own "dsn=from". The empty WHERE cell then clears the
  // replace text instead of leaving the old one.
  const Case cases[] = {
      {"F5 a FROM cell", GridKey::F5, 2, 3, "Rivers", "", true},
      {"F6 a connect cell", GridKey::F6, 1, 5, "Rivers", "dsn=from", true},
      {"F5 a sequence number", GridKey::F5, 3, 1, "3", "dsn=from", true},
      {"F6 an empty WHERE cell", GridKey::F6, 2, 4, "3", "", true},
      {"another key does nothing", GridKey::Other, 1, 2, "3", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current(c.row, c.col);
    const GridOutcome outcome = model.gridKey(c.key, {});
    EXPECT_EQ(outcome.consumed, c.consumed);
    EXPECT_FALSE(outcome.editorOpened);
    EXPECT_EQ(host.find, c.find);
    EXPECT_EQ(host.replace, c.replace);
  }
}

TEST_F(GridInteractionTest, WhileACommandRunsTheGridStartsNothing) {
  // Stands for a command in progress; nothing may open until it is over.
  host.running = true;
  EXPECT_FALSE(model.doubleClick({1, 2}).editorOpened);
  EXPECT_FALSE(model.gridKey(GridKey::F2, {}).editorOpened);
  EXPECT_FALSE(model.editorOpen());
  host.running = false;
  // Opened while the host is idle, so that the command below begins with an edit already open.
  model.doubleClick({1, 2});
  host.running = true;
  EXPECT_FALSE(model.editorLostFocus("typed", false).editorClosed) << "the command's box took the focus";
  EXPECT_TRUE(model.commitEditor("typed").refused) << "no edit lands in the middle of a command";
  host.running = false;
  // The refusals above have kept the edit alive: the same text goes in once the command is over.
  EXPECT_TRUE(model.commitEditor("typed").editorClosed);
  EXPECT_EQ(grid().textMatrix(1, 2), "typed");
}

TEST_F(GridInteractionTest, TabWalksTheCellsRowByRowAndLeavesPastEitherEnd) {
  // The target cell is empty when the walk ends. The leave value then gives the side: 1 past the
  // last cell, -1 before the first, 0 while the walk stays inside or the key is not taken.
  struct Case {
    const char* name;
    int row, col;
    KeyModifiers modifiers;
    std::optional<CellPos> to;
    int leave;
    bool consumed;
  };
  // The walk goes over rows 1 to 3 and columns 1 to 5 and steps over the fixed column 0: after (1,
  // 5) comes (2, 1), and back from (2, 1) comes (1, 5). The first modifier flag turns the
  // direction round, the second is Control.
  const Case cases[] = {
      {"to the next column", 2, 4, {}, CellPos{2, 5}, 0, true},
      {"from the last column to the next row", 1, 5, {}, CellPos{2, 1}, 0, true},
      {"from column 0 after a loading", 1, 0, {}, CellPos{1, 1}, 0, true},
      {"past the last cell", 3, 5, {}, std::nullopt, 1, true},
      {"back a column", 2, 2, {true, false, false}, CellPos{2, 1}, 0, true},
      {"back to the previous row", 2, 1, {true, false, false}, CellPos{1, 5}, 0, true},
      {"before the first cell", 1, 1, {true, false, false}, std::nullopt, -1, true},
      {"Control+Tab is the view's", 2, 2, {false, true, false}, std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current(c.row, c.col);
    const GridOutcome outcome = model.gridKey(GridKey::Tab, c.modifiers);
    EXPECT_EQ(outcome.moveCurrent, c.to);
    EXPECT_EQ(outcome.leaveGrid, c.leave);
    EXPECT_EQ(outcome.consumed, c.consumed);
  }
}

TEST(GridKeys, VirtualKeyCodesNameTheGridsKeys) {
  struct Case {
    int code;
    KeyModifiers modifiers;
    GridKey key;
  };
  // Tab keeps its name with the first modifier flag set, because the grid's own handling tells
  // forward from back. The A key is stricter: it selects all with Control alone, and is an
  // ordinary key without it or with another modifier added.
  const Case cases[] = {
      {113, {}, GridKey::F2},          {116, {}, GridKey::F5},        {117, {}, GridKey::F6},
      {13, {}, GridKey::Enter},        {27, {}, GridKey::Escape},     {9, {}, GridKey::Tab},
      {9, {true, false, false}, GridKey::Tab}, {65, {false, true, false}, GridKey::SelectAll},
      {65, {}, GridKey::Other},        {65, {true, true, false}, GridKey::Other}, {114, {}, GridKey::Other},
      {0, {}, GridKey::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(keyOf(c.code, c.modifiers), c.key) << c.code;
}

// The view's selection: its current cell one corner of the block, whichever way the user dragged.
TEST_F(GridInteractionTest, TheViewsSelectionIsTheGridsBlockFromAnyCorner) {
  struct Case {
    const char* name;
    CellPos current;
    std::vector<CellBlock> ranges;
    CellPos row;  // the grid's Row and Col afterwards
    CellBlock block;
  };
  // The block is the rectangle around the ranges as long as the current cell is one of its
  // corners: {1, 2, 2, 4} and {3, 2, 3, 4} join into {1, 2, 3, 4} with (3, 2) as a corner. Fixed
  // cells are cut off, so {0, 0, 3, 5} becomes {1, 1, 3, 5}; the current cell (2, 3) is no corner
  // of that, and (1, 1) takes its place. A current cell outside the ranges is selected alone.
  const std::vector<Case> cases = {
      {"top left", {1, 2}, {{1, 2, 3, 4}}, {1, 2}, {1, 2, 3, 4}},
      {"bottom right", {3, 4}, {{1, 2, 3, 4}}, {3, 4}, {1, 2, 3, 4}},
      {"top right", {1, 4}, {{1, 2, 3, 4}}, {1, 4}, {1, 2, 3, 4}},
      {"bottom left, in two ranges", {3, 2}, {{1, 2, 2, 4}, {3, 2, 3, 4}}, {3, 2}, {1, 2, 3, 4}},
      {"a select-all with the fixed cells", {2, 3}, {{0, 0, 3, 5}}, {1, 1}, {1, 1, 3, 5}},
      {"the current cell outside the ranges", {3, 5}, {{1, 2, 1, 3}}, {3, 5}, {3, 5, 3, 5}},
      {"nothing selected", {2, 2}, {}, {2, 2}, {2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one model, so each selection must replace the former one completely.
    model.viewSelectionChanged(c.current, c.ranges);
    EXPECT_EQ((CellPos{grid().row(), grid().col()}), c.row);
    EXPECT_EQ(block(), c.block);
    const ShownSelection shown = model.shownSelection();
    EXPECT_EQ(shown.current, c.row);
    EXPECT_EQ(shown.block, c.block);
  }
  // A fixed cell never becomes current: the block stays.
  const CellBlock header{0, 2, 0, 2};
  // The last case left the block on (2, 2) alone, and the header cell must not change that.
  model.viewSelectionChanged({0, 2}, {&header, 1});
  EXPECT_EQ(block(), (CellBlock{2, 2, 2, 2}));
}

TEST_F(GridInteractionTest, SelectAllIsEveryDataCell) {
  // Starts away from the corner, to show that the current cell moves to (1, 1).
  current(2, 3);
  for (const GridOutcome& outcome : {model.selectAll(), model.gridKey(GridKey::SelectAll, {})}) {
    EXPECT_TRUE(outcome.consumed);
    EXPECT_TRUE(outcome.showSelection);
    EXPECT_EQ((CellPos{grid().row(), grid().col()}), (CellPos{1, 1}));
    EXPECT_EQ(block(), (CellBlock{1, 1, 3, 5}));
  }
}

TEST(GridToolTips, BoundedTextsBreakAtBlanksAndKeepShortTextsWhole) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Two of these words and a blank make 101 characters, too many for a line of 80, so the break
  // falls on the blank after the 50th character.
  const std::string word(50, 'w');
  // Texts of exactly the bound and one more: the bound is 1,000 characters, the ellipsis one of them.
  std::string full;
  // Twelve full lines are 960 characters, which leaves 40 of the 1,000 for the last line. A cut
  // text has 39 letters and the ellipsis there. The line breaks put in do not count towards the
  // bound.
  for (int line = 0; line < 12; ++line) full += std::string(80, 'z') + "\n";
  std::string cyrillic, cyrillicLine;
  // Each "ж" is two bytes in UTF-8. The 100 letters break after 80 of them, not after 80 bytes,
  // and the 20 left over are the 40 bytes that the expected text takes with substr.
  for (int i = 0; i < 100; ++i) cyrillic += "ж";
  for (int i = 0; i < 80; ++i) cyrillicLine += "ж";
  const Case cases[] = {
      {"exactly the bound: whole", std::string(1000, 'z'), full + std::string(40, 'z')},
      {"one past the bound: cut", std::string(1001, 'z'), full + std::string(39, 'z') + "…"},
      {"short", "a = 1", "a = 1"},
      {"broken at the last blank", word + " " + word, word + "\n" + word},
      {"a long word broken inside", std::string(100, 'z'), std::string(80, 'z') + "\n" + std::string(20, 'z')},
      {"characters, not bytes", cyrillic, cyrillicLine + "\n" + cyrillic.substr(0, 40)},
      {"blanks after the break dropped", std::string(80, 'z') + "   " + word, std::string(80, 'z') + "\n" + word},
  };
  for (const Case& c : cases) EXPECT_EQ(boundedToolTip(c.text), c.expected) << c.name;
}

TEST_F(GridInteractionTest, TheFixedCellsShowTheProgramsTextsTheOthersTheProjects) {
  // The same byte goes into a fixed cell and a data cell, so that only the choice of code page can
  // make them read differently.
  grid().setTextMatrix(2, 0, "\xC8");  // И in Windows-1251, È in Windows-1252
  grid().setTextMatrix(2, 3, "\xC8");
  EXPECT_EQ(shownCellText(grid(), kWindows1252, 0, 3), "FROM");
  // Column 0 is read as Windows-1251 although the page passed in is Windows-1252; only data cells
  // follow the project's page.
  EXPECT_EQ(shownCellText(grid(), kWindows1252, 2, 0), "И");
  EXPECT_EQ(shownCellText(grid(), kWindows1252, 2, 3), "È");
}

}  // namespace
}  // namespace tamrel::presentation
