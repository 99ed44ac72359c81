// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX file-system layer under a save and a copy, on real files, and through a stand-in
// for its system calls where only a file system without a feature (no unnamed files, no
// exchange, no hard links, no modes: FAT and exFAT) reaches a path, or where the order of the
// steps that reach the disk is what is looked at.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Scripted.h"
#include "platform/PosixFileSystem.h"
#include "text/CodePage.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;
using test::allNames;
using test::TempDir;

const std::string kProject = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
const std::string kRewritten = "(FN.1\r\n\tPath:\t\"c:/data/roads.shp\"\r\n)\r\n";

struct stat statOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The system's calls, each written down as it is made, and those of a file system that lacks
// what is switched off.
class StandIn : public PosixCalls {
 public:
  bool unnamedFiles = true;     // O_TMPFILE
  bool renameFlags = true;      // RENAME_NOREPLACE, RENAME_EXCHANGE
  bool hardLinks = true;        // link, linkat
  bool modes = true;            // fchmod
  std::function<void()> beforeNoReplace;  // just before a rename that must not replace
  std::function<void()> beforeFirstLock;  // just before the first flock
  int failRenameTo = 0;                   // the errno of a plain rename onto a name ending so
  std::string failRenameSuffix;
  std::string killBefore;                 // the rename step before which the process is killed
  std::vector<std::string> steps;

  int openUnnamed(const char* dir, int flags, mode_t mode) override {
    if (!unnamedFiles) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return PosixCalls::openUnnamed(dir, flags, mode);
  }
  int fsync(int fd) override {
    steps.push_back("flush file");
    return PosixCalls::fsync(fd);
  }
  int fsyncDirectory(int fd) override {
    steps.push_back("flush directory");
    return PosixCalls::fsyncDirectory(fd);
  }
  int fchmod(int fd, mode_t mode) override {
    if (!modes) {
      errno = ENOSYS;  // as fusefat says
      return -1;
    }
    return PosixCalls::fchmod(fd, mode);
  }
  int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) override {
    if (!hardLinks) {
      errno = EPERM;
      return -1;
    }
    steps.push_back("name " + fs::path(to).filename().string().substr(0, 5));
    return PosixCalls::linkat(fromDir, from, toDir, to, flags);
  }
  int link(const char* from, const char* to) override {
    if (!hardLinks) {
      errno = EPERM;
      return -1;
    }
    return PosixCalls::link(from, to);
  }
  int rename(const char* from, const char* to, unsigned flags) override {
    if (flags == RENAME_NOREPLACE && beforeNoReplace) std::exchange(beforeNoReplace, nullptr)();
    if (flags != 0 && !renameFlags) {
      errno = EINVAL;
      return -1;
    }
    const std::string target = fs::path(to).filename();
    if (flags == 0 && failRenameTo && target.size() >= failRenameSuffix.size() &&
        target.compare(target.size() - failRenameSuffix.size(), failRenameSuffix.size(), failRenameSuffix) == 0) {
      errno = failRenameTo;
      return -1;
    }
    steps.push_back(flags == RENAME_EXCHANGE ? "exchange with " + target : "rename to " + target);
    if (steps.back() == killBefore) ::raise(SIGKILL);  // as kill -9 or a power cut would end it
    return PosixCalls::rename(from, to, flags);
  }
  int flock(int fd, int operation) override {
    if (beforeFirstLock) std::exchange(beforeFirstLock, nullptr)();
    return PosixCalls::flock(fd, operation);
  }
};

struct StandInHarness {
  StandIn calls;
  PosixFileSystem fileSystem{calls};
  test::ScriptedPrompter prompter;
  test::ScriptedFileDialog dialog;
  test::ScriptedChooser chooser;
  test::RecordingProgress progress;
  Workspace ws{Platform{prompter, dialog, chooser, fileSystem, progress}};

  void save() {
    prompter.answers.push_back(Answer::Yes);
    ws.save();
  }
  std::string boxes() const {
    std::string s;
    for (const auto& a : prompter.asked) s += "[" + a.title + "] " + a.text + "\n";
    return s;
  }
};

