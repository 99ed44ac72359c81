// SPDX-License-Identifier: GPL-3.0-or-later
// The window's path variables and work directories: with no variable the marks are as they
// always were; a variable from the command line or the settings finds its files; a work
// directory moves with the directory replaced in the window; the extensions' switch.
#include <QCheckBox>
#include <QSettings>

#include <filesystem>
#include <fstream>

#include "PathVariablesChoice.h"
#include "WindowFixture.h"

namespace tamrel::test {
namespace {

struct ForgetSettings {
  ~ForgetSettings() {
    QSettings s(QStringLiteral("Tamrel"), QStringLiteral("tamrel"));
    s.remove(QStringLiteral("variables"));
    s.remove(QStringLiteral("extensions"));
  }
};

TEST(WindowVariables, AVariableFindsItsFilesOnlyWhenTheUserGaveIt) {
  ForgetSettings forget;
  TempDir dir;
  dir.write("data/roads.shp", "x");
  const std::string project = dir.write("p.apr", projectWithPaths({"$GIS/roads.shp"}));
  const QString mapping = QStringLiteral("GIS=") + QString::fromStdString((dir.path() / "data").generic_string());
  const int present = static_cast<int>(Image::shp), missing = static_cast<int>(Image::nofile);
  {
    Window win;  // nothing given: marked as before, whatever the environment holds
    EXPECT_TRUE(win.w.variables().isEmpty());
    win.w.load(QString::fromStdString(project));
    EXPECT_EQ(imageOf(win.w.workspace(), "roads.shp"), missing);
    win.w.setVariables({mapping});  // from --var, or the dialog: the marks follow at once
    EXPECT_EQ(imageOf(win.w.workspace(), "roads.shp"), present);
  }
  gui::rememberVariables({QStringLiteral("bad name=/x"), mapping});
  EXPECT_EQ(gui::rememberedVariables(), QStringList{mapping}) << "an ill-shaped entry is left out";
  Window win;
  win.w.load(QString::fromStdString(project));
  EXPECT_EQ(imageOf(win.w.workspace(), "roads.shp"), present);
  EXPECT_TRUE(win.prompter.asked.empty());

  QStringList args{"--var", "AVEXT=/opt/ext", "p.apr", "--var=$HOME=/home/u"}, chosen;
  QString error;
  ASSERT_TRUE(gui::takeVariableArguments(args, chosen, error)) << error.toStdString();
  EXPECT_EQ(chosen, (QStringList{"AVEXT=/opt/ext", "$HOME=/home/u"}));
  EXPECT_EQ(args, QStringList{"p.apr"});
  args = {"--var", "A-B=/x"};
  EXPECT_FALSE(gui::takeVariableArguments(args, chosen, error));
}

TEST(WindowVariables, AWorkDirectoryMovesWithItsDirectoryAndExtensionsOnlyWhenSwitchedOn) {
  ForgetSettings forget;
  TempDir dir;
  const std::string project =
      dir.write("p.apr", projectWithPaths({"c:/w/editor/a.shp", "c:/w/editor", "c:/w/data/", "c:/w/editor/tool.avx"}));
  for (const bool extensions : {false, true}) {
    SCOPED_TRACE(extensions ? "extensions switched on" : "no setting");
    if (extensions) gui::rememberReplaceExtensions(true);
    Window win;
    win.w.load(QString::fromStdString(project));
    win.w.show();
    win.settle();
    auto* tree = win.get<QTreeView>("TreeView1");
    tree->setCurrentIndex(nodeNamed(tree, "c:/w/editor/"));
    EXPECT_EQ(win.text("TxtOldPath"), q("c:/w/editor/"));
    auto* box = win.get<QLineEdit>("TxtNewPath");
    box->setFocus();
    box->setText(q("d:/e/"));
    win.click("CmdChangePath");
    win.settle();
    std::vector<std::string> paths;
    for (const PathEntry& e : win.w.workspace().paths.entries) paths.push_back(e.path);
    // The work directory without its separator keeps its form; the extension moves only
    // when switched on.
    const std::vector<std::string> expected =
        extensions ? std::vector<std::string>{"c:/w/data/", "d:/e", "d:/e/a.shp", "d:/e/tool.avx"}
                   : std::vector<std::string>{"c:/w/data/", "c:/w/editor/tool.avx", "d:/e", "d:/e/a.shp"};
    EXPECT_EQ(paths, expected);
    // The directory entry with its separator, under a whole-project replacement.
    tree->setCurrentIndex(nodeNamed(tree, "c:/w/data/"));
    win.get<QCheckBox>("ChkAllProj")->setChecked(true);
    box->setFocus();
    box->setText(q("x:/data/"));
    win.click("CmdChangePath");
    win.settle();
    EXPECT_EQ(win.w.workspace().paths.entries.back().path, "x:/data/");
  }
}

}  // namespace
}  // namespace tamrel::test
