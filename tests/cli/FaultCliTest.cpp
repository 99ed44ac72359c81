// SPDX-License-Identifier: GPL-3.0-or-later
// Bad input and a hostile disk through the real binary: each gets a clear message, a
// non-zero exit status, and the project on disk is left exactly as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "RunCommand.h"
#include "Scripted.h"

namespace tamrel {
namespace {

using test::runCommand;
using test::TempDir;

const std::string kSmall = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";

struct Outcome {
  test::CommandResult run;
  std::string after;
};

// tamrel-cli with args as an ordinary user (nobody) when the tests run as root, as the
// users of the tool do; as the tests' own user otherwise. False when root cannot drop.
bool asOrdinaryUser(const TempDir& dir, std::string& program, std::vector<std::string>& args) {
  program = TAMREL_CLI;
  if (::geteuid() != 0) return true;
  if (!std::filesystem::exists("/usr/bin/setpriv")) return false;
  // The build folder may lie where the unprivileged user cannot reach: run a copy of the binary.
  const auto cli = dir.path() / "tamrel-cli";
  if (!std::filesystem::exists(cli)) std::filesystem::copy_file(TAMREL_CLI, cli);
  std::filesystem::permissions(cli, std::filesystem::perms(0755));
  args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", cli.string()});
  program = "/usr/bin/setpriv";
  return true;
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Faults, ReadOnlyDirectoryRefusesTheSaveAndKeepsTheProject) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "ro");
  const std::string project = dir.write("ro/p.apr", kSmall);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(dir.path() / "ro", std::filesystem::perms(0555));
  std::filesystem::permissions(dir.path() / "ro" / "p.apr", std::filesystem::perms(0444));
  // Root writes anywhere; the save then runs as an ordinary user.
  std::vector<std::string> args = {"rewrite", project};
  std::string program;
  if (!asOrdinaryUser(dir, program, args)) GTEST_SKIP() << "setpriv is needed to drop root";
  const auto r = runCommand(program, args);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Отказано в разрешении"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Проект не записан"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("ro/p.apr"), kSmall);
  EXPECT_FALSE(dir.exists("ro/p.old"));
  EXPECT_EQ(namesIn(dir.path() / "ro"), std::vector<std::string>{"p.apr"}) << "no temporary file is left: " << r.err;
}

// A directory such as /tmp (sticky, writable by all): another user's file there can be
// written but not replaced, and a second name of it, once made, could be neither renamed nor
// removed. Such a project is refused before anything is made; the user's own project there
// is saved with its backup, and each ends as one file with one name.
TEST(Faults, AStickyDirectoryKeepsAnotherUsersProject) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
  struct Case {
    const char* name;
    bool own;        // the project (and its older backup) belong to the saving user
    bool oldBackup;  // an older backup, writable by all, is there
  };
  for (const Case& c : {Case{"another user's project", false, false},
                        Case{"another user's project and backup", false, true},
                        Case{"the user's own project", true, true}}) {
    SCOPED_TRACE(c.name);
    const bool own = c.own;
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto shared = dir.path() / "shared";
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string project = dir.write("shared/p.apr", kSmall);
    ::chmod(project.c_str(), 0666);
    if (c.oldBackup) {
      dir.write("shared/p.old", "an older backup\r\n");
      ::chmod((shared / "p.old").c_str(), 0666);
    }
    if (own) {
      ASSERT_EQ(::chown(project.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chown((shared / "p.old").c_str(), 65534, 65534), 0);
    }
    std::vector<std::string> args = {"rewrite", project};
    std::string program;
    if (!asOrdinaryUser(dir, program, args)) GTEST_SKIP() << "setpriv is needed to drop root";
    const auto r = runCommand(program, args);
    struct stat st {};
    ASSERT_EQ(::stat(project.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << r.err;
    const std::vector<std::string> names =
        own || c.oldBackup ? std::vector<std::string>{"p.apr", "p.old"} : std::vector<std::string>{"p.apr"};
    EXPECT_EQ(namesIn(shared), names) << "nothing left behind: " << r.err;
    if (own) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(dir.read("shared/p.apr"), "(FN.1\r\n\tPath:\t\"c:/data/roads.shp\"\r\n)\r\n");
      EXPECT_EQ(dir.read("shared/p.old"), kSmall);
    } else {
      EXPECT_EQ(r.status, 3) << r.err;
      EXPECT_NE(r.err.find("Отказано в разрешении"), std::string::npos) << r.err;
      EXPECT_EQ(dir.read("shared/p.apr"), kSmall);
      if (c.oldBackup) {
        EXPECT_EQ(dir.read("shared/p.old"), "an older backup\r\n");
      }
    }
  }
}

TEST(Faults, SaveAsOntoADirectoryIsRefused) {
  TempDir dir;
  const std::string project = dir.write("p.apr", kSmall);
  std::filesystem::create_directories(dir.path() / "out.apr");
  const auto r = runCommand(TAMREL_CLI, {"rewrite", "-o", dir.dir() + "out.apr", project});
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.err.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "out.apr"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out.apr"));
  EXPECT_EQ(dir.read("p.apr"), kSmall);
}

TEST(Faults, FullDiskKeepsTheOldProject) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir dir;
  const auto mnt = dir.path() / "small";
  std::filesystem::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount tmpfs here";
  struct Unmount {
    std::filesystem::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  // 140 KB of project: the new text does not fit beside it.
  std::string text;
  for (int i = 0; i < 3800; ++i) text += "\tPath:\t\"c:\\d\\f" + std::to_string(i) + ".shp\"\r\n\tName:\t\"x\"\r\n";
  const std::string project = dir.write("small/p.apr", text);
  const auto r = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Проект не записан"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("small/p.apr"), text) << "the project keeps its old text";
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(mnt)) left.push_back(e.path().filename());
  for (const auto& name : left) EXPECT_TRUE(name == "p.apr" || name == "p.old") << "left behind: " << name;
  if (dir.exists("small/p.old")) {
    EXPECT_EQ(dir.read("small/p.old"), text) << "a backup, if made, is whole";
  }
}

