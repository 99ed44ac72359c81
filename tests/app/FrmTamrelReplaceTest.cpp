// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing through the real window: select a node, type, tick, press, and see the rebuilt
// tree, the marks, the copied files and the coupled check boxes; the "..." chooser.
#include <QCheckBox>
#include <QTreeView>

#include <filesystem>

#include "WindowFixture.h"

namespace tamrel::test {
namespace {

// The sample project copied into a temporary directory, opened in the window.
struct SampleCopy {
  // Members are destroyed in reverse order, so the window is gone before the directory that holds
  // its open project.
  TempDir dir;
  Window win;
  SampleCopy() {
    // The tests save, rename and copy files, so they work on a copy and leave the sample in the
    // source tree as it was.
    std::filesystem::copy(std::filesystem::path(TAMREL_SOURCE_DIR) / "examples" / "sample", dir.path(),
                          std::filesystem::copy_options::recursive);
    win.w.load(QString::fromStdString((dir.path() / "sample.apr").string()));
    win.w.show();
    win.settle();
    // Qt gives the keyboard focus only inside the active window, and type() depends on that focus.
    QApplication::setActiveWindow(&win.w);
  }
  // Types into a box as a user does: the box has the focus while the text changes.
  void type(const char* name, const char* text) {
    // Focus comes before the text so that the next button press takes it away again, which is when
    // the box completes a directory path.
    auto* box = win.get<QLineEdit>(name);
    box->setFocus();
    box->setText(q(text));
    win.settle();
  }
  QCheckBox* box(const char* name) { return win.get<QCheckBox>(name); }
};

TEST(WindowReplace, DirectoryWithCopyingRebuildsTheTreeAndCopiesTheFamilies) {
  SampleCopy s;
  auto* tree = s.win.get<QTreeView>("TreeView1");
  // This index is good only until the command rebuilds the tree, so later checks look their nodes
  // up again by name.
  const QModelIndex data = nodeNamed(tree, "data/");
  ASSERT_TRUE(data.isValid());
  tree->setCurrentIndex(data);
  EXPECT_EQ(s.win.text("TxtOldPath"), q("data/"));
  EXPECT_EQ(s.win.label("Label1_0"), q("Старый каталог"));

  s.box("ChkCopyFile")->click();
  EXPECT_TRUE(s.box("ChkAllNames")->isChecked()) << "copying ticks same names";
  EXPECT_TRUE(s.box("ChkOverwrite")->isChecked()) << "and overwrite";
  s.box("ChkAllNames")->click();
  EXPECT_TRUE(s.box("ChkAllNames")->isChecked()) << "same names cannot be unticked while copying";

  // No closing "/" here on purpose: the tree must still end up with "moved/".
  s.type("TxtNewPath", "moved");
  s.win.prompter.answers = {Answer::Yes};  // create the missing directory
  s.win.click("CmdChangePath");
  s.win.settle();

  // ASSERT stops the test here, because asked[0] below must not be read from an empty list.
  ASSERT_FALSE(s.win.prompter.asked.empty());
  EXPECT_EQ(s.win.prompter.asked[0].id, MessageId::CreateDirectoryQuestion) << s.win.prompter.asked[0].text;
  // The new path got its closing "/" when the box lost the focus to the button.
  EXPECT_TRUE(nodeNamed(tree, "moved/").isValid());
  EXPECT_FALSE(nodeNamed(tree, "data/").isValid());
  int changed = 0;
  for (const PathEntry& e : s.win.w.workspace().paths.entries) {
    // rfind with position 0 is a prefix test: "moved/roads.shp" matches, "old/moved/roads.shp"
    // does not.
    if (e.path.rfind("moved/", 0) == 0) {
      EXPECT_TRUE(e.changed) << e.path;
      ++changed;
    } else {
      EXPECT_FALSE(e.changed) << e.path;
    }
  }
  // Without the count the loop would also pass if no entry had moved at all.
  EXPECT_EQ(changed, 7);
  for (const char* f : {"roads.shp", "roads.shx", "roads.dbf", "rivers.shp", "rivers.shx", "rivers.dbf"})
    EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "moved" / f)) << f;
  EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "moved" / "города.dbf"));
  EXPECT_EQ(s.win.label("Label1_0"), q("Старый корень")) << "the rebuilt tree selects the root";
  EXPECT_TRUE(s.box("ChkCopyFile")->isChecked()) << "the command leaves the check boxes alone";
}

