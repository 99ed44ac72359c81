// SPDX-License-Identifier: GPL-3.0-or-later
// Building the tree from the path table.
#include <gtest/gtest.h>

#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::cp;
using test::Harness;
using test::TempDir;
using test::setPaths;

// One line per node in the order added: indent by level, key, text, image key, "+" when expanded.
std::string describe(const Tree& t) {
  // Lines follow the order of adding, not the nesting, and the indent gives only the level. In the
  // first case below, z.shp of c:/data/ is therefore printed after x.shp of c:/data/sub/, and the
  // text does not show which directory node a file hangs under.
  std::string out;
  for (int i = 1; i <= t.count(); ++i) {
    const TreeNode& n = t.node(i);
    // The root has parent 0 and gets no indent, its children get one space and anything deeper
    // gets two. The parent is looked up only when it is not 0, because nodes are numbered from 1.
    out += std::string(n.parent == 0 ? 0 : (t.node(n.parent).parent == 0 ? 1 : 2), ' ');
    out += n.key + "|" + cp1251::toUtf8(n.text) + "|" + (n.image ? imageKey(static_cast<Image>(n.image)) : "-");
    out += n.expanded ? "+" : "";
    out += "\n";
  }
  return out;
}

// One path table and the exact describe() text it must give. The number in a file's key is the
// position of its path in the table, counted from 0 and including skipped paths: y.dbf, third in
// its table, is "f 2".
struct TreeCase {
  const char* name;
  std::vector<std::string> paths;  // all missing: drive-letter paths name nothing here
  std::string expected;
};

