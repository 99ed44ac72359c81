// SPDX-License-Identifier: GPL-3.0-or-later
// What a hostile disk or another program does to a save or a copy, through the real binary
// and the kernel's own failures (injected with strace where no file system of this machine
// fails that way by itself): a failure is reported, the command fails, and the project, its
// backup and the user's other files stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <future>
#include <thread>

#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::allNames;
using test::TempDir;

bool haveStrace() {
  static const bool have = std::filesystem::exists("/usr/bin/strace") &&
                           runCommand("/usr/bin/strace", {"-o", "/dev/null", "/bin/true"}).status == 0;
  return have;
}

// tamrel-cli under strace with the given injections; its own exit status and output.
test::CommandResult underStrace(const std::vector<std::string>& strace, const std::vector<std::string>& args,
                                const std::string& log = "/dev/null") {
  std::vector<std::string> all = {"-f", "-o", log};
  all.insert(all.end(), strace.begin(), strace.end());
  all.push_back(TAMREL_CLI);
  all.insert(all.end(), args.begin(), args.end());
  return runCommand("/usr/bin/strace", all);
}

// As the ordinary user nobody when the tests run as root: a copy of the binary it can reach.
std::vector<std::string> asNobody(const TempDir& dir, const std::vector<std::string>& args) {
  const auto cli = dir.path() / "tamrel-cli";
  std::filesystem::copy_file(TAMREL_CLI, cli, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(cli, std::filesystem::perms(0755));
  std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", cli.string()};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

bool anyTemporary(const std::filesystem::path& dir) {
  for (const auto& name : allNames(dir))
    if (name.rfind(".~tmr", 0) == 0) return true;
  return false;
}

// A copy whose source directory cannot be listed copies nothing: that is a failed copy, and
// a project pointed at the empty new place is not written.
TEST(CopyListing, AListingThatFailsIsAFailedCopyAndTheProjectIsNotWritten) {
  enum class How { DropBox, ListingEio };
  struct Case {
    const char* name;
    How how;
    bool oneFile;  // the file replacement (its family), else the directory replacement
  };
  for (const Case& c : {Case{"a drop-box directory (0311), directory", How::DropBox, false},
                        Case{"a drop-box directory (0311), one file", How::DropBox, true},
                        Case{"getdents64 fails with EIO, directory", How::ListingEio, false},
                        Case{"getdents64 fails with EIO, one file", How::ListingEio, true}}) {
    SCOPED_TRACE(c.name);
    if (c.how == How::ListingEio && !haveStrace()) GTEST_SKIP() << "strace is needed to inject the failure";
    if (c.how == How::DropBox && ::geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv"))
      GTEST_SKIP() << "setpriv is needed to drop root, who lists any directory";
    TempDir dir;
    dir.write("src/roads.shp", "shp");
    dir.write("src/roads.dbf", "dbf");
    const std::string text = "(FN.1\r\n\tPath:\t\"" + dir.dir() + "src/roads.shp\"\r\n)\r\n";
    const std::string project = dir.write("p.apr", text);
    std::vector<std::string> args = {"replace", "--copy", "--yes"};
    if (c.oneFile) {
      args.insert(args.end(), {"--file", dir.dir() + "src/roads.shp", dir.dir() + "dst/streets.shp", project});
    } else {
      args.insert(args.end(), {"--dir", dir.dir() + "src/", dir.dir() + "dst/", project});
    }
    test::CommandResult r;
    if (c.how == How::DropBox) {
      std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
      ::chmod(project.c_str(), 0666);
      ::chmod((dir.path() / "src").c_str(), 0311);
      r = ::geteuid() == 0 ? runCommand("/usr/bin/setpriv", asNobody(dir, args)) : runCommand(TAMREL_CLI, args);
      ::chmod((dir.path() / "src").c_str(), 0755);
    } else {
      r = underStrace({"-e", "inject=getdents64:error=EIO"}, args);
    }
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("не скопировано файлов: 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.how == How::DropBox ? "Отказано в разрешении" : "Input/output error"), std::string::npos)
        << "the real reason is said: " << r.err;
    EXPECT_EQ(dir.read("p.apr"), text);
    EXPECT_FALSE(dir.exists("p.old"));
  }
}

// A file with no write bit for anyone is read-only for root too: the kernel would let root
// replace it, the program does not.
TEST(WriteProtected, NoWriteBitIsRefusedEvenForRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "the kernel's leniency is root's";
  struct Case {
    const char* name;
    const char* readOnly;  // the file made 0444
    std::vector<std::string> args;  // after the command; "P" is the project, "D" the directory
  };
  const std::vector<Case> cases = {
      {"the project", "p.apr", {"rewrite", "P"}},
      {"its backup", "p.old", {"rewrite", "P"}},
      {"the -o target", "out.apr", {"rewrite", "--yes", "-o", "Dout.apr", "P"}},
      {"a copy's target", "dst/roads.shp",
       {"replace", "--copy", "--overwrite", "--yes", "--dir", "Dsrc/", "Ddst/", "P"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("src/roads.shp", "new data");
    dir.write("dst/roads.shp", "old data");
    dir.write("p.old", "the older backup");
    dir.write("out.apr", "another project");
    const std::string text = "(FN.1\r\n\tPath:\t\"" + dir.dir() + "src\\roads.shp\"\r\n)\r\n";
    const std::string project = dir.write("p.apr", text);
    const std::string before = dir.read(c.readOnly);
    ASSERT_EQ(::chmod((dir.path() / c.readOnly).c_str(), 0444), 0);
    std::vector<std::string> args;
    for (const std::string& a : c.args)
      args.push_back(a == "P" ? project : a[0] == 'D' ? dir.dir() + a.substr(1) : a);
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("только для чтения"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read(c.readOnly), before);
    EXPECT_EQ(dir.read("p.apr"), text);
    EXPECT_EQ(dir.read("p.old"), "the older backup");
    EXPECT_FALSE(anyTemporary(dir.path()));
  }
}

// Another program saves the project by rename while ours waits at its own rename (held
// there by strace): the file that comes out of the exchange is not the one that was checked,
// so ours puts it back and refuses; the other program's version stays the project.
TEST(RenameRace, AnotherProgramsSaveDuringOursIsNotLost) {
  if (!haveStrace()) GTEST_SKIP() << "strace is needed to hold the save at its rename";
  TempDir dir;
  const std::string text = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
  const std::string theirs = "(FN.1\r\n\tPath:\t\"c:\\elsewhere\\roads.shp\"\r\n)\r\n";
  const std::string project = dir.write("p.apr", text);
  dir.write("p.old", "the older backup");
  const std::string log = (dir.path() / "strace.log").string();
  auto run = std::async(std::launch::async, [&] {
    return underStrace({"-e", "trace=renameat2", "-e", "inject=renameat2:delay_enter=1500000:when=1"},
                       {"rewrite", project}, log);
  });
  // The new text is named beside the project just before the exchange: then the other
  // program's save comes.
  bool named = false;
  for (int i = 0; i < 2000 && !named; ++i) {
    named = anyTemporary(dir.path());
    if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(named) << "the save never reached its rename";
  dir.write("theirs.tmp", theirs);
  std::filesystem::rename(dir.path() / "theirs.tmp", dir.path() / "p.apr");
  const auto r = run.get();
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("изменён или удалён после открытия"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), theirs);
  EXPECT_EQ(dir.read("p.old"), "the older backup");
  EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{"p.apr", "p.old", "strace.log"}));
}

// -o OUT over a file that cannot even be looked at (the look fails with EIO once, a later
// one would find the file): the command stops instead of taking it for no file and
// replacing it without a backup.
TEST(SaveAsTarget, AFailedLookAtTheTargetStopsTheSave) {
  if (!haveStrace()) GTEST_SKIP() << "strace is needed to inject the failure";
  TempDir dir;
  const std::string project = dir.write("p.apr", "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n");
  const std::string out = dir.write("out.apr", "another project");
  const auto r = underStrace({"-P", (dir.path() / "out.apr").string(), "-e", "inject=newfstatat:error=EIO:when=1"},
                             {"rewrite", "--yes", "-o", out, project});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("Input/output error"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("out.apr"), "another project");
  EXPECT_FALSE(dir.exists("out.old"));
}

// The directory's flush after the rename fails: the project is replaced, yet a power cut
// might undo that, so the command says it and ends with a warning.
TEST(DirectoryFlush, AFailedFlushAfterTheRenameIsAWarning) {
  if (!haveStrace()) GTEST_SKIP() << "strace is needed to inject the failure";
  TempDir dir;
  const std::string text = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
  const std::string project = dir.write("p.apr", text);
  // The first flush is the new text's, the second its directory's.
  const auto r = underStrace({"-e", "inject=fsync:error=EIO:when=2"}, {"rewrite", project});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("каталог не удалось сбросить на диск"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), "(FN.1\r\n\tPath:\t\"c:/data/roads.shp\"\r\n)\r\n");
  EXPECT_EQ(dir.read("p.old"), text);
}

// A directory where files can only be added (chattr +a): a temporary named there could never
// be removed again, so a save or a copy over a file there is refused before anything is
// named, and says why; a new copy, which replaces nothing, is still made.
TEST(AppendOnly, NothingIsNamedThatCouldNotBeTakenAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "chattr +a needs root";
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "D" is the append-only directory, "P" the project
    int status;
  };
  for (const Case& c : {Case{"a save of a project there", {"rewrite", "DP"}, 3},
                        Case{"a copy over a file there", {"replace", "--copy", "--overwrite", "--yes", "--dir", "S", "D", "SP"}, 3},
                        Case{"a new copy there", {"replace", "--copy", "--yes", "--dir", "S", "D", "SP"}, 0}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string text = "(FN.1\r\n\tPath:\t\"" + dir.dir() + "src/roads.shp\"\r\n)\r\n";
    dir.write("src/roads.shp", "shape");
    dir.write("src/p.apr", text);
    // Backslashes, which a save turns into slashes: the save has something to write.
    const std::string lockedText = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
    dir.write("locked/p.apr", lockedText);
    if (c.status == 3 && c.args[0] == "replace") dir.write("locked/roads.shp", "older shape");
    const auto locked = dir.path() / "locked";
    if (runCommand("/usr/bin/chattr", {"+a", locked.string()}).status != 0) GTEST_SKIP() << "no chattr +a here";
    struct Unlock {
      std::filesystem::path p;
      ~Unlock() { runCommand("/usr/bin/chattr", {"-a", p.string()}); }
    } unlock{locked};
    std::vector<std::string> args;
    for (const std::string& a : c.args)
      args.push_back(a == "DP" ? dir.dir() + "locked/p.apr" : a == "SP" ? dir.dir() + "src/p.apr"
                     : a == "D" ? dir.dir() + "locked/" : a == "S" ? dir.dir() + "src/" : a);
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 3) {
      EXPECT_NE(r.err.find("можно только добавлять"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(anyTemporary(locked)) << r.err;
    EXPECT_EQ(dir.read("locked/p.apr"), lockedText);
  }
}

// A card mounted through FUSE, as an SD card or a USB disk is: exFAT (exfat-fuse: no unnamed
// files, no exchange or no-replace rename, no hard links) and FAT (fusefat: no modes and no
// owners either). A copy and a save are made there all the same, whole, with nothing left
// behind, and a copy does not replace a file that is there.
TEST(FuseCards, ACopyAndASaveOnExFatAndFat) {
  if (::geteuid() != 0) GTEST_SKIP() << "a loop device and a FUSE mount need root";
  struct Case {
    const char* name;
    std::vector<std::string> tools;  // making the image, mounting it
  };
  for (const Case& c : {Case{"exFAT", {"/usr/sbin/mkfs.exfat", "/usr/sbin/mount.exfat-fuse", "/usr/sbin/losetup"}},
                        Case{"FAT", {"/usr/sbin/mkfs.vfat", "/usr/bin/fusefat"}}}) {
    SCOPED_TRACE(c.name);
    bool missing = false;
    for (const std::string& tool : c.tools) missing = missing || !std::filesystem::exists(tool);
    if (missing) {
      std::cout << "skipped: " << c.name << " (its tools are not installed)\n";
      continue;
    }
    TempDir dir;
    const std::string image = (dir.path() / "card.img").string();
    const auto mnt = dir.path() / "card";
    std::filesystem::create_directories(mnt);
    std::ofstream(image, std::ios::binary).close();
    std::filesystem::resize_file(image, 16 << 20);
    ASSERT_EQ(runCommand(c.tools[0], {image}).status, 0);
    struct Detach {
      std::string device;
      std::filesystem::path mnt;
      bool mounted = false;
      ~Detach() {
        if (mounted) runCommand("/bin/umount", {mnt.string()});
        if (!device.empty()) runCommand("/usr/sbin/losetup", {"-d", device});
      }
    } detach{"", mnt};
    test::CommandResult mount;
    if (c.tools.size() == 3) {
      // exfat-fuse run by root wants a block device.
      const auto loop = runCommand("/usr/sbin/losetup", {"-f", "--show", image});
      if (loop.status != 0) {
        std::cout << "skipped: " << c.name << " (no loop device: " << loop.err << ")\n";
        continue;
      }
      detach.device = loop.out.substr(0, loop.out.find('\n'));
      mount = runCommand(c.tools[1], {detach.device, mnt.string()});
    } else {
      mount = runCommand(c.tools[1], {"-o", "rw+", image, mnt.string()});
    }
    if (mount.status != 0) {
      std::cout << "skipped: " << c.name << " (FUSE cannot mount here: " << mount.err << ")\n";
      continue;
    }
    detach.mounted = true;

    const std::string card = mnt.string() + "/";
    auto write = [&](const std::string& name, const std::string& bytes) {
      std::ofstream(card + name, std::ios::binary) << bytes;
    };
    auto read = [&](const std::string& name) {
      std::ifstream in(card + name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::filesystem::create_directories(card + "src");
    write("src/roads.shp", "shape");
    write("src/roads.dbf", "table");
    const std::string text = "(FN.1\r\n\tPath:\t\"" + card + "src\\roads.shp\"\r\n)\r\n";
    write("p.apr", text);
    const auto r =
        runCommand(TAMREL_CLI, {"replace", "--copy", "--yes", "--dir", card + "src/", card + "dst/", card + "p.apr"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("dst/roads.shp"), "shape");
    EXPECT_EQ(read("dst/roads.dbf"), "table");
    EXPECT_EQ(read("p.apr"), "(FN.1\r\n\tPath:\t\"" + card + "dst/roads.shp\"\r\n)\r\n");
    EXPECT_EQ(read("p.old"), text);
    EXPECT_EQ(allNames(mnt), (std::vector<std::string>{"dst", "p.apr", "p.old", "src"}));
    EXPECT_EQ(allNames(mnt / "dst"), (std::vector<std::string>{"roads.dbf", "roads.shp"}));
    // Back again without --overwrite: the files there are kept, and the project not written.
    write("src/roads.shp", "newer shape");
    const auto again =
        runCommand(TAMREL_CLI, {"replace", "--copy", "--yes", "--dir", card + "dst/", card + "src/", card + "p.apr"});
    EXPECT_EQ(again.status, 3) << again.err;
    EXPECT_EQ(read("src/roads.shp"), "newer shape") << again.err;
  }
}

}  // namespace
}  // namespace tamrel
