// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliPlatform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runner.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathCharacters.h"
#include "text/PathText.h"

namespace tamrel::cli {

namespace {

// Stands in for the window when commands run from a shell: it answers questions, supplies the save
// name and carries the run's language, code page and variables. takeEverywhere() moves options
// from the arguments into that shared state, which withOpenProject() gives to a new Workspace for
// each project. The code page must be taken before the variables, whose directories are converted
// with it. Output passes through writeOut() and printError(), which divert it while a batch
// captures it, and finishStdout() comes last because it closes standard output.
Language g_language = Language::Russian;

}  // namespace

void setMessageLanguage(Language language) { g_language = language; }
std::string said(const Message& message) { return message.render(g_language); }


std::string said(const Failure& f) { return f.message ? said(*f.message) : projectCodePage().toUtf8(f.description); }

// Answers a message box with nobody to ask, and prints it as one line with the chosen answer in
// brackets. Yes/No follows yesToAll, and Abort/Retry/Ignore is ignored. The question whether to
// save is answered Yes without a line. `reported` counts the other messages, except Yes/No
// questions under yesToAll; callers read it to see whether something was already said.
Answer CliPrompter::ask(const Message& message, Buttons buttons, Icon) {
  const bool saveQuestion = buttons == Buttons::YesNo && message.id() == MessageId::SaveQuestion;
  if (saveQuestion) return Answer::Yes;
  // A question that --yes answers is neither a failure nor a refusal.
  if (!(buttons == Buttons::YesNo && yesToAll)) ++reported;
  const std::string flat = message.render(g_language);
  // The boxes break lines with LF CR (or CR LF); one line of stderr each.
  std::string oneLine;
  for (std::size_t i = 0; i < flat.size(); ++i) {
    char c = flat[i];
    if (c == '\r' || c == '\n') {
      // A run of break characters becomes one space, and none at the start: "a", LF, CR, "b" gives
      // "a b".
      if (!oneLine.empty() && oneLine.back() != ' ') oneLine += ' ';
      continue;
    }
    oneLine += c;
  }
  std::string line = message.renderTitle(g_language) + ": " + oneLine;
  switch (buttons) {
    case Buttons::Ok: break;
    case Buttons::YesNo: line += yesToAll ? " [Yes]" : " [No]"; break;
    case Buttons::AbortRetryIgnore: line += " [Ignore]"; break;
  }
  printError(line);
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return yesToAll ? Answer::Yes : Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Ignore;
  }
  return Answer::Ok;
}

std::optional<FileDialogResult> CliFileDialog::showSave() {
  // The command sets saveTarget beforehand; without it there is no file to save to and the dialog
  // gives no result.
  if (!saveTarget) return std::nullopt;
  const std::string& name = *saveTarget;
  const std::string dir = DirName(name);
  FileDialogResult r;
  r.fileName = name;
  // The title is the name without its directory. When DirName gives "out/" for "out/a.apr", the
  // title is "a.apr". A name that is all directory has an empty title, and one without a separator
  // is its own title.
  r.fileTitle = dir.size() == name.size() && dir.find_first_of("\\/") != std::string::npos ? std::string()
                : dir.find_first_of("\\/") == std::string::npos                             ? name
                                                                                            : name.substr(dir.size());
  settings.fileName = name;
  return r;
}

namespace {
const CodePage* runCodePage = &kWindows1251;
}  // namespace

const CodePage& projectCodePage() { return *runCodePage; }
// Only the address is kept, so the code page object must live as long as the run uses it.
void setProjectCodePage(const CodePage& codePage) { runCodePage = &codePage; }

