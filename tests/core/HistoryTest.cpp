// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the commands that change the path table and the SQL grid, the saved
// state through saves and undos, and the counts a replacement reports.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "FileSnapshot.h"
#include "Scripted.h"
#include "project/ProjectWriter.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

const std::string kProject =
    "(FN.1\r\n\tPath:\t\"data/roads.shp\"\r\n)\r\n"
    "(FN.2\r\n\tPath:\t\"data\\roads.dbf\"\r\n)\r\n"
    "(FN.3\r\n\tPath:\t\"data/lakes.shp\"\r\n)\r\n"
    "(FN.4\r\n\tPath:\t\"other/rivers.shp\"\r\n)\r\n"
    "(SQLTbl.5\r\n\tQuery:\t\"SELECT b FROM beta WHERE x = 1\"\r\n\tConnect:\t\"dsn=one\"\r\n)\r\n"
    "(SQLTbl.6\r\n\tQuery:\t\"SELECT a FROM alpha\"\r\n\tConnect:\t\"dsn=two\"\r\n)\r\n";

// The table in its order, "*" after a changed entry.
std::string table(const PathTable& p) {
  std::string out;
  for (const PathEntry& e : p.entries) out += e.path + (e.changed ? "*" : "") + "\n";
  return out;
}

// The grid's data rows, columns 1 to 5 joined by "|".
std::string cells(const Grid& g) {
  std::string out;
  for (int r = 1; r < g.rows(); ++r) {
    for (int c = 1; c < g.cols(); ++c) out += g.textMatrix(r, c) + (c + 1 < g.cols() ? "|" : "\n");
  }
  return out;
}

// The texts of the tree's nodes, in the order they were added.
std::string treeTexts(const Tree& t) {
  std::string out;
  for (int i = 2; i <= t.count(); ++i) out += t.node(i).text + " ";
  return out;
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("data/roads.shp", "shp");
    dir.write("data/roads.dbf", "dbf");
    dir.write("other/rivers.shp", "shp");
    project = dir.write("p.apr", kProject);
    ASSERT_TRUE(h.ws.openSequence(project, true));
    opened = table(h.ws.paths);
    openedCells = cells(h.ws.grid);
  }
  // Selects the directory node of that text and replaces it by the new path.
  void replaceDirectory(const std::string& dirText, const std::string& newPath, bool copy = false) {
    const Tree& t = h.ws.tree;
    int node = 0;
    for (int i = 1; i <= t.count(); ++i)
      if (t.node(i).key[0] == 'd' && t.node(i).text == dirText) node = i;
    ASSERT_NE(node, 0) << dirText;
    h.ws.replace(test::nodeRequest(h.ws, node, newPath, wholeProject, {copy, false}));
  }
  void editCell(int row, int col, const std::string& text) { h.ws.editSqlCell(row, col, text); }

  TempDir dir;
  Harness h;
  bool wholeProject = false;  // "Во всем проекте" ticked
  std::string project, opened, openedCells;
};

TEST_F(HistoryTest, AReplacementIsUndoneAndRedoneWithItsTree) {
  EXPECT_FALSE(h.ws.canUndo());
  EXPECT_FALSE(h.ws.canRedo());
  replaceDirectory("data/", "moved/");
  const std::string replaced = table(h.ws.paths);
  EXPECT_EQ(replaced, "moved/lakes.shp*\nmoved/roads.dbf*\nmoved/roads.shp*\nother/rivers.shp\n");
  const std::string replacedTree = treeTexts(h.ws.tree);
  ASSERT_TRUE(h.ws.canUndo());

  const HistoryStep* undone = h.ws.undo();
  ASSERT_NE(undone, nullptr);
  EXPECT_EQ(undone->kind, CommandKind::Replace);
  EXPECT_EQ(table(h.ws.paths), opened);
  EXPECT_EQ(treeTexts(h.ws.tree), "data/ lakes.shp roads.dbf roads.shp other/ rivers.shp ");
  EXPECT_EQ(h.ws.tree.selected, 1) << "the rebuilt tree has its root selected";
  EXPECT_FALSE(h.ws.canUndo());
  EXPECT_TRUE(h.ws.canRedo());
  EXPECT_EQ(h.ws.undo(), nullptr) << "nothing before the opened project";

  ASSERT_NE(h.ws.redo(), nullptr);
  EXPECT_EQ(table(h.ws.paths), replaced);
  EXPECT_EQ(treeTexts(h.ws.tree), replacedTree);
  EXPECT_EQ(h.ws.redo(), nullptr);
  EXPECT_TRUE(h.prompter.asked.empty());
}