TEST(WindowReplace, FileWithSameNamesChangesTheFamilyOnly) {
  SampleCopy s;
  auto* tree = s.win.get<QTreeView>("TreeView1");
  tree->setCurrentIndex(nodeNamed(tree, "roads.shp"));
  EXPECT_TRUE(s.box("ChkAllNames")->isEnabled());
  s.box("ChkAllNames")->click();
  // Only the base name differs from the old path: roads.shp becomes streets.shp, and with same
  // names ticked roads.dbf becomes streets.dbf, keeping its own extension.
  s.type("TxtNewPath", "data/streets.shp");
  s.win.click("CmdChangePath");
  s.win.settle();
  EXPECT_TRUE(nodeNamed(tree, "streets.shp").isValid());
  EXPECT_TRUE(nodeNamed(tree, "streets.dbf").isValid()) << "the family follows";
  EXPECT_TRUE(nodeNamed(tree, "rivers.shp").isValid()) << "other files keep their names";
  EXPECT_FALSE(nodeNamed(tree, "roads.shp").isValid());
  // Copying is off and the new path stays in data/, and the command runs without a question.
  EXPECT_TRUE(s.win.prompter.asked.empty());
}

TEST(WindowReplace, TheChooserFillsTheBoxAndCancelKeepsIt) {
  SampleCopy s;
  auto* tree = s.win.get<QTreeView>("TreeView1");
  tree->setCurrentIndex(nodeNamed(tree, "images/"));
  // The name is appended directly, so dir() has to end with a separator for this to be the
  // directory created on the next line.
  const std::string target = s.dir.dir() + "pictures";
  std::filesystem::create_directories(s.dir.path() / "pictures");
  s.win.chooser.results = {target};
  s.win.click("CmdChNewPath");
  EXPECT_EQ(s.win.text("TxtNewPath"), QString::fromStdString(cp1251::toUtf8(target) + "/"));
  s.win.chooser.results.clear();  // cancelled
  s.win.click("CmdChNewPath");
  EXPECT_EQ(s.win.text("TxtNewPath"), QString::fromStdString(cp1251::toUtf8(target) + "/"));
  // Two presets show that the chooser opened both times, so the text survived a real cancel and
  // not a dead button.
  EXPECT_EQ(s.win.chooser.presets.size(), 2u);
}

TEST(WindowSave, SaveAndSaveAsWriteWhatTheReplacementChanged) {
  SampleCopy s;
  auto* tree = s.win.get<QTreeView>("TreeView1");
  tree->setCurrentIndex(nodeNamed(tree, "images/"));
  s.type("TxtNewPath", "scans/");
  s.win.click("CmdChangePath");
  // The answer is queued after the replacement and before the save, so it meets the save question;
  // back() then reads the latest question asked.
  s.win.prompter.answers = {Answer::Yes};  // "Сохранить изменения?"
  s.win.click("CmdSave");
  ASSERT_FALSE(s.win.prompter.asked.empty());
  EXPECT_EQ(s.win.prompter.asked.back().text, "Сохранить изменения?");
  const std::string saved = s.dir.read("sample.apr");
  EXPECT_NE(saved.find("\tPath:\t\"scans/scan.tif\"\r\n"), std::string::npos);
  // The .old file holds the project as it was before the save, still with images/.
  EXPECT_NE(s.dir.read("sample.old").find("\tPath:\t\"images/scan.tif\"\r\n"), std::string::npos);

  const std::string other = s.dir.dir() + "copy.apr";
  s.win.dialog.choices = {other};
  s.win.click("CmdSaveAs");
  // Saving under another name writes the same bytes, as the project's own file name is no part of
  // its text.
  EXPECT_EQ(s.dir.read("copy.apr"), saved);
  EXPECT_EQ(s.win.w.workspace().project.ProjFileFullName, other);
  const QAbstractItemModel* m = tree->model();
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), QString::fromStdString(cp1251::toUtf8(other))) << "the root shows the new name";
}

}  // namespace
}  // namespace tamrel::test
