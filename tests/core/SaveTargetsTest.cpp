// SPDX-License-Identifier: GPL-3.0-or-later
// What a save, a Save As, an export and a data copy do to the file they replace: a symbolic
// link is written through and stays a link, a file that is not an ordinary one is refused,
// and the owner, mode, ACL and extended attributes of the replaced file are kept.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>

#include "Scripted.h"
#include "text/Failure.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;
using test::Harness;
using test::TempDir;

const std::string kProject = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
const std::string kRewritten = "(FN.1\r\n\tPath:\t\"c:/data/roads.shp\"\r\n)\r\n";

std::string boxes(const Harness& h) {
  std::string s;
  for (const auto& a : h.prompter.asked) s += "[" + a.title + "] " + a.text + "\n";
  return s;
}

// Every name in the directory, hidden ones too: no temporary file may stay behind.
std::vector<std::string> allNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat statOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

void saveYes(Harness& h) {
  h.prompter.answers.push_back(Answer::Yes);
  h.ws.save();
}

// ---- links ----

TEST(SaveThroughLinks, TheLinkStaysAndItsTargetGetsTheNewText) {
  struct Case {
    const char* name;
    std::string linkTarget;  // as written into the link
  };
  const std::vector<Case> cases = {
      {"a link to a file in another directory", "real/p.apr"},
      {"a link with an absolute target", ""},  // filled in below
      {"a link to a link", "second.apr"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("real/p.apr", kProject);
    fs::create_directories(dir.path() / "user");
    std::string linkTarget = c.linkTarget.empty() ? (dir.path() / "real/p.apr").string() : "../" + c.linkTarget;
    if (c.linkTarget == "second.apr") fs::create_symlink("real/p.apr", dir.path() / "second.apr");
    fs::create_symlink(linkTarget, dir.path() / "user/link.apr");
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(dir.dir() + "user/link.apr", true)) << c.name;
    saveYes(h);
    EXPECT_EQ(h.prompter.asked.size(), 1u) << c.name << "\n" << boxes(h);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "user/link.apr")) << c.name;
    EXPECT_EQ(fs::read_symlink(dir.path() / "user/link.apr"), linkTarget) << c.name;
    EXPECT_EQ(dir.read("real/p.apr"), kRewritten) << c.name;
    // The backup is beside the name the user gave, a file of its own.
    EXPECT_EQ(dir.read("user/link.old"), kProject) << c.name;
    EXPECT_FALSE(fs::is_symlink(dir.path() / "user/link.old")) << c.name;
    EXPECT_EQ(allNames(dir.path() / "real"), std::vector<std::string>{"p.apr"}) << c.name;
    EXPECT_EQ(allNames(dir.path() / "user"), (std::vector<std::string>{"link.apr", "link.old"})) << c.name;
  }
}

// The backup is a file of its own, also where the project is reached through a link from
// another file system: once the save is done, the project and its backup are two files with
// one name each, and a later change of the project in place must never reach the backup.
TEST(SaveBackups, TheBackupIsAFileOfItsOwn) {
  struct Case {
    const char* name;
    bool otherFileSystem;  // the project reached through a link from another file system
  };
  for (const Case& c : {Case{"the project itself", false}, Case{"a link from another file system", true}}) {
    TempDir dir;
    fs::path project = dir.path() / "p.apr";
    struct Unmount {
      fs::path p;
      ~Unmount() {
        if (!p.empty()) ::umount2(p.c_str(), MNT_DETACH);
      }
    } unmount;
    if (c.otherFileSystem) {
      fs::create_directories(dir.path() / "other");
      if (::geteuid() != 0 || ::mount("tmpfs", (dir.path() / "other").c_str(), "tmpfs", 0, "size=1m") != 0) {
        std::cout << "skipped: " << c.name << " (mounting needs root)\n";
        continue;
      }
      unmount.p = dir.path() / "other";
      dir.write("other/real.apr", kProject);
      fs::create_symlink(dir.path() / "other/real.apr", project);
    } else {
      dir.write("p.apr", kProject);
    }
    ::chmod((c.otherFileSystem ? dir.path() / "other/real.apr" : project).c_str(), 0640);
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(project.string(), true)) << c.name;
    saveYes(h);
    ASSERT_EQ(h.prompter.asked.size(), 1u) << c.name << "\n" << boxes(h);
    const fs::path backup = dir.path() / "p.old";
    EXPECT_EQ(dir.read("p.old"), kProject) << c.name;
    struct stat p {}, b {};
    ASSERT_EQ(::stat(project.c_str(), &p), 0);
    ASSERT_EQ(::lstat(backup.c_str(), &b), 0);
    EXPECT_TRUE(S_ISREG(b.st_mode)) << c.name;
    EXPECT_EQ(b.st_mode & 07777, 0640u) << c.name << ": the backup is as private as the project";
    EXPECT_EQ(p.st_nlink, 1u) << c.name;
    EXPECT_EQ(b.st_nlink, 1u) << c.name;
    EXPECT_FALSE(p.st_dev == b.st_dev && p.st_ino == b.st_ino) << c.name;
    {
      std::ofstream inPlace(project, std::ios::binary | std::ios::trunc);
      inPlace << "changed in place";
    }
    EXPECT_EQ(dir.read("p.old"), kProject) << c.name;
    EXPECT_EQ(allNames(dir.path()).size(), c.otherFileSystem ? 3u : 2u) << c.name << ": nothing left behind";
  }
}

