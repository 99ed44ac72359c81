// tamrel-cli: the batch front end. Each command opens projects as the window opens a
// command-line name and does what the window's command does.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CliPlatform.h"
#include "platform/TemporaryFiles.h"

namespace {

const char* kUsage =
    "Usage:\n"
    "  tamrel-cli list [--full] PROJECT...\n"
    "  tamrel-cli sql PROJECT\n"
    "  tamrel-cli rewrite [--yes] [-o OUT] PROJECT...\n"
    "  tamrel-cli replace [--dir|--file|--whole-project] [--same-names] [--copy] [--overwrite]\n"
    "                     [--yes] [-o OUT] OLD NEW PROJECT...\n"
    "  tamrel-cli sql-replace [--yes] [-o OUT] FIND REPLACE PROJECT...\n"
    "  tamrel-cli find --search DIR [--search DIR...] [--depth N] [--apply] PROJECT|DIR...\n"
    "\n"
    "--yes answers Yes to every question (create a directory, overwrite a file).\n"
    "A replacement that changes nothing is not saved. A project named twice is done once.\n"
    "\n"
    "Exit status:\n"
    "  0  done, nothing reported\n"
    "  1  done (and written), with a warning on stderr\n"
    "  2  wrong arguments, nothing done\n"
    "  3  at least one project was refused or failed and was not written\n"
    "     (the others may have been), or stdout could not take the output\n";

int dispatch(const std::string& command, const std::vector<std::string>& args) {
  using namespace tamrel::cli;
  if (command == "list") return runList(args);
  if (command == "sql") return runSql(args);
  if (command == "rewrite") return runRewrite(args);
  if (command == "replace") return runReplace(args);
  if (command == "sql-replace") return runSqlReplace(args);
  if (command == "find") return runFind(args);
  if (command == "check") return runCheck(args);
  printError("tamrel-cli: неизвестная команда \"" + command + "\"");
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tamrel::cli;
  guardStandardStreams();
  // Ctrl+C or a closed terminal during a save leaves no half-written temporary file behind.
  tamrel::temporary::removeOnSignals();
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    if (argc < 2) {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
    return finishStdout(writeOut(kUsage) ? kExitDone : kExitFailed);
  }
  int status = kExitFailed;
  try {
    status = dispatch(argv[1], std::vector<std::string>(argv + 2, argv + argc));
  } catch (const std::bad_alloc&) {
    // Each project's work catches its own; this is the arguments' handling itself.
    std::fputs("tamrel-cli: недостаточно памяти\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamrel-cli: %s\n", e.what());
  }
  return finishStdout(status);
}
