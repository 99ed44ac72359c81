// Runs a program as a user would from a shell and keeps what it printed and its exit status.
#pragma once

#include <string>
#include <vector>

namespace tamrel::test {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;  // stdout bytes, unchanged
  std::string err;  // stderr bytes
};

// Runs program with the arguments (no shell interpretation) in the working directory cwd
// (empty: the current one).
CommandResult runCommand(const std::string& program, const std::vector<std::string>& args,
                         const std::string& cwd = {});

}  // namespace tamrel::test
