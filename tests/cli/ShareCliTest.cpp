// SPDX-License-Identifier: GPL-3.0-or-later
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
    // In an archive a project with nothing to convert is left as it is, not a failure.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("arch/a.apr"), project(c.expected));
    EXPECT_EQ(dir.read("arch/b.apr"), project({"c:/nothing/shared.shp"}));
    // Alone, such a project is said and not written.
    const auto alone = runCommand(TAMREL_CLI, {"replace", "--share", "Z:=\\\\srv\\gis", c.flag, "arch/b.apr"},
                                  dir.path().string());
    EXPECT_EQ(alone.status, 3) << alone.err;
    EXPECT_NE(alone.err.find("b.apr: ничего не заменено: нет путей"), std::string::npos) << alone.err;
  }
}

// --to-var NAME=DIR over real folders: drive Z: is mounted on the test folder and is the share
// \\srv\data, the data lie in Z:/gis. Whatever spelling DIR is given in, every path under it
// in either spelling becomes $GIS/..., the rest of each path kept; and check with --var GIS=DIR
// finds after the conversion exactly what it found before.
TEST(CliToVar, EveryPathUnderTheDirectoryInEitherSpellingBecomesTheVariable) {
#ifdef _WIN32
  GTEST_SKIP() << "drive Z: is mounted with --drive, a POSIX feature";
#endif
  struct Entry {
    std::string before, after;
  };
  const std::vector<Entry> entries = {
      {"Z:/gis/old/a.shp", "$GIS/old/a.shp"},              // drive spelling
      {"\\\\srv\\data\\gis\\old\\b.shp", "$GIS/old/b.shp"},  // share spelling
      {"z:\\GIS/old\\c.shp", "$GIS/old/c.shp"},           // mixed, other letter case
      {"//SRV/Data/gis/Old/d.dbf", "$GIS/Old/d.dbf"},      // the rest keeps its letters
      {"Z:/gis", "$GIS"},                                  // the directory itself
      {"Z:/gis/", "$GIS/"},
      {"Z:/gis/work/", "$GIS/work/"},                      // work directories
      {"\\\\srv\\data\\gis\\cov", "$GIS/cov"},
      {"Z:/gisx/e.shp", "Z:/gisx/e.shp"},                  // outside: only a name begins alike
      {"Z:/other/f.shp", "Z:/other/f.shp"},
      {"y:/gis/g.shp", "y:/gis/g.shp"},
      {"gis/old/a.shp", "gis/old/a.shp"},                  // relative: the project's own folder
      {"Z:/gis/ext/tool.avx", "Z:/gis/ext/tool.avx"},      // extensions only with --extensions
  };
  std::vector<std::string> before, after;
  for (const Entry& e : entries) before.push_back(e.before), after.push_back(e.after);
  for (const char* spelling : {"Z:/gis", "z:\\GIS\\", "\\\\srv\\data\\gis", "//SRV/data/gis/"}) {
    SCOPED_TRACE(spelling);
    TempDir dir;
    const test::ScopedStateFolder state(dir.path() / "state");
    for (const char* file : {"gis/old/a.shp", "gis/old/b.shp", "gis/old/c.shp", "gis/Old/d.dbf", "gis/work/x",
                             "gis/cov/arc.adf", "gisx/e.shp", "other/f.shp", "gis/ext/tool.avx", "p/gis/old/a.shp", "y/gis/g.shp"})
      dir.write(file, "x");
    dir.write("p/p.apr", project(before));
    const std::string drive = "Z:=" + dir.path().string();
    const std::vector<std::string> places = {"--drive", drive, "--drive", "y:=" + (dir.path() / "y").string(), "--share",
                                             "Z:=\\\\srv\\data"};
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.begin() + 1, places.begin(), places.end());
      return runCommand(TAMREL_CLI, args, dir.path().string());
    };
    auto r = run({"check", "p/p.apr"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string found = "есть " + std::to_string(entries.size()) + ", нет 0";
    ASSERT_NE(r.out.find(found), std::string::npos) << r.out;

    r = run({"replace", "--to-var", "GIS=" + std::string(spelling), "p/p.apr"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("p/p.apr"), project(after));
    EXPECT_EQ(dir.read("p/p.old"), project(before));

    r = run({"check", "--var", "GIS=" + std::string(spelling), "p/p.apr"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(found), std::string::npos) << r.out;
  }
}

TEST(CliToVar, ExtensionsAnArchiveAndWrongValues) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  const std::string a = project({"C:/data/a.shp", "C:/data/ext/tool.avx"});
  const std::string b = project({"D:/elsewhere/b.shp"});
  dir.write("arch/a.apr", a);
  dir.write("arch/b.apr", b);
  // A project with nothing under DIR is said and not written; in an archive it is left alone.
  auto r = runCommand(TAMREL_CLI, {"replace", "--to-var", "DATA=C:\\data", "arch/b.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("нет путей в каталоге C:/data/"), std::string::npos) << r.err;
  r = runCommand(TAMREL_CLI, {"replace", "--to-var=DATA=C:/data", "--extensions", "arch"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("arch/a.apr"), project({"$DATA/a.shp", "$DATA/ext/tool.avx"}));
  EXPECT_EQ(dir.read("arch/b.apr"), b);
  // Two variables at once, the longer directory first.
  dir.write("two.apr", project({"C:/data/a.shp", "C:/data/ext/tool.shp", "C:/other/c.shp"}));
  r = runCommand(TAMREL_CLI, {"replace", "--to-var", "DATA=C:/data", "--to-var", "EXT=c:/data/ext", "two.apr"},
                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("two.apr"), project({"$DATA/a.shp", "$EXT/tool.shp", "C:/other/c.shp"}));

  dir.write("p.apr", a);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"replace", "--to-var", "DATA", "p.apr"},
        std::vector<std::string>{"replace", "--to-var", "DATA=", "p.apr"},
        std::vector<std::string>{"replace", "--to-var", "A-B=C:/data", "p.apr"},
        std::vector<std::string>{"replace", "--to-var", "=C:/data", "p.apr"},
        std::vector<std::string>{"replace", "--to-var", "DATA=C:/da\"ta", "p.apr"},
        std::vector<std::string>{"replace", "--to-var", "DATA=C:/data", "--to-unc", "--share", "C:=//s/d", "p.apr"},
        std::vector<std::string>{"replace", "--to-var", "DATA=C:/data", "--dir", "p.apr"}}) {
    SCOPED_TRACE(args[2]);
    r = runCommand(TAMREL_CLI, args, dir.path().string());
    EXPECT_EQ(r.status, 2) << r.err;
  }
  EXPECT_EQ(dir.read("p.apr"), a);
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

// find with --share: a file found in the other spelling is not missing, and a directory that
// the project writes in both spellings is one place to look for, and moves whole.
TEST(CliShare, FindTakesBothSpellingsForOnePlace) {
#ifdef _WIN32
  GTEST_SKIP() << "the share spelling of a test folder is a POSIX path here (//tmp/...)";
#endif
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  // On POSIX //tmp/... is /tmp/...: the test folder's gis/ stands for the share behind Z:.
  std::string unc = "/" + dir.path().generic_string() + "/gis";
  std::string share = "z:=" + unc;
  dir.write("gis/here/c.shp", "x");
  dir.write("moved/a.shp", "x");
  dir.write("moved/b.shp", "x");
  dir.write("elsewhere/b.shp", "x");  // b.shp alone would be in two places
  const std::string before = project({"Z:/old/a.shp", unc + "/old/b.shp", "Z:/here/c.shp"});
  dir.write("p.apr", before);
  const std::string moved = (dir.path() / "moved").generic_string() + "/";
  const std::string search = dir.path().string();
  // Without --share, two places: b.shp's is ambiguous, and c.shp is missing.
  auto r = runCommand(TAMREL_CLI, {"find", "--search", search, "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  r = runCommand(TAMREL_CLI, {"find", "--share", share, "--search", search, "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Z:/here"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\t" + moved + "\n"), std::string::npos) << r.out;
  r = runCommand(TAMREL_CLI, {"find", "--share", share, "--search", search, "--apply", "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(dir.read("p.apr"), project({moved + "a.shp", moved + "b.shp", "Z:/here/c.shp"}));
  r = runCommand(TAMREL_CLI, {"check", "--share", share, "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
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
