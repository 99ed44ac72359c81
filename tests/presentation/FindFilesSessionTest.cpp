// The find-files session without a window: a real search over a temporary tree, the ticks
// and choices of its proposals, the moves they make, and what drops stale proposals.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "FindFilesSession.h"
#include "Scripted.h"
#include "platform/NativeFileSystem.h"

namespace tamrel::presentation {
namespace {

using test::TempDir;

// The parent directories come first because std::ofstream creates a file but not its directory:
// without them the stream would fail silently and the search would have nothing to find. The
// stream is a temporary, so the file is closed when the function returns.
void touch(const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "x";
}

using Moves = std::vector<std::pair<std::string, std::string>>;
// Turns the moves into plain string pairs that a whole list can be compared by, order included.
Moves pairs(const std::vector<DirectoryMove>& moves) {
  Moves out;
  for (const DirectoryMove& m : moves) out.emplace_back(m.oldDirectory, m.newDirectory);
  return out;
}

// A finished search gives each of the three missing directories another outcome: the roads files
// lie together in disk/new, x.shp lies in both disk/a and disk/b, and n.shp lies nowhere.
struct Searched {
  TempDir dir;
  NativeFileSystem fs;
  FindFilesSession session;
  // One code page goes to the session and to the file system, so the names wanted and the names
  // read from the disk are in the same encoding.
  explicit Searched(const CodePage& codePage = kWindows1251)
      : session({{"/gone/roads/", {"roads.shp", "roads.dbf"}}, {"/gone/x/", {"x.shp"}}, {"/gone/none/", {"n.shp"}}},
                "/home/", codePage) {
    fs.setCodePage(codePage);
    touch(dir.path() / "disk/new/roads.shp");
    // The case differs from the roads.dbf the session asks for.
    touch(dir.path() / "disk/new/ROADS.DBF");
    touch(dir.path() / "disk/a/x.shp");
    touch(dir.path() / "disk/b/x.shp");
  }
  std::string disk() const { return dir.dir() + "disk/"; }
  // Runs the three steps in the caller's thread: startSearch hands out the job, runSearch works on
  // it, finish takes the result back. Between the first and the last the session must refuse a
  // second search and an apply. A failed ASSERT here leaves only this function, not the test that
  // called it.
  void search() {
    ASSERT_TRUE(session.canSearch());
    const SearchJob job = session.startSearch();
    EXPECT_TRUE(session.searching());
    EXPECT_FALSE(session.canSearch());
    EXPECT_FALSE(session.canApply());
    std::atomic<bool> cancel{false};
    session.finish(runSearch(job, fs, cancel));
  }
  // Finds a row by its old directory, so the tests do not depend on the order of the proposals. A
  // missing one is reported with ADD_FAILURE because ASSERT macros need a function that returns
  // void.
  int row(const std::string& old) const {
    for (std::size_t i = 0; i < session.proposals().size(); ++i)
      if (session.proposals()[i].oldDirectory == old) return static_cast<int>(i);
    ADD_FAILURE() << "no proposal for " << old;
    return -1;
  }
};

TEST(FindFilesSession, TicksOnlyTheUnambiguousAndMovesTheTickedAndChosenRows) {
  Searched s;
  ASSERT_EQ(s.session.addFolder(s.disk()), FindFilesSession::AddFolder::Added);
  s.search();
  ASSERT_EQ(s.session.rows().size(), 3u);
  const int roads = s.row("/gone/roads/"), x = s.row("/gone/x/"), none = s.row("/gone/none/");
  const auto& rows = s.session.rows();
  EXPECT_TRUE(rows[roads].ticked);
  EXPECT_FALSE(rows[x].ticked) << "two places: nothing until one is chosen";
  EXPECT_FALSE(rows[x].tickable);
  EXPECT_FALSE(rows[none].tickable);
  EXPECT_EQ(pairs(s.session.moves()), (Moves{{"/gone/roads/", s.disk() + "new/"}}));

  s.session.tick(none, true);
  EXPECT_FALSE(s.session.rows()[none].ticked) << "a row without a place cannot be ticked";
  ASSERT_EQ(s.session.proposals()[x].candidates.size(), 2u);
  // Copied before the choice, and taken from the proposal itself: whether disk/a or disk/b comes
  // second does not matter here.
  const std::string second = s.session.proposals()[x].candidates[1].directory;
  const auto before = s.session.revision();
  s.session.choose(x, 1);
  EXPECT_GT(s.session.revision(), before);
  EXPECT_TRUE(s.session.rows()[x].ticked) << "choosing a place ticks the row";
  s.session.tick(roads, false);
  EXPECT_EQ(pairs(s.session.moves()), (Moves{{"/gone/x/", second}}));
  // An index of -1 means no place is chosen.
  s.session.choose(x, -1);
  EXPECT_TRUE(s.session.moves().empty()) << "a choice taken back unticks the row";
}

// Proposals belong to the folders and the depth they were found with.
TEST(FindFilesSession, ChangingTheFoldersOrTheDepthDropsTheProposals) {
  // Each change gets a session of its own, since the first one already leaves no proposals for the
  // next to drop.
  for (const char* change : {"add a folder", "remove a folder", "change the depth"}) {
    SCOPED_TRACE(change);
    Searched s;
    s.session.addFolder(s.disk());
    s.search();
    ASSERT_TRUE(s.session.canApply());
    const std::string what = change;
    if (what == "add a folder") {
      EXPECT_EQ(s.session.addFolder(s.dir.dir()), FindFilesSession::AddFolder::Added);
    } else if (what == "remove a folder") {
      s.session.removeFolder(0);
    } else {
      // Relative to the current depth, so that the value really changes.
      s.session.setDepth(s.session.depth() - 1);
    }
    EXPECT_TRUE(s.session.proposals().empty());
    EXPECT_TRUE(s.session.moves().empty());
    EXPECT_FALSE(s.session.canApply());
  }
}

TEST(FindFilesSession, AFolderIsListedOnceAndOnlyInTheProjectsCodePage) {
  FindFilesSession session({{"/gone/", {"a.shp"}}}, "", kWindows1252);
  EXPECT_EQ(session.addFolder("/data/Straße"), FindFilesSession::AddFolder::Added);
  EXPECT_EQ(session.addFolder("/data/Straße"), FindFilesSession::AddFolder::AlreadyListed);
  EXPECT_EQ(session.addFolder("/data/Карты"), FindFilesSession::AddFolder::NotInCodePage);
  EXPECT_EQ(session.addFolder(""), FindFilesSession::AddFolder::Empty);
  EXPECT_EQ(session.folders(), std::vector<std::string>{"/data/Straße"});
  // The folders are listed in UTF-8, but the job carries them in the project's code page, where
  // "ß" is the one byte DF. The literal is split because the "e" would otherwise be read as a
  // further hex digit.
  EXPECT_EQ(session.startSearch().roots, std::vector<std::string>{"/data/Stra\xDF" "e"});
  // startSearch above was never followed by finish, so the session still searches and turns down
  // even a good folder.
  EXPECT_EQ(session.addFolder("/other"), FindFilesSession::AddFolder::Empty) << "not while it searches";

  FindFilesSession nothingMissing({}, "", kWindows1251);
  nothingMissing.addFolder("/data");
  EXPECT_FALSE(nothingMissing.canSearch());
}

TEST(FindFilesSession, ACancelledSearchProposesNothingAndANewOneCanStart) {
  Searched s;
  s.session.addFolder(s.disk());
  const SearchJob job = s.session.startSearch();
  // Set before the search begins, so the cancelling does not depend on timing.
  std::atomic<bool> cancel{true};
  SearchResult result = runSearch(job, s.fs, cancel);
  EXPECT_TRUE(result.cancelled);
  // A cancelled result goes through finish as well: that is what ends the searching state and lets
  // canSearch be true again.
  s.session.finish(std::move(result));
  EXPECT_TRUE(s.session.proposals().empty());
  EXPECT_TRUE(s.session.canSearch());
}

}  // namespace
}  // namespace tamrel::presentation
