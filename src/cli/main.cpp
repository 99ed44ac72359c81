// tamrel-cli: the batch front end. Each command opens projects as the window opens a
// command-line name and does what the window's command does.
#include <algorithm>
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
    "  tamrel-cli list [--full] [--raw] PROJECT|DIR...\n"
    "  tamrel-cli sql [--raw] PROJECT\n"
    "  tamrel-cli check [--missing] [--format text|tsv|json] PROJECT|DIR...\n"
    "  tamrel-cli rewrite [--yes] [-o OUT] [--dry-run] PROJECT|DIR...\n"
    "  tamrel-cli replace [--dir|--file|--whole-project] [--same-names] [--copy] [--overwrite]\n"
    "                     [--yes] [--dry-run] [-o OUT] OLD NEW PROJECT|DIR...\n"
    "  tamrel-cli replace --map FILE [--prefix] [--copy] [--overwrite] [--dry-run] PROJECT|DIR...\n"
    "  tamrel-cli sql-replace [--yes] [-o OUT] [--dry-run] FIND REPLACE PROJECT|DIR...\n"
    "  tamrel-cli find --search DIR [--search DIR...] [--depth N] [--apply] PROJECT|DIR...\n"
    "  tamrel-cli --version\n"
    "\n"
    "A directory stands for every *.apr below it (any letter case), in name order.\n"
    "-j N          projects done by N workers at once (default: the number of processors);\n"
    "              the output is the same for every N, in the order of the arguments\n"
    "--drive c:=/mnt/c   paths on drive c: are looked up under /mnt/c (repeatable)\n"
    "--dry-run     shows the lines that would change, the copies and the counts; writes nothing\n"
    "--map FILE    OLD<TAB>NEW lines (UTF-8; blank lines and # comments), longest OLD first,\n"
    "              each path changed by one rule at most; --prefix: OLD only at the start\n"
    "--raw         list and sql print the export file's bytes (the project's code page, CR LF)\n"
    "              instead of UTF-8 text\n"
    "--lang en, before the command, prints the program's messages in English.\n"
    "--codepage N (every command) reads and writes the projects in code page N: 1250, 1251\n"
    "(the default), 1252, 1253, 1254, 1257 or 866; the arguments are converted to it.\n"
    "--yes answers Yes to every question (create a directory, overwrite a file).\n"
    "A replacement that changes nothing is not saved. A project named twice is done once.\n"
    "\n"
    "Exit status:\n"
    "  0  done, nothing reported\n"
    "  1  done, with a warning on stderr: written, or nothing needed writing (the project\n"
    "     already held the new text)\n"
    "  2  wrong arguments, nothing done\n"
    "  3  at least one project was refused or failed and was not written\n"
    "     (the others may have been), or stdout could not take the output\n"
    "check: 1 when any data file is missing.\n"
    "\n"
    "Example:\n"
    "  tamrel-cli replace --dry-run z:/gis/ /srv/gis/ archive/\n";

int dispatch(const std::string& command, std::vector<std::string> args) {
  using namespace tamrel::cli;
  if (!takeCodePageOption(command, args)) return kExitUsage;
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
  setUpTerminal();
  // Ctrl+C or a closed terminal during a save leaves no half-written temporary file behind.
  tamrel::temporary::removeOnSignals();
  std::vector<std::string> args = terminalArguments(argc, argv);
  // The language of the messages comes before the command, as the one option of them all.
  if (!args.empty() && (args[0] == "--lang" || args[0].rfind("--lang=", 0) == 0)) {
    const bool joined = args[0].size() > 6 && args[0][6] == '=';
    const std::string code = joined ? args[0].substr(7) : (args.size() > 1 ? args[1] : "");
    tamrel::Language language;
    if (!tamrel::parseLanguage(code.c_str(), language)) {
      printError("tamrel-cli: неизвестный язык \"" + code + "\" (ru или en)");
      return kExitUsage;
    }
    setMessageLanguage(language);
    args.erase(args.begin(), args.begin() + (joined ? 1 : std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(args.size()))));
  }
  if (!args.empty() && args[0] == "--version")
    return finishStdout(writeOut(std::string("tamrel-cli ") + TAMREL_VERSION + "\n") ? kExitDone : kExitFailed);
  // COMMAND --help: the same text, which names every command's options.
  const bool commandHelp = args.size() >= 2 && (args[1] == "--help" || args[1] == "-h");
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (commandHelp || args[0] == "--help" || args[0] == "-h") return finishStdout(writeOut(kUsage) ? kExitDone : kExitFailed);
  int status = kExitFailed;
  try {
    status = dispatch(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const std::bad_alloc&) {
    // Each project's work catches its own; this is the arguments' handling itself.
    std::fputs("tamrel-cli: недостаточно памяти\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamrel-cli: %s\n", e.what());
  }
  return finishStdout(status);
}