// The new text is on disk before it takes the project's name, and the directory after the
// backup got its own: a dropped or misplaced flush shows only in this order.
TEST(SaveSteps, TheNewTextReachesTheDiskBeforeTheExchangeAndTheDirectoryAfterTheBackup) {
  TempDir dir;
  const std::string project = dir.write("p.apr", kProject);
  StandInHarness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  h.calls.steps.clear();
  h.save();
  ASSERT_EQ(h.ws.lastSave, SaveOutcome::Written) << h.boxes();
  EXPECT_EQ(h.calls.steps, (std::vector<std::string>{"flush file", "name .~tmr", "exchange with p.apr",
                                                     "rename to p.old", "flush directory"}));
  EXPECT_EQ(dir.read("p.apr"), kRewritten);
  EXPECT_EQ(dir.read("p.old"), kProject);
}

// The backup's rename fails after the exchange: the project is put back as it was, the new
// text goes, and the save says why.
TEST(SaveSteps, ABackupThatCannotBeNamedPutsTheProjectBack) {
  TempDir dir;
  const std::string project = dir.write("p.apr", kProject);
  dir.write("p.old", "the older backup");
  StandInHarness h;
  h.calls.failRenameTo = EIO;
  h.calls.failRenameSuffix = ".old";
  ASSERT_TRUE(h.ws.openSequence(project, true));
  h.save();
  EXPECT_EQ(h.ws.lastSave, SaveOutcome::NotSaved);
  ASSERT_EQ(h.prompter.asked.size(), 2u) << h.boxes();
  EXPECT_NE(h.prompter.asked[1].text.find("p.old"), std::string::npos) << h.boxes();
  EXPECT_EQ(dir.read("p.apr"), kProject);
  EXPECT_EQ(dir.read("p.old"), "the older backup");
  EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{"p.apr", "p.old"}));
  const std::vector<std::string> tail(h.calls.steps.end() - 2, h.calls.steps.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"exchange with p.apr", "exchange with p.apr"})) << "exchanged back";
}

// Without unnamed files, exchange, hard links or modes (FAT and exFAT through FUSE) every
// step falls back to what the file system has: the copies and the save are made, whole, and
// nothing is left behind.
TEST(MissingFeatures, CopiesAndSavesAreMadeWithWhatTheFileSystemHas) {
  struct Case {
    const char* name;
    bool unnamedFiles, renameFlags, hardLinks, modes;
  };
  for (const Case& c : {Case{"no unnamed files", false, true, true, true},
                        Case{"no exchange and no no-replace rename", true, false, true, true},
                        Case{"exFAT: none of them and no hard links", false, false, false, true},
                        Case{"fusefat: no modes either", false, false, false, false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string project = dir.write("p.apr", kProject);
    dir.write("p.old", "the older backup");
    const std::string source = dir.write("src/roads.shp", "shape");
    fs::create_directories(dir.path() / "dst");
    StandInHarness h;
    h.calls.unnamedFiles = c.unnamedFiles;
    h.calls.renameFlags = c.renameFlags;
    h.calls.hardLinks = c.hardLinks;
    h.calls.modes = c.modes;
    h.fileSystem.copyFile(source, dir.dir() + "dst/roads.shp", false);
    EXPECT_TRUE(h.fileSystem.copyFileIfAbsent(source, dir.dir() + "dst/roads.dbf"));
    EXPECT_EQ(dir.read("dst/roads.shp"), "shape");
    EXPECT_EQ(dir.read("dst/roads.dbf"), "shape");
    ASSERT_TRUE(h.ws.openSequence(project, true));
    h.save();
    EXPECT_EQ(h.ws.lastSave, SaveOutcome::Written) << h.boxes();
    EXPECT_EQ(dir.read("p.apr"), kRewritten);
    EXPECT_EQ(dir.read("p.old"), kProject);
    EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{"dst", "p.apr", "p.old", "src"}));
    EXPECT_EQ(allNames(dir.path() / "dst"), (std::vector<std::string>{"roads.dbf", "roads.shp"}));
  }
}

