// Runs a program as a user would from a shell and keeps what it printed and its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamrel::test {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, when one did
  std::string out;  // stdout bytes, unchanged
  std::string err;  // stderr bytes
};

// Where the program's stdout goes: kept for the result, closed, or onto a file or device
// that the child opens for reading and writing (the test itself writes nothing there).
enum class StdoutTo { Captured, Closed, Opened };

struct RunOptions {
  std::string cwd;                         // the working directory; empty: the current one
  StdoutTo stdoutTo = StdoutTo::Captured;
  std::string stdoutPath;                  // for StdoutTo::Opened
  unsigned long long addressSpace = 0;     // a limit of the child's address space in bytes; 0: none
};

// Runs program with the arguments (no shell interpretation) in the working directory cwd
// (empty: the current one).
CommandResult runCommand(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd = {});
// stderr without the closing summary of a batch run (its lines name "итог:"): what the run
// said beyond its figures, a warning or failure.
std::string saidBesidesSummary(const std::string& err);
CommandResult runCommand(const std::string& program, const std::vector<std::string>& args, const RunOptions& options);

// The state folder that every program this test program runs uses (XDG_STATE_HOME, or
// LOCALAPPDATA on Windows): a temporary directory of the test program's own, made on first
// use (runCommand makes it before it starts anything) and removed at its end.
const std::filesystem::path& privateStateFolder();
// The journal of runs of the state folder in use.
std::filesystem::path journalFolder();
// Points the programs a test runs at a state folder of the test's own until it goes (a test
// program that runs all its tests in one process, as the Windows build does, keeps one
// journal per test so).
class ScopedStateFolder {
 public:
  explicit ScopedStateFolder(const std::filesystem::path& folder);
  ~ScopedStateFolder();
  ScopedStateFolder(const ScopedStateFolder&) = delete;
  ScopedStateFolder& operator=(const ScopedStateFolder&) = delete;
};

}  // namespace tamrel::test
