// SPDX-License-Identifier: GPL-3.0-or-later
// Finding where a project's missing files went, on real directory trees in a temporary
// folder: the index of the search roots, the proposals, and applying them to the workspace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "Scripted.h"
#include "commands/MoveCommand.h"
#include "find/FileIndex.h"
#include "find/MoveFinder.h"

namespace tamrel {
namespace {

using test::cp;
using test::projectWithPaths;
using test::sortedPaths;
using test::Harness;
using test::TempDir;

// The tests follow a search for moved files from disk to project. FileIndex::build walks the
// search roots and remembers which directories hold each file name; missingDirectories groups the
// project's absent files by their old directory; proposeMoves matches the two and ranks the
// candidate places. unambiguousMoves keeps the proposals with one clear answer, and applyMoves
// rewrites the workspace's paths with them. The index must be built before proposals are asked
// for, and it sees only what lay under its roots at that time. This helper does the building for
// most tests, with a depth limit as the only option it sets.
FileIndex indexOf(PosixFileSystem& fs, const std::vector<std::string>& roots, int depth = 10) {
  FileIndex index;
  IndexOptions options;
  options.depth = depth;
  index.build(fs, roots, options);
  return index;
}

// The index is keyed by upper-case names, so the name is folded with the Windows-1251 rules first.
// A null result means that no walked directory holds the name.
bool indexed(const FileIndex& index, const std::string& name) {
  return index.directoriesOf(cp1251::upper(name)) != nullptr;
}

// Hidden entries are skipped and counted; names that differ only in case are one name, so a
// directory holding both is listed once for it.
TEST(FileIndex, SkipsHiddenEntriesAndNamesADirectoryOnceForCaseTwins) {
  TempDir t;
  t.write("root/a.shp", "x");
  t.write("root/.b.shp", "x");
  t.write("root/.hid/c.shp", "x");
  t.write("root/sub/ROADS.shp", "x");
  // The twins need a file system that tells case apart; on another one this would overwrite the
  // line above and the file count would be 3.
  t.write("root/sub/roads.SHP", "x");
  t.write("root/two/roads.shp", "x");
  PosixFileSystem fs;
  const FileIndex index = indexOf(fs, {t.dir() + "root"});
  EXPECT_TRUE(indexed(index, "a.shp"));
  EXPECT_FALSE(indexed(index, ".b.shp"));
  EXPECT_FALSE(indexed(index, "c.shp"));
  // The two are .b.shp and the directory .hid. A hidden directory is not entered, so c.shp inside
  // it adds nothing to the count.
  EXPECT_EQ(index.counts().hidden, 2);
  EXPECT_EQ(index.counts().files, 4) << "the files on disk, twins each";
  const auto* places = index.directoriesOf("ROADS.SHP");
  ASSERT_NE(places, nullptr);
  std::vector<std::string> dirs;
  // The index gives directory numbers, which directory() turns into full paths; the temporary
  // prefix is cut off to compare the rest.
  for (int d : *places) dirs.push_back(index.directory(d).substr(t.dir().size()));
  EXPECT_EQ(dirs, (std::vector<std::string>{"root/sub/", "root/two/"}));
}

TEST(FileIndex, FollowsLinksButNotIntoLoopsAndKnowsADirectoryByItsOwnPath) {
  TempDir t;
  t.write("root/real/a.shp", "x");
  // From root/real the link leads back to root, a directory that is still being walked.
  std::filesystem::create_directory_symlink("..", t.path() / "root/real/up");  // a loop
  std::filesystem::create_directory_symlink("real", t.path() / "root/alias");   // the same directory again
  t.write("elsewhere/b.shp", "x");
  std::filesystem::create_directory_symlink(t.path() / "elsewhere", t.path() / "root/aaa");
  PosixFileSystem fs;
  const FileIndex index = indexOf(fs, {t.dir() + "root"});
  ASSERT_TRUE(indexed(index, "a.shp"));
  const auto* a = index.directoriesOf("A.SHP");
  ASSERT_EQ(a->size(), 1u);
  // "alias" sorts before "real", but the real directory is walked first and keeps its name.
  EXPECT_EQ(index.directory(a->front()), t.dir() + "root/real/");
  const auto* b = index.directoriesOf("B.SHP");
  ASSERT_NE(b, nullptr) << "a link to a directory outside the root is followed";
  // The target lies outside the root, so it is known by the path of the link that led to it.
  EXPECT_EQ(index.directory(b->front()), t.dir() + "root/aaa/");
  // The link "up" is counted as a loop, while "alias", which leads to a directory that is not its
  // own ancestor, is counted as repeated.
  EXPECT_EQ(index.counts().linkLoops, 1);
  EXPECT_EQ(index.counts().repeated, 1);
}

TEST(FileIndex, DepthLimitsHowFarBelowTheRootItLooks) {
  TempDir t;
  t.write("root/d0.shp", "x");
  t.write("root/one/d1.shp", "x");
  t.write("root/one/two/d2.shp", "x");
  struct Case {
    int depth;
    std::vector<bool> found;  // d0, d1, d2
    int tooDeep;
  };
  // Depth 0 lists the root alone. The count is of directories met but not entered: at depth 0 that
  // is one/, and two/ below it is never seen, so the count is 1 and not 2. At depth 1 it is two/,
  // and at depth 2 nothing is cut off.
  for (const Case& c : {Case{0, {true, false, false}, 1}, Case{1, {true, true, false}, 1}, Case{2, {true, true, true}, 0}}) {
    PosixFileSystem fs;
    const FileIndex index = indexOf(fs, {t.dir() + "root/"}, c.depth);
    EXPECT_EQ(indexed(index, "d0.shp"), c.found[0]) << c.depth;
    EXPECT_EQ(indexed(index, "d1.shp"), c.found[1]) << c.depth;
    EXPECT_EQ(indexed(index, "d2.shp"), c.found[2]) << c.depth;
    EXPECT_EQ(index.counts().tooDeep, c.tooDeep) << c.depth;
  }
}

TEST(FileIndex, OverlappingRootsAreWalkedOnceAndAMissingRootIsReported) {
  TempDir t;
  t.write("root/sub/a.shp", "x");
  PosixFileSystem fs;
  // The second root lies inside the first and must not be walked again: the two directories
  // counted below are root and root/sub. The missing third root is reported without spoiling what
  // the others gave.
  const FileIndex index = indexOf(fs, {t.dir() + "root", t.dir() + "root/sub", t.dir() + "nothing"});
  ASSERT_TRUE(indexed(index, "a.shp"));
  EXPECT_EQ(index.directoriesOf("A.SHP")->size(), 1u);
  EXPECT_EQ(index.counts().directories, 2);
  ASSERT_EQ(index.rootFailures().size(), 1u);
  // A root given without a closing slash is reported with one.
  EXPECT_EQ(index.rootFailures()[0].root, t.dir() + "nothing/");
}

TEST(FileIndex, CancelStopsTheWalkAndProgressIsReportedPerListing) {
  TempDir t;
  for (int i = 0; i < 20; ++i) t.write("root/d" + std::to_string(i) + "/f.shp", "x");
  PosixFileSystem fs;
  std::atomic<bool> cancel{false};
  int reports = 0;
  IndexOptions options;
  // The index is handed a pointer, so the flag must live until build returns.
  options.cancel = &cancel;
  options.progress = [&](const IndexCounts& c) {
    ++reports;
    // The tree has 21 directories with the root. The flag is set from within the fifth report, and
    // the walk must end there: five reports, five directories, no sixth listing.
    if (c.directories == 5) cancel = true;
  };
  FileIndex index;
  index.build(fs, {t.dir() + "root"}, options);
  EXPECT_TRUE(index.cancelled());
  EXPECT_EQ(reports, 5);
  EXPECT_EQ(index.counts().directories, 5);
}

// Runs the walk as an ordinary user in a child process (root reads every directory) and
// gives its unreadable count and whether the hidden-away file was indexed.
TEST(FileIndex, AnUnreadableDirectoryIsSkippedAndCounted) {
  TempDir t;
  t.write("root/open/a.shp", "x");
  t.write("root/closed/b.shp", "x");
  // Once the child has given up root it still has to pass through every level down to the files,
  // so each directory on the way is opened to other users.
  std::filesystem::permissions(t.path(), std::filesystem::perms(0755));
  std::filesystem::permissions(t.path() / "root", std::filesystem::perms(0755));
  std::filesystem::permissions(t.path() / "root/open", std::filesystem::perms(0755));
  std::filesystem::permissions(t.path() / "root/closed", std::filesystem::perms(0));
  // Only the child gives up its rights; the parent keeps its own for the rest of the run.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, since after setuid the process would no longer have the right to
    // do it. Exit code 10 keeps a failed change apart from a failed check, which exits with 1.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    PosixFileSystem fs;
    const FileIndex index = indexOf(fs, {t.dir() + "root"});
    // A failed expectation in the child would not reach the parent's test result, so all checks
    // are folded into one exit code. The child leaves through _exit, which runs no destructors, so
    // its copy of the TempDir object does not act on the tree it shares with the parent.
    const bool right = index.counts().unreadable == 1 && indexed(index, "a.shp") && !indexed(index, "b.shp") &&
                       index.rootFailures().empty();
    ::_exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 10) << "could not become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the closed directory is counted as unreadable and nothing in it is indexed";
}

// One project directory's fate, on a tree made for it.
struct ProposalCase {
  const char* name;
  std::vector<std::string> onDisk;    // files below the search root (Windows-1251)
  std::vector<std::string> inProject; // file names in the old directory /gone/old/
  MoveKind kind;
  std::vector<std::string> places;    // candidates, best first, below the root
  // A file counts only where its whole family, as far as it was found, lies together. With
  // roads.shp and roads.shx in one/ and roads.dbf in two/, neither place has the family, so the
  // count is 0 although three files were found.
  int found;                          // of the best candidate
  int missing;
};

TEST(MoveFinder, ProposesADirectoryOnlyWhereItsFilesAreFoundTogether) {
  // A proposal needs one place that holds everything that was found. With a.shp in new/ and b.shp
  // nowhere, 1 of 2 is enough. With new/ holding a.shp and b.shp and copy/ only a.shp, new/ wins
  // by 2 to 1. With x.shp and x.dbf in a/ but y.shp only in b/, a/ has 2 of 3 and the case is
  // ambiguous, as is a tie. A family is the name up to its first dot.
  const std::vector<ProposalCase> cases = {
      {"moved whole", {"new/roads.shp", "new/roads.shx", "new/roads.dbf", "new/rivers.shp", "other/x.shp"},
       {"roads.shp", "roads.shx", "roads.dbf", "rivers.shp"}, MoveKind::Proposed, {"new/"}, 4, 4},
      {"name differs in case, Cyrillic too", {"new/roads.shp", cp("new/дороги.dbf")},
       {"ROADS.SHP", cp("ДОРОГИ.DBF")}, MoveKind::Proposed, {"new/"}, 2, 2},
      {"some files nowhere", {"new/a.shp"}, {"a.shp", "b.shp"}, MoveKind::Proposed, {"new/"}, 1, 2},
      {"a copy of some files elsewhere as well", {"new/a.shp", "new/b.shp", "copy/a.shp"}, {"a.shp", "b.shp"},
       MoveKind::Proposed, {"new/", "copy/"}, 2, 2},
      {"family split over two places", {"one/roads.shp", "one/roads.shx", "two/roads.dbf"},
       {"roads.shp", "roads.shx", "roads.dbf"}, MoveKind::Ambiguous, {"one/", "two/"}, 0, 3},
      {"same name in two places", {"a/x.shp", "b/x.shp"}, {"x.shp"}, MoveKind::Ambiguous, {"a/", "b/"}, 1, 1},
      {"families gone to different places", {"a/x.shp", "a/x.dbf", "b/y.shp"}, {"x.shp", "x.dbf", "y.shp"},
       MoveKind::Ambiguous, {"a/", "b/"}, 2, 3},
      {"an inner dot: roads.shp.xml is of the family roads", {"one/roads.shp", "one/roads.dbf", "two/roads.shp.xml"},
       {"roads.shp", "roads.dbf", "roads.shp.xml"}, MoveKind::Ambiguous, {"one/", "two/"}, 0, 3},
      {"an inner dot, the family whole", {"new/roads.shp", "new/roads.dbf", "new/roads.shp.xml"},
       {"roads.shp", "roads.dbf", "roads.shp.xml"}, MoveKind::Proposed, {"new/"}, 3, 3},
      {"case twins on disk count once", {"new/x.shp", "new/X.SHP", "new/x.dbf"}, {"x.shp", "x.dbf"},
       MoveKind::Proposed, {"new/"}, 2, 2},
      {"nothing found", {"a/other.shp"}, {"x.shp"}, MoveKind::NotFound, {}, 0, 1},
  };
  for (const ProposalCase& c : cases) {
    TempDir t;
    for (const std::string& f : c.onDisk) t.write("root/" + f, "x");
    std::vector<std::string> paths;
    for (const std::string& f : c.inProject) paths.push_back("/gone/old/" + f);
    const std::string project = t.write("p.apr", projectWithPaths(paths));
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(project, true)) << c.name;
    // Only root/ is searched, so the project file beside it is not part of the index.
    const FileIndex index = indexOf(h.fileSystem, {t.dir() + "root"});
    const auto proposals = proposeMoves(index, missingDirectories(h.ws));
    ASSERT_EQ(proposals.size(), 1u) << c.name;
    const MoveProposal& p = proposals[0];
    EXPECT_EQ(p.oldDirectory, "/gone/old/") << c.name;
    EXPECT_EQ(p.kind, c.kind) << c.name;
    EXPECT_EQ(p.missing, c.missing) << c.name;
    std::vector<std::string> places;
    // The 5 is the length of "root/", so that the places compare with those in the table.
    for (const MoveCandidate& m : p.candidates) places.push_back(m.directory.substr(t.dir().size() + 5));
    EXPECT_EQ(places, c.places) << c.name;
    // A NotFound case has no candidates, and reading the first would be out of bounds.
    if (!p.candidates.empty()) {
      EXPECT_EQ(p.candidates[0].found, c.found) << c.name;
    }
    // Ambiguous and NotFound proposals are both dropped, so nothing uncertain reaches applyMoves.
    EXPECT_EQ(unambiguousMoves(proposals).size(), c.kind == MoveKind::Proposed ? 1u : 0u) << c.name;
  }
}

