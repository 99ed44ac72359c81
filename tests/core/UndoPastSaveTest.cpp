// SPDX-License-Identifier: GPL-3.0-or-later
// What a save writes after undoing past an earlier save: whatever the table shows, whatever
// the marks say; and a replacement that changes no text leaves neither a mark nor a step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Scripted.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

const std::string kProject =
    "(FN.1\r\n\tPath:\t\"data/roads.shp\"\r\n)\r\n"
    "(FN.2\r\n\tPath:\t\"data\\roads.dbf\"\r\n)\r\n"
    "(FN.3\r\n\tPath:\t\"other/rivers.shp\"\r\n)\r\n"
    "(SQLTbl.4\r\n\tQuery:\t\"SELECT a FROM alpha\"\r\n\tConnect:\t\"dsn=one\"\r\n)\r\n";

// The project's text once every backslash of its Path: lines is a slash: what any save writes
// for the opened table.
const std::string kOpenedAsWritten =
    "(FN.1\r\n\tPath:\t\"data/roads.shp\"\r\n)\r\n"
    "(FN.2\r\n\tPath:\t\"data/roads.dbf\"\r\n)\r\n"
    "(FN.3\r\n\tPath:\t\"other/rivers.shp\"\r\n)\r\n"
    "(SQLTbl.4\r\n\tQuery:\t\"SELECT a FROM alpha\"\r\n\tConnect:\t\"dsn=one\"\r\n)\r\n";

std::string withPaths(const std::string& first, const std::string& second, const std::string& third) {
  return "(FN.1\r\n\tPath:\t\"" + first + "\"\r\n)\r\n(FN.2\r\n\tPath:\t\"" + second + "\"\r\n)\r\n(FN.3\r\n\tPath:\t\"" +
         third + "\"\r\n)\r\n(SQLTbl.4\r\n\tQuery:\t\"SELECT a FROM alpha\"\r\n\tConnect:\t\"dsn=one\"\r\n)\r\n";
}

class UndoPastSave : public ::testing::Test {
 public:
  void SetUp() override {
    dir.write("data/roads.shp", "shp");
    project = dir.write("p.apr", kProject);
    ASSERT_TRUE(h.ws.openSequence(project, true));
  }
  void replaceDirectory(const std::string& dirText, const std::string& newPath, const std::string& oldPath = {}) {
    int node = 0;
    for (int i = 1; i <= h.ws.tree.count(); ++i)
      if (h.ws.tree.node(i).key[0] == 'd' && h.ws.tree.node(i).text == dirText) node = i;
    ASSERT_NE(node, 0) << dirText;
    ReplaceRequest request = test::nodeRequest(h.ws, node, newPath, wholeProject);
    if (!oldPath.empty()) request.oldPath = oldPath;
    h.ws.replace(request);
  }
  SaveOutcome save() {
    h.prompter.answers = {Answer::Yes};
    h.ws.save();
    return h.ws.lastSave;
  }
  // The changed Path: lines a save would write, as "old -> new" lines.
  std::string pending() {
    std::string out;
    for (const LineChange& c : h.ws.pendingChanges().paths) out += c.oldText + " -> " + c.newText + "\n";
    return out;
  }

  TempDir dir;
  Harness h;
  bool wholeProject = false;  // "Во всем проекте" ticked
  std::string project;
};

