// SPDX-License-Identifier: GPL-3.0-or-later
// The replace command over small trees: which entries a directory, a file or the whole
// project changes, the marks, the re-sort, and what the command leaves alone.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "FormHarness.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::cp;
using presentation::test::FormHarness;
using test::TempDir;
using test::setPaths;

// "root", "none", "dir:<text>" or "file:<directory text + file text>".
int findNode(const Tree& t, const std::string& selector) {
  if (selector == "none") return 0;
  if (selector == "root") return 1;
  for (int i = 1; i <= t.count(); ++i) {
    const TreeNode& n = t.node(i);
    if (selector.rfind("dir:", 0) == 0 && n.key[0] == 'd' && n.text == selector.substr(4)) return i;
    if (selector.rfind("file:", 0) == 0 && n.key[0] == 'f' && t.node(n.parent).text + n.text == selector.substr(5))
      return i;
  }
  ADD_FAILURE() << "no node " << selector;
  return 0;
}

// The table in its order, one "path" per entry, "*" after a changed one.
std::string table(const PathTable& p) {
  std::string out;
  for (const PathEntry& e : p.entries) out += e.path + (e.changed ? "*" : "") + "\n";
  return out;
}

struct ReplaceCase {
  const char* name;
  std::vector<std::string> paths;
  std::string select;
  const char* oldPath;  // nullptr: the text that selecting the node put there
  std::string newPath;
  bool allProj, allNames;
  std::string expected;  // the table afterwards
  bool rebuilt;          // the tree was built anew (root selected)
};

