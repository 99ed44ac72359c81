// The journal of runs through the real binary: runs over archives taken back byte for byte,
// projects changed since refused, copies removed only where nothing is lost, an undo taken
// back in its turn, the size limit, and --dry-run and --no-journal recording nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "FileSnapshot.h"
#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;
using test::runCommand;
using test::TempDir;

std::string line(const std::string& path) { return "\tPath:\t\"" + path + "\"\r\n"; }

// The bytes of every .apr below dir, by name relative to it.
std::map<std::string, std::string> projects(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.path().extension() == ".apr") {
      const std::string name = fs::relative(e.path(), dir.path()).generic_string();
      out[name] = dir.read(name);
    }
  return out;
}

// The run id the command's summary names.
std::string runIdOf(const test::CommandResult& r) {
  std::smatch m;
  if (!std::regex_search(r.err, m, std::regex("запуск ([0-9]{8}-[0-9]{6}-[0-9]{3}-[0-9a-f]{4}) записан в журнал")))
    return {};
  return m[1];
}

std::vector<std::string> journalLines(const TempDir& dir) {
  const auto r = runCommand(TAMREL_CLI, {"journal"}, dir.path().string());
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(r.out.substr(start, nl - start));
  return lines;
}

// The real projects, Windows-1252 text, in a folder of the test's own.
bool copyRealProjects(const TempDir& dir) {
  const auto real = test::realProjects();
  if (real.empty()) return false;
  fs::create_directories(dir.path() / "arch");
  for (const auto& p : real) {
    // The originals are kept read-only; a copy the runs may save over has its owner's write bit.
    const fs::path copy = dir.path() / "arch" / p.filename();
    fs::copy_file(p, copy);
    fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
  }
  return true;
}

TEST(CliJournal, TwoRunsOverTheRealArchiveAndTwoUndosGiveBackEveryByte) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  if (!copyRealProjects(dir)) GTEST_SKIP() << "the real projects are not on this machine";
  const auto start = projects(dir);
  const auto first = runCommand(TAMREL_CLI, {"replace", "--codepage", "1252", "z:/home/", "/srv/gis/", "arch"},
                                dir.path().string());
  ASSERT_NE(first.status, 2) << first.err;
  const auto second = runCommand(TAMREL_CLI, {"replace", "--codepage", "1252", "/srv/gis/", "y:/archiv/", "arch"},
                                 dir.path().string());
  ASSERT_FALSE(runIdOf(first).empty()) << first.err;
  ASSERT_FALSE(runIdOf(second).empty()) << second.err;
  const auto afterTwo = projects(dir);
  ASSERT_NE(afterTwo, start);

  const auto undoSecond = runCommand(TAMREL_CLI, {"undo"}, dir.path().string());
  EXPECT_EQ(undoSecond.status, 0) << undoSecond.err;
  EXPECT_NE(undoSecond.err.find("отмена запуска " + runIdOf(second)), std::string::npos) << undoSecond.err;
  const auto undoFirst = runCommand(TAMREL_CLI, {"undo"}, dir.path().string());
  EXPECT_EQ(undoFirst.status, 0) << undoFirst.err;
  EXPECT_NE(undoFirst.err.find("отмена запуска " + runIdOf(first)), std::string::npos) << undoFirst.err;
  EXPECT_EQ(projects(dir), start);
  // Nothing is left to take back but the undos themselves, which name their runs.
  EXPECT_EQ(runCommand(TAMREL_CLI, {"undo"}, dir.path().string()).status, 3);
  const auto lines = journalLines(dir);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("\tотменён\t"), std::string::npos) << lines[0];
  EXPECT_NE(lines[3].find("отмена запуска " + runIdOf(first)), std::string::npos) << lines[3];

  // An undo is a run: taking it back puts the first run's result back.
  const auto redo = runCommand(TAMREL_CLI, {"undo", runIdOf(undoFirst)}, dir.path().string());
  EXPECT_EQ(redo.status, 0) << redo.err;
  const auto afterRedo = projects(dir);
  EXPECT_NE(afterRedo, start);
  EXPECT_EQ(runCommand(TAMREL_CLI, {"undo"}, dir.path().string()).status, 0);
  EXPECT_EQ(projects(dir), start);
}