// A save killed (kill -9, a power cut) between naming its new file and renaming the last one
// leaves that file, or the original it had just exchanged out, under a temporary name beside
// the project. The next save of the project removes what the killed one left, whatever the
// file system has; it leaves what another program has there, a link put in its place, and a
// temporary that a live save holds (until that save is gone).
TEST(KilledSave, TheNextSaveRemovesWhatAKilledSaveLeft) {
  enum class Then { Nothing, KilledAgainAndAgain, LockedByALiveSave, ReplacedByALink };
  struct Case {
    const char* name;
    bool unnamedFiles, renameFlags, hardLinks;
    const char* killBefore;
    Then then;
  };
  for (const Case& c : {Case{"before the exchange", true, true, true, "exchange with p.apr", Then::Nothing},
                        Case{"after the exchange", true, true, true, "rename to p.old", Then::Nothing},
                        Case{"no unnamed files", false, true, true, "rename to p.old", Then::Nothing},
                        Case{"no exchange", true, false, true, "rename to p.old", Then::Nothing},
                        Case{"exFAT", false, false, false, "rename to p.old", Then::Nothing},
                        Case{"nine kills", true, true, true, "exchange with p.apr", Then::KilledAgainAndAgain},
                        Case{"nine kills, no unnamed files", false, true, true, "rename to p.old",
                             Then::KilledAgainAndAgain},
                        Case{"a live save holds it", true, true, true, "rename to p.old", Then::LockedByALiveSave},
                        Case{"a link in its place", true, true, true, "rename to p.old", Then::ReplacedByALink}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string project = dir.write("p.apr", kProject);
    dir.write("p.old", "the older backup");
    dir.write(".~tmrabcdefgh", "another program's temporary");
    auto withFeatures = [&](StandInHarness& h) {
      h.calls.unnamedFiles = c.unnamedFiles;
      h.calls.renameFlags = c.renameFlags;
      h.calls.hardLinks = c.hardLinks;
    };
    // More killed saves than a project has temporary names: the save after them still finds one.
    for (int kill = 0; kill < (c.then == Then::KilledAgainAndAgain ? 9 : 1); ++kill) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::alarm(20);  // a child that hangs ends by SIGALRM, which the parent reports
        StandInHarness h;
        withFeatures(h);
        h.calls.killBefore = c.killBefore;
        if (h.ws.openSequence(project, true)) h.save();
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << kill << ", status " << status;
    }

    std::vector<std::string> left;
    for (const std::string& name : allNames(dir.path()))
      if (name.rfind(".~tmr", 0) == 0 && name != ".~tmrabcdefgh") left.push_back(name);
    ASSERT_FALSE(left.empty()) << "the killed save left nothing to remove";
    for (const std::string& name : left) {
      const std::string text = dir.read(name);
      EXPECT_TRUE(text == kProject || text == kRewritten) << name << " is not whole";
    }
    const std::string now = dir.read("p.apr");
    EXPECT_TRUE(now == kProject || now == kRewritten);
    EXPECT_EQ(dir.read("p.old"), "the older backup");

    const fs::path first = dir.path() / left.front();
    std::vector<std::string> stays = {".~tmrabcdefgh", "p.apr", "p.old"};
    int held = -1;
    if (c.then == Then::LockedByALiveSave) {
      held = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
      stays.push_back(left.front());
    } else if (c.then == Then::ReplacedByALink) {
      dir.write("elsewhere.txt", "the user's file");
      fs::remove(first);
      fs::create_symlink(dir.path() / "elsewhere.txt", first);
      stays.insert(stays.end(), {left.front(), "elsewhere.txt"});
    }
    std::sort(stays.begin(), stays.end());

    // The next save: the user's project is the one before again, so that there is a change.
    dir.write("p.apr", kProject);
    auto saveAgain = [&] {
      StandInHarness h;
      withFeatures(h);
      ASSERT_TRUE(h.ws.openSequence(project, true));
      h.save();
      ASSERT_EQ(h.ws.lastSave, SaveOutcome::Written) << h.boxes();
      EXPECT_EQ(dir.read("p.apr"), kRewritten);
      EXPECT_EQ(dir.read("p.old"), kProject);
    };
    saveAgain();
    EXPECT_EQ(allNames(dir.path()), stays);
    EXPECT_EQ(dir.read(".~tmrabcdefgh"), "another program's temporary");
    if (c.then == Then::ReplacedByALink) {
      EXPECT_EQ(dir.read("elsewhere.txt"), "the user's file");
    }
    if (held >= 0) {
      // The live save is gone: the save after it removes what it held.
      ::close(held);
      dir.write("p.apr", kProject);
      saveAgain();
      EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{".~tmrabcdefgh", "p.apr", "p.old"}));
    }
  }
}

