// tamrel-cli: the batch front end. Each command opens projects as the window opens a
// command-line name and does what the window's command does.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "CliPlatform.h"
#include "Help.h"
#include "Runner.h"
#include "Terminal.h"
#include "platform/TemporaryFiles.h"

namespace {

int dispatch(const std::string& command, std::vector<std::string> args) {
  using namespace tamrel::cli;
  if (!takeCodePageOption(command, args)) return kExitUsage;
  if (!takeVariableOptions(command, args)) return kExitUsage;
  if (command == "list") return runList(args);
  if (command == "sql") return runSql(args);
  if (command == "rewrite") return runRewrite(args);
  if (command == "replace") return runReplace(args);
  if (command == "sql-replace") return runSqlReplace(args);
  if (command == "find") return runFind(args);
  if (command == "check") return runCheck(args);
  if (command == "journal") return runJournal(args);
  if (command == "undo") return runUndo(args);
  printError("tamrel-cli: неизвестная команда \"" + command + "\"");
  std::fputs(overviewHelp().data(), stderr);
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
  // The options every command shares may come before the command too: they are handed to it.
  std::vector<std::string> leading;
  while (!args.empty() && (args[0] == "--codepage" || args[0] == "--var" || args[0] == "--drive" ||
                           args[0].rfind("--codepage=", 0) == 0 || args[0].rfind("--var=", 0) == 0)) {
    const bool joined = args[0].find('=') != std::string::npos && args[0] != "--drive";
    const std::size_t n = joined ? 1 : std::min<std::size_t>(2, args.size());
    leading.insert(leading.end(), args.begin(), args.begin() + static_cast<std::ptrdiff_t>(n));
    args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (!leading.empty() && !args.empty()) args.insert(args.begin() + 1, leading.begin(), leading.end());
  if (!args.empty() && args[0] == "--version")
    return finishStdout(writeOut(std::string("tamrel-cli ") + TAMREL_VERSION + "\n") ? kExitDone : kExitFailed);
  if (args.empty()) {
    std::fputs(overviewHelp().data(), stderr);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h")
    return finishStdout(writeOut(overviewHelp()) ? kExitDone : kExitFailed);
  // COMMAND --help: that command's own page; a name that is no command is told as without --help.
  if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
    if (const auto page = commandHelp(args[0])) return finishStdout(writeOut(*page) ? kExitDone : kExitFailed);
  }
  int status = kExitFailed;
  try {
    RunJournal::current().begin(args);
    status = dispatch(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    status = RunJournal::current().finish(args[0], status);
    status = RunReportFile::current().finish(args[0], RunJournal::current().commandLine(),
                                             RunJournal::current().recordedId(), batchOptions().dryRun, status);
  } catch (const std::bad_alloc&) {
    // Each project's work catches its own; this is the arguments' handling itself.
    std::fputs("tamrel-cli: недостаточно памяти\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamrel-cli: %s\n", e.what());
  }
  return finishStdout(status);
}