TEST(FillTree, BuildsRootDirectoriesAndFilesInTableOrder) {
  const std::vector<TreeCase> cases = {
      {"subdirectory sorted between a directory's files",
       {"c:/data/a.shp", "c:/data/sub/x.shp", "c:/data/z.shp"},
       "r|P|root+\n dC:/DATA/|c:/data/|clsfold+\n  f 0|a.shp|nofile\n dC:/DATA/SUB/|c:/data/sub/|clsfold+\n"
       "  f 1|x.shp|nofile\n  f 2|z.shp|nofile\n"},
      {"same path twice: one node, for the first",
       {"c:/d/x.shp", "c:/d/x.shp"},
       "r|P|root+\n dC:/D/|c:/d/|clsfold+\n  f 0|x.shp|nofile\n"},
      {"same file in another case right after itself: one node",
       {"c:/d/x.shp", "C:/D/X.SHP"},
       "r|P|root+\n dC:/D/|c:/d/|clsfold+\n  f 0|x.shp|nofile\n"},
      {"directories differing in case share the first form",
       {"c:/Data/a.shp", "C:/DATA/b.dbf"},
       "r|P|root+\n dC:/DATA/|c:/Data/|clsfold+\n  f 0|a.shp|nofile\n  f 1|b.dbf|nofile\n"},
      {"extensions and $HOME skipped, the first directory still made",
       {"$AVEXT/dialog.avx", "c:/x/$HOME", "c:/x/y.dbf"},
       "r|P|root+\n d$AVEXT/|$AVEXT/|clsfold\n dC:/X/|c:/x/|clsfold+\n  f 2|y.dbf|nofile\n"},
      {"no dot takes the icon chosen last",
       {"c:/d/a.shp", "c:/d/readme"},
       "r|P|root+\n dC:/D/|c:/d/|clsfold+\n  f 0|a.shp|nofile\n  f 1|readme|nofile\n"},
      {"a missing directory path gives no file node and opens the root",
       {"c:/only/"},
       "r|P|root+\n dC:/ONLY/|c:/only/|clsfold\n"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.ws.project.ProjFileFullName = "P";
    // A project directory that does not exist keeps relative paths from finding a real file on the
    // machine running the test.
    h.ws.project.ProjHomeDir = "/nonexistent/";
    setPaths(h.ws, c.paths);
    h.ws.FillTree();
    EXPECT_EQ(describe(h.ws.tree), c.expected) << c.name;
    EXPECT_EQ(h.ws.tree.selected, 1) << c.name;
    EXPECT_TRUE(h.prompter.asked.empty()) << c.name;
  }
}

TEST(FillTree, ProjectWithoutPathsShowsRootAndOneEmptyDirectory) {
  Harness h;
  h.ws.project.ProjFileFullName = "P";
  TempDir dir;
  // The project directory is a real one here, so the empty entry names something that exists and
  // the root stays closed, with no "+" in the expected text.
  h.ws.project.ProjHomeDir = dir.dir();
  h.ws.FillTree();  // the table holds its single empty entry, which names the project directory
  EXPECT_EQ(describe(h.ws.tree), "r|P|root\n d||clsfold\n");
  EXPECT_EQ(h.ws.tree.selected, 1);
}

TEST(FillTree, ExistenceOnDiskWithCaseDifferencesAndRelativePaths) {
  TempDir dir;
  dir.write("Data/Roads.SHP", "x");
  dir.write("Data/roads.dbf", "x");
  dir.write("Data/a.b.dbf", "x");
  dir.write("Data/cover/arc.adf", "x");
  dir.write(cp("Data/Дороги.tif"), "x");
  dir.write("Data/.hidden.shp", "x");
  Harness h;
  h.ws.project.ProjFileFullName = dir.dir() + "p.apr";
  h.ws.project.ProjHomeDir = dir.dir();
  // The directory on disk is "Data", so every absolute path below differs from it in case, in the
  // directory part as well as in some file names.
  const std::string abs = dir.dir() + "DATA/";
  setPaths(h.ws, {abs + "roads.shp", abs + "ROADS.DBF", abs + "a.b.dbf", abs + "cover", abs + cp("дороги.TIF"),
                  abs + ".hidden.shp", "data/roads.dbf", "data/lost.shp"});
  h.ws.FillTree();
  // Keyed by the text shown, case included, so ROADS.DBF from the absolute path and roads.dbf from
  // the relative one stay apart. A file without a node reads as an empty string and fails its
  // comparison.
  std::map<std::string, std::string> icons;
  for (int i = 1; i <= h.ws.tree.count(); ++i) {
    const auto& n = h.ws.tree.node(i);
    if (n.key[0] == 'f') icons[cp1251::toUtf8(n.text)] = imageKey(static_cast<Image>(n.image));
  }
  EXPECT_EQ(icons["roads.shp"], "shp") << "found ignoring case";
  EXPECT_EQ(icons["ROADS.DBF"], "dbf") << "the image key is matched ignoring case";
  // The file exists and ends in .dbf, yet with a second dot in its name it gets the general icon,
  // not the dbf one.
  EXPECT_EQ(icons["a.b.dbf"], "other");
  EXPECT_EQ(icons["cover"], "other") << "a name without a dot may be a directory";
  EXPECT_EQ(icons["дороги.TIF"], "tif") << "Cyrillic names matched ignoring case";
  EXPECT_EQ(icons[".hidden.shp"], "nofile") << "hidden files do not count";
  EXPECT_EQ(icons["lost.shp"], "nofile") << "relative paths are looked up under the project directory";
  // The relative directory has the missing file: it is opened; its roads.dbf exists.
  const int relDir = h.ws.tree.find("dDATA/");
  ASSERT_NE(relDir, 0);
  EXPECT_TRUE(h.ws.tree.node(relDir).expanded);
  // Directory keys hold the path in upper case, so the temporary directory's name must be raised
  // the same way before the lookup.
  const int absDir = h.ws.tree.find("d" + cp1251::upper(abs));
  ASSERT_NE(absDir, 0);
  EXPECT_TRUE(h.ws.tree.node(absDir).expanded) << ".hidden.shp is missing there";
}

TEST(FillTree, DirectoriesWhoseFilesAllExistStayClosed) {
  TempDir dir;
  dir.write("d/x.shp", "x");
  Harness h;
  h.ws.project.ProjFileFullName = dir.dir() + "p.apr";
  h.ws.project.ProjHomeDir = dir.dir();
  setPaths(h.ws, {"d/x.shp"});
  h.ws.FillTree();
  // Node 1 is the root and node 2 the directory d/. Only a missing file opens them, and x.shp is
  // on disk.
  EXPECT_FALSE(h.ws.tree.node(1).expanded);
  EXPECT_FALSE(h.ws.tree.node(2).expanded);
}

}  // namespace
}  // namespace tamrel

namespace tamrel {
namespace {

TEST(FillTree, PathPastThe16BitLimitIsReportedAndLeftOut) {
  Harness h;
  h.ws.project.ProjFileFullName = "P";
  // The second path is 3 + 40000 + 6 = 40009 characters long: past 32767, the largest signed
  // 16-bit value, though still below 65535.
  setPaths(h.ws, {"c:/d/a.shp", "c:/" + std::string(40000, 'x') + "/b.shp"});
  h.ws.FillTree();
  // One box for the path, although its directory part alone is already too long. The count must
  // hold before asked[0] is read.
  ASSERT_EQ(h.prompter.asked.size(), 1u);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::PathTooLongForTree);
  EXPECT_EQ(h.ws.tree.count(), 3) << "root, c:/d/ and a.shp";
}

}  // namespace
}  // namespace tamrel