TEST(ChangePath, ChangesTheEntriesThatTheNodeAndScopeName) {
  const std::vector<ReplaceCase> cases = {
      {"matching ignores case", {"c:/data/roads.shp"}, "dir:c:/data/", "C:/DATA/", "d:/gis/", false, false,
       "d:/gis/roads.shp*\n", true},
      {"matching is by substring", {"c:/mydata/a.shp", "c:/other/b.shp"}, "dir:c:/other/", "data/", "gis/", true,
       false, "c:/mygis/a.shp*\nc:/other/b.shp*\n", true},
      {"an old text found twice is replaced twice", {"c:/data/data.shp"}, "dir:c:/data/", "data", "x", false, false,
       "c:/x/x.shp*\n", true},
      {"a directory changes only its own files, not its subdirectory's",
       {"c:/data/a.shp", "c:/data/sub/x.shp", "c:/data/z.shp"}, "dir:c:/data/", nullptr, "d:/new/", false, false,
       "c:/data/sub/x.shp\nd:/new/a.shp*\nd:/new/z.shp*\n", true},
      {"whole project marks unmatched entries and turns their backslashes",
       {"c:/data/a.shp", "e:/other\\b.shp"}, "dir:c:/data/", nullptr, "d:/new/", true, false,
       "d:/new/a.shp*\ne:/other/b.shp*\n", true},
      {"whole project changes a directory entry too, and goes on past its node",
       {"c:/a/x.shp", "c:/b/", "c:/c/y.shp"}, "dir:c:/a/", "c:/", "d:/", true, false,
       "d:/a/x.shp*\nd:/b/*\nd:/c/y.shp*\n", true},
      {"a directory entry without its separator moves with its directory and keeps its form",
       {"c:/w/editor", "c:/w/editor/a.shp", "c:/w/editor2"}, "dir:c:/w/editor/", nullptr, "d:/e/", false, false,
       "c:/w/editor2\nd:/e*\nd:/e/a.shp*\n", true},
      {"whole project: the bare directory too, not its longer sibling",
       {"z:/home/adrian", "z:/home/adrian2/x.shp"}, "dir:z:/home/", "z:/home/adrian/", "y:/srv/", true, false,
       "y:/srv*\nz:/home/adrian2/x.shp*\n", true},
      {"whole project: a work directory without any separator, as a directory node of its own",
       {"$HOME", "$HOMEDIR/x.shp"}, "dir:$HOMEDIR/", "$HOME/", "d:/x/", true, false, "$HOMEDIR/x.shp*\nd:/x*\n",
       true},
      {"a file referred to twice changes in both entries", {"c:/d/x.shp", "c:/d/y.shp", "C:/D/X.SHP"},
       "file:c:/d/x.shp", nullptr, "c:/d/z.shp", false, false, "c:/d/y.shp\nc:/d/z.shp*\nc:/d/z.shp*\n", true},
      {"a backslash new path ends with slashes in the table", {"c:/data/roads.shp"}, "dir:c:/data/", nullptr,
       "D:\\gis\\", false, false, "D:/gis/roads.shp*\n", true},
      {"a dot in a directory name leaves the file replacement alone", {"c:/data.2002/roads.shp"},
       "file:c:/data.2002/roads.shp", nullptr, "c:/data.2002/streets.shp", false, false,
       "c:/data.2002/streets.shp*\n", true},
      {"same names on: the family, each keeping its extension",
       {"c:/data/roads.dbf", "c:/data/roads.shp", "c:/data/roads2.shp", "c:/data/rivers.shp"},
       "file:c:/data/roads.shp", nullptr, "D:\\gis\\streets.dbf", false, true,
       "c:/data/rivers.shp\nc:/data/roads2.shp\nD:/gis/streets.dbf*\nD:/gis/streets.shp*\n", true},
      {"same names walk both ways ignoring case", {"c:/data/roads.dbf", "c:/data/Roads.shp", "c:/data/ROADS.shx"},
       "file:c:/data/Roads.shp", nullptr, "d:/gis/streets.shp", false, true,
       "d:/gis/streets.dbf*\nd:/gis/streets.shp*\nd:/gis/streets.shx*\n", true},
      {"same names off: the selected file alone",
       {"c:/data/roads.dbf", "c:/data/roads.shp", "c:/data/roads2.shp"}, "file:c:/data/roads.shp", nullptr,
       "D:\\gis\\streets.dbf", false, false,
       "c:/data/roads.dbf\nc:/data/roads2.shp\nD:/gis/streets.shp*\n", true},
      {"names without a dot: the bases alone, nothing glued",
       {"c:/d/readme", "c:/d/readme.txt", "c:/d/zz.shp"}, "file:c:/d/readme", nullptr, "c:/d/notes", false, true,
       "c:/d/notes*\nc:/d/notes.txt*\nc:/d/zz.shp\n", true},
      {"a new file path without a file name replaces nothing", {"c:/d/roads.shp"}, "file:c:/d/roads.shp", nullptr,
       "d:/gis/", false, true, "c:/d/roads.shp\n", false},
      {"an empty old path replaces nothing", {"c:/d/roads.shp"}, "dir:c:/d/", "", "d:/gis/", true, false,
       "c:/d/roads.shp\n", false},
      {"a directory without files: its own entry", {"c:/b/", "c:/c/y.shp"}, "dir:c:/b/", nullptr, "d:/x/", false,
       false, "c:/c/y.shp\nd:/x/*\n", true},
      {"the root: nothing", {"c:/d/roads.shp"}, "root", "c:/", "d:/", true, true, "c:/d/roads.shp\n", false},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.ws.project.ProjFileFullName = "/nowhere/p.apr";
    h.ws.project.ProjHomeDir = "/nowhere/";
    setPaths(h.ws, c.paths);
    h.ws.FillTree();
    const int node = findNode(h.ws.tree, c.select);
    h.form.nodeClick(node);
    if (c.oldPath) h.controls.TxtOldPath = c.oldPath;
    h.controls.TxtNewPath = c.newPath;
    h.controls.ChkAllProj = c.allProj;
    h.controls.ChkAllNames = c.allNames;
    const unsigned long revision = h.ws.tree.revision;
    h.form.press(presentation::ActionId::ChangePath);
    EXPECT_EQ(table(h.ws.paths), c.expected);
    EXPECT_TRUE(h.prompter.asked.empty());
    EXPECT_EQ(h.ws.tree.revision != revision, c.rebuilt);
    if (c.rebuilt) {
      EXPECT_EQ(h.ws.tree.selected, 1);
      EXPECT_EQ(h.controls.TxtOldPath, "/nowhere/");
    } else {
      EXPECT_EQ(h.ws.tree.selected, node);
    }
  }
}

