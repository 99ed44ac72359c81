// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL grid as a user works it: an edit lands in the object where it was typed whatever
// the user does next, long cells survive the editor, the block the user sees is the block
// the commands use, the fixed header stays while the rows scroll, the keyboard stays in the
// grid, and a cut-off cell explains itself.
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include <functional>

#include "GridDelegate.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

// Object k: SELECT "x k", FROM "x tk", WHERE "x = k" (or the given WHERE), connect "x dsn".
std::string sqlObject(int k, const std::string& where = {}) {
  const std::string n = std::to_string(k);
  return "(SQLTbl." + n + "\r\n\tName:\t\"T" + n + "\"\r\n\tQuery:\t\"SELECT x " + n + " FROM x t" + n + " WHERE " +
         (where.empty() ? "x = " + n : where) + "\"\r\n\tConnect:\t\"x dsn\"\r\n)\r\n\r\n";
}

std::string sqlProject(int count) {
  std::string bytes = "/3.2\r\n\r\n";
  for (int k = 1; k <= count; ++k) bytes += sqlObject(k);
  return bytes;
}

// The Query line of the object "(SQLTbl.k" in a project text.
std::string queryOf(const std::string& project, int k) {
  const std::size_t object = project.find("(SQLTbl." + std::to_string(k) + "\r\n");
  if (object == std::string::npos) return "(no object)";
  const std::size_t query = project.find("\tQuery:\t", object);
  return project.substr(query, project.find("\r\n", query) - query);
}

// A project written into a temporary directory and opened on the SQL tab.
struct GridOnDisk {
  TempDir dir;
  std::string path;
  SqlWindow win;
  explicit GridOnDisk(const std::string& bytes) : path(dir.write("p.apr", bytes)), win(path) {}

  int rowOf(int object) {
    for (int r = 1; r < win.grid->model()->rowCount(); ++r)
      if (win.cell(r, 1) == QString::number(object)) return r;
    return -1;
  }
  QPoint centre(int r, int c) { return win.centre(r, c); }
  void doubleClick(int r, int c) { win.doubleClick(r, c); }
  void doubleClickHeader(int c) { win.doubleClick(0, c); }
  void clickTab(int tab) {
    QTabBar* bar = win.get<QTabWidget>("SSTab1")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    win.settle();
  }
  void save() {
    win.prompter.answers = {Answer::Yes};  // "Сохранить изменения?"
    win.click("CmdSave");
  }
};

TEST(WindowSqlEditor, TypedTextLandsInItsOwnObjectWhateverComesNext) {
  struct Case {
    const char* name;
    std::function<void(GridOnDisk&)> next;  // what the user does with the editor still open
  };
  const Case cases[] = {
      {"the main tab, then save", [](GridOnDisk& g) { g.clickTab(0); g.save(); }},
      {"save", [](GridOnDisk& g) { g.save(); }},
      {"the ascending sort button, then save", [](GridOnDisk& g) { g.win.click("CmdSortSQL_0"); g.save(); }},
      {"a header double-click, then save", [](GridOnDisk& g) { g.doubleClickHeader(1); g.save(); }},
      {"save as", [](GridOnDisk& g) { g.win.dialog.choices = {g.path}; g.win.prompter.answers = {Answer::Yes}; g.win.click("CmdSaveAs"); }},
  };
  const std::string original = sqlProject(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridOnDisk g(original);
    // Object 12 is not in row 12: the rows are in descending order of their numbers.
    g.win.select(1, 1);
    g.win.click("CmdSortSQL_1");
    const int row = g.rowOf(12);
    ASSERT_EQ(row, 9);
    g.doubleClick(row, 3);
    ASSERT_TRUE(g.win.editor->isVisible());
    QTest::keyClicks(g.win.editor, "edited");
    c.next(g);
    EXPECT_TRUE(g.win.editor->isHidden());
    const std::string saved = g.dir.read("p.apr");
    EXPECT_EQ(queryOf(saved, 12), "\tQuery:\t\"SELECT x 12 FROM edited WHERE x = 12\"");
    for (int k = 1; k <= 20; ++k) {
      if (k == 12) continue;
      EXPECT_EQ(queryOf(saved, k), queryOf(original, k)) << "object " << k;
    }

    // Back on the SQL tab no editor waits over another object's row for an Enter.
    g.clickTab(1);
    g.win.grid->setFocus();
    QTest::keyClick(g.win.grid, Qt::Key_Return);
    g.save();
    EXPECT_EQ(g.dir.read("p.apr"), saved);
  }
}

