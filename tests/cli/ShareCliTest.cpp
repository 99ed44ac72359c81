// --share Z:=\\srv\gis through the real binary: a drive and a share are one place for a
// replacement and a check, and --to-unc and --to-drive make a mixed project consistent in
// one command.
#include <gtest/gtest.h>

#include <filesystem>

#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

std::string line(const std::string& path) { return "\tPath:\t\"" + path + "\"\r\n"; }

std::string project(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& p : paths) text += line(p);
  return text;
}

// Two shares, the paths of a project that mixes their spellings, and paths on neither.
const std::vector<std::string> kMixed = {"Z:/old/a.shp",         "\\\\srv\\gis\\old\\b.shp", "z:\\other\\c.shp",
                                         "//SRV/gis/other/d.dbf", "Y:/maps/e.shp",           "\\\\srv\\maps\\f.shp",
                                         "c:/z:/g.shp",           "\\\\srv\\gisx\\h.shp"};

TEST(CliShare, AMixedProjectIsMadeConsistentInOneCommand) {
  struct Case {
    const char* flag;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"--to-unc",
       {"//srv/gis/old/a.shp", "//srv/gis/old/b.shp", "//srv/gis/other/c.shp", "//SRV/gis/other/d.dbf",
        "//srv/maps/maps/e.shp", "//srv/maps/f.shp", "c:/z:/g.shp", "//srv/gisx/h.shp"}},
      {"--to-drive",
       {"Z:/old/a.shp", "Z:/old/b.shp", "z:/other/c.shp", "Z:/other/d.dbf", "Y:/maps/e.shp", "Y:/f.shp",
        "c:/z:/g.shp", "//srv/gisx/h.shp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    TempDir dir;
    const test::ScopedStateFolder state(dir.path() / "state");
    dir.write("arch/a.apr", project(kMixed));
    dir.write("arch/b.apr", project({"c:/nothing/shared.shp"}));
    const auto r = runCommand(TAMREL_CLI,
                              {"replace", "--share", "Z:=\\\\srv\\gis", "--share", "y:=//srv/maps/", c.flag, "arch"},
                              dir.path().string());
    EXPECT_EQ(r.status, 3) << "b.apr has nothing to convert: " << r.err;
    EXPECT_EQ(dir.read("arch/a.apr"), project(c.expected));
    EXPECT_EQ(dir.read("arch/b.apr"), project({"c:/nothing/shared.shp"}));
    EXPECT_NE(r.err.find("b.apr: нет путей"), std::string::npos) << r.err;
  }
}

TEST(CliShare, AReplacementOfOneSpellingChangesTheOtherToo) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> paths = {"Z:/old/a.shp", "\\\\srv\\gis\\old\\b.shp", "z:/older/c.shp",
                                          "//srv/gis/other/d.shp"};
  const std::vector<Case> cases = {
      {{"\\\\srv\\gis\\old\\", "y:/new/"}, {"y:/new/a.shp", "y:/new/b.shp", "z:/older/c.shp", "//srv/gis/other/d.shp"}},
      {{"z:/old/", "y:/new/"}, {"y:/new/a.shp", "y:/new/b.shp", "z:/older/c.shp", "//srv/gis/other/d.shp"}},
      {{"--dir", "Z:/old/", "y:/new/"}, {"y:/new/a.shp", "y:/new/b.shp", "z:/older/c.shp", "//srv/gis/other/d.shp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    const test::ScopedStateFolder state(dir.path() / "state");
    dir.write("p.apr", project(paths));
    std::vector<std::string> args = {"replace", "--share", "Z:=\\\\srv\\gis"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("p.apr");
    const auto r = runCommand(TAMREL_CLI, args, dir.path().string());
    EXPECT_LE(r.status, 1) << r.err;
    EXPECT_EQ(dir.read("p.apr"), project(c.expected));
  }
  // Without --share the two spellings are two places, as they always were.
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("p.apr", project(paths));
  EXPECT_LE(runCommand(TAMREL_CLI, {"replace", "z:/old/", "y:/new/", "p.apr"}, dir.path().string()).status, 1);
  EXPECT_EQ(dir.read("p.apr"), project({"y:/new/a.shp", "//srv/gis/old/b.shp", "z:/older/c.shp", "//srv/gis/other/d.shp"}));
}

TEST(CliShare, CheckFindsAFileInEitherSpelling) {
#ifdef _WIN32
  GTEST_SKIP() << "the share spelling of a test folder is a POSIX path here (//tmp/...)";
#endif
  TempDir dir;
  dir.write("gis/old/a.shp", "x");
  dir.write("p.apr", project({"Z:/old/a.shp", "Z:/old/lost.shp"}));
  // On POSIX //tmp/... is /tmp/...: the test folder stands for the share.
  std::string share = dir.path().generic_string();
  for (char& ch : share)
    if (ch == '/') ch = '\\';
  const auto r = runCommand(TAMREL_CLI, {"check", "--format", "tsv", "--share", "z:=\\" + share + "\\gis", "p.apr"},
                            dir.path().string());
  EXPECT_NE(r.out.find("Z:/old/a.shp\t/" + (dir.path() / "gis/old/a.shp").string() + "\tfound\t"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Z:/old/lost.shp\t"), std::string::npos);
  EXPECT_NE(r.err.find("есть 1, нет 1"), std::string::npos) << r.err;
  const auto without = runCommand(TAMREL_CLI, {"check", "--format", "tsv", "p.apr"}, dir.path().string());
  EXPECT_NE(without.err.find("есть 0, нет 2"), std::string::npos) << without.err;
}

TEST(CliShare, WrongSharesAndConversionsWithoutOneAreUsageErrors) {
  TempDir dir;
  dir.write("p.apr", line("Z:/old/a.shp"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"replace", "--share", "Z:\\\\srv\\gis", "--to-unc", "p.apr"},
        std::vector<std::string>{"replace", "--share", "Z:=srv\\gis", "--to-unc", "p.apr"},
        std::vector<std::string>{"replace", "--share", "Z:=\\\\srv", "--to-unc", "p.apr"},
        std::vector<std::string>{"replace", "--share", "1:=\\\\srv\\gis", "--to-unc", "p.apr"},
        std::vector<std::string>{"replace", "--share", "Z:=\\\\srv\\\\gis", "--to-unc", "p.apr"},
        std::vector<std::string>{"replace", "--to-unc", "p.apr"},
        std::vector<std::string>{"replace", "--share", "Z:=\\\\srv\\gis", "--to-drive", "--dir", "p.apr"},
        std::vector<std::string>{"check", "--share"}}) {
    const auto r = runCommand(TAMREL_CLI, args, dir.path().string());
    EXPECT_EQ(r.status, 2) << args[2] << ": " << r.err;
  }
  EXPECT_EQ(dir.read("p.apr"), line("Z:/old/a.shp"));
}

}  // namespace
}  // namespace tamrel
