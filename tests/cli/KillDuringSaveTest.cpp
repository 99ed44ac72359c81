// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the project whole, old or new, and its backup whole.
// SIGINT, SIGTERM and SIGHUP leave nothing else; SIGKILL may leave a temporary, which the
// next save of the project removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "RunCommand.h"
#include "Scripted.h"

extern char** environ;

namespace tamrel {
namespace {

using test::TempDir;

// A project of some megabytes whose rewrite changes every Path: line (backslashes to slashes),
// so that old and new differ everywhere.
std::string bigProject() {
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    text += "(FN." + std::to_string(i) + ")\r\n\tPath:\t\"c:\\data\\dir" + std::to_string(i % 500) + "\\layer" +
            std::to_string(i) + ".shp\"\r\n)\r\n";
    text += "(SEd." + std::to_string(i) + ")\r\n\tSource:\t\"" + std::string(200, 'x') + "\"\r\n)\r\n";
  }
  return text;
}

// Starts tamrel-cli rewrite on the project without waiting for it, its output discarded; the
// process id, or 0 when it could not be started.
pid_t startRewrite(const std::string& project) {
  std::string cli = TAMREL_CLI;
  std::vector<char*> argv = {cli.data(), const_cast<char*>("rewrite"), const_cast<char*>(project.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (::posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Project and backup are two files with one name each: a later save would refuse a project
// with a second name, and a program changing the project in place would change its backup.
void expectFilesOfTheirOwn(const TempDir& dir, const std::string& what) {
  struct stat p {}, b {};
  ASSERT_EQ(::stat((dir.path() / "big.apr").c_str(), &p), 0) << what;
  EXPECT_EQ(p.st_nlink, 1u) << what << ": the project has another name";
  if (::stat((dir.path() / "big.old").c_str(), &b) == 0) {
    EXPECT_FALSE(p.st_dev == b.st_dev && p.st_ino == b.st_ino) << what << ": project and backup are one file";
  }
}

// The names of the temporaries in dir.
std::vector<std::string> temporaries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(".~tmr", 0) == 0) names.push_back(e.path().filename());
  return names;
}

// A kill -9 at any moment of a save leaves the project old or new and its backup whole; what
// it leaves under a temporary name the next save removes.
TEST(KillDuringSave, ProjectAndBackupAreAlwaysWhole) {
  TempDir dir;
  const std::string original = bigProject();
  const std::string project = dir.write("big.apr", original);
  // The new text, from a save that is not disturbed.
  dir.write("ref.apr", original);
  const auto started = std::chrono::steady_clock::now();
  const auto ref = test::runCommand(TAMREL_CLI, {"rewrite", dir.dir() + "ref.apr"});
  // Kill moments are spread over the whole length of an undisturbed save.
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(ref.status, 0) << ref.err;
  const std::string rewritten = dir.read("ref.apr");
  ASSERT_NE(rewritten, original);

  std::mt19937 rng(42);
  int killedMidway = 0;
  // On a loaded machine one save's length varies a lot: a run that ended before its kill
  // shortens the span for the next ones.
  long long spanUs = span.count();
  for (int round = 0; round < 40; ++round) {
    // Every run starts from the original: a run over the rewritten text would write nothing.
    if (dir.read("big.apr") != original) dir.write("big.apr", original);
    const pid_t pid = startRewrite(project);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(rng()) % (spanUs + 1)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    if (killed) ++killedMidway;
    else spanUs = std::max<long long>(spanUs * 3 / 4, 1000);

    const std::string now = dir.read("big.apr");
    EXPECT_TRUE(now == original || now == rewritten) << "round " << round << ": project is neither old nor new, "
                                                     << now.size() << " bytes";
    if (dir.exists("big.old")) {
      const std::string backup = dir.read("big.old");
      EXPECT_TRUE(backup == original || backup == rewritten) << "round " << round << ": backup is not whole";
    }
    expectFilesOfTheirOwn(dir, "round " + std::to_string(round));
    // The new text has a name only for its last steps: a kill then leaves it, or the original
    // just exchanged out, under a temporary name, whole; a save that ends has removed what
    // the killed ones before it left.
    for (const std::string& name : temporaries(dir)) {
      EXPECT_TRUE(killed) << "round " << round << ": a save that ended left " << name;
      const std::string text = dir.read(name);
      EXPECT_TRUE(text == original || text == rewritten) << "round " << round << ": " << name << " is not whole";
    }
  }
  // The timing is random; most rounds must have hit a running save for the test to mean anything.
  EXPECT_GT(killedMidway, 10);
  // The next save that ends leaves nothing of the killed ones.
  dir.write("big.apr", original);
  ASSERT_EQ(test::runCommand(TAMREL_CLI, {"rewrite", project}).status, 0);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// SIGINT, SIGTERM and SIGHUP end the program as they always do, but first remove the
// temporary file of a save in progress: the directory holds the project and its backup only.
TEST(KillDuringSave, TerminatingSignalsLeaveNoTemporaryFile) {
  TempDir dir;
  const std::string original = bigProject();
  dir.write("ref.apr", original);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(test::runCommand(TAMREL_CLI, {"rewrite", dir.dir() + "ref.apr"}).status, 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const std::string rewritten = dir.read("ref.apr");
  std::filesystem::remove(dir.path() / "ref.apr");
  std::filesystem::remove(dir.path() / "ref.old");

  std::mt19937 rng(7);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    int endedBySignal = 0;
    // The moments are spread over the length of an undisturbed save, past its start (the
    // temporary file lives late). On a loaded machine the save's length varies, so a run
    // that ended before its signal shortens the span for the next ones, and rounds go on
    // until enough runs were still saving when their signal came.
    long long spanUs = span.count();
    for (int round = 0; round < 60 && !(round >= 20 && endedBySignal > 2); ++round) {
      const std::string project = dir.write("big.apr", original);
      const pid_t pid = startRewrite(project);
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(spanUs / 4 + static_cast<long long>(rng()) % (spanUs * 3 / 4 + 1)));
      ::kill(pid, sig);
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), sig) << "the signal's own default action ends the program";
        ++endedBySignal;
      } else {
        spanUs = std::max<long long>(spanUs * 3 / 4, 1000);
      }
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
      for (const auto& name : left)
        EXPECT_TRUE(name == "big.apr" || name == "big.old") << "signal " << sig << ", round " << round << ": left "
                                                            << name;
      const std::string now = dir.read("big.apr");
      EXPECT_TRUE(now == original || now == rewritten) << "neither old nor new";
      expectFilesOfTheirOwn(dir, "signal " + std::to_string(sig) + ", round " + std::to_string(round));
      std::filesystem::remove(dir.path() / "big.old");
    }
    EXPECT_GT(endedBySignal, 2) << "signal " << sig << ": too few runs were still saving";
  }
}

