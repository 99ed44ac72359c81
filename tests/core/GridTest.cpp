// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's cell store: addressing, the current cell and selection, rows added and removed,
// and the sort modes.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "sql/Grid.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

using test::cp;

// A grid whose data rows hold the given texts of columns 1 and 2 (the others stay empty).
Grid gridOf(const std::vector<std::pair<std::string, std::string>>& rows) {
  Grid g;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == 0) {
      g.setTextMatrix(1, 1, rows[i].first);
      g.setTextMatrix(1, 2, rows[i].second);
    } else {
      g.addItem("\t" + rows[i].first + "\t" + rows[i].second);
    }
  }
  return g;
}

std::vector<std::string> column(const Grid& g, int c) {
  std::vector<std::string> v;
  for (int r = 1; r < g.rows(); ++r) v.push_back(g.textMatrix(r, c));
  return v;
}

using Texts = std::vector<std::string>;

TEST(Grid, StartsAsDesignedAndAddressesCellsBothWays) {
  Grid g;
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cols(), 6);
  g.setTextMatrix(1, 4, "x");
  EXPECT_EQ(g.textArray(1 * 6 + 4), "x");
  g.setTextArray(5, "header");
  EXPECT_EQ(g.textMatrix(0, 5), "header");
  EXPECT_THROW(g.textMatrix(2, 0), Failure);
  EXPECT_THROW(g.textMatrix(0, 6), Failure);
  EXPECT_THROW(g.setTextArray(12, "x"), Failure);
  EXPECT_THROW(g.setRow(2), Failure);
  EXPECT_THROW(g.setColWidth(-1, 10), Failure);
}

TEST(Grid, WritingRowOrColMakesTheCellCurrentAndShrinksTheSelection) {
  Grid g;
  for (int i = 0; i < 4; ++i) g.addItem("");
  g.setRow(1);
  g.setCol(2);
  g.setRowSel(4);
  g.setColSel(5);
  EXPECT_EQ(g.rowSel(), 4);
  EXPECT_EQ(g.colSel(), 5);
  g.setRow(3);
  EXPECT_EQ(g.row(), 3);
  EXPECT_EQ(g.rowSel(), 3);
  EXPECT_EQ(g.col(), 2);
  EXPECT_EQ(g.colSel(), 2);
  g.setRowSel(5);
  g.setColSel(4);
  g.setCol(1);
  EXPECT_EQ(g.col(), 1);
  EXPECT_EQ(g.colSel(), 1);
  EXPECT_EQ(g.rowSel(), 3);
  g.setTextMatrix(3, 1, "current");
  EXPECT_EQ(g.text(), "current");
}

TEST(Grid, AddItemCutsAtTabsClearErasesAndRemoveItemDeletes) {
  Grid g;
  g.addItem("a\tb\t\tc");
  g.addItem("0\t1\t2\t3\t4\t5\textra");
  g.addItem("");
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ((Texts{g.textMatrix(2, 0), g.textMatrix(2, 1), g.textMatrix(2, 2), g.textMatrix(2, 3), g.textMatrix(2, 4)}),
            (Texts{"a", "b", "", "c", ""}));
  EXPECT_EQ(g.textMatrix(3, 5), "5");
  EXPECT_EQ(g.textMatrix(4, 0), "");

  g.setRow(4);
  g.removeItem(2);
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.textMatrix(2, 5), "5");
  EXPECT_EQ(g.row(), 3) << "the current row stays inside the grid";
  EXPECT_THROW(g.removeItem(0), Failure) << "the header row stays";

  g.setTextMatrix(0, 2, "SELECT");
  const unsigned long before = g.revision;
  g.clear();
  EXPECT_GT(g.revision, before);
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cols(), 6);
  for (int i = 0; i < g.rows() * g.cols(); ++i) EXPECT_EQ(g.textArray(i), "") << i;
}

TEST(Grid, GenericSortComparesNumbersAsNumbersAndTextsByCodePoints) {
  // 10 after 9 as numbers; a text among numbers compares as text ("10" < "9" < "a"), so the
  // order is the stable result of a comparison that mixes both.
  Grid g = gridOf({{"1", "9"}, {"2", "10"}, {"3", cp("Яблоко")}, {"4", "b"}, {"5", "B"}, {"6", "-2.5"},
                   {"7", cp("ёж")}, {"8", cp("Ёж")}});
  g.setRow(1);
  g.setCol(2);
  g.sort(1, kWindows1251);
  EXPECT_EQ(column(g, 1), (Texts{"6", "1", "2", "5", "4", "8", "3", "7"}));
  EXPECT_EQ(g.textMatrix(0, 2), "") << "the header stays";
  g.sort(2, kWindows1251);
  EXPECT_EQ(column(g, 1), (Texts{"7", "3", "8", "4", "5", "2", "1", "6"}));
}