TEST(CliJournal, AProjectEditedSinceTheRunIsRefusedAndTheOthersRestored) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  for (const char* p : {"a", "b", "c"}) dir.write(std::string("arch/") + p + ".apr", line("c:/old/" + std::string(p) + ".shp"));
  const auto start = projects(dir);
  ASSERT_LE(runCommand(TAMREL_CLI, {"replace", "c:/old/", "d:/new/", "arch"}, dir.path().string()).status, 1);
  const std::string edited = line("e:/by/hand.shp");
  dir.write("arch/b.apr", edited);
  const auto r = runCommand(TAMREL_CLI, {"undo"}, dir.path().string());
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("b.apr: изменён после запуска"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("восстановлено 2, не восстановлено 1"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("arch/a.apr"), start.at("arch/a.apr"));
  EXPECT_EQ(dir.read("arch/c.apr"), start.at("arch/c.apr"));
  EXPECT_EQ(dir.read("arch/b.apr"), edited);
  // Each restored project went through the save: its backup holds what the run wrote.
  EXPECT_EQ(dir.read("arch/a.old"), line("d:/new/a.shp"));
}

// The journal keeps a project's bytes before in its backup until a later save replaces that:
// a backup deleted by hand leaves nothing to put back, which undo says, restoring the others.
TEST(CliJournal, ABackupDeletedByHandIsSaidAndTheOthersRestored) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("a.apr", line("c:/old/a.shp"));
  dir.write("b.apr", line("c:/old/b.shp"));
  ASSERT_LE(runCommand(TAMREL_CLI, {"replace", "c:/old/", "d:/new/", "a.apr", "b.apr"}, dir.path().string()).status, 1);
  std::filesystem::remove(dir.path() / "a.old");
  const auto r = runCommand(TAMREL_CLI, {"undo"}, dir.path().string());
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("a.apr: прежних байтов нет ни в журнале, ни в"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("a.apr"), line("d:/new/a.shp"));
  EXPECT_EQ(dir.read("b.apr"), line("c:/old/b.shp"));
}

TEST(CliJournal, RemoveCopiesDeletesOnlyCopiesWhoseBytesAreStillTheirSources) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  for (const char* name : {"kept", "edited", "orphan"}) {
    dir.write(std::string("old/") + name + ".shp", std::string("shape of ") + name);
    dir.write(std::string("old/") + name + ".dbf", std::string("table of ") + name);
  }
  dir.write("p.apr", line("old/kept.shp") + line("old/edited.shp") + line("old/orphan.shp"));
  const auto run = runCommand(TAMREL_CLI, {"replace", "--copy", "--yes", "old/", "new/", "p.apr"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(dir.exists("new/kept.dbf"));
  ASSERT_NE(journalLines(dir).at(0).find("копий 6"), std::string::npos) << journalLines(dir).at(0);

  dir.write("new/edited.shp", "changed after the run");
  fs::remove(dir.path() / "old/orphan.dbf");
  const auto dry = runCommand(TAMREL_CLI, {"undo", "--dry-run", "--remove-copies"}, dir.path().string());
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_TRUE(dir.exists("new/kept.shp"));
  EXPECT_EQ(dir.read("p.apr"), line("new/kept.shp") + line("new/edited.shp") + line("new/orphan.shp"));

  const auto r = runCommand(TAMREL_CLI, {"undo", "--remove-copies"}, dir.path().string());
  EXPECT_EQ(r.status, 1) << "copies were left: " << r.err;
  EXPECT_EQ(dir.read("p.apr"), line("old/kept.shp") + line("old/edited.shp") + line("old/orphan.shp"));
  struct Case {
    const char* copy;
    bool gone;
  };
  for (const Case& c : std::vector<Case>{{"new/kept.shp", true},
                                          {"new/kept.dbf", true},
                                          {"new/edited.shp", false},  // changed since: someone's work
                                          {"new/edited.dbf", true},
                                          {"new/orphan.shp", true},
                                          {"new/orphan.dbf", false}})  // its source is gone: the only copy
    EXPECT_EQ(!dir.exists(c.copy), c.gone) << c.copy;
  EXPECT_NE(r.err.find("копий удалено 4, оставлено 2"), std::string::npos) << r.err;
  EXPECT_TRUE(dir.exists("old/kept.shp"));
}

TEST(CliJournal, AFileMadeWithOutputGoesAndComesBack) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("p.apr", line("c:\\data\\r.shp"));
  ASSERT_EQ(runCommand(TAMREL_CLI, {"rewrite", "-o", "out.apr", "p.apr"}, dir.path().string()).status, 0);
  const std::string made = dir.read("out.apr");
  const auto undo = runCommand(TAMREL_CLI, {"undo"}, dir.path().string());
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_FALSE(dir.exists("out.apr"));
  EXPECT_EQ(dir.read("p.apr"), line("c:\\data\\r.shp"));
  ASSERT_EQ(runCommand(TAMREL_CLI, {"undo", runIdOf(undo)}, dir.path().string()).status, 0);
  EXPECT_EQ(dir.read("out.apr"), made);
}

