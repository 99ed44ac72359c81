// SPDX-License-Identifier: GPL-3.0-or-later
// Saving through the real binary where the danger is at the edge: links, targets that are not
// ordinary files, files the user may not write, and many saves of one project at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "RunCommand.h"
#include "Scripted.h"

extern char** environ;

namespace tamrel {
namespace {

namespace fs = std::filesystem;
using test::runCommand;
using test::TempDir;

const std::string kProject = "(FN.1\r\n\tPath:\t\"c:\\data\\roads.shp\"\r\n)\r\n";
const std::string kRewritten = "(FN.1\r\n\tPath:\t\"c:/data/roads.shp\"\r\n)\r\n";
const std::string kReplaced = "(FN.1\r\n\tPath:\t\"d:/gis/roads.shp\"\r\n)\r\n";

std::vector<std::string> allNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CliSaveSafety, OutputOntoADeviceOrAFifoIsRefused) {
  struct Case {
    const char* name;
    std::function<int(const char*)> make;
    mode_t type;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const char* p) { return ::mkfifo(p, 0644); }, S_IFIFO},
      {"a character device", [](const char* p) { return ::mknod(p, S_IFCHR | 0666, makedev(1, 3)); }, S_IFCHR},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string project = dir.write("p.apr", kProject);
    const fs::path out = dir.path() / "out.apr";
    if (c.make(out.c_str()) != 0) GTEST_SKIP() << "cannot make " << c.name << " here";
    const auto r = runCommand(TAMREL_CLI, {"rewrite", "-o", out.string(), project});
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_NE(r.err.find("не обычный файл"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(out.string()), std::string::npos) << c.name << ": " << r.err;
    struct stat st {};
    ASSERT_EQ(::lstat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.name;
    EXPECT_EQ(dir.read("p.apr"), kProject) << c.name;
    EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{"out.apr", "p.apr"})) << c.name;
  }
}

