// SPDX-License-Identifier: GPL-3.0-or-later
// tamrel-cli find through the real binary on real trees: the mapping file it prints, the same
// project from --apply as from applying that file, folders of projects, unreadable
// directories, and bad arguments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "RunCommand.h"
#include "Scripted.h"
#include "commands/MoveCommand.h"
#include "find/MoveFinder.h"
#include "replace/PathMapping.h"

namespace tamrel {
namespace {

using test::cp;
using test::projectWithPaths;
using test::runCommand;
using test::TempDir;

// Moved as whole directories (one with a Cyrillic name, one with names in other letter
// case), one file in two places, one family split, and one directory gone.
struct MovedData {
  // Holds the disk/ tree to be searched and, beside it, the projects the tests write. Projects
  // stay outside disk/, so they are not part of what is searched.
  TempDir t;
  std::string original;
  MovedData() {
    // Two levels below the search root, which DepthLimitsTheSearch depends on; the Cyrillic
    // directory is one level down.
    for (const char* f : {"roads.shp", "roads.shx", "roads.dbf"}) t.write("disk/2020/roads/" + std::string(f), "x");
    t.write(cp("disk/карты/реки.shp"), "x");
    t.write(cp("disk/карты/РЕКИ.DBF"), "x");
    // x.shp lies in both a/ and b/, so c:/gis/x/ has two equal candidates and must not become a
    // rule.
    t.write("disk/a/x.shp", "x");
    t.write("disk/b/x.shp", "x");
    // w.shp and w.dbf share one old directory but lie in different new ones, so no single place
    // holds the whole of c:/gis/w/.
    t.write("disk/s1/w.shp", "x");
    t.write("disk/s2/w.dbf", "x");
    // The order matters: the tests compare the Path: values as a list. The last entry, g.shp, has
    // no file anywhere under disk/.
    original = projectWithPaths({"c:/gis/roads/roads.shp", "c:/gis/roads/roads.shx", "c:/gis/roads/roads.dbf",
                          cp("C:/ГИС/Карты/РЕКИ.SHP"), cp("C:/ГИС/Карты/реки.dbf"), "c:/gis/x/x.shp",
                          "c:/gis/w/w.shp", "c:/gis/w/w.dbf", "c:/gis/gone/g.shp"});
  }
  // Has no closing "/", so callers add one before comparing with the directories that the tool
  // prints.
  std::string root() const { return (t.path() / "disk").string(); }
};

// Returns the quoted Path: values in file order, duplicates included. The step of 7 passes
// "Path:", the tab and the opening quote, so Path:<tab>"c:/a.shp" yields c:/a.shp. The bytes stay
// in the project's code page, which is why expected Cyrillic values go through cp().
std::vector<std::string> pathLines(const std::string& project) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = project.find("Path:\t\"", at)) != std::string::npos) {
    at += 7;
    lines.push_back(project.substr(at, project.find('"', at) - at));
  }
  return lines;
}

