// tamrel-cli: the batch front end. Each command opens projects as the window opens a
// command-line name and does what the window's command does.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "CliPlatform.h"
#include "Terminal.h"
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
    "--lang en, before the command, prints the program's messages in English.\n"
    "--codepage N (every command) reads and writes the projects in code page N: 1250, 1251\n"
    "(the default), 1252, 1253, 1254, 1257 or 866; the arguments are converted to it.\n"
    "--yes answers Yes to every question (create a directory, overwrite a file).\n"
    "A replacement that changes nothing is not saved. A project named twice is done once.\n"
    "\n"
    "Exit status:\n"
    "  0  done, nothing reported\n"
    "  1  done (and written), with a warning on stderr\n"
    "  2  wrong arguments, nothing done\n"
    "  3  at least one project was refused or failed and was not written\n"
    "     (the others may have been), or stdout could not take the output\n";

int dispatch(const std::string& command, std::vector<std::string> args) {
  using namespace tamrel::cli;
  if (!takeCodePageOption(command, args)) return kExitUsage;
  if (command == "list") return runList(args);
  if (command == "sql") return runSql(args);
  if (command == "rewrite") return runRewrite(args);
  if (command == "replace") return runReplace(args);
  if (command == "sql-replace") return runSqlReplace(args);
  if (command == "find") return runFind(args);
  printError("tamrel-cli: неизвестная команда \"" + command + "\"");
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tamrel::cli;
  guardStandardStreams();
  setUpTerminal();
  // Ctrl+C or a closed terminal during a save leaves no half-written temporary file behind.
  tamrel::temporary::removeOnSignals();
  const std::vector<std::string> args = terminalArguments(argc, argv);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    if (args.empty()) {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
    return finishStdout(writeOut(kUsage) ? kExitDone : kExitFailed);
  }
  std::size_t first = 0;
  // The language of the messages comes before the command, as the one option of them all.
  if (args[first] == "--lang" || args[first].rfind("--lang=", 0) == 0) {
    const bool joined = args[first].size() > 6 && args[first][6] == '=';
    const std::string code = joined ? args[first].substr(7) : (first + 1 < args.size() ? args[first + 1] : "");
    tamrel::Language language;
    if (!tamrel::parseLanguage(code.c_str(), language)) {
      printError("tamrel-cli: неизвестный язык \"" + code + "\" (ru или en)");
      return kExitUsage;
    }
    setMessageLanguage(language);
    first += joined ? 1 : 2;
    if (first >= args.size()) {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
  }
  int status = kExitFailed;
  try {
    status = dispatch(args[first], std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(first) + 1, args.end()));
  } catch (const std::bad_alloc&) {
    // Each project's work catches its own; this is the arguments' handling itself.
    std::fputs("tamrel-cli: недостаточно памяти\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamrel-cli: %s\n", e.what());
  }
  return finishStdout(status);
}
