#include "RunCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tamrel::test {
namespace {
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

CommandResult runCommand(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  char outName[] = "/tmp/tamrel-run-out-XXXXXX";
  char errName[] = "/tmp/tamrel-run-err-XXXXXX";
  int outFd = ::mkstemp(outName);
  int errFd = ::mkstemp(errName);
  CommandResult result;
  if (outFd < 0 || errFd < 0) return result;
  const std::string oldCwd = [] {
    char buf[4096];
    return std::string(::getcwd(buf, sizeof buf) ? buf : ".");
  }();
  if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (!cwd.empty() && ::chdir(oldCwd.c_str()) != 0) std::abort();
  if (spawned == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(outFd);
  ::close(errFd);
  result.out = slurp(outName);
  result.err = slurp(errName);
  ::unlink(outName);
  ::unlink(errName);
  return result;
}

}  // namespace tamrel::test