TEST(WindowSqlEditor, ReloadingClosesTheEditorAndNothingWritesLater) {
  GridOnDisk g(sqlProject(3));
  g.doubleClick(2, 3);
  QTest::keyClicks(g.win.editor, "edited");
  g.win.click("CmdLoadSQL");
  EXPECT_TRUE(g.win.editor->isHidden());
  EXPECT_EQ(g.win.cell(2, 3), q("x t2")) << "the grid is the file's again";
  g.win.grid->setFocus();
  QTest::keyClick(g.win.grid, Qt::Key_Return);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.win.cell(r, 3), q("x t") + QString::number(r));
}

TEST(WindowSqlEditor, ACellLongerThanTheBoxesLimitSurvivesTheEditor) {
  const std::string where = "x = '" + std::string(40000 - 6, 'a') + "'";
  ASSERT_EQ(where.size(), 40000u);
  GridOnDisk g("/3.2\r\n\r\n" + sqlObject(1, where));
  ASSERT_EQ(g.win.w.workspace().grid.textMatrix(1, 4), where);
  g.doubleClick(1, 4);
  ASSERT_TRUE(g.win.editor->isVisible());
  EXPECT_EQ(g.win.editor->text().size(), 40000);
  QTest::keyClick(g.win.editor, Qt::Key_Return);
  EXPECT_EQ(g.win.w.workspace().grid.textMatrix(1, 4), where);
}