TEST_F(UndoPastSave, TheSaveWritesWhatTheUndoneTableShows) {
  struct Case {
    const char* name;
    std::function<void(UndoPastSave&)> edits;  // the edits, the save between them, the undos
    std::string written;                       // the file after the last save
  };
  const Case cases[] = {
      {"one replacement saved and undone",
       [](UndoPastSave& t) {
         t.replaceDirectory("data/", "gis/");
         ASSERT_EQ(t.save(), SaveOutcome::Written);
         ASSERT_NE(t.h.ws.undo(), nullptr);
       },
       kOpenedAsWritten},
      {"two replacements saved, the last undone",
       [](UndoPastSave& t) {
         t.replaceDirectory("data/", "gis/");
         t.replaceDirectory("other/", "far/");
         ASSERT_EQ(t.save(), SaveOutcome::Written);
         ASSERT_NE(t.h.ws.undo(), nullptr);
       },
       withPaths("gis/roads.shp", "gis/roads.dbf", "other/rivers.shp")},
      {"saved after each, both undone",
       [](UndoPastSave& t) {
         t.replaceDirectory("data/", "gis/");
         ASSERT_EQ(t.save(), SaveOutcome::Written);
         t.replaceDirectory("gis/", "net/");
         ASSERT_EQ(t.save(), SaveOutcome::Written);
         ASSERT_NE(t.h.ws.undo(), nullptr);
         ASSERT_NE(t.h.ws.undo(), nullptr);
       },
       kOpenedAsWritten},
      {"undone past the save, then redone halfway",
       [](UndoPastSave& t) {
         t.replaceDirectory("data/", "gis/");
         t.replaceDirectory("other/", "far/");
         ASSERT_EQ(t.save(), SaveOutcome::Written);
         ASSERT_NE(t.h.ws.undo(), nullptr);
         ASSERT_NE(t.h.ws.undo(), nullptr);
         ASSERT_NE(t.h.ws.redo(), nullptr);
       },
       withPaths("gis/roads.shp", "gis/roads.dbf", "other/rivers.shp")},
      {"undone past the save, then another replacement of the same entries",
       [](UndoPastSave& t) {
         t.replaceDirectory("data/", "gis/");
         ASSERT_EQ(t.save(), SaveOutcome::Written);
         ASSERT_NE(t.h.ws.undo(), nullptr);
         t.replaceDirectory("other/", "far/");
       },
       withPaths("data/roads.shp", "data/roads.dbf", "far/rivers.shp")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("p.apr", kProject);
    ASSERT_TRUE(h.ws.openSequence(project, true));
    c.edits(*this);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(h.ws.modified()) << "the table is not what the file holds";
    EXPECT_FALSE(pending().empty()) << "the changes view lists what the save will write";
    EXPECT_EQ(save(), SaveOutcome::Written);
    EXPECT_EQ(dir.read("p.apr"), c.written);
    EXPECT_FALSE(h.ws.modified());
    EXPECT_EQ(pending(), "") << "after the save the file holds the table";
    EXPECT_EQ(save(), SaveOutcome::Unchanged) << "a second save has nothing to write";
  }
}

TEST_F(UndoPastSave, TheChangesViewNamesTheLinesTheUndoPutsBack) {
  replaceDirectory("data/", "gis/");
  ASSERT_EQ(save(), SaveOutcome::Written);
  ASSERT_NE(h.ws.undo(), nullptr);
  EXPECT_EQ(pending(),
            "\tPath:\t\"gis/roads.shp\" -> \tPath:\t\"data/roads.shp\"\n"
            "\tPath:\t\"gis/roads.dbf\" -> \tPath:\t\"data/roads.dbf\"\n");
}

TEST_F(UndoPastSave, SaveAsWritesTheUndoneTableAndSoDoesTheSaveAfterIt) {
  replaceDirectory("data/", "gis/");
  const std::string other = dir.dir() + "q.apr";
  h.dialog.choices.push_back(other);
  h.ws.saveAs();
  ASSERT_EQ(h.ws.lastSave, SaveOutcome::Written);
  ASSERT_EQ(dir.read("q.apr"), withPaths("gis/roads.shp", "gis/roads.dbf", "other/rivers.shp"));
  ASSERT_NE(h.ws.undo(), nullptr);

  // Save As to a third file writes what the window shows, not the text it last wrote.
  h.dialog.choices.push_back(dir.dir() + "r.apr");
  h.ws.saveAs();
  ASSERT_EQ(h.ws.lastSave, SaveOutcome::Written);
  EXPECT_EQ(dir.read("r.apr"), kOpenedAsWritten);

  // And the project, now r.apr, is what it holds: nothing more to write.
  EXPECT_EQ(save(), SaveOutcome::Unchanged);
  ASSERT_NE(h.ws.redo(), nullptr);
  EXPECT_EQ(save(), SaveOutcome::Written);
  EXPECT_EQ(dir.read("r.apr"), withPaths("gis/roads.shp", "gis/roads.dbf", "other/rivers.shp"));
}

TEST_F(UndoPastSave, AReplacementThatChangesNoTextLeavesNoMarkAndNoStep) {
  struct Case {
    const char* name;
    const char* node;
    const char* oldPath;  // empty: the node's own text
    const char* newPath;
    bool wholeProject;
  };
  const Case cases[] = {
      {"a mistyped old path", "data/", "dtaa/", "gis/", false},
      {"a mistyped old path over the whole project", "data/", "nowhere/", "gis/", true},
      {"a new path that only turns the slashes", "data/", "", "data\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("p.apr", kProject);
    ASSERT_TRUE(h.ws.openSequence(project, true));
    const std::size_t states = h.ws.history.states();
    const unsigned long events = h.ws.history.events();
    wholeProject = c.wholeProject;
    replaceDirectory(c.node, c.newPath, c.oldPath);
    EXPECT_EQ(h.ws.lastReport.changedEntries, 0);
    EXPECT_FALSE(h.ws.modified());
    EXPECT_FALSE(h.ws.canUndo());
    EXPECT_EQ(h.ws.history.states(), states);
    for (const PathEntry& e : h.ws.paths.entries) EXPECT_FALSE(e.changed) << e.path;
    // The front ends still hear that the replacement ran, to say that it changed nothing.
    EXPECT_GT(h.ws.history.events(), events);
    EXPECT_EQ(h.ws.history.lastEvent(), HistoryEvent::Unchanged);
    // The save writes what it writes for the project as opened: its slashes turned, no more.
    EXPECT_EQ(save(), SaveOutcome::Written);
    EXPECT_EQ(dir.read("p.apr"), kOpenedAsWritten);
    wholeProject = false;
  }
  // A replacement that changes one entry still marks every entry it visited, as it always did.
  wholeProject = true;
  replaceDirectory("data/", "gis/", "other/");
  EXPECT_EQ(h.ws.lastReport.changedEntries, 1);
  EXPECT_TRUE(h.ws.modified());
  for (const PathEntry& e : h.ws.paths.entries) EXPECT_TRUE(e.changed) << e.path;
}

}  // namespace
}  // namespace tamrel