// ---- targets that are not ordinary files ----

// Makes, in the temporary directory, something that is not an ordinary file; false when this
// process may not make it.
using Maker = std::function<bool(const fs::path&)>;

bool makeFifo(const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }
bool makeDevice(const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }
bool makeSocket(const fs::path& p) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (s < 0 || p.string().size() >= sizeof addr.sun_path) return false;
  std::strcpy(addr.sun_path, p.c_str());
  const bool made = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return made;
}
bool makeLinkToFifo(const fs::path& p) {
  return makeFifo(p.string() + ".fifo") && ::symlink((p.filename().string() + ".fifo").c_str(), p.c_str()) == 0;
}
bool makeDanglingLink(const fs::path& p) { return ::symlink("nowhere", p.c_str()) == 0; }

struct OddTarget {
  const char* name;
  Maker make;
  mode_t type;  // what the name still is afterwards
};

const std::vector<OddTarget> kOddTargets = {
    {"a FIFO", makeFifo, S_IFIFO},
    {"a character device", makeDevice, S_IFCHR},
    {"a socket", makeSocket, S_IFSOCK},
    {"a link to a FIFO", makeLinkToFifo, S_IFLNK},
    {"a link to nothing", makeDanglingLink, S_IFLNK},
};

TEST(OddTargets, SaveAsAndExportRefuseThemAndReplaceNothing) {
  for (const bool exportList : {false, true}) {
    for (const auto& t : kOddTargets) {
      const std::string what = std::string(t.name) + (exportList ? ", export" : ", Save As");
      TempDir dir;
      const std::string project = dir.write("p.apr", kProject);
      const fs::path target = dir.path() / (exportList ? "out.txt" : "out.apr");
      if (!t.make(target)) GTEST_SKIP() << "cannot make " << t.name << " here";
      Harness h;
      ASSERT_TRUE(h.ws.openSequence(project, true)) << what;
      h.prompter.asked.clear();
      h.prompter.answers.push_back(Answer::Yes);
      h.dialog.choices.push_back(target.string());
      if (exportList) {
        h.ws.exportList(0);
      } else {
        h.ws.saveAs();
      }
      ASSERT_EQ(h.prompter.asked.size(), 1u) << what << "\n" << boxes(h);
      EXPECT_NE(h.prompter.asked[0].text.find("не обычный файл"), std::string::npos) << what << "\n" << boxes(h);
      EXPECT_NE(h.prompter.asked[0].text.find(target.string()), std::string::npos) << what << "\n" << boxes(h);
      EXPECT_EQ(statOf(target).st_mode & S_IFMT, t.type) << what;
      EXPECT_EQ(dir.read("p.apr"), kProject) << what;
      EXPECT_EQ(h.ws.project.ProjFileFullName, project) << what;
      for (const auto& name : allNames(dir.path()))
        EXPECT_TRUE(name == "p.apr" || name.rfind("out.", 0) == 0) << what << ": left behind " << name;
    }
  }
}

TEST(OddTargets, ADataCopyOntoOneIsRefused) {
  for (const auto& t : kOddTargets) {
    TempDir dir;
    const std::string source = dir.write("a.shp", "shape\r\n");
    const fs::path target = dir.path() / "b.shp";
    if (!t.make(target)) GTEST_SKIP() << "cannot make " << t.name << " here";
    PosixFileSystem files;
    for (const bool overwrite : {false, true}) {
      EXPECT_THROW(files.copyFile(source, target.string(), overwrite), Failure) << t.name;
      EXPECT_EQ(statOf(target).st_mode & S_IFMT, t.type) << t.name;
    }
  }
}