TEST(ChangePath, RebuiltTreeShowsTheNewPathsWithFreshKeys) {
  FormHarness h;
  h.ws.project.ProjFileFullName = "/nowhere/p.apr";
  h.ws.project.ProjHomeDir = "/nowhere/";
  setPaths(h.ws, {"c:/a/x.shp", "c:/b/y.shp"});
  h.ws.FillTree();
  h.form.nodeClick(findNode(h.ws.tree, "dir:c:/a/"));
  h.controls.TxtNewPath = "c:/z/";
  h.form.press(presentation::ActionId::ChangePath);
  // Sorted again: c:/b/ now comes before c:/z/, and the file keys follow the new order.
  ASSERT_EQ(h.ws.tree.count(), 5);
  EXPECT_EQ(h.ws.tree.node(2).text, "c:/b/");
  EXPECT_EQ(h.ws.tree.node(3).key, "f 0");
  EXPECT_EQ(h.ws.tree.node(4).text, "c:/z/");
  EXPECT_EQ(h.ws.tree.node(5).key, "f 1");
  EXPECT_EQ(h.ws.tree.node(5).text, "x.shp");
}

TEST(ChangePath, NoSelectionSaysWrongNodeAndChangesNothing) {
  FormHarness h;
  h.ws.tree.clear();
  h.ws.tree.selected = 0;
  h.ws.paths.entries = {{"c:/d/x.shp", 0, false, false}};
  h.controls.TxtOldPath = "c:/";
  h.controls.TxtNewPath = "d:/";
  h.form.press(presentation::ActionId::ChangePath);
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::BadNode);
  EXPECT_EQ(h.prompter.asked[0].title, "");
  EXPECT_EQ(h.prompter.asked[0].icon, Icon::None);
  EXPECT_EQ(table(h.ws.paths), "c:/d/x.shp\n");
}