// A copy or an export killed at its last step leaves its new file under a temporary name;
// the next write of the same file removes it, and leaves another program's file alone.
TEST(KilledCopy, TheNextWriteOfTheFileRemovesWhatAKilledOneLeft) {
  struct Case {
    const char* name;
    bool unnamedFiles;
    bool exportText;  // a listing written, rather than a data file copied
  };
  for (const Case& c : {Case{"a copy, unnamed files", true, false}, Case{"a copy, no unnamed files", false, false},
                        Case{"an export, no unnamed files", false, true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.write("src/d.shp", "the data");
    const std::string target = dir.dir() + "d.shp";
    dir.write("d.shp", "the copy before");
    dir.write(".~tmrabcdefgh", "another program's temporary");
    auto write = [&](PosixFileSystem& fs) {
      if (c.exportText) fs.writeFileAtomic(target, "the listing");
      else fs.copyFile(source, target, true);
    };
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(20);
      StandIn calls;
      calls.unnamedFiles = c.unnamedFiles;
      calls.killBefore = "rename to d.shp";
      PosixFileSystem fs(calls);
      write(fs);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    std::vector<std::string> left;
    for (const std::string& name : allNames(dir.path()))
      if (name.rfind(".~tmr", 0) == 0 && name != ".~tmrabcdefgh") left.push_back(name);
    ASSERT_EQ(left.size(), 1u) << "the killed write left its new file";
    EXPECT_EQ(dir.read(left.front()), c.exportText ? "the listing" : "the data");
    EXPECT_EQ(dir.read("d.shp"), "the copy before");

    StandIn calls;
    calls.unnamedFiles = c.unnamedFiles;
    PosixFileSystem fs(calls);
    write(fs);
    EXPECT_EQ(dir.read("d.shp"), c.exportText ? "the listing" : "the data");
    EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{".~tmrabcdefgh", "d.shp", "src"}));
  }
}