TEST_F(HistoryTest, EverySqlCommandIsUndoneAloneAndLeavesTheTree) {
  struct Case {
    const char* name;
    void (*command)(Workspace&);
    CommandKind kind;
  };
  const Case cases[] = {
      {"cell edit",
       [](Workspace& ws) { ws.editSqlCell(2, 3, "gamma"); },
       CommandKind::SqlEdit},
      {"find and replace over a block",
       [](Workspace& ws) {
         ws.grid.setRow(1);
         ws.grid.setCol(2);
         ws.grid.setRowSel(2);
         ws.grid.setColSel(5);
         ws.replaceSql({"dsn=", "DSN:", SqlReplaceRequest::selectedBlock(ws.grid)});
       },
       CommandKind::SqlReplace},
      {"descending sort button",
       [](Workspace& ws) {
         ws.grid.setRow(1);
         ws.grid.setCol(1);
         ws.sortSQL(1);
       },
       CommandKind::SqlSort},
      {"ascending sort of FROM from the header row",
       [](Workspace& ws) {
         ws.grid.setRow(0);
         ws.grid.setCol(3);
         ws.sortSQL(0);
       },
       CommandKind::SqlSort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned long treeRevision = h.ws.tree.revision;
    c.command(h.ws);
    ASSERT_NE(cells(h.ws.grid), openedCells) << "the command changed the grid";
    EXPECT_TRUE(h.ws.modified());
    const HistoryStep* undone = h.ws.undo();
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->kind, c.kind);
    EXPECT_EQ(cells(h.ws.grid), openedCells);
    EXPECT_EQ(table(h.ws.paths), opened);
    EXPECT_EQ(h.ws.tree.revision, treeRevision) << "an SQL step does not rebuild the tree";
    EXPECT_FALSE(h.ws.modified());
    EXPECT_FALSE(h.ws.canUndo());
  }
}

TEST_F(HistoryTest, StepsGoBackToTheOpenedProjectInOrder) {
  replaceDirectory("data/", "moved/");
  const std::string first = table(h.ws.paths);
  editCell(1, 2, "z");
  const std::string edited = cells(h.ws.grid);
  replaceDirectory("other/", "far/");
  EXPECT_EQ(h.ws.history.states(), 4u);

  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_EQ(table(h.ws.paths), first);
  EXPECT_EQ(cells(h.ws.grid), edited);
  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_EQ(table(h.ws.paths), first);
  EXPECT_EQ(cells(h.ws.grid), openedCells);
  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_EQ(table(h.ws.paths), opened);
  EXPECT_FALSE(h.ws.canUndo());
  EXPECT_FALSE(h.ws.modified());
}

TEST_F(HistoryTest, ACommandThatChangesNothingRecordsNothing) {
  editCell(1, 2, h.ws.grid.textMatrix(1, 2));  // the same text
  h.ws.replaceSql({"nowhere", "", SqlReplaceRequest::selectedBlock(h.ws.grid)});
  h.ws.replace(test::nodeRequest(h.ws, 1, ""));  // the root: a replacement does nothing
  EXPECT_EQ(h.ws.history.states(), 1u);
  EXPECT_FALSE(h.ws.canUndo());
  EXPECT_FALSE(h.ws.modified());
}

TEST_F(HistoryTest, ANewCommandDropsWhatWasUndone) {
  replaceDirectory("data/", "moved/");
  ASSERT_NE(h.ws.undo(), nullptr);
  ASSERT_TRUE(h.ws.canRedo());
  editCell(1, 2, "new");
  EXPECT_FALSE(h.ws.canRedo());
  EXPECT_EQ(h.ws.redo(), nullptr);
  EXPECT_EQ(table(h.ws.paths), opened) << "the undone replacement is gone";
  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_EQ(cells(h.ws.grid), openedCells);
}