TEST(Grid, NumericSortOrdersByValueAndTextsCountAsZero) {
  Grid g = gridOf({{"10", "a"}, {"9", "b"}, {"x", "c"}, {"-1", "d"}, {"1e1", "e"}, {"", "f"}, {"2.5", "g"}});
  g.setRow(1);
  g.setCol(1);
  g.sort(3, kWindows1251);
  EXPECT_EQ(column(g, 2), (Texts{"d", "c", "f", "g", "b", "a", "e"})) << "equal keys keep their order";
  g.sort(4, kWindows1251);
  EXPECT_EQ(column(g, 2), (Texts{"a", "e", "b", "g", "c", "f", "d"}));
}

TEST(Grid, SortsOnlyTheSelectedRowsOnTheSelectedColumnsLeftmostFirst) {
  struct Case {
    const char* name;
    int row, rowSel, col, colSel, mode;
    Texts order;  // column 1 afterwards
  };
  // Column 2 holds group letters, column 3 numbers within the groups.
  const std::vector<Case> cases = {
      {"rows 2 to 4 only", 2, 4, 3, 3, 3, {"1", "4", "3", "2", "5"}},
      {"selection corner above the current row", 4, 2, 3, 3, 3, {"1", "4", "3", "2", "5"}},
      {"one row selected sorts all data rows", 3, 3, 3, 3, 3, {"5", "4", "3", "2", "1"}},
      {"two key columns, leftmost first", 1, 1, 2, 3, 1, {"4", "2", "5", "3", "1"}},
      {"key columns given right to left", 1, 1, 3, 2, 1, {"4", "2", "5", "3", "1"}},
      {"two key columns descending", 1, 1, 2, 3, 2, {"1", "3", "5", "2", "4"}},
  };
  for (const auto& c : cases) {
    Grid g;
    g.setTextMatrix(1, 1, "1");
    g.setTextMatrix(1, 2, "b");
    g.setTextMatrix(1, 3, "50");
    g.addItem("\t2\ta\t40");
    g.addItem("\t3\tb\t30");
    g.addItem("\t4\ta\t20");
    g.addItem("\t5\tb\t10");
    g.setRow(c.row);
    g.setCol(c.col);
    g.setRowSel(c.rowSel);
    g.setColSel(c.colSel);
    g.sort(c.mode, kWindows1251);
    EXPECT_EQ(column(g, 1), c.order) << c.name;
    // Whole rows move: every row still carries its own cells.
    for (int r = 1; r < g.rows(); ++r) {
      const int n = std::stoi(g.textMatrix(r, 1));
      EXPECT_EQ(g.textMatrix(r, 3), std::to_string(60 - 10 * n)) << c.name;
    }
  }
}

TEST(Grid, AscendingAfterDescendingRestoresFileOrderOnTheSequenceNumbers) {
  Grid g;
  g.setTextMatrix(1, 1, "1");
  for (int n = 2; n <= 12; ++n) g.addItem("\t" + std::to_string(n) + "\tq" + std::to_string(n % 4));
  g.setRow(1);
  g.setCol(2);
  g.sort(2, kWindows1251);
  g.setCol(1);
  g.setColSel(1);
  g.sort(3, kWindows1251);
  std::vector<std::string> expected;
  for (int n = 1; n <= 12; ++n) expected.push_back(std::to_string(n));
  EXPECT_EQ(column(g, 1), expected);
}

// Every sort mode keeps rows of equal keys in the order they stood in, on enough rows that an
// unstable sort (std::sort switches from insertion sort past 16 elements) would mix them.
TEST(Grid, EverySortModeIsStableOnManyRows) {
  constexpr int kRows = 200;
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    Grid g;
    g.setTextMatrix(1, 1, "1");
    g.setTextMatrix(1, 2, "k0");
    for (int n = 2; n <= kRows; ++n) g.addItem("\t" + std::to_string(n) + "\tk" + std::to_string(n % 3));
    g.setRow(1);
    g.setCol(2);
    g.sort(mode, kWindows1251);
    // The numeric modes read every key as 0, so the whole grid is one run of equal keys.
    for (int r = 2; r < g.rows(); ++r) {
      const bool sameKey = mode >= 3 || g.textMatrix(r, 2) == g.textMatrix(r - 1, 2);
      if (sameKey) {
        EXPECT_LT(std::stoi(g.textMatrix(r - 1, 1)), std::stoi(g.textMatrix(r, 1))) << "row " << r;
      }
    }
    EXPECT_EQ(g.textMatrix(0, 2), "") << "the header row stays";
  }
}

}  // namespace
}  // namespace tamrel