namespace {

// Takes every "OPTION VALUE" (or "OPTION=VALUE") out of a command's arguments, up to a "--"
// and skipping the values of the options that take one, handing each value to `take`; false
// when a value is missing (said with `missing`) or `take` refused one (it says why).
bool takeEverywhere(const std::string& command, std::vector<std::string>& args, const std::string& option,
                    MessageId missing, const std::function<bool(const std::string&)>& take) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") break;
    // The argument after one of these is a value, even if it looks like an option: in "--search
    // --var" the second word is the text to search for. An option that takes a value has to be
    // listed here, or its value could be taken for the option sought.
    if (a == "-o" || a == "--output" || a == "--search" || a == "--depth" || a == "--map" || a == "--drive" ||
        a == "-j" || a == "--jobs" || a == "--format" || a == "--report" || a == "--share" || a == "--to-var" ||
        ((a == "--var" || a == "--codepage") && a != option)) {
      ++i;
      continue;
    }
    std::string value;
    std::size_t taken = 1;
    if (a == option) {
      if (i + 1 >= args.size()) {
        printError("tamrel-cli " + command + ": " + said(missing));
        return false;
      }
      value = args[i + 1];
      taken = 2;
    } else if (a.rfind(option + "=", 0) == 0) {
      value = a.substr(option.size() + 1);
    } else {
      continue;
    }
    if (!take(value)) return false;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + taken));
    // After the erase the next argument stands at i, so this cancels the loop's ++i. At i = 0 the
    // unsigned index wraps round and the increment brings it back to 0.
    --i;
  }
  return true;
}

// Made on first use, with useEnvironment already set, and shared by the functions below that
// define or read variables.
PathVariables& variablesOfRun() {
  static PathVariables variables = [] {
    PathVariables v;
    v.useEnvironment = true;
    return v;
  }();
  return variables;
}

}  // namespace

bool takeCodePageOption(const std::string& command, std::vector<std::string>& args) {
  return takeEverywhere(command, args, "--codepage", MessageId::OptionNoCodePageNumber,
                        [&](const std::string& value) {
                          const CodePage* codePage = codePageOfArgument(value);
                          if (!codePage) {
                            printError("tamrel-cli " + command + ": " +
                                     said(Message(MessageId::OptionUnknownCodePage).utf8(value).utf8(codePageNumbersText())));
                            return false;
                          }
                          // Each occurrence overwrites the one before, so the last --codepage
                          // counts.
                          runCodePage = codePage;
                          return true;
                        });
}

const PathVariables& runVariables() { return variablesOfRun(); }

// Adds a variable only if the run has none of that name yet, so a value set earlier, such as one
// from --var, wins. The name is looked up in ASCII upper case: "gis" is sought as "GIS".
void defineRunVariable(const std::string& name, const std::string& dir) {
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!variablesOfRun().values().count(upper)) variablesOfRun().set(name, dir);
}

std::string unsetVariableText(const std::string& name) {
  return said(Message(MessageId::CliUnsetVariable).utf8(name));
}

bool takeVariableOptions(const std::string& command, std::vector<std::string>& args) {
  return takeEverywhere(command, args, "--var", MessageId::CliNoVariableValue, [&](const std::string& value) {
    // Split at the first "=", so "$GIS=/data/a=b" defines GIS as "/data/a=b"; the leading "$" is
    // optional. A value without "=", with a bad name or with nothing after the "=" is refused.
    const std::size_t eq = value.find('=');
    std::string name = eq == std::string::npos ? value : value.substr(0, eq);
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    if (eq == std::string::npos || !isVariableName(name) || eq + 1 >= value.size()) {
      printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliBadVariable).utf8(value)));
      return false;
    }
    auto dir = fromTerminal(value.substr(eq + 1), MessageId::CliWhatVariableDirectory);
    if (!dir) return false;
    variablesOfRun().set(name, *dir);
    return true;
  });
}

// Converts UTF-8 text from the command line to the project's code page, in which the project's
// paths are kept. If that fails, the error is printed here, so callers just stop on nullopt.
std::optional<std::string> fromTerminal(const std::string& utf8, MessageId what) {
  auto converted = projectCodePage().fromUtf8(utf8);
  if (!converted)
    printError("tamrel-cli: " + said(Message(MessageId::CliNotInCodePage)
                                           .part(Message(what))
                                           .utf8(utf8)
                                           .utf8(std::string(projectCodePage().name()))));
  return converted;
}

bool openProject(Workspace& ws, const CliPrompter& prompter, const std::string& project, const std::string& shownName) {
  if (ws.openSequence(project, true)) return true;
  // Printed only if opening reported nothing itself, so that one failure is not said twice.
  if (prompter.reported == 0) printError("tamrel-cli: " + said(Message(MessageId::CliCannotOpenProject).utf8(shownName)));
  return false;
}

