// SPDX-License-Identifier: GPL-3.0-or-later
// The pure writer: it leaves the table and the grid as they were, asks nothing, makes the text
// that ArrayToFile makes, and names the lines it changed and the paths it could not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Scripted.h"
#include "project/ProjectWriter.h"
#include "text/Lines.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything of the table and the grid that a writer could disturb.
struct Snapshot {
  std::vector<std::tuple<std::string, int, bool, bool>> entries;
  std::vector<std::string> cells;
  std::vector<int> cursor;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Workspace& ws) {
  Snapshot s;
  for (const PathEntry& e : ws.paths.entries) s.entries.emplace_back(e.path, e.number, e.changed, e.empty);
  for (int r = 0; r < ws.grid.rows(); ++r)
    for (int c = 0; c < ws.grid.cols(); ++c) s.cells.push_back(ws.grid.textMatrix(r, c));
  s.cursor = {ws.grid.row(), ws.grid.col(), ws.grid.rowSel(), ws.grid.colSel()};
  return s;
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  LineReader reader(text);
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

// The edits a project gets before it is written.
struct Edit {
  const char* name;
  std::function<void(Workspace&)> apply;
};

const std::vector<Edit>& edits() {
  static const std::vector<Edit> all = {
      {"nothing", [](Workspace&) {}},
      {"every directory of the project moved",
       [](Workspace& ws) {
         std::vector<std::pair<int, std::string>> moves;
         for (int d = 1; d <= ws.tree.count(); ++d)
           if (ws.tree.firstChild(d) && ws.tree.node(d).key != "r" && !ws.tree.node(d).text.empty())
             moves.emplace_back(d, "moved" + std::to_string(d) + "/");
         ws.changeDirectories(moves, CopyOptions{});
       }},
      {"the first SQL row edited, the grid in reverse file order",
       [](Workspace& ws) {
         if (ws.grid.loadedObjects() == 0) return;
         ws.grid.setTextMatrix(1, 2, ws.grid.textMatrix(1, 2) + " , extra");
         ws.grid.setCol(1);
         ws.grid.sort(4, ws.codePage());
       }},
  };
  return all;
}

// One project through every edit: the pure writer on a copy of the grid in file order
// leaves the workspace untouched and asks nothing, and ArrayToFile then makes the same text.
// Returns what the writer made after each edit.
std::vector<WriteResult> checkAgainstArrayToFile(const std::string& name, const std::string& bytes,
                                                 const CodePage& codePage = kWindows1251) {
  std::vector<WriteResult> results;
  for (const Edit& edit : edits()) {
    SCOPED_TRACE(name + ", " + edit.name);
    TempDir dir;
    Harness h;
    h.ws.setCodePage(codePage);
    EXPECT_TRUE(h.ws.openSequence(dir.write("p.apr", bytes), true));
    edit.apply(h.ws);
    const Snapshot before = snapshot(h.ws);
    const std::size_t asked = h.prompter.asked.size();

    Grid inFileOrder = h.ws.grid;
    sortIntoFileOrder(inFileOrder, h.ws.codePage());
    std::int64_t heard = 0;
    const WriteResult result = writeProject(bytes, h.ws.paths, inFileOrder, h.ws.codePage(), [&](std::int64_t done) { heard = done; });
    EXPECT_TRUE(snapshot(h.ws) == before);
    EXPECT_EQ(h.prompter.asked.size(), asked);
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_GT(heard, 0);

    // Every input line comes out as one line; exactly the listed ones read differently.
    const std::vector<std::string> in = linesOf(bytes), out = linesOf(result.text);
    EXPECT_EQ(in.size(), out.size());
    std::vector<int> differing;
    for (std::size_t i = 0; i < std::min(in.size(), out.size()); ++i)
      if (in[i] != out[i]) differing.push_back(static_cast<int>(i));
    EXPECT_EQ(result.changedLines, differing);

    EXPECT_TRUE(h.ws.ArrayToFile(bytes) == result.text);
    results.push_back(result);
  }
  // What each edit must have made, by rules of this test's own rather than the writer's: the
  // moves change Path: lines only, each to a path that begins with its "moved" directory;
  // the SQL edit changes one line more than no edit, the query line that got the new field.
  if (results.size() == 3) {
    const std::vector<std::string> none = linesOf(results[0].text), moved = linesOf(results[1].text),
                                   sql = linesOf(results[2].text);
    for (std::size_t i = 0; i < std::min(none.size(), moved.size()); ++i) {
      if (none[i] == moved[i]) continue;
      std::string lower = moved[i];
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      const std::size_t quote = moved[i].find('"');
      EXPECT_TRUE(lower.find("path:") < quote && quote != std::string::npos &&
                  moved[i].compare(quote + 1, 5, "moved") == 0)
          << name << ": line " << i << " " << moved[i];
    }
    std::vector<std::string> sqlLines;
    for (std::size_t i = 0; i < std::min(none.size(), sql.size()); ++i)
      if (none[i] != sql[i]) sqlLines.push_back(sql[i]);
    EXPECT_LE(sqlLines.size(), 1u) << name;
    if (!sqlLines.empty()) {
      EXPECT_EQ(sqlLines[0].rfind("\tQuery:\t\"SELECT ", 0), 0u) << name << ": " << sqlLines[0];
      EXPECT_NE(sqlLines[0].find(" , extra"), std::string::npos) << name << ": " << sqlLines[0];
    }
  }
  return results;
}

TEST(WriteProject, LeavesTheWorkspaceAloneAndMakesArrayToFilesTextOnTheFixtures) {
  // The backslash paths change without an edit; the moves and the SQL edit change more.
  const auto scripts = checkAgainstArrayToFile("scripts", test::testData("writer/scripts.apr"));
  const auto sql = checkAgainstArrayToFile("sql", test::testData("writer/sql.apr"));
  ASSERT_EQ(scripts.size(), 3u);
  ASSERT_EQ(sql.size(), 3u);
  // Unedited, each is the rewritten file checked in beside it.
  EXPECT_TRUE(scripts[0].text == test::testData("writer/scripts.rewritten.apr"));
  EXPECT_TRUE(sql[0].text == test::testData("writer/sql.rewritten.apr"));
  EXPECT_FALSE(scripts[0].changedLines.empty());
  EXPECT_NE(scripts[1].text, scripts[0].text);
  EXPECT_NE(sql[1].text, sql[0].text);
  EXPECT_EQ(sql[2].changedLines.size(), sql[0].changedLines.size() + 1);
}

TEST(WriteProject, LeavesTheWorkspaceAloneAndMakesArrayToFilesTextOnTheRealProjects) {
  const auto projects = test::realProjects();
  if (projects.empty()) GTEST_SKIP() << "no real projects beside the checkout";
  for (const auto& file : projects) checkAgainstArrayToFile(file.filename().string(), readFile(file), kWindows1252);
}

TEST(WriteProject, ListsUnwrittenPathsEachTimeAndReportsAFailureWithoutAsking) {
  const std::string project =
      "\tPath:\t\"c:/a.shp\"\r\n(SQLtbl.1\r\n\tPath:\t\"c:/in.dbf\"\r\n"
      "\tQuery:\t\"SELECT a FROM t\"\r\n\tConnect:\t\"d\"\r\n)\r\n";
  TempDir dir;
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", project), true));
  for (PathEntry& e : h.ws.paths.entries) {
    e.changed = true;
    e.path = e.path == "c:/a.shp" ? "e:/a.shp" : "e:/in.dbf";
  }
  // Unlike the save's box, which tells a path once, the function lists it at every call.
  for (int call = 0; call < 2; ++call) {
    const WriteResult result = writeProject(project, h.ws.paths, h.ws.grid, h.ws.codePage());
    ASSERT_EQ(result.unwritten.size(), 1u);
    EXPECT_EQ(result.unwritten[0].path, "e:/in.dbf");
    EXPECT_EQ(result.changedLines, std::vector<int>{0});
  }
  EXPECT_TRUE(h.prompter.asked.empty());

  // A changed entry whose line has lost its closing quote stops the writing.
  const std::string broken = "\tPath:\t\"c:/a.shp\r\n(SQLtbl.1\r\n";
  const WriteResult result = writeProject(broken, h.ws.paths, h.ws.grid, h.ws.codePage());
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->number, failure::kInvalidCall);
  EXPECT_TRUE(h.prompter.asked.empty());
}

}  // namespace
}  // namespace tamrel