TEST(Faults, HundredMegabyteSingleLine) {
  TempDir dir;
  std::string text = "\tPath:\t\"c:\\d\\a.shp\"\r\n\tSource:\t\"";
  text.append(100u << 20, 'x');
  text += "\"\r\n";
  const std::string project = dir.write("long.apr", text);
  const auto list = runCommand(TAMREL_CLI, {"list", project});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("c:/d/a.shp"), std::string::npos);
  const auto save = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_EQ(save.status, 0) << save.err;
  std::string expected = text;
  expected.replace(8, 10, "c:/d/a.shp");
  EXPECT_TRUE(dir.read("long.apr") == expected) << "the long line is written back untouched";
}

TEST(Faults, LongPathLineWithABackslashPastThe16BitLimit) {
  TempDir dir;
  const std::string text = "\tPath:\t\"c:/" + std::string(40000, 'a') + "\\b.shp\"\r\n";
  const std::string project = dir.write("p.apr", text);
  const auto r = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_EQ(r.status, 3) << "the writer's 16-bit positions overflow: reported";
  EXPECT_NE(r.err.find("Проект не записан"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), text);
}

TEST(Faults, MorePathLinesThanTheTableHolds) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "\tPath:\t\"c:\\d\\f" + std::to_string(i) + ".shp\"\r\n";
  const std::string project = dir.write("p.apr", text);
  const auto r = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("40000"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("p.apr"), text) << "nothing written wrong";
}

TEST(Faults, TextTheCodePageCannotHoldIsRefused) {
  TempDir dir;
  const std::string project = dir.write("p.apr", kSmall);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"replace", "c:/data/", "d:/数据/", project},
           {"replace", "c:/dätä/", "d:/x/", project},
           {"sql-replace", "a", "€uro✓", project}}) {
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_NE(r.err.find("Windows-1251"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("p.apr"), kSmall);
    EXPECT_FALSE(dir.exists("p.old"));
  }
}

TEST(Faults, BinaryFileIsNotTakenForAProject) {
  TempDir dir;
  std::string bytes;
  std::mt19937 rng(3);
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(rng() & 0xFF);
  const std::string project = dir.write("image.apr", bytes);
  const auto list = runCommand(TAMREL_CLI, {"list", project});
  EXPECT_EQ(list.status, 1) << "listed, with a warning";
  EXPECT_NE(list.err.find("не похож на проект ArcView"), std::string::npos) << list.err;
  const auto save = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_EQ(save.status, 3);
  EXPECT_EQ(dir.read("image.apr"), bytes) << "a binary file is never rewritten";
}

}  // namespace
}  // namespace tamrel