// Runs the work on one project and turns its exceptions into a message and Outcome::Failed, so
// that a batch can go on with the next. bad_alloc has to be caught before std::exception, its base
// class, which would otherwise take it.
Outcome guarded(const std::string& shownName, const std::string& consequence, const std::function<Outcome()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    // The work's own memory is given back by now, so the message has room.
    printError("tamrel-cli: " + shownName + ": " + said(MessageId::CliOutOfMemory) + ". " + consequence);
  } catch (const Failure& f) {
    // A failure the program described itself is rendered from its message; another one's
    // description is the project's bytes.
    printError("tamrel-cli: " + shownName + ": " + said(f) + " (" + std::to_string(f.number) +
               "). " + consequence);
  } catch (const std::exception& e) {
    printError("tamrel-cli: " + shownName + ": " + e.what() + ". " + consequence);
  }
  return Outcome::Failed;
}

Outcome withOpenProject(const std::string& shownName, const std::string& consequence, bool yesToAll, SqlGrid sql,
                        const std::function<Outcome(Workspace&, CliPlatform&)>& work) {
  return guarded(shownName, consequence, [&] {
    auto project = fromTerminal(shownName, MessageId::CliWhatProjectName);
    if (!project) return Outcome::Failed;
    // Declared before the workspace, which is built on its platform; locals end in reverse order,
    // so the workspace goes first.
    CliPlatform cli;
    cli.prompter.yesToAll = yesToAll;
    Workspace ws(cli.platform());
    // This and the settings below must be in place before openProject(), which reads the project.
    ws.setCodePage(projectCodePage());
    ws.sqlGridWanted = sql == SqlGrid::Loaded;
    ws.undoWanted = false;
    ws.savedTextKept = false;
    ws.variables = runVariables();
    if (!openProject(ws, cli.prompter, *project, shownName)) return Outcome::Failed;
    return work(ws, cli);
  });
}

bool pathAccepted(const std::string& path, const std::string& command, MessageId what) {
  const auto bad = forbiddenPathCharacter(path);
  if (!bad) return true;
  printError("tamrel-cli " + command + ": " + said(Message(MessageId::CliForbiddenInPath).part(Message(what)).part(*bad)));
  return false;
}

namespace {

// stdoutUsed tells finishStdout() whether there is anything to close. stdoutFailed makes later
// writes give up at once, so a failure is reported one time only, and it decides the exit code.
bool stdoutUsed = false;
bool stdoutFailed = false;

void reportStdoutFailure(int err) {
  stdoutFailed = true;
  const std::string why = err == ENOSPC ? said(MessageId::CliStdoutDiskFull)
                          : err == EBADF ? said(MessageId::CliStdoutClosed)
                          : err == EPIPE ? said(MessageId::CliStdoutPipeClosed)
                                         : std::string(std::strerror(err));
  printError("tamrel-cli: " + said(Message(MessageId::CliStdoutFailed).utf8(why)));
}

}  // namespace

bool writeOut(std::string_view bytes) {
  // A project's work in a batch run: kept, and printed with the rest of its output in order.
  if (CapturedOutput* captured = capturedOutput()) {
    // The flag is true for standard output and false for the error output; one list for both keeps
    // the order in which they were written.
    captured->pieces.emplace_back(true, std::string(bytes));
    return true;
  }
  if (stdoutFailed) return false;
  stdoutUsed = true;
  // Cleared because a failing call need not set it; EIO then stands in for the cause, not a
  // leftover from an earlier call.
  errno = 0;
  // Flushed with each write, so that a full disk or a closed pipe shows now. The chain stops at
  // the first failure.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
                       std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) reportStdoutFailure(errno ? errno : EIO);
  return written;
}

// Closes standard output at the end of the run, since an error can still come up there, and
// returns kExitFailed in place of the given status if any write failed. A run that wrote nothing
// keeps its status.
int finishStdout(int status) {
  if (!stdoutUsed) return status;
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (!closed && !stdoutFailed) reportStdoutFailure(errno ? errno : EIO);
  return stdoutFailed ? kExitFailed : status;
}

void printError(const std::string& utf8Message) {
  if (CapturedOutput* captured = capturedOutput()) {
    captured->pieces.emplace_back(false, utf8Message);
    return;
  }
  // What was already written goes out first, so that both streams appear in order on a terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", utf8Message.c_str());
  std::fflush(stderr);
}

}  // namespace tamrel::cli
