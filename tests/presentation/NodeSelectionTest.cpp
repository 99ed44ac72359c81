// SPDX-License-Identifier: GPL-3.0-or-later
// What selecting and collapsing nodes does: the boxes get the node's path, the labels name
// its kind, only a file may choose "same names", the root stays open; a tree built anew
// selects its root.
#include <gtest/gtest.h>

#include "FormHarness.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using presentation::test::FormHarness;
using test::TempDir;
using test::setPaths;

void fillTree(FormHarness& h) {
  h.form.run([](Workspace& ws) { ws.FillTree(); });
}

TEST(NodeSelection, AnEmptyProjectsDirectoryNodeHasNoPath) {
  FormHarness h;
  h.ws.project.ProjFileFullName = "P";
  TempDir dir;
  h.ws.project.ProjHomeDir = dir.dir();
  fillTree(h);  // the table holds its single empty entry, which names the project directory
  EXPECT_EQ(h.controls.TxtOldPath, dir.dir());
  h.form.nodeClick(2);
  EXPECT_EQ(h.controls.TxtOldPath, "");
  EXPECT_EQ(Message(h.controls.Label1_0).render(Language::Russian), "Старый каталог");
}

TEST(NodeSelection, FillsBothBoxesAndNamesTheKind) {
  FormHarness h;
  h.ws.project.ProjFileFullName = "C:\\gis\\roads.apr";
  h.ws.project.ProjHomeDir = "C:\\gis\\";
  setPaths(h.ws, {"c:/Data/a.shp", "C:/DATA/b.dbf"});
  fillTree(h);
  const presentation::FormControls& c = h.controls;
  EXPECT_EQ(c.TxtOldPath, "C:\\gis\\");
  EXPECT_EQ(c.TxtNewPath, "C:\\gis\\");
  EXPECT_EQ(Message(c.Label1_0).render(Language::Russian), "Старый корень");
  EXPECT_EQ(Message(c.Label1_1).render(Language::Russian), "Новый корень");
  EXPECT_FALSE(c.ChkAllNamesEnabled);

  h.controls.ChkAllNames = true;
  h.form.nodeClick(h.ws.tree.find("f 1"));
  EXPECT_EQ(c.TxtOldPath, "c:/Data/b.dbf") << "the directory node's form wins";
  EXPECT_EQ(c.TxtNewPath, "c:/Data/b.dbf");
  EXPECT_EQ(Message(c.Label1_0).render(Language::Russian), "Старый файл");
  EXPECT_EQ(Message(c.Label1_1).render(Language::Russian), "Новый файл");
  EXPECT_TRUE(c.ChkAllNamesEnabled);

  h.form.nodeClick(h.ws.tree.find("dC:/DATA/"));
  EXPECT_EQ(c.TxtOldPath, "c:/Data/");
  EXPECT_EQ(Message(c.Label1_0).render(Language::Russian), "Старый каталог");
  EXPECT_EQ(Message(c.Label1_1).render(Language::Russian), "Новый каталог");
  EXPECT_FALSE(c.ChkAllNamesEnabled);
  EXPECT_TRUE(c.ChkAllNames) << "only the enabled state changes";
}

TEST(NodeSelection, TheRootCannotCollapse) {
  FormHarness h;
  h.ws.project.ProjFileFullName = "P";
  setPaths(h.ws, {"c:/d/x.shp"});
  fillTree(h);
  h.form.nodeCollapsed(1);
  EXPECT_TRUE(h.ws.tree.node(1).expanded);
  h.form.nodeCollapsed(2);
  EXPECT_FALSE(h.ws.tree.node(2).expanded);
}

}  // namespace
}  // namespace tamrel