TEST(WindowSqlEditor, AColumnZeroDoubleClickOpensNoEditorAndChangesNothing) {
  GridOnDisk g(sqlProject(3));
  g.win.select(2, 3);
  const Grid& grid = g.win.w.workspace().grid;
  QHeaderView* column0 = g.win.grid->verticalHeader();
  ASSERT_TRUE(column0->isVisible());
  const QPoint at(column0->width() / 2, column0->sectionViewportPosition(1) + column0->sectionSize(1) / 2);
  QTest::mouseClick(column0->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(column0->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(column0->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(g.win.editor->isHidden());
  EXPECT_EQ(grid.row(), 2);
  EXPECT_EQ(grid.col(), 3);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.win.cell(r, 1), QString::number(r)) << "no sort either";
}

// The cells are the project's texts, read in its code page; the header row and column 0 are
// the grid's own, never current, selected or edited.
TEST(WindowSqlCells, CellsReadInTheProjectsCodePageAndTheFixedCellsTakeNoPart) {
  GridOnDisk g("/3.2\r\n\r\n(SQLTbl.1\r\n\tQuery:\t\"SELECT name FROM Stra\xDF" "en WHERE ort = 'M\xFC" "nchen'\"\r\n"
               "\tConnect:\t\"dsn=Gr\xF6\xDF" "e\"\r\n)\r\n");
  EXPECT_EQ(g.win.cell(1, 3), q("StraЯen")) << "Windows-1251 until another code page is chosen";
  g.win.w.setCodePage(kWindows1252);
  g.win.settle();
  EXPECT_EQ(g.win.cell(1, 2), q("name"));
  EXPECT_EQ(g.win.cell(1, 3), q("Straßen"));
  EXPECT_EQ(g.win.cell(1, 4), q("ort = 'München'"));
  EXPECT_EQ(g.win.cell(1, 5), q("dsn=Größe"));
  QAbstractItemModel* model = g.win.grid->model();
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 0; c < model->columnCount(); ++c) {
      const Qt::ItemFlags expected = r == 0 || c == 0 ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      EXPECT_EQ(model->flags(g.win.index(r, c)), expected) << r << "," << c;
    }
  EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
}

// ---- the selected block

struct Block {
  int top, bottom, left, right;
};

// Every data cell of columns 2 to 5 after replacing "x" by "y": changed exactly inside the block.
void expectReplacedInside(GridOnDisk& g, const Block& b) {
  g.win.get<QLineEdit>("TxtOldSQL")->setText(q("x"));
  g.win.get<QLineEdit>("TxtNewSQL")->setText(q("y"));
  g.win.click("CmdReplaceSQL");
  for (int r = 1; r <= 5; ++r)
    for (int c = 2; c <= 5; ++c) {
      const bool inside = r >= b.top && r <= b.bottom && c >= b.left && c <= b.right;
      EXPECT_EQ(g.win.cell(r, c).startsWith(q("y")), inside) << "cell " << r << "," << c;
    }
}

void expectBlock(const Grid& grid, const Block& b) {
  EXPECT_EQ(std::min(grid.row(), grid.rowSel()), b.top);
  EXPECT_EQ(std::max(grid.row(), grid.rowSel()), b.bottom);
  EXPECT_EQ(std::min(grid.col(), grid.colSel()), b.left);
  EXPECT_EQ(std::max(grid.col(), grid.colSel()), b.right);
}

TEST(WindowSqlSelection, AMouseDragFromAnyCornerIsTheBlock) {
  struct Case {
    const char* name;
    int fromRow, fromCol, toRow, toCol;
  };
  const Case cases[] = {{"top left to bottom right", 2, 2, 4, 4},
                        {"bottom right to top left", 4, 4, 2, 2},
                        {"top right to bottom left", 2, 4, 4, 2},
                        {"bottom left to top right", 4, 2, 2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridOnDisk g(sqlProject(5));
    QWidget* cells = g.win.grid->viewport();
    QTest::mousePress(cells, Qt::LeftButton, {}, g.centre(c.fromRow, c.fromCol));
    QTest::mouseMove(cells, g.centre((c.fromRow + c.toRow) / 2, c.toCol));
    QTest::mouseMove(cells, g.centre(c.toRow, c.toCol));
    QTest::mouseRelease(cells, Qt::LeftButton, {}, g.centre(c.toRow, c.toCol));
    const Grid& grid = g.win.w.workspace().grid;
    EXPECT_EQ(grid.row(), c.toRow) << "the current cell is where the drag ended";
    EXPECT_EQ(grid.col(), c.toCol);
    expectBlock(grid, {2, 4, 2, 4});
    expectReplacedInside(g, {2, 4, 2, 4});
  }
}

TEST(WindowSqlSelection, ShiftAndTheArrowsGrowTheBlockEitherWay) {
  struct Case {
    const char* name;
    int startRow, startCol;
    Qt::Key vertical, horizontal;
  };
  const Case cases[] = {{"down and right", 2, 2, Qt::Key_Down, Qt::Key_Right},
                        {"up and left", 4, 4, Qt::Key_Up, Qt::Key_Left},
                        {"up and right", 4, 2, Qt::Key_Up, Qt::Key_Right}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridOnDisk g(sqlProject(5));
    QTest::mouseClick(g.win.grid->viewport(), Qt::LeftButton, {}, g.centre(c.startRow, c.startCol));
    for (int i = 0; i < 2; ++i) {
      QTest::keyClick(g.win.grid, c.vertical, Qt::ShiftModifier);
      QTest::keyClick(g.win.grid, c.horizontal, Qt::ShiftModifier);
    }
    expectBlock(g.win.w.workspace().grid, {2, 4, 2, 4});
    expectReplacedInside(g, {2, 4, 2, 4});
  }
}

TEST(WindowSqlSelection, SelectAllIsTheWholeGridForReplaceAndSort) {
  GridOnDisk g(sqlProject(5));
  g.win.select(3, 3);
  QTest::keyClick(g.win.grid, Qt::Key_A, Qt::ControlModifier);
  const Grid& grid = g.win.w.workspace().grid;
  expectBlock(grid, {1, 5, 1, 5});
  EXPECT_EQ(g.win.grid->selectionModel()->selectedIndexes().size(), 25) << "what the user sees selected";
  expectReplacedInside(g, {1, 5, 2, 5});
  EXPECT_EQ(g.win.cell(0, 2), q("SELECT")) << "the header row keeps its texts";

  QTest::keyClick(g.win.grid, Qt::Key_A, Qt::ControlModifier);
  g.win.click("CmdSortSQL_1");
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(g.win.cell(r, 1), QString::number(6 - r)) << "row " << r;
  EXPECT_EQ(g.win.cell(0, 2), q("SELECT")) << "the header row stays on top";
}

// ---- the fixed header, the keyboard, the editor that follows its cell

TEST(WindowSqlScrolling, TheHeaderRowAndColumnZeroStayWhileTheRowsScroll) {
  GridOnDisk g(sqlProject(40));
  QTableView* view = g.win.grid;
  const Grid& grid = g.win.w.workspace().grid;
  EXPECT_EQ(grid.colWidth(0), 267);
  EXPECT_EQ(view->verticalHeader()->width(), g.win.w.twips().xPixels(267));
  const QRect headerStrip(QPoint(0, 0), view->horizontalHeader()->geometry().bottomRight());
  const QImage before = view->grab().toImage();
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  g.win.settle();
  ASSERT_GT(view->verticalScrollBar()->value(), 0) << "40 rows must not fit";
  const QImage after = view->grab().toImage();
  EXPECT_EQ(before.copy(headerStrip), after.copy(headerStrip)) << "the header row is drawn where it was";
  EXPECT_NE(before, after) << "the rows moved";
  EXPECT_GT(view->rowAt(view->viewport()->height() / 2), 20) << "the middle shows later rows";

  QDir().mkpath(QStringLiteral(TAMREL_SCREENSHOT_DIR));
  EXPECT_TRUE(g.win.w.grab().save(QStringLiteral(TAMREL_SCREENSHOT_DIR "/tamrel-sql-scrolled.png")));
}

TEST(WindowSqlKeyboard, EnterEscapeAndTabLeaveTheKeyboardInTheGrid) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab}) {
    SCOPED_TRACE(QTest::toString(key));
    GridOnDisk g(sqlProject(3));
    g.doubleClick(2, 3);
    ASSERT_EQ(QApplication::focusWidget(), g.win.editor);
    QTest::keyClicks(g.win.editor, "typed");
    QTest::keyClick(g.win.editor, key);
    EXPECT_TRUE(g.win.editor->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), g.win.grid);
    EXPECT_EQ(g.win.cell(2, 3), key == Qt::Key_Escape ? q("x t2") : q("typed"));
    // The arrows now move in the grid, not between the tabs.
    QTest::keyClick(g.win.grid, Qt::Key_Left);
    EXPECT_EQ(g.win.get<QTabWidget>("SSTab1")->currentIndex(), 1);
  }
}