// Many projects saved in parallel (-j 8) and a terminating signal at a random moment: every
// worker's temporary is gone, whichever thread the signal came to and whatever the others
// were doing, and each project is old or new, with a whole backup.
TEST(KillDuringSave, TerminatingSignalsInAParallelRunLeaveNoTemporaryFile) {
  TempDir dir;
  std::string original;
  for (int i = 0; i < 4000; ++i)
    original += "(FN." + std::to_string(i) + ")\r\n\tPath:\t\"c:\\data\\layer" + std::to_string(i) + ".shp\"\r\n)\r\n";
  constexpr int kProjects = 24;
  auto fill = [&] {
    for (int i = 0; i < kProjects; ++i) dir.write("archive/p" + std::to_string(i) + ".apr", original);
  };
  fill();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(test::runCommand(TAMREL_CLI, {"rewrite", "-j", "8", dir.dir() + "archive"}).status, 0);
  const long long spanUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  const std::string rewritten = dir.read("archive/p0.apr");
  ASSERT_NE(rewritten, original);

  std::mt19937 rng(11);
  int endedBySignal = 0;
  for (int round = 0; round < 60; ++round) {
    std::filesystem::remove_all(dir.path() / "archive");
    fill();
    std::string cli = TAMREL_CLI, archive = dir.dir() + "archive";
    std::vector<char*> argv = {cli.data(), const_cast<char*>("rewrite"), const_cast<char*>("-j"),
                               const_cast<char*>("8"), archive.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(rng()) % (spanUs + 1)));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++endedBySignal;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "archive")) {
      const std::string name = e.path().filename();
      EXPECT_NE(name.rfind(".~tmr", 0), 0u) << "round " << round << ": left " << name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".apr") == 0) {
        const std::string now = dir.read("archive/" + name);
        EXPECT_TRUE(now == original || now == rewritten) << "round " << round << ": " << name << " is neither old nor new";
      } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0) {
        EXPECT_EQ(dir.read("archive/" + name), original) << "round " << round << ": " << name << " is not whole";
      }
    }
  }
  EXPECT_GT(endedBySignal, 15) << "too few runs were still saving when their signal came";
}

}  // namespace
}  // namespace tamrel