TEST(CliJournal, DryRunsAndNoJournalRecordNothing) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("p.apr", line("c:/old/r.shp"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"replace", "--dry-run", "c:/old/", "d:/new/", "p.apr"},
        std::vector<std::string>{"replace", "--no-journal", "c:/old/", "d:/new/", "p.apr"},
        std::vector<std::string>{"rewrite", "p.apr"}}) {  // nothing to write after the last one
    const auto r = runCommand(TAMREL_CLI, args, dir.path().string());
    EXPECT_NE(r.status, 2) << r.err;
    EXPECT_TRUE(runIdOf(r).empty()) << args[1] << ": " << r.err;
  }
  EXPECT_TRUE(journalLines(dir).empty());
  const auto r = runCommand(TAMREL_CLI, {"undo"}, dir.path().string());
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("нет запуска, который можно отменить"), std::string::npos) << r.err;
  EXPECT_EQ(runCommand(TAMREL_CLI, {"undo", "20000101-000000-000-0000"}, dir.path().string()).status, 3);
  EXPECT_EQ(runCommand(TAMREL_CLI, {"undo", "--bogus"}, dir.path().string()).status, 2);
}

TEST(CliJournal, AJournalThatCannotBeWrittenIsSaidAndTheRunStillDone) {
  TempDir dir;
  dir.write("state", "a file where the state folder should be");
  const test::ScopedStateFolder state(dir.path() / "state");
  dir.write("p.apr", line("c:/old/r.shp"));
  const auto r = runCommand(TAMREL_CLI, {"replace", "c:/old/", "d:/new/", "p.apr"}, dir.path().string());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("этот запуск нельзя отменить"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), line("d:/new/r.shp")) << "the project is written all the same";
  EXPECT_EQ(dir.read("p.old"), line("c:/old/r.shp")) << "and its backup holds the bytes before";
}

// Each run's bytes before are its project's backup, kept in the journal when the next run's
// save takes the backup's place: 20 KB for each run but the last.
TEST(CliJournal, TheSizeLimitDropsTheOldestRunsFirst) {
  TempDir dir;
  const test::ScopedStateFolder state(dir.path() / "state");
  const std::string big(20000, 'x');
  dir.write("p.apr", line("c:/v0/r.shp") + "(Doc.1)\r\n\tName:\t\"" + big + "\"\r\n)\r\n");
#ifdef _WIN32
  _putenv_s("TAMREL_JOURNAL_LIMIT", "30000");
#else
  ::setenv("TAMREL_JOURNAL_LIMIT", "30000", 1);
#endif
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    const auto r = runCommand(TAMREL_CLI,
                              {"replace", "c:/v" + std::to_string(i) + "/", "c:/v" + std::to_string(i + 1) + "/", "p.apr"},
                              dir.path().string());
    ids.push_back(runIdOf(r));
    if (i >= 2) {
      EXPECT_NE(r.err.find("удалены старейшие запуски"), std::string::npos) << r.err;
    }
  }
  const auto lines = journalLines(dir);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(ids[2], 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(ids[3], 0), 0u) << lines[1];
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(test::journalFolder()))
    if (e.is_regular_file()) total += e.file_size();
  EXPECT_LE(total, 30000u);
  // The runs kept still go back (the undos, runs themselves, would push them out under this limit).
#ifdef _WIN32
  _putenv_s("TAMREL_JOURNAL_LIMIT", "");
#else
  ::unsetenv("TAMREL_JOURNAL_LIMIT");
#endif
  EXPECT_EQ(runCommand(TAMREL_CLI, {"undo"}, dir.path().string()).status, 0);
  EXPECT_EQ(runCommand(TAMREL_CLI, {"undo", ids[2]}, dir.path().string()).status, 0);
  EXPECT_NE(dir.read("p.apr").find("c:/v2/r.shp"), std::string::npos);
}

}  // namespace
}  // namespace tamrel
