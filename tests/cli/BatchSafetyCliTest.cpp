// SPDX-License-Identifier: GPL-3.0-or-later
// The batch commands never lose the one copy of the original: a replacement that changes
// nothing writes nothing, a project named twice is done once, a path a project line cannot
// hold is refused, a directory is no project, and a bare name opens wherever the command runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "FileSnapshot.h"
#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

std::string golden(const std::string& name) { return test::testData("writer/cli/" + name); }

using test::snapshot;

TEST(BatchSafety, AReplacementThatChangesNothingWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // the project follows
  };
  const std::vector<Case> cases = {
      {"OLD mistyped", {"replace", "c:/dta/", "d:/gis/"}},
      {"NEW the same as OLD", {"replace", "c:/other/", "c:/other/"}},
      {"--dir onto itself", {"replace", "--dir", "c:/other/", "c:/other/"}},
      {"--file onto itself", {"replace", "--file", "c:/data/roads.shp", "c:/data/roads.shp"}},
      {"FIND found nowhere", {"sql-replace", "nosuchtable", "x"}},
      {"REPLACE the same as FIND", {"sql-replace", "towns", "towns"}},
      {"with -o", {"replace", "-o", "OUT", "c:/dta/", "d:/gis/"}},
  };
  for (const Case& c : cases) {
    for (bool oldBackup : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (oldBackup ? ", an older backup there" : ""));
      TempDir dir;
      const std::string project = dir.write("p.apr", golden("project.apr"));
      if (oldBackup) dir.write("p.old", "the only copy of the original\r\n");
      const auto before = snapshot(dir.path());
      std::vector<std::string> args;
      for (const auto& a : c.args) args.push_back(a == "OUT" ? dir.dir() + "out.apr" : a);
      args.push_back(project);
      const auto r = runCommand(TAMREL_CLI, args);
      EXPECT_EQ(r.status, 3) << r.err;
      EXPECT_NE(r.err.find("ничего не заменено"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(project), std::string::npos) << "the project is named: " << r.err;
      EXPECT_TRUE(snapshot(dir.path()) == before) << "no byte, time or file changed";
    }
  }
}

TEST(BatchSafety, OfSeveralProjectsOnlyTheOnesChangedAreWritten) {
  TempDir dir;
  const std::string changes = dir.write("a.apr", golden("project.apr"));
  const std::string unrelated = dir.write("b.apr", "(FN.1\r\n\tPath:\t\"e:/elsewhere/x.shp\"\r\n)\r\n");
  const auto r = runCommand(TAMREL_CLI, {"replace", "c:/data/", "d:/gis", changes, unrelated});
  // The project that OLD does not touch is left as it is: no failure of the run.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(unrelated + ": путей изменено 0, ячеек SQL 0, скопировано файлов 0, нет на новом месте 0; без изменений"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("b.apr"), "(FN.1\r\n\tPath:\t\"e:/elsewhere/x.shp\"\r\n)\r\n");
  EXPECT_TRUE(dir.read("a.apr") == golden("replace-whole.apr"));
  EXPECT_EQ(dir.read("a.old"), golden("project.apr"));
  EXPECT_FALSE(dir.exists("b.old"));
}