TEST(MoveFinder, ExistingFilesAndDirectoriesWithoutMissingOnesAreLeftOut) {
  TempDir t;
  t.write("here/a.shp", "x");
  t.write("root/new/b.shp", "x");
  const std::string project =
      t.write("p.apr", projectWithPaths({t.dir() + "here/a.shp", "/gone/b.shp", "/gone/readme", "here/a.shp"}));
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  // The first and last entries exist, one by its absolute path and one relative to the project's
  // directory. /gone/b.shp is missing even though a b.shp lies in root/new/: only the entry's own
  // path is looked at. A name without a dot, readme, is listed like the others.
  const auto missing = missingDirectories(h.ws);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].directory, "/gone/");
  EXPECT_EQ(missing[0].files, (std::vector<std::string>{"b.shp", "readme"}));
}

// Sums the missing file names over all directories, so a test can check how much is left after the
// moves.
int missingCount(Workspace& ws) {
  int n = 0;
  for (const MissingDirectory& d : missingDirectories(ws)) n += static_cast<int>(d.files.size());
  return n;
}

TEST(MoveFinder, ApplyingMakesDirectoryReplacementsAndKeepsTheCheckBoxes) {
  TempDir t;
  t.write("root/new/roads.shp", "x");
  t.write("root/new/roads.dbf", "x");
  t.write("root/x1/a.shp", "x");
  t.write("root/x2/a.shp", "x");
  const std::string project = t.write(
      "p.apr", projectWithPaths({"/gone/roads.shp", "/gone/Roads.dbf", "/gone/sub/keep.shp", "/lost/a.shp", "/gone/roads.shp"}));
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  const FileIndex index = indexOf(h.fileSystem, {t.dir() + "root"});
  const auto moves = unambiguousMoves(proposeMoves(index, missingDirectories(h.ws)));
  // Only /gone/ has a single answer: /gone/sub/ is a directory of its own whose file is nowhere,
  // and /lost/a.shp is found in both x1/ and x2/.
  ASSERT_EQ(moves.size(), 1u);
  const MovesApplied done = applyMoves(h.ws, moves);
  EXPECT_EQ(done.applied, 1);
  // The entries are roads.shp, listed twice in the project, and Roads.dbf. The move takes the
  // files directly in /gone/ and leaves /gone/sub/ alone.
  EXPECT_EQ(done.changedEntries, 3);
  const std::vector<std::string> paths = sortedPaths(h.ws);
  const std::string n = t.dir() + "root/new/";
  // Only the directory part changes: Roads.dbf keeps the project's spelling, although the file on
  // disk is roads.dbf.
  EXPECT_EQ(paths, (std::vector<std::string>{"/gone/sub/keep.shp", "/lost/a.shp", n + "Roads.dbf", n + "roads.shp",
                                             n + "roads.shp"}));
  // Only the two ambiguous and unfound ones are still missing, and nothing was copied.
  EXPECT_EQ(missingCount(h.ws), 2);
  EXPECT_FALSE(t.exists("root/new/sub"));
  EXPECT_TRUE(h.prompter.asked.empty()) << h.prompter.asked[0].text;
}

