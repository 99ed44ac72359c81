// An undo killed at any moment leaves each project whole, as the run wrote it or as it was
// before; the undo taken again finishes the job.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "RunCommand.h"
#include "Scripted.h"

// Each trial rewrites an archive with replace, starts an undo as a child process, kills it after a
// random delay and compares each project with its two whole texts. A second undo, run to its end,
// must bring back the first texts, which the next trial starts from. The child gets this process's
// environment through environ, so both undos look for their state in the same place.
extern char** environ;

namespace tamrel {
namespace {

using test::TempDir;

// 6000 entries of at least 41 bytes make each project over 240 KB, which gives the kill time to
// land during the work. Both directories used are seven characters long, so only the contents tell
// old from new.
std::string project(int n, const std::string& dir) {
  std::string text;
  for (int i = 0; i < 6000; ++i)
    text += "(FN." + std::to_string(i) + ")\r\n\tPath:\t\"" + dir + "layer" + std::to_string(n) + "_" +
            std::to_string(i) + ".shp\"\r\n)\r\n";
  return text;
}

// Returns without waiting, unlike runCommand, so that the caller can kill the child. 0 means the
// spawn failed; the caller must check it, since kill with pid 0 signals the caller's own process
// group.
pid_t startUndo(const std::string& cwd) {
  std::string cli = TAMREL_CLI;
  std::vector<char*> argv = {cli.data(), const_cast<char*>("undo"), const_cast<char*>("-j"), const_cast<char*>("1"),
                             nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  if (::posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(CliUndoKill, EachProjectIsOldOrNewNeverTornAndTheUndoTakenAgainFinishes) {
  TempDir dir;
  constexpr int kProjects = 12;
  std::vector<std::string> before, written;
  for (int n = 0; n < kProjects; ++n) {
    before.push_back(project(n, "c:/old/"));
    written.push_back(project(n, "d:/new/"));
    dir.write("arch/p" + std::to_string(n) + ".apr", before.back());
  }
  test::privateStateFolder();
  std::mt19937 random(12345);
  for (int trial = 0; trial < 8; ++trial) {
    const auto run = test::runCommand(TAMREL_CLI, {"replace", "c:/old/", "d:/new/", "arch"}, dir.path().string());
    ASSERT_LE(run.status, 1) << run.err;
    for (int n = 0; n < kProjects; ++n) ASSERT_EQ(dir.read("arch/p" + std::to_string(n) + ".apr"), written[n]);

    const pid_t pid = startUndo(dir.path().string());
    ASSERT_NE(pid, 0);
    // 1 to 40 ms: the kill may come before the first project is restored, between two, or after
    // the end.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 40000)(random)));
    ::kill(pid, SIGKILL);
    // Waiting reaps the child, so nothing is still writing when the files are read.
    int status = 0;
    ::waitpid(pid, &status, 0);
    int restored = 0;
    for (int n = 0; n < kProjects; ++n) {
      const std::string now = dir.read("arch/p" + std::to_string(n) + ".apr");
      EXPECT_TRUE(now == before[n] || now == written[n]) << "trial " << trial << ": p" << n << " is torn";
      restored += now == before[n];
    }
    // Taken again, the undo puts the rest back and keeps what it had restored; an undo that
    // ended before the kill has left nothing to take back.
    const auto again = test::runCommand(TAMREL_CLI, {"undo"}, dir.path().string());
    // Status 3 is right only if the killed undo had already restored all 12 projects.
    if (again.status == 3) {
      EXPECT_EQ(restored, kProjects) << again.err;
      EXPECT_NE(again.err.find("нет запуска, который можно отменить"), std::string::npos) << again.err;
    } else {
      EXPECT_EQ(again.status, 0) << "trial " << trial << " (" << restored << " restored before the kill): " << again.err;
    }
    for (int n = 0; n < kProjects; ++n)
      ASSERT_EQ(dir.read("arch/p" + std::to_string(n) + ".apr"), before[n]) << "trial " << trial << ": p" << n;
  }
}

}  // namespace
}  // namespace tamrel