TEST_F(HistoryTest, ModifiedFollowsTheSavedStateThroughSavesAndUndos) {
  EXPECT_FALSE(h.ws.modified());
  replaceDirectory("data/", "moved/");
  EXPECT_TRUE(h.ws.modified());
  h.prompter.answers = {Answer::Yes};
  h.ws.save();
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  ASSERT_NE(dir.read("p.apr").find("moved/roads.shp"), std::string::npos) << "the save wrote the replacement";
  EXPECT_FALSE(h.ws.modified());

  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_TRUE(h.ws.modified()) << "the file holds the replacement, the table does not";
  ASSERT_NE(h.ws.redo(), nullptr);
  EXPECT_FALSE(h.ws.modified()) << "back at the saved state";

  // The writer leaves the grid in file order; a sort, saved, and undone is a change again.
  h.ws.grid.setRow(1);
  h.ws.grid.setCol(3);
  h.ws.sortSQL(0);
  EXPECT_TRUE(h.ws.modified());
  h.prompter.answers = {Answer::Yes};
  h.ws.save();
  EXPECT_FALSE(h.ws.modified());
  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_TRUE(h.ws.modified());

  // Save As makes the other file's state the saved one.
  const std::string other = dir.dir() + "q.apr";
  h.dialog.choices.push_back(other);
  h.ws.saveAs();
  ASSERT_TRUE(dir.exists("q.apr"));
  EXPECT_FALSE(h.ws.modified());
}

TEST_F(HistoryTest, OpeningStartsANewHistory) {
  replaceDirectory("data/", "moved/");
  editCell(1, 2, "z");
  ASSERT_TRUE(h.ws.canUndo());
  ASSERT_TRUE(h.ws.openSequence(project, true));
  EXPECT_FALSE(h.ws.canUndo());
  EXPECT_FALSE(h.ws.canRedo());
  EXPECT_FALSE(h.ws.modified());
  EXPECT_EQ(h.ws.history.states(), 1u);
}

TEST_F(HistoryTest, AReloadOfTheSqlIsAStepOfItsOwn) {
  editCell(1, 2, "z");
  h.ws.FillSQLGrid();
  EXPECT_EQ(cells(h.ws.grid), openedCells);
  EXPECT_EQ(h.ws.history.states(), 3u);
  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_EQ(h.ws.grid.textMatrix(1, 2), "z") << "the edit the reload dropped comes back";
}

TEST_F(HistoryTest, AReplacementCountsItsChangedEntriesAndTheFilesMissingAtTheNewPlace) {
  // Copying is refused (the new directory is not created), so only the old files exist.
  replaceDirectory("data/", "moved/", true);
  EXPECT_EQ(h.ws.lastReport.changedEntries, 3);
  EXPECT_EQ(h.ws.lastReport.missingAtNewPlace, 3);

  // The directory now exists with one of the files: two of the three are missing there.
  ASSERT_NE(h.ws.undo(), nullptr);
  dir.write("moved/roads.shp", "shp");
  replaceDirectory("data/", "moved/");
  EXPECT_EQ(h.ws.lastReport.changedEntries, 3);
  EXPECT_EQ(h.ws.lastReport.missingAtNewPlace, 2);

  // Entries outside the replaced text are not counted, though the whole project marks them.
  ASSERT_NE(h.ws.undo(), nullptr);
  wholeProject = true;
  replaceDirectory("other/", "far/");
  EXPECT_EQ(h.ws.lastReport.changedEntries, 1);
  EXPECT_EQ(h.ws.lastReport.missingAtNewPlace, 1);
  EXPECT_EQ(table(h.ws.paths), "data/lakes.shp*\ndata/roads.dbf*\ndata/roads.shp*\nfar/rivers.shp*\n");
}

// A new directory so long that the paths no longer fit the tree: the entries get no node,
// and each of them is a file missing at the new place, not a file found there.
TEST_F(HistoryTest, APathTooLongForTheTreeIsCountedMissingAtTheNewPlace) {
  replaceDirectory("data/", std::string(32767, 'x') + "/");
  ASSERT_FALSE(h.prompter.asked.empty());
  EXPECT_EQ(h.prompter.asked.back().id, MessageId::PathTooLongForTree);
  EXPECT_EQ(h.ws.lastReport.changedEntries, 3);
  EXPECT_EQ(h.ws.lastReport.missingAtNewPlace, 3);
  EXPECT_EQ(h.ws.tree.find("ddata/"), 0) << "the moved entries are not in the tree";
}