TEST(MoveFinder, MovesIntoDirectoriesThatAreMovedThemselvesTakeNothingAlong) {
  TempDir t;
  t.write("a/x.shp", "x");
  t.write("b/y.shp", "x");
  t.write("c/z.shp", "x");
  const std::string a = t.dir() + "a/", b = t.dir() + "b/", c = t.dir() + "c/";
  // The files of b/ went to c/, those of a/ to b/, and two directories swapped: made one by
  // one, a later move would carry the files of an earlier one on again.
  const std::string project = t.write("p.apr", projectWithPaths({a + "y.shp", b + "z.shp", "/r1/p.shp", "/r2/q.shp"}));
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  // Both orders must give the same result. Done in turn, the first order would take y.shp from a/
  // to b/ and then on to c/; each entry must instead move once, from the directory it had at the
  // start. One target, /r2, lacks its closing slash and still has to give /r2/p.shp.
  for (const auto& order : std::vector<std::vector<DirectoryMove>>{
           {{a, b}, {b, c}, {"/r1/", "/r2"}, {"/r2/", "/r1/"}}, {{"/r2/", "/r1/"}, {b, c}, {"/r1/", "/r2"}, {a, b}}}) {
    // Opened afresh so that the second order starts from the original paths and not from the first
    // one's result.
    ASSERT_TRUE(h.ws.openSequence(project, true));
    const MovesApplied done = applyMoves(h.ws, order);
    EXPECT_EQ(done.applied, 4);
    EXPECT_EQ(done.skipped, 0);
    EXPECT_EQ(done.changedEntries, 4);
    EXPECT_EQ(sortedPaths(h.ws), (std::vector<std::string>{"/r1/q.shp", "/r2/p.shp", b + "y.shp", c + "z.shp"}));
    // Directory nodes are looked up by "d" and the upper-case path. No entry is left in a/, so a
    // tree built from the new paths has no such node and find gives 0.
    EXPECT_EQ(h.ws.tree.find("d" + cp1251::upper(a)), 0) << "the tree is rebuilt once, at the end";
  }
  // No entry of the project lies in /nowhere/, so the move is counted as skipped.
  EXPECT_EQ(applyMoves(h.ws, {{"/nowhere/", "/r1/"}}).skipped, 1);
}


TEST(MoveFinder, CancelStopsTheProposalsWithWhatWasMade) {
  test::TempDir t;
  t.write("root/a/x.shp", "x");
  PosixFileSystem fs;
  FileIndex index;
  index.build(fs, {t.dir() + "root"}, IndexOptions{});
  // Written by hand, so no workspace is needed. Both old directories may claim the same place, so
  // without a cancel there are two proposals.
  const std::vector<MissingDirectory> missing = {{"/gone/1/", {"x.shp"}}, {"/gone/2/", {"x.shp"}}};
  std::atomic<bool> cancel{false};
  EXPECT_EQ(proposeMoves(index, missing, &cancel).size(), 2u);
  cancel = true;
  // The flag is already set when the call begins, so not even the first directory gets a proposal.
  EXPECT_TRUE(proposeMoves(index, missing, &cancel).empty());
}

}  // namespace
}  // namespace tamrel
