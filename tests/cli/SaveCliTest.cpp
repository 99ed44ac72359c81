// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli rewrite, replace and sql-replace: each invocation against its golden file, over
// the project with its backup or to another file with -o, several projects, refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RunCommand.h"
#include "Scripted.h"
#include "text/CodePage.h"

namespace tamrel {
namespace {

using test::cp;
using test::runCommand;
using test::TempDir;

std::string golden(const std::string& name) { return test::testData("writer/cli/" + name); }

std::vector<std::string> fileNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CliSave, InvocationsWriteTheirGoldenFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "P" stands for the project
    const char* golden;
  };
  const std::vector<Case> cases = {
      {"rewrite", {"rewrite", "P"}, "rewrite.apr"},
      {"replace, whole project by default", {"replace", "c:/data/", "d:/gis", "P"}, "replace-whole.apr"},
      {"replace --whole-project", {"replace", "--whole-project", "C:/DATA/", "d:/gis/", "P"}, "replace-whole.apr"},
      {"replace --dir", {"replace", "--dir", "c:/other/", "e:/lakes", "P"}, "replace-dir.apr"},
      {"replace --dir, OLD in another case", {"replace", "--dir", "C:/OTHER/", "e:/lakes", "P"}, "replace-dir.apr"},
      {"replace --dir, OLD without its slash", {"replace", "--dir", "c:/other", "e:/lakes", "P"}, "replace-dir.apr"},
      // OLD is not the first directory: the replacement searches for OLD, not for that one.
      {"replace --whole-project, OLD a later directory", {"replace", "--whole-project", "c:/other/", "e:/lakes", "P"},
       "replace-dir.apr"},
      {"replace, OLD without its slash", {"replace", "c:/data", "d:/gis", "P"}, "replace-whole.apr"},
      // The tree and the table keep slashes; OLD written with backslashes means the same.
      {"replace, OLD with backslashes", {"replace", "c:\\data\\", "d:/gis", "P"}, "replace-whole.apr"},
      {"replace --dir, OLD with backslashes", {"replace", "--dir", "C:\\OTHER", "e:/lakes", "P"}, "replace-dir.apr"},
      {"replace --file", {"replace", "--file", "c:/data/roads.shp", "d:/x/streets.shp", "P"}, "replace-file.apr"},
      {"replace --file --same-names",
       {"replace", "--file", "--same-names", "c:/data/roads.shp", "d:/x/streets.shp", "P"}, "replace-same-names.apr"},
      {"sql-replace", {"sql-replace", "TOWNS", "cities", "P"}, "sql-replace.apr"},
      {"sql-replace with Cyrillic text", {"sql-replace", "gis", "ГИС", "P"}, "sql-replace-cyrillic.apr"},
  };
  const std::string original = golden("project.apr");
  for (const auto& c : cases) {
    for (bool toOther : {false, true}) {
      TempDir dir;
      const std::string project = dir.write("p.apr", original);
      std::vector<std::string> args;
      for (const auto& a : c.args) args.push_back(a == "P" ? project : a);
      if (toOther) args.insert(args.begin() + 1, {"-o", dir.dir() + "out.apr"});
      const auto r = runCommand(TAMREL_CLI, args);
      const std::string label = std::string(c.name) + (toOther ? " -o" : "");
      EXPECT_EQ(r.status, 0) << label << ": " << r.err;
      EXPECT_EQ(test::saidBesidesSummary(r.err), "") << label;
      if (toOther) {
        EXPECT_TRUE(dir.read("out.apr") == golden(c.golden)) << label << ":\n" << dir.read("out.apr");
        EXPECT_EQ(dir.read("p.apr"), original) << label;
        EXPECT_EQ(fileNames(dir), (std::vector<std::string>{"out.apr", "p.apr"})) << label;
      } else {
        EXPECT_TRUE(dir.read("p.apr") == golden(c.golden)) << label << ":\n" << dir.read("p.apr");
        EXPECT_EQ(dir.read("p.old"), original) << label;
        EXPECT_EQ(fileNames(dir), (std::vector<std::string>{"p.apr", "p.old"})) << label;
      }
    }
  }
}

// A path without any separator ("$HOME") is a directory node of its own, whose text has no
// closing "/", and no file node under it. OLD completed with "/" still names the node; as in
// the window, a directory replacement changes the entries of its file nodes, so there is
// nothing to replace, and that is what is said (not that the directory is missing).
TEST(CliSave, ADirectoryNodeWithoutItsSeparatorIsFoundByOld) {
  TempDir dir;
  const std::string text = "/3.0\r\n(FN.1\r\n\tPath:\t\"$HOME\"\r\n)\r\n";
  const std::string project = dir.write("p.apr", text);
  const auto r = runCommand(TAMREL_CLI, {"replace", "--dir", "$HOME", "x:/home/", project});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("нет каталога"), std::string::npos) << r.err;
  // The entry names the directory itself: it moves and keeps its form, without a separator.
  EXPECT_EQ(dir.read("p.apr"), "/3.0\r\n(FN.1\r\n\tPath:\t\"x:/home\"\r\n)\r\n");
}