// A file that appears under the copy's name while the copy is being made stays: a copy that
// must not replace fails, however the file system lets the name be taken.
TEST(MissingFeatures, AFileThatAppearsMeanwhileIsNotReplaced) {
  struct Case {
    const char* name;
    bool renameFlags, hardLinks;
  };
  for (const Case& c : {Case{"no unnamed files: the no-replace rename", true, true},
                        Case{"nor a no-replace rename: a hard link", false, true},
                        Case{"nor hard links (exFAT): a look just before the rename", false, false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.write("src/roads.shp", "shape");
    fs::create_directories(dir.path() / "dst");
    StandIn calls;
    calls.unnamedFiles = false;
    calls.renameFlags = c.renameFlags;
    calls.hardLinks = c.hardLinks;
    calls.beforeNoReplace = [&] { dir.write("dst/roads.shp", "another program's file"); };
    PosixFileSystem files(calls);
    try {
      files.copyFile(source, dir.dir() + "dst/roads.shp", false);
      ADD_FAILURE() << "the copy was made over a file that appeared";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, failure::kFileExists) << cp1251::toUtf8(f.description);
    }
    EXPECT_EQ(dir.read("dst/roads.shp"), "another program's file");
    EXPECT_EQ(allNames(dir.path() / "dst"), std::vector<std::string>{"roads.shp"}) << "no temporary is left";
  }
}

// What a copy keeps from its source and what it takes from the file it replaces, on both of
// the ways a copy is made: a new copy gets the source's mode under the umask, a copy over an
// existing file keeps that file's mode; both get the source's modification time and length,
// a hole at the end included.
TEST(DataCopyMetadata, ModeTimeAndLengthOnBothWaysOfMakingACopy) {
  const mode_t mask = currentUmask();
  struct Case {
    const char* name;
    mode_t sourceMode;
    bool existing;    // a file with mode 0640 is there and is overwritten
    bool endsInHole;  // the source's last megabyte is a hole
  };
  const std::vector<Case> cases = {
      {"a new copy of a private file", 0600, false, false},
      {"a new copy of a file for all", 0666, false, false},
      {"over an existing file", 0600, true, false},
      {"a sparse file ending in a hole", 0644, false, true},
  };
  for (bool unnamed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (unnamed ? ", unnamed file" : ", named temporary"));
      TempDir dir;
      const std::string source = dir.write("roads.dbf", "head");
      if (c.endsInHole) fs::resize_file(dir.path() / "roads.dbf", 1 << 20);
      ASSERT_EQ(::chmod(source.c_str(), c.sourceMode), 0);
      const auto time = fs::last_write_time(dir.path() / "roads.dbf") - std::chrono::hours(24 * 400);
      fs::last_write_time(dir.path() / "roads.dbf", time);
      if (c.existing) {
        dir.write("copy.dbf", "older copy");
        ASSERT_EQ(::chmod((dir.path() / "copy.dbf").c_str(), 0640), 0);
      }
      StandIn calls;
      calls.unnamedFiles = unnamed;
      PosixFileSystem files(calls);
      files.copyFile(source, dir.dir() + "copy.dbf", c.existing);
      const struct stat s = statOf(dir.path() / "roads.dbf"), copy = statOf(dir.path() / "copy.dbf");
      EXPECT_EQ(copy.st_size, s.st_size);
      EXPECT_EQ(dir.read("copy.dbf"), dir.read("roads.dbf"));
      EXPECT_EQ(fs::last_write_time(dir.path() / "copy.dbf"), time);
      EXPECT_EQ(copy.st_mode & 0777, c.existing ? 0640u : (c.sourceMode & ~mask));
      EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{"copy.dbf", "roads.dbf"}));
    }
  }
}

// The backup is the original file: its modification time, and a backup name that was a link
// to the project itself (a copy through it would have written the project onto itself) now
// names a file of its own.
TEST(SaveBackups, TheBackupIsTheOriginalWithItsTimeEvenWhereItsNameLinkedToTheProject) {
  for (const auto& [link, unnamed] : {std::pair{false, true}, std::pair{true, true}, std::pair{false, false},
                                      std::pair{true, false}}) {
    SCOPED_TRACE(std::string(link ? "p.old links to p.apr" : "p.old is an older backup") +
                 (unnamed ? "" : ", copied backup (no unnamed files)"));
    TempDir dir;
    const std::string project = dir.write("p.apr", kProject);
    const auto time = fs::last_write_time(dir.path() / "p.apr") - std::chrono::hours(24 * 400);
    fs::last_write_time(dir.path() / "p.apr", time);
    if (link) {
      fs::create_symlink("p.apr", dir.path() / "p.old");
    } else {
      dir.write("p.old", "the older backup");
    }
    StandInHarness h;
    h.calls.unnamedFiles = unnamed;
    ASSERT_TRUE(h.ws.openSequence(project, true));
    h.save();
    ASSERT_EQ(h.ws.lastSave, SaveOutcome::Written) << h.boxes();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "p.old")));
    EXPECT_EQ(dir.read("p.old"), kProject);
    EXPECT_EQ(dir.read("p.apr"), kRewritten);
    EXPECT_EQ(fs::last_write_time(dir.path() / "p.old"), time);
  }
}