TEST(WindowSqlKeyboard, TabWalksTheCellsAndThenLeavesTheGrid) {
  GridOnDisk g(sqlProject(2));
  g.win.select(2, 4);
  QTest::keyClick(g.win.grid, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), g.win.grid);
  EXPECT_EQ(g.win.grid->currentIndex(), g.win.index(2, 5));
  QTest::keyClick(g.win.grid, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), g.win.get<QWidget>("TxtOldSQL")) << "past the last cell";
  g.win.grid->setFocus();
  g.win.select(1, 1);
  QTest::keyClick(g.win.grid, Qt::Key_Backtab);
  EXPECT_NE(QApplication::focusWidget(), g.win.grid) << "before the first cell";
}

TEST(WindowSqlScrolling, TheEditorFollowsItsCellAndClosesKeepingTheTextWhenItScrollsAway) {
  GridOnDisk g(sqlProject(40));
  QTableView* view = g.win.grid;
  g.doubleClick(3, 3);
  ASSERT_TRUE(g.win.editor->isVisible());
  QTest::keyClicks(g.win.editor, "typed");
  auto editorOverCell = [&] {
    const QRect cell = view->visualRect(g.win.index(3, 3));
    return QRect(view->viewport()->mapTo(g.win.editor->parentWidget(), cell.topLeft()), cell.size());
  };
  EXPECT_EQ(g.win.editor->geometry(), editorOverCell());
  view->verticalScrollBar()->setValue(1);
  g.win.settle();
  EXPECT_TRUE(g.win.editor->isVisible());
  EXPECT_EQ(g.win.editor->geometry(), editorOverCell()) << "moved up with its row";
  view->verticalScrollBar()->setValue(20);
  g.win.settle();
  EXPECT_TRUE(g.win.editor->isHidden());
  EXPECT_EQ(g.win.cell(3, 3), q("typed"));
}

