/*
 * Starts a program with fork and execve, waits for it, and returns its exit status with what it
 * printed. Output goes to two temporary files rather than pipes, so the parent can simply wait
 * however much the child writes. A child whose setup fails exits with 126 and one whose execve
 * fails with 127, which the caller sees as ordinary statuses.
 */
#include "RunCommand.h"

#include <fcntl.h>
#include <sys/resource.h>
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
  RunOptions options;
  options.cwd = cwd;
  return runCommand(program, args, options);
}

CommandResult runCommand(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  // Must come before the fork: its first call sets XDG_STATE_HOME, and the child passes environ on
  // as it then stands.
  privateStateFolder();
  char outName[] = "/tmp/tamrel-run-out-XXXXXX";
  char errName[] = "/tmp/tamrel-run-err-XXXXXX";
  int outFd = ::mkstemp(outName);
  int errFd = ::mkstemp(errName);
  CommandResult result;
  if (outFd < 0 || errFd < 0) return result;
  // Filled before the fork so that the child allocates nothing; the pointers borrow the strings of
  // program and args.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Between fork and exec the child does only what is safe there: descriptors, the
  // directory, the limit.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0) ::_exit(126);
    if (::dup2(errFd, 2) < 0) ::_exit(126);
    switch (options.stdoutTo) {
      case StdoutTo::Captured:
        if (::dup2(outFd, 1) < 0) ::_exit(126);
        break;
      case StdoutTo::Closed: ::close(1); break;
      case StdoutTo::Opened: {
        const int fd = ::open(options.stdoutPath.c_str(), O_RDWR);
        if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(126);
        if (fd != 1) ::close(fd);
        break;
      }
    }
    for (int fd : {in, outFd, errFd})
      if (fd > 2) ::close(fd);
    // The limit survives execve, so it holds for the program itself.
    if (options.addressSpace) {
      const rlimit limit{options.addressSpace, options.addressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  if (pid > 0) {
    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // An exit with 3 gives status 3 and signal 0; death by SIGKILL gives -1 and 9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