// A path is written between quotes on a line of its own: a quote would end it early, a line
// break would start new lines of the project. Either box is refused before anything changes.
TEST(ChangePath, RefusesAPathThatAProjectLineCannotHold) {
  struct Case {
    const char* name;
    std::string select;
    std::string oldPath, newPath;  // empty old path: the one selecting the node put there
    const char* named;             // what the message calls the character
  };
  const std::vector<Case> cases = {
      {"a quote in the new path", "dir:c:/data/", "", "d:/x\"y/", "символ \" (кавычка)"},
      {"an LF in the new path", "dir:c:/data/", "", "d:/x\n(FN.9/", "символ LF (перевод строки)"},
      {"a CR in the new path", "dir:c:/data/", "", "d:/x\ry/", "символ CR (возврат каретки)"},
      {"a TAB in the new path", "dir:c:/data/", "", "d:/x\ty/", "символ TAB (табуляция)"},
      {"another control character", "dir:c:/data/", "", std::string("d:/x\x01y/"), "управляющий символ с кодом 1"},
      {"DEL", "dir:c:/data/", "", "d:/x\x7Fy/", "управляющий символ с кодом 127"},
      {"a quote in the old path", "dir:c:/data/", "c:/da\"ta/", "d:/gis/", "символ \" (кавычка)"},
      {"a quote in a new file path", "file:c:/data/roads.shp", "", "c:/data/ro\"ads.shp", "символ \" (кавычка)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.ws.project.ProjFileFullName = "/nowhere/p.apr";
    h.ws.project.ProjHomeDir = "/nowhere/";
    setPaths(h.ws, {"c:/data/roads.shp", "c:/data/roads.dbf"});
    h.ws.FillTree();
    const int node = findNode(h.ws.tree, c.select);
    h.form.nodeClick(node);
    if (!c.oldPath.empty()) h.controls.TxtOldPath = c.oldPath;
    h.controls.TxtNewPath = c.newPath;
    h.controls.ChkAllProj = true;
    h.controls.ChkAllNames = true;
    const std::string before = table(h.ws.paths);
    const unsigned long revision = h.ws.tree.revision;
    h.form.press(presentation::ActionId::ChangePath);
    ASSERT_EQ(h.prompter.asked.size(), 1u);
    EXPECT_NE(h.prompter.asked[0].text.find(c.named), std::string::npos) << h.prompter.asked[0].text;
    EXPECT_EQ(h.prompter.asked[0].id, MessageId::PathHasForbiddenCharacter) << h.prompter.asked[0].text;
    EXPECT_EQ(h.prompter.asked[0].icon, Icon::Exclamation);
    EXPECT_EQ(table(h.ws.paths), before) << "no entry changed or marked";
    EXPECT_EQ(h.ws.tree.revision, revision) << "the tree is not rebuilt";
    EXPECT_EQ(h.ws.tree.selected, node);
    EXPECT_EQ(h.ws.lastReport.changedEntries, 0);
  }
}

// Every box's text, in order.
std::vector<std::string> texts(const FormHarness& h) {
  std::vector<std::string> out;
  for (const auto& a : h.prompter.asked) out.push_back(a.text);
  return out;
}

// A real project on disk, with copying on: the replace command hands each family to
// CopyFiles, and a directory that the replacement leaves as it was copies nothing onto itself.
TEST(ChangePath, WholeProjectCopiesEveryFamilyAndNeverOntoItself) {
  TempDir t;
  t.write("data/roads.shp", "S");
  t.write("data/roads.dbf", "D");
  t.write("data/lakes.shp", "L");
  t.write("keep/x.shp", "X");
  t.write("p.apr", "(ODB.1\r\n)\r\n(FN.2\r\n\tPath:\t\"data/roads.shp\"\r\n)\r\n(FN.3\r\n\tPath:\t\"data/lakes.shp\"\r\n)\r\n"
                   "(FN.4\r\n\tPath:\t\"keep/x.shp\"\r\n)\r\n");
  FormHarness h;
  ASSERT_TRUE(h.ws.openSequence(t.dir() + "p.apr", true));
  h.form.nodeClick(h.ws.tree.find("dDATA/"));
  ASSERT_EQ(h.controls.TxtOldPath, "data/");
  h.controls.TxtNewPath = "new/data/";
  h.controls.ChkAllProj = true;
  h.controls.ChkCopyFile = true;
  h.form.clickCopyFile();
  h.prompter.answers = {Answer::Yes};  // create new/data/
  h.form.press(presentation::ActionId::ChangePath);
  EXPECT_EQ(t.read("new/data/roads.shp"), "S");
  EXPECT_EQ(t.read("new/data/roads.dbf"), "D");
  EXPECT_EQ(t.read("new/data/lakes.shp"), "L");
  EXPECT_EQ(t.read("keep/x.shp"), "X");
  EXPECT_EQ(table(h.ws.paths), "keep/x.shp*\nnew/data/lakes.shp*\nnew/data/roads.shp*\n");
  // The question for new/data/, then keep/ copied onto itself is refused and reported.
  ASSERT_EQ(h.prompter.asked.size(), 2u) << ::testing::PrintToString(texts(h));
  EXPECT_EQ(h.prompter.asked[0].buttons, Buttons::YesNo);
  EXPECT_EQ(h.prompter.asked[1].buttons, Buttons::AbortRetryIgnore);
}

// Opens t's p.apr, selects the node and sets the new path with copying on (which ticks
// overwriting too, as the window's check box does); the boxes of the opening are forgotten.
void openForCopying(FormHarness& h, const TempDir& t, const std::string& node, const std::string& newPath) {
  ASSERT_TRUE(h.ws.openSequence(t.dir() + "p.apr", true));
  h.prompter.asked.clear();
  h.form.nodeClick(node.rfind("file:", 0) == 0 ? findNode(h.ws.tree, node) : h.ws.tree.find(node));
  h.controls.TxtNewPath = newPath;
  h.controls.ChkCopyFile = true;
  h.form.clickCopyFile();
}

// A directory with the families zones (zones.old.dbf among them) and roads (roads.shp.xml on
// disk only), copied to a missing directory with and without overwriting. Each member lands
// on its own name, each family is copied once, and the question is asked once.
TEST(ChangePath, FamiliesWithInnerDotsLandOnTheirOwnNames) {
  struct Case {
    const char* name;
    bool overwrite;
    std::string zonesDbf;  // new/zones.dbf afterwards
    int copied, notCopied;
    std::vector<std::string> boxes;  // after the question
  };
  const std::vector<Case> cases = {
      {"overwrite on", true, "zones dbf", 6, 0, {}},
      {"overwrite off, existing zones.dbf kept", false, "old", 5, 1, {"существует", "Не скопировано файлов: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    t.write("data/zones.shp", "zones shp");
    t.write("data/zones.dbf", "zones dbf");
    t.write("data/zones.old.dbf", "old zones dbf");
    t.write("data/roads.shp", "roads shp");
    t.write("data/roads.dbf", "roads dbf");
    t.write("data/roads.shp.xml", "roads xml");
    t.write("p.apr", "\tPath:\t\"data/zones.shp\"\r\n\tPath:\t\"data/zones.old.dbf\"\r\n\tPath:\t\"data/zones.dbf\"\r\n"
                     "\tPath:\t\"data/roads.shp\"\r\n\tPath:\t\"data/roads.dbf\"\r\n");
    FormHarness h;
    openForCopying(h, t, "dDATA/", "new/");
    h.controls.ChkOverwrite = c.overwrite;
    h.prompter.answers = {Answer::Yes};
    if (!c.overwrite) {
      std::filesystem::create_directories(t.path() / "new");
      t.write("new/zones.dbf", "old");
      h.prompter.answers.clear();
    }
    h.form.press(presentation::ActionId::ChangePath);
    EXPECT_EQ(t.read("new/zones.shp"), "zones shp");
    EXPECT_EQ(t.read("new/zones.dbf"), c.zonesDbf);
    EXPECT_EQ(t.read("new/zones.old.dbf"), "old zones dbf");
    EXPECT_EQ(t.read("new/roads.shp.xml"), "roads xml");
    EXPECT_FALSE(t.exists("new/roads.xml"));
    EXPECT_EQ(h.ws.lastReport.copiedFiles, c.copied);
    EXPECT_EQ(h.ws.lastReport.notCopiedFiles, c.notCopied);
    std::vector<std::string> boxes = texts(h);
    if (c.overwrite) {
      ASSERT_FALSE(boxes.empty());
      EXPECT_NE(boxes[0].find("Создать?"), std::string::npos) << boxes[0];
      boxes.erase(boxes.begin());
    }
    ASSERT_EQ(boxes.size(), c.boxes.size()) << ::testing::PrintToString(boxes);
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_NE(boxes[i].find(c.boxes[i]), std::string::npos) << boxes[i];
    if (!c.overwrite) {
      EXPECT_NE(boxes[0].find("new/zones.dbf"), std::string::npos) << boxes[0];
    }
    // The paths changed whatever the copying did.
    EXPECT_EQ(table(h.ws.paths),
              "new/roads.dbf*\nnew/roads.shp*\nnew/zones.dbf*\nnew/zones.old.dbf*\nnew/zones.shp*\n");
  }
}

// Names that differ only in case are one family: roads.shp and ROADS.DBF are copied once each,
// and an existing target is told at most once. The targets take the first entry's stem; a
// file in the target directory that differs from one only in case is another file and stays.
TEST(ChangePath, BaseNamesIgnoreCaseAndAFileReplacementCopiesTheFamilyOnce) {
  struct Case {
    const char* name;
    std::string select;
    bool allProj;
    std::string stem, twin;  // the targets' stem, and another spelling of it
  };
  for (const Case& c : std::vector<Case>{{"directory", "dDATA/", false, "ROADS", "roads"},
                                         {"whole project", "dDATA/", true, "ROADS", "roads"},
                                         {"file, same names", "", false, "roads", "ROADS"}}) {
    SCOPED_TRACE(c.name);
    TempDir t;
    t.write("data/roads.shp", "S");
    t.write("data/ROADS.DBF", "D");
    t.write("data/roads.shx", "X");
    t.write("new/" + c.stem + ".shx", "kept");
    t.write("new/" + c.twin + ".shp", "twin");
    t.write("p.apr", "\tPath:\t\"data/roads.shp\"\r\n\tPath:\t\"data/ROADS.DBF\"\r\n\tPath:\t\"data/roads.shx\"\r\n");
    FormHarness h;
    openForCopying(h, t, c.select.empty() ? "file:data/roads.shp" : c.select,
                   c.select.empty() ? "new/roads.shp" : "new/");
    h.controls.ChkAllProj = c.allProj;
    h.controls.ChkOverwrite = false;
    h.form.press(presentation::ActionId::ChangePath);
    EXPECT_EQ(t.read("new/" + c.stem + ".shx"), "kept");
    EXPECT_EQ(t.read("new/" + c.twin + ".shp"), "twin");
    const auto boxes = texts(h);
#ifdef _WIN32
    // Names that differ only in case are one file on Windows: the twin is the target .shp
    // itself, kept and told of like the .shx.
    EXPECT_EQ(h.ws.lastReport.copiedFiles, 1);
    EXPECT_EQ(h.ws.lastReport.notCopiedFiles, 2);
    EXPECT_EQ(t.read("new/" + c.stem + ".shp"), "twin");
    ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("/new/" + c.stem + ".shp существует"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("/new/" + c.stem + ".shx существует"), std::string::npos) << boxes[1];
    EXPECT_EQ(boxes[2], "Не скопировано файлов: 2");
#else
    EXPECT_EQ(h.ws.lastReport.copiedFiles, 2);
    EXPECT_EQ(h.ws.lastReport.notCopiedFiles, 1);
    EXPECT_EQ(t.read("new/" + c.stem + ".shp"), "S");
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    // The stem is the first entry's (ROADS in the directory walk, where ROADS.DBF sorts first).
    EXPECT_NE(boxes[0].find("/new/"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(".shx существует"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], "Не скопировано файлов: 1");
#endif
  }
}

// Two directories to create in one whole-project replacement: the question is asked once
// and its answer holds for both; Abort in a failure box ends the copying of the whole command.
TEST(ChangePath, OneQuestionAndOneAbortForTheWholeReplacement) {
  struct Case {
    const char* name;
    std::deque<Answer> answers;
    bool targetIsDirectory;  // dst1/x.shp is a directory: its copy fails
    bool copied1, copied2;
    int notCopied;
    std::vector<std::string> boxes;  // the start of each box's text
  };
  const std::vector<Case> cases = {
      {"Yes holds for both", {Answer::Yes}, false, true, true, 0, {"Директории "}},
      {"No holds for both", {Answer::No}, false, false, false, 2,
       {"Директории ", "Отмена копирования!", "Не скопировано файлов: 2"}},
      // dst1/ exists; dst2/ would be asked about after it.
      {"Abort stops the rest", {Answer::Abort}, true, false, false, 2,
       {"Не удается скопировать файл ", "Не скопировано файлов: 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    t.write("src1/x.shp", "x");
    t.write("src2/y.shp", "y");
    t.write("p.apr", "\tPath:\t\"src1/x.shp\"\r\n\tPath:\t\"src2/y.shp\"\r\n");
    if (c.targetIsDirectory) std::filesystem::create_directories(t.path() / "dst1" / "x.shp");
    FormHarness h;
    openForCopying(h, t, "dSRC1/", "dst");  // overwrite on: the failing copy is a failure box
    h.controls.TxtOldPath = "src";
    h.controls.ChkAllProj = true;
    h.prompter.answers = c.answers;
    h.form.press(presentation::ActionId::ChangePath);
    EXPECT_EQ(t.exists("dst1/x.shp") && !std::filesystem::is_directory(t.path() / "dst1/x.shp"), c.copied1);
    EXPECT_EQ(t.exists("dst2/y.shp"), c.copied2);
    EXPECT_EQ(h.ws.lastReport.notCopiedFiles, c.notCopied);
    const auto boxes = texts(h);
    ASSERT_EQ(boxes.size(), c.boxes.size()) << ::testing::PrintToString(boxes);
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].rfind(c.boxes[i], 0), 0u) << boxes[i];
    EXPECT_EQ(table(h.ws.paths), "dst1/x.shp*\ndst2/y.shp*\n");
  }
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

// The request API: the builders find the node as the command line names it, and a request
// does what the window's boxes would have done for the same node.
TEST(ReplaceRequest, BuildersFindTheNodeAndTheRequestDoesWhatTheBoxesDo) {
  const std::vector<std::string> paths = {"c:/data/roads.dbf", "c:/data/roads.shp", "c:/data/rivers.shp",
                                          "c:/other/x.shp"};
  struct Case {
    const char* name;
    std::function<std::optional<ReplaceRequest>(const Tree&)> build;
    CopyOptions copy;
    ReplaceScope scope;       // of the built request
    const char* oldPath;      // of the built request
    const char* newPath;      // of the built request
    // The same through the boxes: the node's text, whole project, same names.
    const char* select;
    bool allProj, allNames;
  };
  const Case cases[] = {
      {"a directory by its text in other case",
       [](const Tree& t) { return ReplaceRequest::forDirectoryText(t, "C:/DATA/", "d:/gis", kWindows1251); }, {},
       ReplaceScope::Directory, "c:/data/", "d:/gis/", "dir:c:/data/", false, false},
      {"a file by its directory and name",
       [](const Tree& t) { return ReplaceRequest::forFileText(t, "c:/data/ROADS.shp", "c:/data/streets.shp", kWindows1251); }, {},
       ReplaceScope::File, "c:/data/roads.shp", "c:/data/streets.shp", "file:c:/data/roads.shp", false, false},
      {"copying a file takes its same names along",
       [](const Tree& t) { return ReplaceRequest::forFileText(t, "c:/data/roads.shp", "c:/data/streets.shp", kWindows1251); },
       {true, false}, ReplaceScope::FileWithSameNames, "c:/data/roads.shp", "c:/data/streets.shp",
       "file:c:/data/roads.shp", false, true},
      {"the whole project keeps the old text as given",
       [](const Tree& t) { return ReplaceRequest::forWholeProject(t, "c:/", "e:/"); }, {}, ReplaceScope::WholeProject,
       "c:/", "e:/", "dir:c:/data/", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness byRequest, byBoxes;
    for (FormHarness* h : {&byRequest, &byBoxes}) {
      h->ws.project.ProjFileFullName = "/nowhere/p.apr";
      h->ws.project.ProjHomeDir = "/nowhere/";
      setPaths(h->ws, paths);
      h->ws.FillTree();
    }
    std::optional<ReplaceRequest> request = c.build(byRequest.ws.tree);
    ASSERT_TRUE(request.has_value());
    request->setCopy(c.copy);
    EXPECT_EQ(request->scope, c.scope);
    EXPECT_EQ(request->oldPath, c.oldPath);
    EXPECT_EQ(request->newPath, c.newPath);
    EXPECT_EQ(request->node, findNode(byRequest.ws.tree, c.select));
    byRequest.ws.replace(*request);

    byBoxes.form.nodeClick(findNode(byBoxes.ws.tree, c.select));
    byBoxes.controls.TxtOldPath = c.oldPath;
    byBoxes.controls.TxtNewPath = c.newPath;
    byBoxes.controls.ChkAllProj = c.allProj;
    byBoxes.controls.ChkAllNames = c.allNames;
    byBoxes.form.press(presentation::ActionId::ChangePath);
    EXPECT_EQ(table(byRequest.ws.paths), table(byBoxes.ws.paths));
    EXPECT_GT(byRequest.ws.lastReport.changedEntries, 0);
  }
  FormHarness h;
  setPaths(h.ws, paths);
  h.ws.FillTree();
  EXPECT_FALSE(ReplaceRequest::forDirectoryText(h.ws.tree, "c:/nowhere/", "d:/", kWindows1251).has_value());
  EXPECT_FALSE(ReplaceRequest::forFileText(h.ws.tree, "c:/data/", "d:/", kWindows1251).has_value());
  // A request whose node is not of its scope's kind is refused as the window refuses one.
  ReplaceRequest wrong = *ReplaceRequest::forDirectoryText(h.ws.tree, "c:/data/", "d:/", kWindows1251);
  wrong.scope = ReplaceScope::File;
  const std::string before = table(h.ws.paths);
  h.ws.replace(wrong);
  EXPECT_EQ(table(h.ws.paths), before);
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::BadNode);
}

}  // namespace
}  // namespace tamrel