// What a replacement counts is what the writer would write differently: a path whose line
// is too long to turn its backslashes keeps them in the table, and the whole project turns
// them without that being a change; a run of paths equal but for case is changed whole.
TEST(ReplacementCounts, OnlyTextsTheWriterWouldChangeAreCountedAndARunOfCaseTwinsIsCountedWhole) {
  // With a history the table before is its present state; without one (the command line)
  // it is read again from the bytes of the file as opened: both count alike.
  for (const bool undoWanted : {true, false}) {
    SCOPED_TRACE(undoWanted ? "with a history" : "without a history");
    TempDir dir;
    const std::string longPath = std::string(32760, 'x') + "\\b.shp";  // 32,768 bytes of its line before the backslash
    const std::string project = dir.write(
        "p.apr", test::projectWithPaths({"data/roads.shp", "DATA/ROADS.SHP", "data\\lakes.shp", longPath, "other\\x.shp"}));
    Harness h;
    h.ws.undoWanted = undoWanted;
    ASSERT_TRUE(h.ws.openSequence(project, true));
    ASSERT_EQ(h.ws.paths.size(), 5u);
    bool keptBackslashes = false;
    for (const PathEntry& e : h.ws.paths.entries) keptBackslashes |= e.path == longPath;
    ASSERT_TRUE(keptBackslashes) << "a line too long to convert keeps its backslashes in the table";
    h.ws.replace(test::nodeRequest(h.ws, h.ws.tree.find("dDATA/"), "moved/", true));
    EXPECT_EQ(h.ws.lastReport.changedEntries, 3) << "the long path's slashes are no change";
    EXPECT_EQ(h.ws.lastReport.missingAtNewPlace, 3) << "nor counted as missing at a new place";
    int moved = 0;
    for (const PathEntry& e : h.ws.paths.entries) moved += e.path.rfind("moved/", 0) == 0;
    EXPECT_EQ(moved, 3) << "both spellings of roads.shp moved";
  }
}

// The table as the reading gives it, and the same read from the file's bytes again: every
// entry's path is held by both alike, and a path changed in one character by neither.
TEST(ReplacementCounts, TheOpenedTableAndItsFileGiveTheSamePaths) {
  std::vector<std::string> texts = {
      test::projectWithPaths({"a\\b.shp", "c/d.shp", "", std::string(32760, 'x') + "\\b.shp"}),
      "(FN.1\r\n\tPath:\tunquoted\r\n)\r\n(FN.2\r\n\tPath:\t\"one\"\r\n)\r\n"};
  for (const auto& real : test::realProjects()) {
    std::ifstream in(real, std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const std::string& text : texts) {
    TempDir dir;
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", text), true));
    const PathsByNumber fromTable(h.ws.paths);
    const PathsByNumber fromFile = PathsByNumber::ofFile(text);
    for (const PathEntry& e : h.ws.paths.entries) {
      if (e.empty) continue;
      EXPECT_TRUE(fromTable.holds(e.number, e.path));
      EXPECT_TRUE(fromFile.holds(e.number, e.path)) << e.path;
      std::string other = e.path + "x";
      EXPECT_FALSE(fromFile.holds(e.number, other));
      EXPECT_FALSE(fromTable.holds(e.number, other));
      if (const auto slash = e.path.find('/'); slash != std::string::npos) {
        other = e.path;
        other[slash] = '\\';
        EXPECT_EQ(fromFile.holds(e.number, other), fromTable.holds(e.number, other)) << e.path;
      }
    }
    EXPECT_FALSE(fromFile.holds(static_cast<int>(h.ws.paths.size()), "x"));
  }
}

// A directory replaced by itself: no file is touched, the writer would write what it wrote
// before, and undoing, where a step was recorded, gives back the opened state.
TEST_F(HistoryTest, ADirectoryReplacedByItselfChangesNothing) {
  const std::string before = dir.read("p.apr");
  const auto files = test::snapshot(dir.path());
  const std::string written = writeProject(before, h.ws.paths, h.ws.grid, h.ws.codePage()).text;
  const std::string tree = treeTexts(h.ws.tree);
  replaceDirectory("data/", "data/");
  EXPECT_EQ(h.ws.lastReport.changedEntries, 0);
  EXPECT_EQ(h.ws.lastReport.missingAtNewPlace, 0);
  EXPECT_TRUE(test::snapshot(dir.path()) == files) << "no file written, copied or touched";
  EXPECT_EQ(writeProject(before, h.ws.paths, h.ws.grid, h.ws.codePage()).text, written);
  EXPECT_EQ(treeTexts(h.ws.tree), tree);
  if (h.ws.canUndo()) {
    ASSERT_NE(h.ws.undo(), nullptr);
    EXPECT_EQ(table(h.ws.paths), opened);
    EXPECT_EQ(treeTexts(h.ws.tree), tree);
    EXPECT_FALSE(h.ws.modified());
    EXPECT_FALSE(h.ws.canUndo());
  }
  EXPECT_EQ(writeProject(before, h.ws.paths, h.ws.grid, h.ws.codePage()).text, written);
}

}  // namespace
}  // namespace tamrel
