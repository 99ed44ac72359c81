// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's model without a window: the command protocol and its code-page gate,
// what a tree built anew puts in the boxes, the title, the status line, the enable rules,
// the revisions a binding refreshes by, the action table and the drop rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "FormHarness.h"
#include "Settings.h"
#include "text/CodePages.h"

namespace tamrel::presentation {
namespace {

using test::FormHarness;
using test::TempDir;

// The stream is a temporary that closes at the end of its statement, so the project is complete on
// disk before a test loads it. Binary mode keeps the line ends as they are given.
std::string writeProject(const TempDir& dir, const std::string& name, const std::vector<std::string>& paths) {
  const std::filesystem::path file = dir.path() / name;
  std::ofstream(file, std::ios::binary) << tamrel::test::projectWithPaths(paths);
  return file.string();
}

TEST(MainForm, OpeningSelectsTheRootAndFillsTheBoxesWithTheProjectsDirectory) {
  TempDir dir;
  FormHarness h;
  const std::string project = writeProject(dir, "p.apr", {"c:/data/roads.shp"});
  // A binding refreshes a part of the window when its counter has grown, so the test only asks for
  // growth and leaves open by how much.
  const FormRevisions before = h.form.revisions();
  ASSERT_TRUE(h.form.load(project).ran());
  EXPECT_EQ(h.ws.tree.selected, 1);
  const std::string home = dir.path().string() + "/";
  EXPECT_EQ(h.form.text(Box::OldPath), home);
  EXPECT_EQ(h.form.text(Box::NewPath), home);
  EXPECT_EQ(h.form.label(0), MessageId::LabelOldRoot);
  // With the root selected the "same names" box has no use and is disabled.
  EXPECT_FALSE(h.form.checkEnabled(Check::AllNames));
  const FormRevisions after = h.form.revisions();
  EXPECT_GT(after.tree, before.tree);
  EXPECT_GT(after.texts, before.texts);
  EXPECT_GT(after.checks, before.checks);
  EXPECT_GT(after.title, before.title);
  EXPECT_EQ(h.form.title(), "p.apr — Смена пути в проекте");
}

TEST(MainForm, ATextOutsideTheCodePageIsRefusedBeforeTheCommandRuns) {
  TempDir dir;
  FormHarness h;
  ASSERT_TRUE(h.form.load(writeProject(dir, "p.apr", {"c:/data/roads.shp"})).ran());
  // Node 1 is the root and node 2 the directory below it. Selecting it changes the labels of the
  // path boxes, which the message further down has to follow.
  ASSERT_TRUE(h.form.selectNode(2).ran());
  h.form.setText(Box::NewPath, "d:/数据/");
  const Outcome outcome = h.form.press(ActionId::ChangePath);
  EXPECT_EQ(outcome.kind, Outcome::Refused);
  // The outcome names the box at fault, so that the window can put the focus there.
  ASSERT_TRUE(outcome.focus);
  EXPECT_EQ(*outcome.focus, Box::NewPath);
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::FieldNotInCodePage);
  // The box is named as its label reads now, with the code page that refuses the text.
  EXPECT_EQ(h.form.label(1), MessageId::LabelNewDirectory);
  EXPECT_NE(h.prompter.asked[0].text.find("\"Новый каталог\""), std::string::npos) << h.prompter.asked[0].text;
  EXPECT_NE(h.prompter.asked[0].text.find("Windows-1251"), std::string::npos) << h.prompter.asked[0].text;
  // Neither the path nor the modified flag has changed: the check comes before the command, so
  // there is nothing to take back.
  EXPECT_EQ(h.ws.paths.entries[0].path, "c:/data/roads.shp");
  EXPECT_FALSE(h.ws.modified());
}

TEST(MainForm, AReplacementSaysWhatItDidAndMarksTheTitleUnsaved) {
  TempDir dir;
  FormHarness h;
  ASSERT_TRUE(h.form.load(writeProject(dir, "p.apr", {"c:/data/roads.shp", "c:/data/rivers.shp"})).ran());
  EXPECT_TRUE(h.form.status().empty());
  EXPECT_FALSE(h.form.enabled(ActionId::Undo));
  ASSERT_TRUE(h.form.selectNode(2).ran());
  EXPECT_EQ(h.form.text(Box::OldPath), "c:/data/");
  EXPECT_EQ(h.form.label(1), MessageId::LabelNewDirectory);
  h.form.setText(Box::NewPath, "d:/gis/");
  const FormRevisions before = h.form.revisions();
  ASSERT_TRUE(h.form.press(ActionId::ChangePath).ran());
  // The first entry is rivers although roads was written first, so the index does not follow the
  // order in the file.
  EXPECT_EQ(h.ws.paths.entries[0].path, "d:/gis/rivers.shp");
  // The asterisk after the file's name marks unsaved changes.
  EXPECT_EQ(h.form.title(), "p.apr* — Смена пути в проекте");
  const StatusText status = h.form.status();
  ASSERT_EQ(status.rows.size(), 2u);
  ASSERT_EQ(status.rows[0].size(), 3u);  // changed, ", ", missing
  EXPECT_EQ(status.rows[0][1].text, ", ");
  EXPECT_TRUE(status.rows[0][2].warning);  // no file at the new place
  EXPECT_FALSE(status.tip.empty());
  EXPECT_TRUE(h.form.enabled(ActionId::Undo));
  // The tree was built anew: the root is selected again, its paths in the boxes.
  EXPECT_EQ(h.form.label(0), MessageId::LabelOldRoot);
  const FormRevisions after = h.form.revisions();
  EXPECT_GT(after.status, before.status);
  EXPECT_GT(after.enables, before.enables);
  EXPECT_GT(after.title, before.title);

  ASSERT_TRUE(h.form.press(ActionId::Undo).ran());
  EXPECT_EQ(h.ws.paths.entries[0].path, "c:/data/rivers.shp");
  // Undoing the only change brings the project back to what is on disk, and the asterisk goes.
  EXPECT_EQ(h.form.title(), "p.apr — Смена пути в проекте");
  ASSERT_FALSE(h.form.status().empty());
  // The status has to follow a change of language without a new command, so it cannot be kept as
  // finished text.
  h.form.setLanguage(Language::English);
  EXPECT_EQ(h.form.status().rows[0][0].text, Message(MessageId::StatusReplaceUndone).render(Language::English));
}

TEST(MainForm, LeavingTheNewPathBoxClosesADirectoryPathFirst) {
  TempDir dir;
  FormHarness h;
  ASSERT_TRUE(h.form.load(writeProject(dir, "p.apr", {"c:/data/roads.shp"})).ran());
  ASSERT_TRUE(h.form.selectNode(2).ran());
  // Tells the model that the box has the focus. Without it the press below would have nothing to
  // leave, and leaving is what closes the path.
  h.form.newPathFocused();
  h.form.setText(Box::NewPath, "d:/gis");
  // The press lets go of the box before the command reads it.
  ASSERT_TRUE(h.form.press(ActionId::ChangePath).ran());
  // "d:/gis" was closed to "d:/gis/" before the replacement; joined as typed, the result would
  // have been "d:/gisroads.shp".
  EXPECT_EQ(h.ws.paths.entries[0].path, "d:/gis/roads.shp");
}

TEST(MainForm, ARefusedNewPathIsSaidOnceAndThePressDoesNotRun) {
  TempDir dir;
  FormHarness h;
  ASSERT_TRUE(h.form.load(writeProject(dir, "p.apr", {"c:/data/roads.shp"})).ran());
  ASSERT_TRUE(h.form.selectNode(2).ran());
  // With the focus in the box two steps look at its text, the leaving and then the command's own
  // check. The refusal must be said by one of them only, hence the single message expected below.
  h.form.newPathFocused();
  h.form.setText(Box::NewPath, "d:/数据");
  const Outcome outcome = h.form.press(ActionId::ChangePath);
  EXPECT_EQ(outcome.kind, Outcome::Refused);
  EXPECT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.ws.paths.entries[0].path, "c:/data/roads.shp");
}

