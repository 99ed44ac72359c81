// tamrel-cli: the batch front end. Each command opens projects as the window opens a
// command-line name and does what the window's command does.
#include <cstdio>
#include <string>
#include <vector>

#include "CliPlatform.h"
#include "Terminal.h"

namespace {

const char* kUsage =
    "Usage:\n"
    "  tamrel-cli list [--full] PROJECT...\n"
    "  tamrel-cli sql PROJECT\n"
    "  tamrel-cli rewrite [-o OUT] PROJECT...\n"
    "  tamrel-cli replace [--dir|--file|--whole-project] [--same-names] [--copy] [--overwrite]\n"
    "                     [--yes] [-o OUT] OLD NEW PROJECT...\n"
    "  tamrel-cli sql-replace [-o OUT] FIND REPLACE PROJECT...\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace tamrel::cli;
  setUpTerminal();
  std::vector<std::string> args = terminalArguments(argc, argv);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "list") return runList(args);
  if (command == "sql") return runSql(args);
  if (command == "rewrite") return runRewrite(args);
  if (command == "replace") return runReplace(args);
  if (command == "sql-replace") return runSqlReplace(args);
  printError("tamrel-cli: неизвестная команда \"" + command + "\"");
  std::fputs(kUsage, stderr);
  return 2;
}