TEST(OddTargets, ALinkToAnOrdinaryFileIsWrittenThroughWithItsBackup) {
  TempDir dir;
  const std::string project = dir.write("p.apr", kProject);
  dir.write("real/out.apr", "old out\r\n");
  fs::create_symlink("real/out.apr", dir.path() / "out.apr");
  Harness h;
  ASSERT_TRUE(h.ws.openSequence(project, true));
  h.prompter.asked.clear();
  h.prompter.answers.push_back(Answer::Yes);
  h.dialog.choices.push_back(dir.dir() + "out.apr");
  h.ws.saveAs();
  ASSERT_EQ(h.prompter.asked.size(), 1u) << boxes(h);
  EXPECT_EQ(h.prompter.asked[0].id, MessageId::OverwriteQuestion);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out.apr"));
  EXPECT_EQ(dir.read("real/out.apr"), kRewritten);
  EXPECT_EQ(dir.read("out.old"), "old out\r\n");
}

// ---- export onto a hidden file ----

TEST(ExportTarget, AHiddenFileIsAskedAboutAndBackedUp) {
  for (const Answer answer : {Answer::Yes, Answer::No}) {
    TempDir dir;
    Harness h;
    ASSERT_TRUE(h.ws.openSequence(dir.write("p.apr", kProject), true));
    // Hidden means a name beginning with a dot; the export's extension is what follows the
    // first dot, so ".txt" is the hidden name that is still a text listing.
    const std::string target = dir.write(".txt", "hidden listing\r\n");
    h.prompter.asked.clear();
    h.prompter.answers.push_back(answer);
    h.dialog.choices.push_back(target);
    h.ws.exportList(0);
    ASSERT_EQ(h.prompter.asked.size(), 1u) << boxes(h);
    EXPECT_EQ(h.prompter.asked[0].text, "Файл существует\n\r" + target + "\n\rПереписать?");
    EXPECT_EQ(h.prompter.asked[0].title, "SaveAs");
    if (answer == Answer::Yes) {
      EXPECT_EQ(dir.read(".old"), "hidden listing\r\n");
      EXPECT_EQ(dir.read(".txt").rfind("<APR>\t", 0), 0u);
    } else {
      EXPECT_EQ(dir.read(".txt"), "hidden listing\r\n");
      EXPECT_FALSE(dir.exists(".old"));
    }
  }
}