// ---- tooltips

bool showsToolTip(GridOnDisk& g, int r, int c, QString* shown) {
  QToolTip::hideText();
  g.win.settle();
  QWidget* cells = g.win.grid->viewport();
  const QPoint at = g.centre(r, c);
  QHelpEvent help(QEvent::ToolTip, at, cells->mapToGlobal(at));
  QApplication::sendEvent(cells, &help);
  *shown = QToolTip::text();
  return QToolTip::isVisible();
}

TEST(WindowSqlToolTips, OnlyACutOffCellShowsItsTextAndThatBounded) {
  const std::string narrow(31, 'i');  // longer than 30 characters and still fits its column
  const std::string where = "x = 1 AND " + std::string(40000, 'b');
  GridOnDisk g("/3.2\r\n\r\n(SQLTbl.1\r\n\tQuery:\t\"SELECT " + narrow + " FROM x WHERE " + where +
               "\"\r\n\tConnect:\t\"x dsn\"\r\n)\r\n");
  QString shown;
  EXPECT_FALSE(showsToolTip(g, 1, 2, &shown)) << shown.toStdString();
  EXPECT_FALSE(showsToolTip(g, 1, 5, &shown)) << "a short text";
  ASSERT_TRUE(showsToolTip(g, 1, 4, &shown));
  // 1,000 characters, the last of them the ellipsis: "x = 1 AND" broken at its blank, then
  // twelve lines of 80 "b", then 29 "b" and the ellipsis.
  QString expected = q("x = 1 AND");
  for (int line = 0; line < 12; ++line) expected += q("\n") + QString(80, QLatin1Char('b'));
  expected += q("\n") + QString(29, QLatin1Char('b')) + QChar(0x2026);
  EXPECT_EQ(shown, expected);
}

// The room a cell gives its text: the column less its grid line and the style's margin on
// either side (Fusion: 1 + 2 px, so 7 px in all), the room in which the view itself draws the
// text whole. A text exactly as wide fits; one pixel less room cuts it off.
TEST(WindowSqlToolTips, ATextOnePixelTooWideForItsRoomIsCutOff) {
  GridOnDisk g("/3.2\r\n\r\n(SQLTbl.1\r\n\tQuery:\t\"SELECT abcdefghij FROM x WHERE y\"\r\n\tConnect:\t\"x dsn\"\r\n)\r\n");
  QTableView* view = g.win.grid;
  ASSERT_EQ(view->style()->name(), q("fusion"));
  const int advance = view->fontMetrics().horizontalAdvance(q("abcdefghij"));
  QString shown;
  view->setColumnWidth(2, advance + 7);
  g.win.settle();
  EXPECT_FALSE(showsToolTip(g, 1, 2, &shown)) << "fits exactly: " << shown.toStdString();
  view->setColumnWidth(2, advance + 6);
  g.win.settle();
  ASSERT_TRUE(showsToolTip(g, 1, 2, &shown)) << "one pixel too wide";
  EXPECT_EQ(shown, q("abcdefghij"));
}

}  // namespace
}  // namespace tamrel::test