// Every write goes to the exact name it was given: a name that differs from it only in case
// is another file here and keeps its bytes. Only the project saved over itself is written to
// the file that was read, however the command spelled it. A backup under a link replaces the
// link and never writes into the file the link names.
TEST(CliSaveSafety, WritesTakeTheirNameExactly) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;  // relative name: bytes ("->" + target: a link)
    std::vector<std::string> args;               // "@" is replaced by the directory
    std::map<std::string, std::string> after;    // what the directory then holds
  };
  const std::string copy = "shape\r\n";
  const std::string p2 = "(FN.1\r\n\tPath:\t\"c:\\data\\lakes.shp\"\r\n)\r\n";
  const std::string p2Replaced = "(FN.1\r\n\tPath:\t\"d:/gis/lakes.shp\"\r\n)\r\n";
  const std::vector<Case> cases = {
      {"a backup beside a case-twin",
       {{"P.APR", kProject}, {"p.old", "precious\n"}},
       {"replace", "c:/data/", "d:/gis/", "@P.APR"},
       {{"P.APR", kReplaced}, {"P.old", kProject}, {"p.old", "precious\n"}}},
      {"two projects differing in case in one command",
       {{"p.apr", kProject}, {"P.APR", p2}},
       {"replace", "c:/data/", "d:/gis/", "@p.apr", "@P.APR"},
       {{"p.apr", kReplaced}, {"p.old", kProject}, {"P.APR", p2Replaced}, {"P.old", p2}}},
      {"Save As onto a case-twin",
       {{"sample.apr", kProject}, {"OUT.APR", "other\n"}},
       {"rewrite", "--yes", "-o", "@Out.apr", "@sample.apr"},
       {{"sample.apr", kProject}, {"OUT.APR", "other\n"}, {"Out.apr", kRewritten}}},
      {"the project opened under another spelling saved over its own file",
       {{"P.APR", kProject}},
       {"rewrite", "@p.apr"},
       {{"P.APR", kRewritten}, {"P.old", kProject}}},
      {"a backup name that is a link to a file elsewhere",
       {{"p.apr", kProject}, {"other/outside.txt", "OUTSIDE\n"}, {"p.old", "->other/outside.txt"}},
       {"replace", "c:/data/", "d:/gis/", "@p.apr"},
       {{"p.apr", kReplaced}, {"p.old", kProject}, {"other/outside.txt", "OUTSIDE\n"}}},
      {"a copy onto a case-twin, --overwrite",
       {{"sample.apr", "(FN.1\r\n\tPath:\t\"@data/roads.shp\"\r\n)\r\n"}, {"data/roads.shp", copy},
        {"NEWD/ROADS.SHP", "unrelated\n"}},
       {"replace", "--dir", "--copy", "--yes", "--overwrite", "@data/", "@newd/", "@sample.apr"},
       {{"data/roads.shp", copy}, {"NEWD/ROADS.SHP", "unrelated\n"}, {"NEWD/roads.shp", copy}}},
      {"a copy onto a case-twin, no --overwrite",
       {{"sample.apr", "(FN.1\r\n\tPath:\t\"@data/roads.shp\"\r\n)\r\n"}, {"data/roads.shp", copy},
        {"NEWD/ROADS.SHP", "unrelated\n"}},
       {"replace", "--dir", "--copy", "--yes", "@data/", "@newd/", "@sample.apr"},
       {{"data/roads.shp", copy}, {"NEWD/ROADS.SHP", "unrelated\n"}, {"NEWD/roads.shp", copy}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto at = [&](std::string s) {
      for (std::size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir.dir());
      return s;
    };
    for (const auto& [name, bytes] : c.before) {
      if (bytes.rfind("->", 0) == 0) {
        fs::create_symlink(bytes.substr(2), dir.path() / name);
      } else {
        dir.write(name, at(bytes));
      }
    }
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(at(a));
    const auto r = runCommand(TAMREL_CLI, args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    for (const auto& [name, bytes] : c.after) {
      EXPECT_FALSE(fs::is_symlink(dir.path() / name)) << c.name << ": " << name;
      EXPECT_TRUE(dir.exists(name)) << c.name << ": " << name << " is missing";
      if (dir.exists(name)) {
        EXPECT_EQ(dir.read(name), bytes) << c.name << ": " << name;
      }
    }
    // Nothing else was made beside them: no twin under another spelling. (The copying
    // project and its backup are what any replacement makes.)
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      if (!e.is_directory() && e.path().filename().string().rfind("sample.", 0) != 0) ++files;
    if (c.after.count("sample.apr")) ++files;
    EXPECT_EQ(files, c.after.size()) << c.name;
  }
}

TEST(CliSaveSafety, LinkedProjects) {
  // Symbolic link: written through, the link stays. Hard links: refused, both names keep the
  // one file.
  TempDir dir;
  dir.write("data/p.apr", kProject);
  fs::create_symlink("data/p.apr", dir.path() / "link.apr");
  auto r = runCommand(TAMREL_CLI, {"rewrite", dir.dir() + "link.apr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.apr"));
  EXPECT_EQ(dir.read("data/p.apr"), kRewritten);
  EXPECT_EQ(dir.read("link.old"), kProject);
  EXPECT_EQ(allNames(dir.path() / "data"), std::vector<std::string>{"p.apr"});

  TempDir hard;
  const std::string project = hard.write("p.apr", kProject);
  fs::create_hard_link(hard.path() / "p.apr", hard.path() / "q.apr");
  r = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("жёстких ссылки"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(project), std::string::npos) << r.err;
  EXPECT_EQ(fs::hard_link_count(hard.path() / "p.apr"), 2u);
  EXPECT_EQ(hard.read("q.apr"), kProject);
  EXPECT_EQ(allNames(hard.path()), (std::vector<std::string>{"p.apr", "q.apr"}));
}

// Files the saving user may not write, in a directory that user may write: each is refused
// with its name and "только для чтения", and nothing changes.
TEST(CliSaveSafety, ReadOnlyFilesAreRefusedForAnOrdinaryUser) {
  struct Case {
    const char* name;
    const char* readOnly;  // the file made read-only
    bool output;           // saved with -o out.apr
  };
  const std::vector<Case> cases = {
      {"the project", "p.apr", false},
      {"its backup", "p.old", false},
      {"an existing -o target", "out.apr", true},
  };
  const bool root = ::geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is needed to drop root";
  for (const auto& c : cases) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const std::string project = dir.write("p.apr", kProject);
    dir.write("p.old", "old backup\r\n");
    dir.write("out.apr", "old out\r\n");
    for (const char* name : {"p.apr", "p.old", "out.apr"}) {
      const fs::path p = dir.path() / name;
      // The unprivileged user owns what it may write; root keeps the read-only file.
      if (root && std::string(name) != c.readOnly) {
        ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
      }
      fs::permissions(p, std::string(name) == c.readOnly ? fs::perms(0444) : fs::perms(0644));
    }
    std::vector<std::string> args = {"rewrite"};
    if (c.output) args.insert(args.end(), {"-o", dir.dir() + "out.apr"});
    args.push_back(project);
    std::string program = TAMREL_CLI;
    if (root) {
      // The build folder may lie where the unprivileged user cannot reach: run a copy of the binary.
      const fs::path cli = dir.path() / "tamrel-cli";
      fs::copy_file(TAMREL_CLI, cli);
      fs::permissions(cli, fs::perms(0755));
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", cli.string()});
      program = "/usr/bin/setpriv";
    }
    const auto r = runCommand(program, args);
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_NE(r.err.find("только для чтения"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(dir.dir() + c.readOnly), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(dir.read("p.apr"), kProject) << c.name;
    EXPECT_EQ(dir.read("p.old"), "old backup\r\n") << c.name;
    EXPECT_EQ(dir.read("out.apr"), "old out\r\n") << c.name;
    std::vector<std::string> expected = {"out.apr", "p.apr", "p.old"};
    if (root) expected.push_back("tamrel-cli");
    EXPECT_EQ(allNames(dir.path()), expected) << c.name;
  }
}

// Fifty saves of one project at once: the replacements race each other and the rewrites,
// which would write back the file's own bytes. Exactly one replacement wins; every other run
// is refused because the project changed under it, or writes nothing because its text is the
// file's own; the project is the one whole new version and the backup the original.
TEST(CliSaveSafety, FiftyRacingSavesEndAsOneWholeVersion) {
  TempDir dir;
  fs::create_directories(dir.path() / "logs");
  const std::string project = dir.write("proj/p.apr", kRewritten);
  std::string cli = TAMREL_CLI;
  std::vector<pid_t> pids;
  for (int i = 0; i < 50; ++i) {
    std::vector<std::string> args = {cli};
    if (i % 2 == 0) {
      args.insert(args.end(), {"replace", "c:/data/", "d:/gis/", project});
    } else {
      args.insert(args.end(), {"rewrite", project});
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string err = (dir.path() / "logs" / (std::to_string(i) + ".err")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    pids.push_back(pid);
  }
  int winners = 0, changedUnder = 0, unchanged = 0;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    int status = 0;
    ASSERT_EQ(::waitpid(pids[i], &status, 0), pids[i]);
    ASSERT_TRUE(WIFEXITED(status)) << "run " << i;
    const std::string err = dir.read("logs/" + std::to_string(i) + ".err");
    if (WEXITSTATUS(status) == 0 && test::saidBesidesSummary(err).empty()) {
      ++winners;
      EXPECT_EQ(i % 2, 0u) << "a rewrite wrote: " << err;
    } else if (err.find("изменён или удалён после открытия") != std::string::npos) {
      ++changedUnder;
      EXPECT_NE(WEXITSTATUS(status), 0) << err;
    } else {
      ++unchanged;
      // A rewrite of the already written text writes nothing; a replacement that opened
      // the project after the winner's save finds nothing left to replace.
      EXPECT_TRUE(err.find("Проект не изменён") != std::string::npos ||
                  (i % 2 == 0 && err.find("ничего не заменено") != std::string::npos))
          << "run " << i << ": " << err;
      EXPECT_NE(WEXITSTATUS(status), 0) << err;
    }
  }
  EXPECT_EQ(winners, 1) << changedUnder << " refused, " << unchanged << " unchanged";
  EXPECT_EQ(dir.read("proj/p.apr"), kReplaced);
  EXPECT_EQ(dir.read("proj/p.old"), kRewritten);
  EXPECT_EQ(allNames(dir.path() / "proj"), (std::vector<std::string>{"p.apr", "p.old"}));
}

// Another program holding the project's save lock: a dry run, which writes nothing, does not
// wait for it; a save waits a while and then is refused with a message, leaving everything
// as it was; once the lock is gone the save goes through.
TEST(CliSaveSafety, AProjectLockedByAnotherProgramIsNotWaitedForForever) {
  TempDir dir;
  const std::string project = dir.write("p.apr", kProject);
  const int held = ::open(project.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const auto dry = runCommand(TAMREL_CLI, {"replace", "--dry-run", "c:/data/", "d:/gis/", project});
  EXPECT_LE(dry.status, 1) << dry.err;
  EXPECT_NE(dry.out.find("d:/gis/roads.shp"), std::string::npos) << dry.out;

  const auto refused = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_NE(refused.err.find("Файл занят: его сейчас сохраняет другая программа"), std::string::npos) << refused.err;
  EXPECT_EQ(dir.read("p.apr"), kProject);
  EXPECT_EQ(allNames(dir.path()), std::vector<std::string>{"p.apr"});

  ::close(held);
  const auto saved = runCommand(TAMREL_CLI, {"rewrite", project});
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(dir.read("p.apr"), kRewritten);
}

}  // namespace
}  // namespace tamrel
