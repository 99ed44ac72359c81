// A save killed at any moment leaves the project whole, old or new, and its backup whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
  for (int round = 0; round < 40; ++round) {
    std::string cli = TAMREL_CLI;
    std::vector<char*> argv = {cli.data(), const_cast<char*>("rewrite"), const_cast<char*>(project.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (span.count() + 1)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killedMidway;

    const std::string now = dir.read("big.apr");
    EXPECT_TRUE(now == original || now == rewritten) << "round " << round << ": project is neither old nor new, "
                                                     << now.size() << " bytes";
    if (dir.exists("big.old")) {
      const std::string backup = dir.read("big.old");
      EXPECT_TRUE(backup == original || backup == rewritten) << "round " << round << ": backup is not whole";
    }
  }
  // The timing is random; most rounds must have hit a running save for the test to mean anything.
  EXPECT_GT(killedMidway, 10);
}

}  // namespace
}  // namespace tamrel