// ---- metadata ----

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string aclOf(const fs::path& p) {
  char value[256];
  const ssize_t n = ::getxattr(p.c_str(), "system.posix_acl_access", value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

std::string attributeOf(const fs::path& p, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(p.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
}

TEST(SaveMetadata, OwnerModeAclAndAttributesAreKeptOnTheProjectAndItsBackup) {
  TempDir dir;
  const fs::path project = dir.path() / "p.apr";
  dir.write("p.apr", kProject);
  // An old backup readable by everybody: the new one must not keep that.
  dir.write("p.old", "old backup\r\n");
  fs::permissions(dir.path() / "p.old", fs::perms(0666));
  ASSERT_EQ(::chmod(project.c_str(), 04640), 0);
  if (::setxattr(project.c_str(), "user.tamrel", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
  const std::string quoted = "'" + project.string() + "'";
  if (!run("setfacl -m u:65534:rw " + quoted + " 2>/dev/null")) GTEST_SKIP() << "setfacl is missing or refused";
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(project.c_str(), 65534, 65534), 0);
  }
  const struct stat before = statOf(project);
  const std::string acl = aclOf(project);
  ASSERT_FALSE(acl.empty());

  Harness h;
  ASSERT_TRUE(h.ws.openSequence(project.string(), true));
  saveYes(h);
  ASSERT_EQ(h.prompter.asked.size(), 1u) << boxes(h);
  ASSERT_EQ(dir.read("p.apr"), kRewritten);
  for (const char* name : {"p.apr", "p.old"}) {
    const fs::path p = dir.path() / name;
    const struct stat after = statOf(p);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 0777) << name << ": the mode without setuid";
    EXPECT_EQ(aclOf(p), acl) << name;
    EXPECT_EQ(attributeOf(p, "user.tamrel"), "kept") << name;
    if (root) {
      EXPECT_EQ(after.st_uid, 65534u) << name;
      EXPECT_EQ(after.st_gid, 65534u) << name;
    }
  }
  EXPECT_EQ(dir.read("p.old"), kProject);
}

// ---- data copies ----

TEST(DataCopy, KeepsTheTimeAndTheHolesAndHonoursTheUmask) {
  TempDir dir;
  const fs::path source = dir.path() / "big.dbf";
  {
    std::FILE* f = std::fopen(source.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("head", f);
    std::fseek(f, 8L << 20, SEEK_SET);  // a hole of 8 MB
    std::fputs("tail", f);
    std::fclose(f);
  }
  ASSERT_EQ(::chmod(source.c_str(), 0666), 0);
  const auto time = fs::last_write_time(source) - std::chrono::hours(24 * 400);
  fs::last_write_time(source, time);
  const mode_t mask = ::umask(0);
  ::umask(mask);

  PosixFileSystem files;
  files.copyFile(source.string(), (dir.path() / "copy.dbf").string(), false);
  const fs::path copy = dir.path() / "copy.dbf";
  const struct stat s = statOf(source), c = statOf(copy);
  EXPECT_EQ(c.st_size, s.st_size);
  EXPECT_EQ(fs::last_write_time(copy), time);
  EXPECT_EQ(c.st_mode & 0777, 0666 & ~mask);
  EXPECT_LE(c.st_blocks, s.st_blocks + 16) << "the hole was filled";
  EXPECT_EQ(dir.read("copy.dbf"), dir.read("big.dbf"));
  EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{"big.dbf", "copy.dbf"}));
}

// The listing that the case-ignoring lookup keeps for a command follows the copies, creations
// and deletions made through the same object.
TEST(DataCopy, TheCachedListingFollowsCopiesAndDeletions) {
  TempDir dir;
  const std::string source = dir.write("src/Roads.shp", "shape\r\n");
  dir.write("dst/Other.shp", "other\r\n");
  PosixFileSystem files;
  files.newCommand();
  const std::string dst = dir.dir() + "dst/";
  ASSERT_EQ(files.find(dst + "*.shp", false), std::vector<std::string>{"Other.shp"});
  ASSERT_FALSE(files.fileExists(dst + "ROADS.SHP"));  // the listing is read here

  files.copyFile(source, dst + "Roads.shp", false);
  EXPECT_EQ(files.find(dst + "*.shp", false), (std::vector<std::string>{"Other.shp", "Roads.shp"}));
  EXPECT_TRUE(files.fileExists(dst + "ROADS.SHP"));
  files.createDirectory(dst + "Sub");
  EXPECT_TRUE(files.directoryExists(dst + "SUB"));

  files.deleteFile(dst + "Roads.shp");
  EXPECT_EQ(files.find(dst + "*.shp", false), std::vector<std::string>{"Other.shp"});
  EXPECT_FALSE(files.fileExists(dst + "ROADS.SHP"));
}

// Of several spellings of one name the case-ignoring lookup takes the first in the order of
// native names, as the cached listing follows a deletion; a copy whose target's twin in case
// is a link to the source is refused, though the name as written is missing.
TEST(DataCopy, TheCaseIgnoringLookupTakesTheFirstSpellingAndSeesTheSourceBehindATwin) {
  TempDir dir;
  const std::string source = dir.write("src/Roads.shp", "shape\r\n");
  dir.write("dst/roads.dbf", "lower\r\n");
  dir.write("dst/Roads.dbf", "mixed\r\n");
  ASSERT_EQ(::symlink(source.c_str(), (dir.path() / "dst" / "STREETS.SHP").c_str()), 0);
  PosixFileSystem files;
  files.newCommand();
  const std::string dst = dir.dir() + "dst/";
  EXPECT_EQ(files.existingName(dst + "ROADS.DBF"), dst + "Roads.dbf");
  files.deleteFile(dst + "Roads.dbf");
  EXPECT_EQ(files.existingName(dst + "ROADS.DBF"), dst + "roads.dbf");

  try {
    files.copyFile(source, dst + "streets.shp", false);
    ADD_FAILURE() << "a copy onto its own source behind a twin in case was made";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, failure::kPermissionDenied);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "dst" / "streets.shp"));
  EXPECT_TRUE(files.sameFile(source, dst + "streets.shp"));
}

}  // namespace
}  // namespace tamrel