TEST(MainForm, TheCopyBoxTicksTheBoxesItNeeds) {
  FormHarness h;
  // This only sets the tick, as the toolkit does by itself on a click; the consequences for the
  // other boxes come from clickCheck.
  h.form.setChecked(Check::CopyFile, true);
  // Read after the tick was set, so any growth comes from the click.
  const unsigned long checks = h.form.revisions().checks;
  ASSERT_TRUE(h.form.clickCheck(Check::CopyFile).ran());
  EXPECT_TRUE(h.form.checked(Check::Overwrite));
  EXPECT_TRUE(h.form.checked(Check::AllNames));
  EXPECT_GT(h.form.revisions().checks, checks);
  // While copying, "same names" cannot be unticked.
  h.form.setChecked(Check::AllNames, false);
  // The click is accepted, but puts back the tick just taken away.
  ASSERT_TRUE(h.form.clickCheck(Check::AllNames).ran());
  EXPECT_TRUE(h.form.checked(Check::AllNames));
}

TEST(MainForm, OneCommandAtATime) {
  FormHarness h;
  // Starts with a value that is not the expected outcome, so a command that never ran cannot pass
  // for a busy one.
  int inner = -1;
  // The inner press comes while the outer command still runs. It must be turned away, not queued:
  // the empty list of messages below shows that the About box never appeared.
  h.form.run([&](Workspace&) { inner = h.form.press(ActionId::About).kind; });
  EXPECT_EQ(inner, Outcome::Busy);
  EXPECT_TRUE(h.prompter.asked.empty());
  EXPECT_TRUE(h.form.requestClose());
  // Starts as true, so the false expected below can only come from the request itself.
  bool closeNow = true;
  h.form.run([&](Workspace&) { closeNow = h.form.requestClose(); });
  EXPECT_FALSE(closeNow);
  // A close asked for during a command is not lost: the form remembers it for the window to carry
  // out when the command is over.
  EXPECT_TRUE(h.form.closeWhenDone());
}

