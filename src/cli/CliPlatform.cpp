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

Language g_language = Language::Russian;

}  // namespace

void setMessageLanguage(Language language) { g_language = language; }
std::string said(const Message& message) { return message.render(g_language); }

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
  if (!saveTarget) return std::nullopt;
  const std::string& name = *saveTarget;
  const std::string dir = DirName(name);
  FileDialogResult r;
  r.fileName = name;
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
void setProjectCodePage(const CodePage& codePage) { runCodePage = &codePage; }

namespace {

// Takes every "OPTION VALUE" (or "OPTION=VALUE") out of a command's arguments, up to a "--"
// and skipping the values of the options that take one, handing each value to `take`; false
// when a value is missing (said with `missing`) or `take` refused one (it says why).
bool takeEverywhere(const std::string& command, std::vector<std::string>& args, const std::string& option,
                    const char* missing, const std::function<bool(const std::string&)>& take) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") break;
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
        printError("tamrel-cli " + command + ": " + missing);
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
    --i;
  }
  return true;
}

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
  return takeEverywhere(command, args, "--codepage", "после --codepage не указан номер кодовой страницы",
                        [&](const std::string& value) {
                          int number = 0;
                          const bool isNumber = !value.empty() && value.size() <= 5 &&
                                                value.find_first_not_of("0123456789") == std::string::npos &&
                                                (number = std::stoi(value), true);
                          const CodePage* codePage = isNumber ? CodePage::byNumber(number) : nullptr;
                          if (!codePage) {
                            printError("tamrel-cli " + command + ": неизвестная кодовая страница \"" + value +
                                       "\" (можно 1250, 1251, 1252, 1253, 1254, 1257, 866)");
                            return false;
                          }
                          runCodePage = codePage;
                          return true;
                        });
}

const PathVariables& runVariables() { return variablesOfRun(); }

void defineRunVariable(const std::string& name, const std::string& dir) {
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!variablesOfRun().values().count(upper)) variablesOfRun().set(name, dir);
}

std::string unsetVariableText(const std::string& name) {
  return "переменная $" + name + " не задана (задайте её: --var " + name + "=КАТАЛОГ)";
}

bool takeVariableOptions(const std::string& command, std::vector<std::string>& args) {
  return takeEverywhere(command, args, "--var", "после --var не указано ИМЯ=КАТАЛОГ", [&](const std::string& value) {
    const std::size_t eq = value.find('=');
    std::string name = eq == std::string::npos ? value : value.substr(0, eq);
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    if (eq == std::string::npos || !isVariableName(name) || eq + 1 >= value.size()) {
      printError("tamrel-cli " + command +
                 ": --var ждёт ИМЯ=КАТАЛОГ (буквы, цифры и _ в имени), например AVEXT=/opt/av/ext32, указано \"" +
                 value + "\"");
      return false;
    }
    auto dir = fromTerminal(value.substr(eq + 1), "каталог переменной");
    if (!dir) return false;
    variablesOfRun().set(name, *dir);
    return true;
  });
}

std::optional<std::string> fromTerminal(const std::string& utf8, const char* what) {
  auto converted = projectCodePage().fromUtf8(utf8);
  if (!converted)
    printError(std::string("tamrel-cli: ") + what + " \"" + utf8 + "\" содержит символы, которых нет в кодировке " +
               std::string(projectCodePage().name()) + " проекта");
  return converted;
}

bool openProject(Workspace& ws, const CliPrompter& prompter, const std::string& project, const std::string& shownName) {
  if (ws.openSequence(project, true)) return true;
  if (prompter.reported == 0) printError("tamrel-cli: не удается открыть проект " + shownName);
  return false;
}

Outcome guarded(const std::string& shownName, const std::string& consequence, const std::function<Outcome()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    // The work's own memory is given back by now, so the message has room.
    printError("tamrel-cli: " + shownName + ": недостаточно памяти. " + consequence);
  } catch (const Failure& f) {
    // A failure the program described itself is rendered from its message; another one's
    // description is the project's bytes.
    const std::string said = f.message ? f.message->render(g_language) : projectCodePage().toUtf8(f.description);
    printError("tamrel-cli: " + shownName + ": " + said + " (" + std::to_string(f.number) +
               "). " + consequence);
  } catch (const std::exception& e) {
    printError("tamrel-cli: " + shownName + ": " + e.what() + ". " + consequence);
  }
  return Outcome::Failed;
}

Outcome withOpenProject(const std::string& shownName, const std::string& consequence, bool yesToAll, SqlGrid sql,
                        const std::function<Outcome(Workspace&, CliPlatform&)>& work) {
  return guarded(shownName, consequence, [&] {
    auto project = fromTerminal(shownName, "имя проекта");
    if (!project) return Outcome::Failed;
    CliPlatform cli;
    cli.prompter.yesToAll = yesToAll;
    Workspace ws(cli.platform());
    ws.setCodePage(projectCodePage());
    ws.sqlGridWanted = sql == SqlGrid::Loaded;
    ws.undoWanted = false;
    ws.variables = runVariables();
    if (!openProject(ws, cli.prompter, *project, shownName)) return Outcome::Failed;
    return work(ws, cli);
  });
}

bool pathAccepted(const std::string& path, const std::string& command, const char* what) {
  const auto bad = forbiddenPathCharacter(path);
  if (!bad) return true;
  // Named in the language of the line around it, which the command line's own diagnostics keep.
  printError("tamrel-cli " + command + ": " + what + " содержит " + bad->render(Language::Russian) +
             ", которого не может быть в пути проекта");
  return false;
}

namespace {

bool stdoutUsed = false;
bool stdoutFailed = false;

void reportStdoutFailure(int err) {
  stdoutFailed = true;
  const char* why = err == ENOSPC ? "на диске нет места"
                    : err == EBADF ? "стандартный вывод закрыт"
                    : err == EPIPE ? "канал закрыт"
                                   : std::strerror(err);
  printError(std::string("tamrel-cli: не удается записать в стандартный вывод: ") + why);
}

}  // namespace

bool writeOut(std::string_view bytes) {
  // A project's work in a batch run: kept, and printed with the rest of its output in order.
  if (CapturedOutput* captured = capturedOutput()) {
    captured->pieces.emplace_back(true, std::string(bytes));
    return true;
  }
  if (stdoutFailed) return false;
  stdoutUsed = true;
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
                       std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) reportStdoutFailure(errno ? errno : EIO);
  return written;
}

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
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", utf8Message.c_str());
  std::fflush(stderr);
}

}  // namespace tamrel::cli
