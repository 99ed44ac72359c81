// SPDX-License-Identifier: GPL-3.0-or-later
// The changes a save would write, before it writes them: the lines the writer replaces, each
// with its old and new text, sorted into Path: lines and SQL objects, and exactly the lines in
// which the saved file then differs from the one read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Scripted.h"
#include "project/Changes.h"
#include "text/Lines.h"

namespace tamrel {
namespace {

using test::Harness;
using test::TempDir;

// LF line ends, which the writer turns into CR LF on every line: no line may count as changed
// for that alone.
const std::string kProject =
    "/3.1\n"                              // 0
    "(FN.1\n"                             // 1
    "\tPath:\t\"c:/db/a.dbf\"\n"          // 2
    ")\n"                                 // 3
    "(FN.2\n"                             // 4
    "\tPath:\t\"c:/query:/b.dbf\"\n"      // 5: a path that looks like a query line
    ")\n"                                 // 6
    "(SQLtbl.3\n"                         // 7
    "\tQuery:\t\"SELECT a FROM t1\"\n"    // 8
    "\tConnect:\t\"dsn=gis\"\n"           // 9
    ")\n"                                 // 10
    "(SQLtbl.4\n"                         // 11
    "\tPath:\t\"c:/in/x.dbf\"\n"          // 12: inside an object, copied as it is
    "\tQuery:\t\"SELECT b FROM t2\"\n"    // 13
    "\tConnect:\t\"dsn=gis\"\n"           // 14
    ")\n";                                // 15

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  LineReader reader(text);
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every line of the changes, path lines and both lines of each SQL object, by line number.
std::map<int, std::pair<std::string, std::string>> linesListed(const ProjectChanges& changes) {
  std::map<int, std::pair<std::string, std::string>> listed;
  for (const LineChange& c : changes.paths) listed[c.line] = {c.oldText, c.newText};
  for (const SqlObjectChange& o : changes.sqlObjects)
    for (const LineChange& c : {o.query, o.connect}) listed[c.line] = {c.oldText, c.newText};
  return listed;
}

// The lines in which `after` differs from `before`, one for one.
std::map<int, std::pair<std::string, std::string>> linesDiffering(std::string_view before, std::string_view after) {
  const auto a = linesOf(before), b = linesOf(after);
  EXPECT_EQ(a.size(), b.size());
  std::map<int, std::pair<std::string, std::string>> differing;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) differing[static_cast<int>(i)] = {a[i], b[i]};
  return differing;
}

struct Opened {
  TempDir dir;
  Harness h;
  std::string file;
  Opened() {
    file = dir.write("p.apr", kProject);
    EXPECT_TRUE(h.ws.openSequence(file, true));
  }
  void changePath(const std::string& from, const std::string& to) {
    for (PathEntry& e : h.ws.paths.entries)
      if (e.path == from) {
        e.path = to;
        e.changed = true;
      }
  }
  // The grid row of the SQL object whose query selects `column`.
  int rowSelecting(const std::string& column) {
    for (int r = 1; r < h.ws.grid.rows(); ++r)
      if (h.ws.grid.textMatrix(r, 2) == column) return r;
    ADD_FAILURE() << "no row selects " << column;
    return 1;
  }
  void save() {
    h.prompter.answers = {Answer::Yes};
    h.ws.save();
    EXPECT_EQ(h.ws.lastSave, SaveOutcome::Written);
  }
};

TEST(Changes, LineChangesTakeTheListedLinesOldAndNew) {
  WriteResult written;
  written.text = "a\r\nB\r\nc\r\nD";
  written.changedLines = {3, 1, 3, 7};  // unsorted, twice, and past the end: each once, in order
  const std::vector<LineChange> expected = {{1, "b", "B"}, {3, "d", "D"}};
  EXPECT_EQ(lineChanges("a\nb\rc\r\nd", written), expected);

  written.failure = Failure(failure::kInvalidCall, "x");
  EXPECT_TRUE(lineChanges("a\nb\rc\r\nd", written).empty()) << "a writer that stopped writes nothing";
  const ProjectChanges failed = projectChanges("a\nb\rc\r\nd", written);
  EXPECT_TRUE(failed.failure.has_value());
  EXPECT_TRUE(failed.empty());
}

TEST(Changes, NothingEditedIsNothingToWrite) {
  Opened o;
  const ProjectChanges changes = o.h.ws.pendingChanges();
  EXPECT_FALSE(changes.failure.has_value());
  EXPECT_TRUE(changes.empty()) << "line ends alone are no change";

  Harness closed;
  EXPECT_TRUE(closed.ws.pendingChanges().empty()) << "no project open";
}

TEST(Changes, PathsAndSqlObjectsAreWhatTheSaveThenWrites) {
  Opened o;
  o.changePath("c:/db/a.dbf", "e:/db/a.dbf");
  o.changePath("c:/query:/b.dbf", "e:/query:/b.dbf");
  o.changePath("c:/in/x.dbf", "e:/in/x.dbf");  // inside an object: the writer copies it
  Grid& grid = o.h.ws.grid;
  const int second = o.rowSelecting("b");
  grid.setTextMatrix(second, 5, "dsn=other");  // the connect text alone
  // The grid shown in another order than the file's: the changes still follow the file.
  grid.setCol(1);
  grid.sort(4, o.h.ws.codePage());
  const Grid shown = grid;

  const ProjectChanges changes = o.h.ws.pendingChanges();
  ASSERT_FALSE(changes.failure.has_value());
  ASSERT_EQ(changes.paths.size(), 2u);
  EXPECT_EQ(changes.paths[0], (LineChange{2, "\tPath:\t\"c:/db/a.dbf\"", "\tPath:\t\"e:/db/a.dbf\""}));
  EXPECT_EQ(changes.paths[1], (LineChange{5, "\tPath:\t\"c:/query:/b.dbf\"", "\tPath:\t\"e:/query:/b.dbf\""}));
  ASSERT_EQ(changes.sqlObjects.size(), 1u);
  const SqlObjectChange& object = changes.sqlObjects[0];
  EXPECT_EQ(object.query, (LineChange{13, "\tQuery:\t\"SELECT b FROM t2\"", "\tQuery:\t\"SELECT b FROM t2\""}));
  EXPECT_EQ(object.connect, (LineChange{14, "\tConnect:\t\"dsn=gis\"", "\tConnect:\t\"dsn=other\""}));
  EXPECT_EQ(grid.textMatrix(1, 2), shown.textMatrix(1, 2)) << "the grid keeps its order";
  EXPECT_TRUE(o.h.prompter.asked.empty()) << "the view asks nothing";

  // The other object's query and connect both edited: one object, listed once. Then the
  // save, and the file read back.
  const int first = o.rowSelecting("a");
  grid.setTextMatrix(first, 4, "x = 1");
  grid.setTextMatrix(first, 5, "dsn=third");
  const ProjectChanges beforeSave = o.h.ws.pendingChanges();
  ASSERT_EQ(beforeSave.sqlObjects.size(), 2u);
  EXPECT_EQ(beforeSave.sqlObjects[0].query, (LineChange{8, "\tQuery:\t\"SELECT a FROM t1\"",
                                                         "\tQuery:\t\"SELECT a FROM t1 WHERE x = 1\""}));
  EXPECT_EQ(beforeSave.sqlObjects[0].connect, (LineChange{9, "\tConnect:\t\"dsn=gis\"", "\tConnect:\t\"dsn=third\""}));
  EXPECT_EQ(beforeSave.sqlObjects[1].connect.line, 14);
  o.save();
  const std::string written = readFile(o.file);
  auto listed = linesListed(beforeSave);
  // Both lines of an object are listed; the unchanged one is its own old and new text.
  for (auto it = listed.begin(); it != listed.end();)
    it = it->second.first == it->second.second ? listed.erase(it) : std::next(it);
  EXPECT_EQ(listed, linesDiffering(kProject, written));

  EXPECT_TRUE(o.h.ws.pendingChanges().empty()) << "the saved project holds every change";
  // Edited back to what the file held when it was read: the save writes the object again,
  // since the file now holds what the last save wrote.
  grid.setTextMatrix(o.rowSelecting("b"), 5, "dsn=gis");
  const ProjectChanges back = o.h.ws.pendingChanges();
  ASSERT_EQ(back.sqlObjects.size(), 1u);
  EXPECT_EQ(back.sqlObjects[0].connect, (LineChange{14, "\tConnect:\t\"dsn=other\"", "\tConnect:\t\"dsn=gis\""}));
  EXPECT_TRUE(back.paths.empty());
  o.save();
  EXPECT_EQ(linesOf(readFile(o.file))[14], "\tConnect:\t\"dsn=gis\"");
}

}  // namespace
}  // namespace tamrel