TEST(MainForm, TheActionTableNamesEachActionOnceAndItsKeys) {
  // Inserting a name that is already in the set reports false, which is how a control given to two
  // actions shows up. Actions without a control are passed over, since they would all share the
  // empty name.
  std::set<std::string_view> controls;
  for (const ActionInfo& a : actions())
    if (!a.control.empty()) {
      EXPECT_TRUE(controls.insert(a.control).second) << a.control;
    }
  // The flag stands for Shift. Redo can be reached in two ways, by Y and by Z with Shift, and a
  // letter with no action gives an empty result.
  EXPECT_EQ(actionForShortcut('Z', false), ActionId::Undo);
  EXPECT_EQ(actionForShortcut('Z', true), ActionId::Redo);
  EXPECT_EQ(actionForShortcut('Y', false), ActionId::Redo);
  EXPECT_EQ(actionForShortcut('S', true), ActionId::SaveAs);
  EXPECT_EQ(actionForShortcut('S', false), ActionId::Save);
  EXPECT_EQ(actionForShortcut('Q', false), std::nullopt);
  EXPECT_EQ(action(ActionId::ExportFull).control, "CmdExport_1");
}

TEST(MainForm, OnlyOneDroppedProjectOpens) {
  // The extension is compared without regard to case, but the path comes back as it was dropped.
  // Two projects give nothing at all, not the first of them.
  const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
      {{"/a/p.apr"}, "/a/p.apr"},
      {{"/a/P.APR"}, "/a/P.APR"},
      {{"/a/p.apr", "/a/q.apr"}, std::nullopt},
      {{"/a/p.shp"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [files, expected] : cases) EXPECT_EQ(MainForm::droppedProject(files), expected);
}

TEST(MainForm, ACodePageSwitchKeepsTheTypedCharactersItHas) {
  FormHarness h;
  h.form.setText(Box::OldSql, "Straße");
  // The command is empty, so the refusal comes from the check of the boxes alone, which run makes
  // before any command.
  EXPECT_EQ(h.form.run([](Workspace&) {}).kind, Outcome::Refused);  // "ß" is not in Windows-1251
  h.form.setText(Box::OldSql, "road");
  h.form.setText(Box::NewSql, "улица");
  ASSERT_TRUE(h.form.run([](Workspace&) {}).ran());
  // Each box is converted on its own: "road" exists in both pages and stays, while the Cyrillic
  // text has no letters in Windows-1252 and the box ends up empty.
  h.form.switchCodePage(kWindows1252);
  EXPECT_EQ(&h.ws.codePage(), &kWindows1252);
  EXPECT_EQ(h.form.text(Box::OldSql), "road");
  EXPECT_EQ(h.form.text(Box::NewSql), "");  // Cyrillic is not in Windows-1252
  // The text refused at the start of the test passes now, so the check follows the new code page.
  h.form.setText(Box::OldSql, "Straße");
  EXPECT_TRUE(h.form.run([](Workspace&) {}).ran());
}

TEST(MainForm, F5AndF6CopyTheCurrentCellAndTheReplaceKeepsTheBoxes) {
  TempDir dir;
  FormHarness h;
  const std::filesystem::path file = dir.path() / "p.apr";
  std::ofstream(file, std::ios::binary)
      << "(SQLTbl.1\r\n\tQuery:\t\"SELECT name FROM roads WHERE type = 'a'\"\r\n\tConnect:\t\"dsn=from\"\r\n)\r\n"
         "(SQLTbl.2\r\n\tQuery:\t\"SELECT id FROM Rivers\"\r\n\tConnect:\t\"dsn=gis\"\r\n)\r\n"
         "(SQLTbl.3\r\n\tQuery:\t\"SELECT a FROM lakes WHERE b = 1\"\r\n\tConnect:\t\"dsn=FROM\"\r\n)\r\n";
  ASSERT_TRUE(h.form.load(file.string()).ran());
  Grid& grid = h.ws.grid;
  ASSERT_EQ(grid.rows(), 4);
  struct Case {
    const char* name;
    bool intoReplace;
    int row, col;
    std::string old, repl;
  };
  // The rows build on each other, as each copy fills one box and leaves the other: "Rivers" from
  // the first row is still in the old-text box when F6 fills the new-text box in the second. The
  // empty WHERE cell empties the box.
  const Case cases[] = {
      {"F5 a FROM cell", false, 2, 3, "Rivers", ""},
      {"F6 a connect cell", true, 1, 5, "Rivers", "dsn=from"},
      {"F5 a sequence number", false, 3, 1, "3", "dsn=from"},
      {"F6 an empty WHERE cell", true, 2, 4, "3", ""},
  };
  for (const Case& c : cases) {
    grid.setRow(c.row);
    grid.setCol(c.col);
    ASSERT_TRUE(h.form.run([&](Workspace&) { h.form.takeCellText(c.intoReplace); }).ran());
    EXPECT_EQ(h.form.text(Box::OldSql), c.old) << c.name;
    EXPECT_EQ(h.form.text(Box::NewSql), c.repl) << c.name;
  }
  // The replace button: the boxes' texts over the selected block, and the boxes keep them.
  grid.setRow(1);
  grid.setCol(1);
  // Together with the current cell at (1, 1) this selects every data cell, rows 1 to 3 and columns
  // 1 to 5.
  grid.setRowSel(3);
  grid.setColSel(5);
  // Written in another case than the cells: "From" has to match the "from" in "dsn=from" and give
  // "dsn=To", while "dsn=gis" has no match and stays.
  h.form.setText(Box::OldSql, "From");
  h.form.setText(Box::NewSql, "To");
  ASSERT_TRUE(h.form.press(ActionId::ReplaceSql).ran());
  EXPECT_EQ(grid.textMatrix(1, 5), "dsn=To");
  EXPECT_EQ(grid.textMatrix(2, 5), "dsn=gis");
  EXPECT_EQ(h.form.text(Box::OldSql), "From");
  EXPECT_EQ(h.form.text(Box::NewSql), "To");
}

TEST(MainForm, AProjectOpensInItsRememberedCodePageAndIsRememberedAmongTheRecent) {
  TempDir dir;
  MemorySettingsStore store;
  // The form gets only a pointer to the settings. They and their store are declared before it, so
  // they are destroyed after it.
  Settings settings(store);
  FormHarness h;
  h.form.setSettings(&settings);
  const std::string project = writeProject(dir, "p.apr", {"c:/data/roads.shp"});
  ASSERT_TRUE(h.form.load(project).ran());
  EXPECT_EQ(&h.form.codePage(), &kWindows1251);
  EXPECT_EQ(settings.recentProjects(), std::vector<std::string>{project});

  // The root's menu: the choice is remembered, the project read again in it.
  ASSERT_TRUE(h.form.chooseCodePage(kWindows1252).ran());
  EXPECT_EQ(&h.form.codePage(), &kWindows1252);
  EXPECT_EQ(h.ws.paths.entries[0].path, "c:/data/roads.shp");
  // A second window that shares nothing with the first but the settings, so Windows-1252 can only
  // come from what was remembered.
  FormHarness again;
  again.form.setSettings(&settings);
  ASSERT_TRUE(again.form.load(project).ran());
  EXPECT_EQ(&again.form.codePage(), &kWindows1252);
  // The run's code page wins over the remembered one.
  FormHarness forced;
  forced.form.setSettings(&settings);
  forced.form.setRunCodePage(kWindows1250);
  ASSERT_TRUE(forced.form.load(project).ran());
  EXPECT_EQ(&forced.form.codePage(), &kWindows1250);

  // An opening that fails leaves the window in the code page it had.
  FormHarness failed;
  failed.form.setSettings(&settings);
  // A page is remembered for a file that does not exist. Opening it would call for Windows-1250,
  // but as the opening fails, the window must be back in the Windows-1251 it started with.
  settings.rememberProjectCodePage(dir.dir() + "gone.apr", kWindows1250);
  failed.form.load(dir.dir() + "gone.apr");
  EXPECT_EQ(&failed.form.codePage(), &kWindows1251);
}

TEST(MainForm, ARememberedNameIsAbsoluteAndClean) {
  FormHarness h;
  // A relative name is completed with the file system's current directory, so the expected value
  // is taken from there.
  const std::string here = h.fileSystem.currentDir();
  // A ".." takes away the part before it, so "/a/b/../c/./p.apr" becomes "/a/c/p.apr"; at the root
  // there is nothing to take away and it is dropped.
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/../c/./p.apr", "/a/c/p.apr"},
      {"/a//b/p.apr", "/a/b/p.apr"},
      {"/../p.apr", "/p.apr"},
      {"p.apr", here + "/p.apr"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(h.form.rememberedName(given), expected) << given;
}

// "Найти файлы…" only points the project at where its files are now: it copies nothing, even
// with "Копировать файлы" ticked, and leaves the boxes ticked for the next replacement.
TEST(MainForm, FoundMovesNeverCopyFilesWhateverTheBoxesSay) {
  TempDir dir;
  const std::string old = dir.dir() + "old/", moved = dir.dir() + "new/";
  dir.write("old/keep.shp", "x");  // still there: a copying move would put it into new/
  dir.write("new/roads.shp", "x");
  FormHarness h;
  ASSERT_TRUE(h.form.load(writeProject(dir, "p.apr", {old + "roads.shp", old + "keep.shp"})).ran());
  // Both ticks are set to tempt the move into copying: keep.shp still lies in old/ and is not in
  // new/, so a copy would show up there.
  h.form.setChecked(Check::CopyFile, true);
  h.form.setChecked(Check::Overwrite, true);
  ASSERT_TRUE(h.form.applyMoves({{old, moved}}, h.form.findFilesStart().projectHome).ran());
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < h.ws.paths.size(); ++i) paths.push_back(h.ws.paths[i].path);
  // Sorted because the test is about where the paths point, not about their order.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{moved + "keep.shp", moved + "roads.shp"}));
  EXPECT_FALSE(dir.exists("new/keep.shp")) << "nothing copied";
  EXPECT_TRUE(dir.exists("old/keep.shp"));
  // The text after << is evaluated only when the check fails, and then there is a first message to
  // show.
  EXPECT_TRUE(h.prompter.asked.empty()) << h.prompter.asked[0].text;
  // The moves must leave the boxes ticked, not clear them to avoid the copying.
  EXPECT_TRUE(h.form.checked(Check::CopyFile) && h.form.checked(Check::Overwrite));
}

}  // namespace
}  // namespace tamrel::presentation
