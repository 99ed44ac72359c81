// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the new path: the open-file dialog's settings for a file node, the directory
// chooser's presets and its result, the closing "/", the coupled check boxes, and the drive
// list of the chooser.
#include <gtest/gtest.h>

#include <filesystem>

#include "FormHarness.h"
#include "replace/DriveList.h"
#include "text/CodePage.h"
#include "text/PathText.h"

namespace tamrel {
namespace {

using test::cp;
using presentation::test::FormHarness;
using test::TempDir;
using test::setPaths;

// The scan starts at 1 because node numbers are 1-based, and 0 is left for "not found", the same
// value that stands for no selection in these tests. A file node's text is its bare name, so the
// directory plays no part and the first match wins if two directories hold the same name.
int fileNode(const Tree& t, const std::string& text) {
  for (int i = 1; i <= t.count(); ++i)
    if (t.node(i).key[0] == 'f' && t.node(i).text == text) return i;
  return 0;
}

TEST(ChooseNewPath, FileNodeSetsUpTheOpenDialog) {
  TempDir t;
  // The relative case "data/" depends on this directory existing under the project directory.
  // "gone/" is not created, so that case falls back to the project directory itself.
  std::filesystem::create_directories(t.path() / "data");
  struct Case {
    const char* name;
    std::string path, node;
    std::string filter, initDir;  // initDir "~" stands for the project directory
  };
  // The extension runs from the first dot, so "roads.old.shp" gives "*.old.shp". A relative
  // directory is joined to the project directory when it exists there, while drive-letter, "/" and
  // "//" directories are passed on as they are.
  const std::vector<Case> cases = {
      {"drive-letter directory", "C:/data/roads.shp", "roads.shp", "Файл *.shp|*.shp|All Files*.*|*.*", "C:/data/"},
      {"two dots: the extension after the first", "C:/data/roads.old.shp", "roads.old.shp",
       "Файл *.old.shp|*.old.shp|All Files*.*|*.*", "C:/data/"},
      {"relative directory that exists", "data/roads.shp", "roads.shp", "Файл *.shp|*.shp|All Files*.*|*.*",
       "~data/"},
      {"relative directory that does not", "gone/roads.shp", "roads.shp", "Файл *.shp|*.shp|All Files*.*|*.*", "~"},
      {"a \"/\" directory is its own", t.dir() + "data/roads.shp", "roads.shp", "Файл *.shp|*.shp|All Files*.*|*.*",
       "~data/"},
      {"a network directory is its own", "//server/gis/roads.shp", "roads.shp", "Файл *.shp|*.shp|All Files*.*|*.*",
       "//server/gis/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.ws.project.ProjFileFullName = t.dir() + "p.apr";
    h.ws.project.ProjHomeDir = t.dir();
    setPaths(h.ws, {c.path});
    h.ws.FillTree();
    h.form.nodeClick(fileNode(h.ws.tree, c.node));
    // Set after nodeClick, which writes the node's path into this box. The typed text must not
    // reach the dialog, which gets the node's name as its file name, and the choice then replaces
    // it.
    h.controls.TxtNewPath = "typed";
    h.dialog.choices = {std::string("/x/streets.shp")};
    h.form.chooseNewPath();
    ASSERT_EQ(h.dialog.shown.size(), 1u);
    // The form holds its texts in Windows-1251 while the literals here are UTF-8, so they are
    // converted before comparing.
    EXPECT_EQ(cp1251::toUtf8(h.dialog.shown[0].title), "Поиск файла ");
    EXPECT_EQ(cp1251::toUtf8(h.dialog.shown[0].filter), c.filter);
    EXPECT_EQ(h.dialog.shown[0].fileName, c.node);
    // For example, "~data/" becomes the temporary directory followed by "data/", and a lone "~"
    // becomes the temporary directory itself.
    EXPECT_EQ(h.dialog.shown[0].initDir, c.initDir[0] == '~' ? t.dir() + c.initDir.substr(1) : c.initDir);
    EXPECT_EQ(h.controls.TxtNewPath, "/x/streets.shp");
  }
}

// No choice or result is scripted in either half, which the harness plays as a cancel. Checking
// that one dialog was recorded shows that the box survived a real cancel, not a call that did
// nothing.
TEST(ChooseNewPath, CancelKeepsTheBox) {
  {
    SCOPED_TRACE("open-file dialog");
    FormHarness h;
    h.ws.project.ProjHomeDir = "/nowhere/";
    setPaths(h.ws, {"c:/d/roads.shp"});
    h.ws.FillTree();
    h.form.nodeClick(fileNode(h.ws.tree, "roads.shp"));
    h.controls.TxtNewPath = "kept";
    h.form.chooseNewPath();
    EXPECT_EQ(h.dialog.shown.size(), 1u);
    EXPECT_EQ(h.controls.TxtNewPath, "kept");
  }
  {
    SCOPED_TRACE("directory chooser");
    FormHarness h;
    h.ws.project.ProjHomeDir = "/nowhere/";
    setPaths(h.ws, {"c:/d/roads.shp"});
    h.ws.FillTree();
    // With a single path the tree is root 1, directory 2, file 3, so this selects the directory
    // and leads to the chooser instead of the open-file dialog.
    h.form.nodeClick(2);
    h.controls.TxtNewPath = "kept";
    h.form.chooseNewPath();
    EXPECT_EQ(h.chooser.presets.size(), 1u);
    EXPECT_EQ(h.controls.TxtNewPath, "kept");
  }
}

// Without a selected node there is no name to take an extension from, so the pattern shrinks to
// "*.", and the starting directory keeps the value already in the dialog's settings.
TEST(ChooseNewPath, NoNodeShowsTheDialogWithAnEmptyExtension) {
  FormHarness h;
  h.ws.tree.selected = 0;
  h.dialog.settings.initDir = "/left/by/last/use";
  h.dialog.choices = {std::string("/x/a.shp")};
  h.form.chooseNewPath();
  ASSERT_EQ(h.dialog.shown.size(), 1u);
  EXPECT_EQ(cp1251::toUtf8(h.dialog.shown[0].filter), "Файл *.|*.|All Files*.*|*.*");
  EXPECT_EQ(h.dialog.shown[0].initDir, "/left/by/last/use");
  EXPECT_EQ(h.controls.TxtNewPath, "/x/a.shp");
}

TEST(ChooseNewPath, DirectoryChooserPresetsAndClosingSlash) {
  TempDir t;
  struct Case {
    const char* name;
    std::string box;       // "~" stands for the temporary directory
    std::string returned;  // what the chooser gives back
    bool directoryPreset, drivePreset;
    std::string expected;
  };
  // Presets come from the text in the box, not from the selected node. The result gets a closing
  // "/" unless it already ends with one, so "/srv" becomes "/srv/" but "/" stays "/".
  const std::vector<Case> cases = {
      {"an existing directory is opened first", "~", "/srv/gis", true, true, "/srv/gis/"},
      {"the root keeps its single slash", "~", "/", true, true, "/"},
      {"a closing slash is not doubled", "~", "/srv/gis/", true, true, "/srv/gis/"},
      {"a missing directory and a drive letter preset nothing", "d:/gis/", "/srv", false, false, "/srv/"},
      {"an empty box presets nothing", "", "/srv", false, false, "/srv/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.ws.project.ProjHomeDir = t.dir();
    setPaths(h.ws, {"c:/d/roads.shp"});
    h.ws.FillTree();
    h.form.nodeClick(2);
    h.controls.TxtNewPath = c.box == "~" ? t.dir() : c.box;
    h.chooser.results = {c.returned};
    h.form.chooseNewPath();
    ASSERT_EQ(h.chooser.presets.size(), 1u);
    EXPECT_EQ(h.chooser.presets[0].directory.has_value(), c.directoryPreset);
    if (c.directoryPreset) {
      EXPECT_EQ(*h.chooser.presets[0].directory, t.dir());
    }
    EXPECT_EQ(h.chooser.presets[0].drive.has_value(), c.drivePreset);
    if (c.drivePreset) {
      // The volume that holds the temporary directory: its root is a prefix of it.
      const std::string root = *h.chooser.presets[0].drive;
      // rfind with position 0 can match at the very start alone, so a result of 0 means that the
      // path begins with root.
      EXPECT_EQ(slashes(t.dir()).rfind(root, 0), 0u) << root;
    }
    EXPECT_EQ(h.controls.TxtNewPath, c.expected);
    EXPECT_TRUE(h.dialog.shown.empty());
  }
}

TEST(NewPathLostFocus, DirectoryPathsGetAClosingSlash) {
  struct Case {
    const char* name;
    bool fileNode;
    std::string typed, expected;
  };
  // A closing backslash counts as a separator too, so "data\new\" gets no "/" added. The empty
  // text must stay empty, since a lone "/" would name the root directory.
  const std::vector<Case> cases = {
      {"directory", false, "data/new", "data/new/"},
      {"directory with a backslash", false, "data\\new\\", "data\\new\\"},
      {"directory with a slash", false, "data/new/", "data/new/"},
      {"empty stays empty", false, "", ""},
      {"file node gets nothing", true, "data/new", "data/new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.ws.project.ProjHomeDir = "/nowhere/";
    setPaths(h.ws, {"c:/d/roads.shp"});
    h.ws.FillTree();
    // The click has to come before the typed text is set, because selecting a node overwrites the
    // box.
    h.form.nodeClick(c.fileNode ? 3 : 2);
    h.controls.TxtNewPath = c.typed;
    h.form.newPathLostFocus();
    EXPECT_EQ(h.controls.TxtNewPath, c.expected);
  }
  FormHarness none;
  none.ws.tree.selected = 0;
  none.controls.TxtNewPath = "x";
  none.form.newPathLostFocus();
  EXPECT_EQ(none.controls.TxtNewPath, "x");
}

TEST(CopyCheckBoxes, CopyingTicksSameNamesAndOverwriteAndHoldsSameNames) {
  FormHarness h;
  presentation::FormControls& c = h.controls;
  c.ChkCopyFile = true;  // the window flips the box, then calls the handler
  h.form.clickCopyFile();
  EXPECT_TRUE(c.ChkAllNames);
  EXPECT_TRUE(c.ChkOverwrite);
  // Unticking while copying is on is undone by the handler, which sets the box again.
  c.ChkAllNames = false;
  h.form.clickAllNames();
  EXPECT_TRUE(c.ChkAllNames);
  // Turning copying off releases the hold but leaves both ticks as they were; the next click on
  // "same names" can then clear its box.
  c.ChkCopyFile = false;
  h.form.clickCopyFile();
  EXPECT_TRUE(c.ChkAllNames);
  EXPECT_TRUE(c.ChkOverwrite);
  c.ChkAllNames = false;
  h.form.clickAllNames();
  EXPECT_FALSE(c.ChkAllNames);
}

// A file system whose volumes are given, for the drive list's unavailable drive.
class VolumesFs final : public NativeFileSystem {
 public:
  // Filled by the test; the calls not overridden here still go to the native file system.
  std::vector<Volume> list;
  std::vector<Volume> volumes() override { return list; }
};

TEST(DriveList, ChangeToAnUnavailableDriveSaysSoAndGoesBack) {
  TempDir t;
  VolumesFs fs;
  // dir() ends with a slash, which is cut off so that the volume's root has the bare form, such as
  // "/tmp/x" from "/tmp/x/".
  const std::string root = t.dir().substr(0, t.dir().size() - 1);
  // The indexes used below follow this order. "nomedia" is never created, which makes volume 2 the
  // unavailable one.
  fs.list = {{"/", "/"}, {root, "tmpvol"}, {t.dir() + "nomedia", "a:"}};
  test::ScriptedPrompter prompter;
  DriveList drives(fs, prompter);
  // Both "/" and the temporary directory are prefixes of this path, and the longer root, index 1,
  // must win. The closing slash is dropped from the stored path.
  drives.setPath(t.dir() + "sub/");
  EXPECT_EQ(drives.path(), t.dir() + "sub");
  EXPECT_EQ(drives.current(), 1);

  // A failed change shows one message and leaves both the current drive and the path as they were
  // before it.
  EXPECT_FALSE(drives.change(2));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Диск a: недоступен");
  EXPECT_EQ(prompter.asked[0].title, "");
  EXPECT_EQ(prompter.asked[0].icon, Icon::Exclamation);
  EXPECT_EQ(prompter.asked[0].buttons, Buttons::Ok);
  EXPECT_EQ(drives.current(), 1);
  EXPECT_EQ(drives.path(), t.dir() + "sub");

  // A successful change moves the path to the new volume's root and asks nothing, so the count of
  // messages stays at 1.
  EXPECT_TRUE(drives.change(0));
  EXPECT_EQ(drives.current(), 0);
  EXPECT_EQ(drives.path(), "/");
  EXPECT_EQ(prompter.asked.size(), 1u);
}

}  // namespace
}  // namespace tamrel