TEST(FindCli, PrintsAMappingFileAndApplyingItGivesTheProjectThatApplyWrites) {
  MovedData d;
  // Two equal copies: a.apr is changed by the tool itself, b.apr by applying the printed rules
  // through the library, and the results must agree byte for byte.
  const std::string a = d.t.write("a.apr", d.original), b = d.t.write("b.apr", d.original);
  const auto listed = runCommand(TAMREL_CLI, {"find", "--search", d.root(), a});
  EXPECT_EQ(listed.status, 1) << "ambiguous and unfound directories are a warning: " << listed.err;
  EXPECT_EQ(d.t.read("a.apr"), d.original) << "without --apply nothing is written";
  EXPECT_FALSE(d.t.exists("a.old"));
  const std::string disk = d.root() + "/";
  // A rule line is the old directory, a tab and the new directory, both with a closing "/".
  EXPECT_NE(listed.out.find("c:/gis/roads/\t" + disk + "2020/roads/\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("C:/ГИС/Карты/\t" + disk + "карты/\n"), std::string::npos) << listed.out;
  // Both candidates are printed behind "# ", so the reader can choose one by uncommenting it,
  // while the parser passes over them.
  EXPECT_NE(listed.out.find("# c:/gis/x/\t" + disk + "a/\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("# c:/gis/x/\t" + disk + "b/\n"), std::string::npos) << listed.out;
  // c:/gis/roads/ is the one old directory with three entries, so this count can only be its own.
  EXPECT_NE(listed.out.find("# найдено 3 из 3\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("c:/gis/gone/: не найдено"), std::string::npos) << listed.out;
  // The whole output is parsed, comments included: everything that is not a rule must be something
  // the parser skips without an error.
  const auto parsed = parseMapping(listed.out, kWindows1251);
  EXPECT_TRUE(parsed.errors.empty());
  ASSERT_EQ(parsed.rules.size(), 2u) << "only the unambiguous directories are rules: " << listed.out;

  const auto applied = runCommand(TAMREL_CLI, {"find", "--apply", "--search", d.root(), a});
  EXPECT_EQ(applied.status, 1) << applied.err;
  EXPECT_EQ(d.t.read("a.old"), d.original);
  const std::string afterApply = d.t.read("a.apr");
  // Only the directory part changes. The file names keep the project's letter case, РЕКИ.SHP,
  // although the disk has реки.shp. The last four entries stay as they were, being ambiguous,
  // split or gone.
  EXPECT_EQ(pathLines(afterApply),
            (std::vector<std::string>{disk + "2020/roads/roads.shp", disk + "2020/roads/roads.shx",
                                      disk + "2020/roads/roads.dbf", cp(disk + "карты/РЕКИ.SHP"),
                                      cp(disk + "карты/реки.dbf"), "c:/gis/x/x.shp", "c:/gis/w/w.shp",
                                      "c:/gis/w/w.dbf", "c:/gis/gone/g.shp"}));

  // The printed file, applied as directory replacements to the other copy.
  test::Harness h;
  ASSERT_TRUE(h.ws.openSequence(b, true));
  std::vector<DirectoryMove> moves;
  for (const MappingRule& r : parsed.rules) moves.push_back({r.oldPath, r.newPath});
  EXPECT_EQ(applyMoves(h.ws, moves).applied, 2);
  // The scripted answer is set before save(), so that a question asked during the save finds its
  // reply.
  h.prompter.answers = {Answer::Yes};
  h.ws.save();
  EXPECT_EQ(d.t.read("b.apr"), afterApply);
}

TEST(FindCli, AFolderMeansEveryProjectBelowItAndOneIndexServesThemAll) {
  MovedData d;
  // The capital extension checks that projects are recognized whatever its letter case, and
  // notes.txt below is there to be passed over.
  d.t.write("projects/one.APR", d.original);
  d.t.write("projects/sub/two.apr", projectWithPaths({"c:/gis/roads/roads.shp", "c:/gis/x/x.shp"}));
  d.t.write("projects/notes.txt", "x");
  const auto r = runCommand(TAMREL_CLI, {"find", "--apply", "--search", d.root(), (d.t.path() / "projects").string()});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::size_t one = r.out.find("# проект: " + (d.t.path() / "projects/one.APR").string());
  const std::size_t two = r.out.find("# проект: " + (d.t.path() / "projects/sub/two.apr").string());
  ASSERT_NE(one, std::string::npos) << r.out;
  ASSERT_NE(two, std::string::npos) << r.out;
  EXPECT_LT(one, two);
  // The first and the last occurrence being at one position means the line is not repeated for the
  // second project.
  EXPECT_EQ(r.out.find("# просмотрено каталогов"), r.out.rfind("# просмотрено каталогов")) << "one walk";
  // The rule the second project shares with the first is written once.
  EXPECT_NE(r.out.find("# то же правило, что выше:"), std::string::npos) << r.out;
  // The two rules are the roads directory, which both projects need, and the Cyrillic one from
  // one.APR. The second mention of the roads rule must therefore be a comment.
  EXPECT_EQ(parseMapping(r.out, kWindows1251).rules.size(), 2u);
  EXPECT_EQ(pathLines(d.t.read("projects/sub/two.apr"))[0], d.root() + "/2020/roads/roads.shp");
}

TEST(FindCli, NothingToApplyWritesNothing) {
  MovedData d;
  // One ambiguous directory and one that is gone, so no rule comes out. The status is then 1, a
  // warning, and not 3 as for a project that failed.
  const std::string p = d.t.write("p.apr", projectWithPaths({"c:/gis/x/x.shp", "c:/gis/gone/g.shp"}));
  const auto r = runCommand(TAMREL_CLI, {"find", "--apply", "--search", d.root(), p});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("нечего заменять"), std::string::npos) << r.err;
  EXPECT_EQ(d.t.read("p.apr"), projectWithPaths({"c:/gis/x/x.shp", "c:/gis/gone/g.shp"}));
  EXPECT_FALSE(d.t.exists("p.old"));
}

TEST(FindCli, AnUnreadableDirectoryIsSkippedAndCounted) {
  MovedData d;
  const std::string p = d.t.write("p.apr", d.original);
  // The search may run as another user below, who must be able to enter this directory and read
  // the project.
  std::filesystem::permissions(d.t.path(), std::filesystem::perms(0777));
  std::filesystem::permissions(d.t.path() / "p.apr", std::filesystem::perms(0666));
  // With no permissions on 2020 the roads directory under it cannot be reached either, yet the
  // count is 1: what lies below an unlisted directory is never seen.
  std::filesystem::permissions(d.t.path() / "disk/2020", std::filesystem::perms(0));
  std::vector<std::string> args = {"find", "--search", d.root(), p};
  std::string program = TAMREL_CLI;
  if (::geteuid() == 0) {
    // Root lists every directory; the search then runs as an ordinary user.
    if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is needed to drop root";
    const auto cli = d.t.path() / "tamrel-cli";
    std::filesystem::copy_file(TAMREL_CLI, cli);
    std::filesystem::permissions(cli, std::filesystem::perms(0755));
    // These go in front of the arguments already there, so setpriv takes its own options first,
    // then the copied binary as the command, and "find" and the rest reach that binary unchanged.
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", cli.string()});
    program = "/usr/bin/setpriv";
  }
  const auto r = runCommand(program, args);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("недоступных каталогов 1,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("c:/gis/roads/: не найдено"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("C:/ГИС/Карты/\t"), std::string::npos) << "the rest is searched: " << r.out;
}

TEST(FindCli, BadArgumentsDoNothing) {
  MovedData d;
  const std::string p = d.t.write("p.apr", d.original);
  const std::string missingRoot = (d.t.path() / "nowhere").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  // Each row passes --apply, so an argument error noticed too late would show as a changed project
  // or a p.old. The rows can share one project because none may touch it. In "depth without value"
  // the option comes last, leaving nothing that could be taken for its number.
  for (const Case& c : std::vector<Case>{{"no search root", {"find", "--apply", p}},
                                        {"negative depth", {"find", "--apply", "--depth", "-1", "--search", d.root(), p}},
                                        {"depth not a number", {"find", "--apply", "--depth", "x", "--search", d.root(), p}},
                                        {"depth without value", {"find", "--apply", "--search", d.root(), p, "--depth"}},
                                        {"unknown option", {"find", "--apply", "--fast", "--search", d.root(), p}},
                                        {"no project", {"find", "--apply", "--search", d.root()}},
                                        {"no root readable", {"find", "--apply", "--search", missingRoot, p}}}) {
    const auto r = runCommand(TAMREL_CLI, c.args);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_FALSE(r.err.empty()) << c.name;
    EXPECT_EQ(d.t.read("p.apr"), d.original) << c.name;
    EXPECT_FALSE(d.t.exists("p.old")) << c.name;
  }
}

TEST(FindCli, DepthLimitsTheSearch) {
  MovedData d;
  const std::string p = d.t.write("p.apr", d.original);
  const auto shallow = runCommand(TAMREL_CLI, {"find", "--depth", "1", "--search", d.root(), p});
  // The tab is part of the sought text because a directory that was not found is printed too, but
  // followed by a colon. Without the tab that line would match.
  EXPECT_EQ(shallow.out.find("c:/gis/roads/\t"), std::string::npos) << "2020/roads is two levels down";
  EXPECT_NE(shallow.out.find("C:/ГИС/Карты/\t"), std::string::npos) << shallow.out;
  const auto deep = runCommand(TAMREL_CLI, {"find", "--depth", "2", "--search", d.root(), p});
  EXPECT_NE(deep.out.find("c:/gis/roads/\t"), std::string::npos) << deep.out;
}


// A directory whose name holds a tab or a line feed cannot be a rule line: it is a comment.
// --apply moves to the tab's directory, which a Path: line can hold between its quotes, and
// refuses the line feed's, which would cut the line: the project stays as it was.
TEST(FindCli, APlaceThatNoRuleLineCanHoldIsACommentAndApplyMovesThereOnlyWhereALineCanHoldIt) {
  struct Case {
    const char* name;
    std::string directory;
    int applyStatus;
    bool moved;
  };
  for (const Case& c : {Case{"a tab", "tab\there", 0, true}, Case{"a line feed", "lf\nhere", 3, false}}) {
    SCOPED_TRACE(c.name);
    test::TempDir t;
    t.write("disk/" + c.directory + "/roads.shp", "x");
    const std::string original = test::projectWithPaths({"c:/gis/roads/roads.shp"});
    const std::string p = t.write("p.apr", original);
    const auto listed = test::runCommand(TAMREL_CLI, {"find", "--search", (t.path() / "disk").string(), p});
    // The directory has one clear place, so there is nothing to warn of even though no rule can be
    // written for it.
    EXPECT_EQ(listed.status, 0) << listed.err;
    const auto parsed = parseMapping(listed.out, kWindows1251);
    EXPECT_TRUE(parsed.rules.empty()) << listed.out;
    // A raw line feed in a comment would start a new line with the rest of the name, which the
    // parser would then read as a rule of its own.
    EXPECT_TRUE(parsed.errors.empty()) << listed.out;
    EXPECT_NE(listed.out.find("не записать строкой правила"), std::string::npos) << listed.out;
    const auto applied = test::runCommand(TAMREL_CLI, {"find", "--apply", "--search", (t.path() / "disk").string(), p});
    EXPECT_EQ(applied.status, c.applyStatus) << applied.err;
    if (c.moved) {
      EXPECT_NE(t.read("p.apr").find(c.directory + "/roads.shp"), std::string::npos);
    } else {
      EXPECT_EQ(t.read("p.apr"), original);
      EXPECT_FALSE(t.exists("p.old"));
      EXPECT_NE(applied.err.find("символ LF"), std::string::npos) << applied.err;
    }
  }
}


// A mapping rule is a text replacement over the whole project when another command applies it;
// a directory below the moved one that has no rule of its own would be moved with it.
TEST(FindCli, SaysWhichOtherDirectoriesARuleWouldReachAsATextReplacement) {
  // c:/gis/ has one place, disk/new/, while s.shp lies in two. c:/gisx/ begins with the same
  // letters but not with "c:/gis/", slash included, so a replacement of that text does not reach
  // it.
  test::TempDir t;
  t.write("disk/new/roads.shp", "x");
  t.write("disk/sub/s.shp", "x");
  t.write("disk/other/s.shp", "x");
  const std::string p = t.write(
      "p.apr", test::projectWithPaths({"c:/gis/roads.shp", "c:/gis/Sub/s.shp", "c:/gisx/q.shp"}));
  const auto r = test::runCommand(TAMREL_CLI, {"find", "--search", (t.path() / "disk").string(), p});
  EXPECT_NE(r.out.find("# замена текста по всему проекту затронет и каталог c:/gis/Sub/\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("затронет и каталог c:/gisx/"), std::string::npos) << r.out;
  // Sub's file is not under the new place: the rule would send it where nothing is, so it is
  // only offered, with the entry it would break.
  EXPECT_NE(r.out.find("#   c:/gis/Sub/s.shp -> " + (t.path() / "disk/new/Sub/s.shp").generic_string() + "\n# c:/gis/\t"),
            std::string::npos)
      << r.out;
  // No directory is left with a rule: c:/gis/ is only offered, Sub has two candidates, and q.shp
  // is not on the disk.
  EXPECT_TRUE(parseMapping(r.out, kWindows1251).rules.empty()) << r.out;
  EXPECT_EQ(r.status, 1);
}


TEST(FindCli, AProjectThatDoesNotOpenIsReportedAndTheOthersAreDone) {
  test::TempDir t;
  t.write("disk/new/roads.shp", "x");
  const std::string p = t.write("p.apr", test::projectWithPaths({"c:/gis/roads.shp"}));
  // The absent project is named first, so the second one is done only if the failure does not end
  // the run. Status 3 is reported although p.apr was written.
  const auto r = test::runCommand(
      TAMREL_CLI, {"find", "--apply", "--search", (t.path() / "disk").string(), (t.path() / "absent.apr").string(), p});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("absent.apr"), std::string::npos) << r.err;
  EXPECT_NE(t.read("p.apr").find("/disk/new/roads.shp"), std::string::npos);
  EXPECT_TRUE(t.exists("p.old"));
}

}  // namespace
}  // namespace tamrel