// Done twice, the second save would find nothing to replace, or would put the first one's
// result into ".old" where the original was.
TEST(BatchSafety, AProjectNamedTwiceIsDoneOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> projects;  // relative to the temporary directory, its working directory
  };
  const std::vector<Case> cases = {
      {"the same name", {"p.apr", "p.apr"}},
      {"another spelling", {"p.apr", "./p.apr"}},
      {"another letter case", {"p.apr", "P.APR"}},
      {"relative and absolute", {"p.apr", "ABS"}},
      {"through a directory and back", {"p.apr", "sub/../p.apr"}},
      {"a symbolic link to it", {"p.apr", "link.apr"}},
      {"three times among others", {"p.apr", "q.apr", "./P.apr", "q.apr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string original = golden("project.apr");
    const std::string absolute = dir.write("p.apr", original);
    dir.write("q.apr", original);
    std::filesystem::create_directories(dir.path() / "sub");
    std::error_code linkFailure;
    std::filesystem::create_symlink("p.apr", dir.path() / "link.apr", linkFailure);
    if (linkFailure && c.projects.back() == "link.apr") {
      // Windows lets only privileged users make symbolic links, and Wine none.
      std::cout << "skipped: " << c.name << ": no symbolic link can be made here\n";
      continue;
    }
    std::vector<std::string> args = {"replace", "c:/data/", "d:/gis"};
    for (const auto& p : c.projects) args.push_back(p == "ABS" ? absolute : p);
    const auto r = runCommand(TAMREL_CLI, args, dir.path().string());
    EXPECT_EQ(r.status, 1) << "done, with the repeat said: " << r.err;
    EXPECT_NE(r.err.find("обработан один раз"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ничего не заменено"), std::string::npos) << "not tried a second time: " << r.err;
    EXPECT_TRUE(dir.read("p.apr") == golden("replace-whole.apr"));
    EXPECT_EQ(dir.read("p.old"), original) << "the backup holds the original";
  }
}

// A hard link names the same file too: it is done once, and that once is refused, since a
// new file would split the links.
TEST(BatchSafety, AProjectNamedTwiceThroughAHardLinkIsTriedOnceAndRefused) {
  TempDir dir;
  const std::string original = golden("project.apr");
  dir.write("p.apr", original);
  std::filesystem::create_hard_link(dir.path() / "p.apr", dir.path() / "hard.apr");
  const auto r = runCommand(TAMREL_CLI, {"replace", "c:/data/", "d:/gis", "p.apr", "hard.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("обработан один раз"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("жёстких ссылки"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), original);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "p.old"));
}

TEST(BatchSafety, APathAProjectLineCannotHoldIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "P" the project, "D" the temporary directory's path
    const char* named;
  };
  const std::vector<Case> cases = {
      {"a quote in NEW", {"replace", "data/", "x\"y/", "P"}, "символ \" (кавычка)"},
      {"an LF in NEW", {"replace", "c:/data/", "d:/x\n(FN.99\n\tPath:\t\"y/", "P"}, "символ LF (перевод строки)"},
      {"a CR in NEW", {"replace", "c:/data/", "d:/x\ry/", "P"}, "символ CR (возврат каретки)"},
      {"a control character in NEW", {"replace", "c:/data/", "d:/x\x1by/", "P"}, "управляющий символ с кодом 27"},
      {"a quote in OLD", {"replace", "c:/da\"ta/", "d:/gis/", "P"}, "символ \" (кавычка)"},
      {"a quote in -o", {"rewrite", "-o", "Dout\".apr", "P"}, "символ \" (кавычка)"},
      {"an LF in -o", {"replace", "-o", "Dout\n.apr", "c:/data/", "d:/gis/", "P"}, "символ LF (перевод строки)"},
      // The character is named in the program's own words, whatever code page the project has.
      {"a quote in NEW of a Windows-1252 project", {"replace", "--codepage", "1252", "data/", "x\"y/", "P"},
       "символ \" (кавычка)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string project = dir.write("p.apr", golden("project.apr"));
    const auto before = snapshot(dir.path());
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(a == "P" ? project : a[0] == 'D' ? dir.dir() + a.substr(1) : a);
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_TRUE(snapshot(dir.path()) == before) << "nothing written";
  }
}

// "sub/" is searched as the files inside sub; the bare-name rule once joined one of them to
// the current directory and rewrote the project of the same name there. A directory now
// stands for the projects below it: those are done, and the current directory's project of
// the same name is never touched.
TEST(BatchSafety, ADirectoryIsTheProjectsBelowItAndNothingBeside) {
  struct Case {
    std::vector<std::string> args;
    std::string below;  // the project the directory stands for
  };
  const std::vector<Case> cases = {
      {{"rewrite", "sub/"}, "sub/p.apr"},        {{"rewrite", "sub"}, "sub/p.apr"},
      {{"rewrite", "SUB/"}, "sub/p.apr"},        {{"list", "--raw", "sub/"}, "sub/p.apr"},
      {{"sql", "sub\\"}, "sub/p.apr"},          {{"replace", "c:/data/", "d:/gis/", "sub/"}, "sub/p.apr"},
      {{"rewrite", "sub.apr"}, "sub.apr/q.apr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args.front());
    TempDir dir;
    dir.write("p.apr", golden("project.apr"));
    dir.write("sub/p.apr", golden("project.apr"));
    dir.write("sub.apr/q.apr", golden("project.apr"));
    const auto r = runCommand(TAMREL_CLI, c.args, dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("p.apr"), golden("project.apr"));
    EXPECT_FALSE(dir.exists("p.old")) << "the current directory's project is not touched";
    const bool saves = c.args.front() == "rewrite" || c.args.front() == "replace";
    const std::string backup = c.below.substr(0, c.below.size() - 4) + ".old";
    EXPECT_EQ(dir.exists(backup), saves) << r.err;
    if (c.args.front() == "list") {
      EXPECT_NE(r.out.find(c.below), std::string::npos) << r.out;
    }
  }
}

// Windows-1251 has no "ß": the current directory's full name cannot be written in the code
// page, and the bare name is opened relative to it.
TEST(BatchSafety, ABareNameOpensInADirectoryTheCodePageCannotName) {
  TempDir dir;
  const auto here = dir.path() / "Größe";
  std::filesystem::create_directories(here);
  std::ofstream(here / "p.apr", std::ios::binary) << golden("project.apr");
  const auto list = runCommand(TAMREL_CLI, {"list", "--raw", "p.apr"}, here.string());
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("<APR>\t./p.apr\r\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("C:/Data/roads.shp"), std::string::npos) << list.out;

  const auto save = runCommand(TAMREL_CLI, {"replace", "c:/data/", "d:/gis", "p.apr"}, here.string());
  EXPECT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(test::testData("writer/cli/replace-whole.apr") == [&] {
    std::ifstream in(here / "p.apr", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }());
  EXPECT_TRUE(std::filesystem::exists(here / "p.old")) << "the backup beside it";
}

TEST(BatchSafety, YesLetsEveryCommandOverwriteAnExistingOutput) {
  const std::vector<std::vector<std::string>> commands = {
      {"rewrite"}, {"replace", "c:/data/", "d:/gis"}, {"sql-replace", "TOWNS", "cities"}};
  for (const auto& command : commands) {
    for (bool yes : {false, true}) {
      SCOPED_TRACE(command.front() + (yes ? " --yes" : ""));
      TempDir dir;
      const std::string project = dir.write("p.apr", golden("project.apr"));
      dir.write("out.apr", "keep\r\n");
      std::vector<std::string> args = command;
      args.insert(args.begin() + 1, {"-o", dir.dir() + "out.apr"});
      if (yes) args.insert(args.begin() + 1, "--yes");
      args.push_back(project);
      const auto r = runCommand(TAMREL_CLI, args);
      if (yes) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(dir.read("out.apr"), "keep\r\n");
        EXPECT_EQ(dir.read("out.old"), "keep\r\n");
      } else {
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("Переписать? [No]"), std::string::npos) << r.err;
        EXPECT_EQ(dir.read("out.apr"), "keep\r\n");
        EXPECT_FALSE(dir.exists("out.old"));
      }
      EXPECT_EQ(dir.read("p.apr"), golden("project.apr"));
    }
  }
}

}  // namespace
}  // namespace tamrel
