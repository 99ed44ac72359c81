// tamrel-cli: the batch front end. Each command opens projects as the window opens a
// command-line name and does what the window's command does.
#include <cstring>
#include <string>
#include <vector>

#include "CliPlatform.h"

namespace {

const char* kUsage =
    "Usage:\n"
    "  tamrel-cli list [--full] PROJECT...\n"
    "  tamrel-cli sql PROJECT\n"
    "  tamrel-cli rewrite [-o OUT] PROJECT...\n"
    "  tamrel-cli replace [--dir|--file|--whole-project] [--same-names] [--copy] [--overwrite]\n"
    "                     [--yes] [-o OUT] OLD NEW PROJECT...\n"
    "  tamrel-cli sql-replace [-o OUT] FIND REPLACE PROJECT...\n"
    "  tamrel-cli find --search DIR [--search DIR...] [--depth N] [--apply] PROJECT|DIR...\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace tamrel::cli;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "list") return runList(args);
  if (command == "sql") return runSql(args);
  if (command == "rewrite") return runRewrite(args);
  if (command == "replace") return runReplace(args);
  if (command == "sql-replace") return runSqlReplace(args);
  if (command == "find") return runFind(args);
  printError("tamrel-cli: неизвестная команда \"" + command + "\"");
  std::fputs(kUsage, stderr);
  return 2;
}