TEST(CliSave, SeveralProjectsInOneCall) {
  TempDir dir;
  const std::string original = golden("project.apr");
  const std::string a = dir.write("a.apr", original);
  const std::string b = dir.write(cp("б.apr"), original);
  const auto r = runCommand(TAMREL_CLI, {"replace", "c:/data/", "d:/gis", a, cp1251::toUtf8(b)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.read("a.apr") == golden("replace-whole.apr"));
  EXPECT_TRUE(dir.read(cp("б.apr")) == golden("replace-whole.apr"));
  EXPECT_EQ(dir.read("a.old"), original);
  EXPECT_EQ(dir.read(cp("б.old")), original);
}

TEST(CliSave, AMissingProjectIsReportedAndTheOthersAreSaved) {
  TempDir dir;
  const std::string original = golden("project.apr");
  const std::string a = dir.write("a.apr", original);
  const auto r = runCommand(TAMREL_CLI, {"rewrite", dir.dir() + "missing.apr", a});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("missing.apr"), std::string::npos) << r.err;
  EXPECT_TRUE(dir.read("a.apr") == golden("rewrite.apr"));
}

TEST(CliSave, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "P" and "Q" stand for two projects, "O" for an output file
    const char* mentions;
    int status;  // 2: the arguments are wrong; 3: the project refused the command
  };
  const std::vector<Case> cases = {
      {"-o with several projects", {"rewrite", "-o", "O", "P", "Q"}, "-o", 2},
      {"-o with several projects, replace", {"replace", "-o", "O", "c:/data/", "d:/", "P", "Q"}, "-o", 2},
      {"OLD outside the code page", {"replace", "c:/数据/", "d:/gis/", "P"}, "Windows-1251", 2},
      {"REPLACE outside the code page", {"sql-replace", "towns", "城市", "P"}, "Windows-1251", 2},
      {"two scopes", {"replace", "--dir", "--file", "c:/data/", "d:/", "P"}, "--dir", 2},
      {"unknown option", {"rewrite", "--bogus", "P"}, "--bogus", 2},
      {"no project", {"rewrite"}, "проект", 2},
      {"replace without NEW", {"replace", "c:/data/"}, "NEW", 2},
      {"--dir naming no directory", {"replace", "--dir", "c:/nowhere/", "d:/", "P"}, "c:/nowhere/", 3},
      {"--file naming no file", {"replace", "--file", "c:/data/none.shp", "d:/n.shp", "P"}, "c:/data/none.shp", 3},
  };
  const std::string original = golden("project.apr");
  for (const auto& c : cases) {
    TempDir dir;
    const std::string p = dir.write("p.apr", original);
    const std::string q = dir.write("q.apr", original);
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(a == "P" ? p : a == "Q" ? q : a == "O" ? dir.dir() + "out.apr" : a);
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.name << ": " << r.err;
    // A project for which nothing could be done is not saved either.
    EXPECT_EQ(fileNames(dir), (std::vector<std::string>{"p.apr", "q.apr"})) << c.name;
    EXPECT_EQ(dir.read("p.apr"), original) << c.name;
  }
}

TEST(CliSave, AnExistingOutputIsOverwrittenOnlyWithYes) {
  for (bool yes : {false, true}) {
    TempDir dir;
    const std::string original = golden("project.apr");
    const std::string p = dir.write("p.apr", original);
    dir.write("out.apr", "keep\r\n");
    std::vector<std::string> args = {"replace", "-o", dir.dir() + "out.apr", "c:/data/", "d:/gis", p};
    if (yes) args.insert(args.begin() + 1, "--yes");
    const auto r = runCommand(TAMREL_CLI, args);
    if (yes) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(dir.read("out.apr") == golden("replace-whole.apr"));
      EXPECT_EQ(dir.read("out.old"), "keep\r\n");
    } else {
      EXPECT_EQ(r.status, 3);
      EXPECT_NE(r.err.find("Переписать?"), std::string::npos) << r.err;
      EXPECT_EQ(dir.read("out.apr"), "keep\r\n");
      EXPECT_FALSE(dir.exists("out.old"));
    }
    EXPECT_EQ(dir.read("p.apr"), original);
  }
}

// --copy: an existing target is kept without --overwrite, told, and the project that would
// point at the file left behind is not saved; with --overwrite it is copied and saved. A
// directory's OLD is completed with its separator as NEW is, so data2/ stays as it was.
TEST(CliSave, ReplaceWithCopyingSavesOnlyWhenEveryCopyWasMade) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    bool saved;
    std::string newDbf;
  };
  for (const Case& c : std::vector<Case>{{"without --overwrite", {"--copy"}, false, "kept"},
                                         {"with --overwrite", {"--copy", "--overwrite"}, true, "D"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("data/a.shp", "S");
    dir.write("data/a.dbf", "D");
    // data2/q.shp is not on disk: its directory, which the replacement leaves as it is, has
    // nothing to copy onto itself.
    dir.write("new/a.dbf", "kept");
    const std::string original = "\tPath:\t\"data/a.shp\"\r\n\tPath:\t\"data/a.dbf\"\r\n\tPath:\t\"data2/q.shp\"\r\n";
    const std::string project = dir.write("p.apr", original);
    std::vector<std::string> args = {"replace"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.insert(args.end(), {"data", "new", project});
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(dir.read("new/a.shp"), "S");
    EXPECT_EQ(dir.read("new/a.dbf"), c.newDbf);
    EXPECT_FALSE(dir.exists("new2"));
    if (c.saved) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(test::saidBesidesSummary(r.err), "");
      EXPECT_EQ(dir.read("p.apr"), "\tPath:\t\"new/a.shp\"\r\n\tPath:\t\"new/a.dbf\"\r\n\tPath:\t\"data2/q.shp\"\r\n");
    } else {
      EXPECT_EQ(r.status, 3) << "refused, not written";
      EXPECT_NE(r.err.find("new/a.dbf существует"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("не скопировано файлов: 1"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("Проект не записан"), std::string::npos) << r.err;
      EXPECT_EQ(dir.read("p.apr"), original);
      EXPECT_FALSE(dir.exists("p.old"));
    }
  }
}

}  // namespace
}  // namespace tamrel