// A copy onto an existing file is refused before anything is made, and says why.
// A project on a file system mounted read-only (a CD, a write-protected share) is said to be
// there, not to be a read-only file: its own mode allows writing, and changing that would not
// help. Saving and copying a data file there both say so, and nothing is written. Mounting
// needs the right to mount; elsewhere the test is skipped.
TEST(ReadOnlyMounts, TheFileSystemIsNamedNotTheFileAndNothingIsWritten) {
  TempDir dir;
  const fs::path mountPoint = dir.path() / "ro";
  fs::create_directories(mountPoint);
  if (::mount("tamrel-test", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mounting is not allowed here: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  const std::string project = dir.write("ro/p.apr", kProject);
  const std::string source = dir.write("ro/roads.shp", "shape");
  ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  ASSERT_NE(statOf(project).st_mode & S_IWUSR, 0u) << "the file's own mode allows writing";

  StandInHarness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  h.save();
  EXPECT_NE(h.ws.lastSave, SaveOutcome::Written);
  ASSERT_FALSE(h.prompter.asked.empty());
  EXPECT_NE(h.prompter.asked.back().text.find("только для чтения"), std::string::npos) << h.boxes();
  EXPECT_EQ(h.prompter.asked.back().text.find("файл только для чтения"), std::string::npos) << h.boxes();
  EXPECT_EQ(dir.read("ro/p.apr"), kProject);
  EXPECT_EQ(allNames(mountPoint), (std::vector<std::string>{"p.apr", "roads.shp"}));

  try {
    h.fileSystem.copyFile(source, (mountPoint / "streets.shp").string(), false);
    ADD_FAILURE() << "a copy onto a read-only file system was reported done";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, failure::kPermissionDenied);
    ASSERT_NE(f.message, nullptr);
    EXPECT_EQ(f.message->id(), MessageId::FailReadOnlyFileSystem);
  }
  EXPECT_EQ(allNames(mountPoint), (std::vector<std::string>{"p.apr", "roads.shp"}));
}

TEST(CopyRefusals, AnExistingTargetIsRefusedWithItsMessage) {
  TempDir dir;
  const std::string source = dir.write("roads.shp", "shape");
  const std::string target = dir.write("copy.shp", "kept");
  StandIn calls;
  PosixFileSystem files(calls);
  try {
    files.copyFile(source, target, false);
    ADD_FAILURE() << "copied over an existing file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, failure::kFileExists);
    EXPECT_EQ(cp1251::toUtf8(f.description), "Файл уже существует (" + cp1251::toUtf8(target) + ")");
  }
  EXPECT_TRUE(calls.steps.empty()) << "nothing was begun";
  EXPECT_EQ(dir.read("copy.shp"), "kept");
}

// What the lookups find: a wildcard never matches a hidden (dot) file, and a mapped drive
// letter is found in either case.
TEST(Lookups, HiddenFilesStayHiddenAndDriveLettersIgnoreCase) {
  TempDir dir;
  dir.write("data/roads.shp", "shape");
  dir.write("data/.roads.shp", "hidden");
  dir.write("data/.hidden.shp", "hidden");
  PosixFileSystem files;
  EXPECT_EQ(files.find(dir.dir() + "data/*.shp", false), std::vector<std::string>{"roads.shp"});
  EXPECT_EQ(files.find(dir.dir() + "data/*", false), std::vector<std::string>{"roads.shp"});
  EXPECT_EQ(files.findAll(dir.dir() + "data/*roads.*"), std::vector<std::string>{"roads.shp"});
  files.mountDrive('C', dir.dir());
  for (const char* path : {"c:/data/roads.shp", "C:\\data\\roads.shp", "c:\\DATA\\ROADS.SHP"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(files.fileExists(path));
  }
  EXPECT_FALSE(files.fileExists("d:/data/roads.shp"));
}

// A save that finished between this one's open and its lock renamed a new file into the
// name: the lock taken is on that file, the one now named, not on the one that was open.
TEST(SaveLock, AFileReplacedBetweenOpenAndLockIsNotTheOneLocked) {
  TempDir dir;
  const std::string project = dir.write("p.apr", kProject);
  StandIn calls;
  calls.beforeFirstLock = [&] {
    dir.write("new.apr", kRewritten);
    fs::rename(dir.path() / "new.apr", dir.path() / "p.apr");
  };
  PosixFileSystem files(calls);
  const auto lock = files.lockForSave(project);
  ASSERT_NE(lock, nullptr);
  const int fd = ::open(project.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the file under the name is not locked";
  ::close(fd);
}

}  // namespace
}  // namespace tamrel
