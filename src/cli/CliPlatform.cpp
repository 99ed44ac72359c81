#include "CliPlatform.h"

#include <fcntl.h>
#include <unistd.h>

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

Answer CliPrompter::ask(const std::string& text, const std::string& title, Buttons buttons, Icon) {
  const bool saveQuestion = buttons == Buttons::YesNo && text == cp1251::ru("Сохранить изменения?");
  if (saveQuestion) return Answer::Yes;
  // A question that --yes answers is neither a failure nor a refusal.
  if (!(buttons == Buttons::YesNo && yesToAll)) ++reported;
  std::string flat = text;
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
  std::string line = (title.empty() ? std::string(kAppTitle) : title) + ": " + oneLine;
  switch (buttons) {
    case Buttons::Ok: break;
    case Buttons::YesNo: line += yesToAll ? " [Yes]" : " [No]"; break;
    case Buttons::AbortRetryIgnore: line += " [Ignore]"; break;
  }
  printError(cp1251::toUtf8(line));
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

std::optional<std::string> fromTerminal(const std::string& utf8, const char* what) {
  auto converted = cp1251::fromUtf8(utf8);
  if (!converted)
    printError(std::string("tamrel-cli: ") + what + " \"" + utf8 +
               "\" содержит символы, которых нет в кодировке Windows-1251 проекта");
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
    printError("tamrel-cli: " + shownName + ": " + cp1251::toUtf8(f.description) + " (" + std::to_string(f.number) +
               "). " + consequence);
  } catch (const std::exception& e) {
    printError("tamrel-cli: " + shownName + ": " + e.what() + ". " + consequence);
  }
  return Outcome::Failed;
}

Outcome withOpenProject(const std::string& shownName, const std::string& consequence, bool yesToAll,
                        const std::function<Outcome(Workspace&, CliPlatform&)>& work) {
  return guarded(shownName, consequence, [&] {
    auto project = fromTerminal(shownName, "имя проекта");
    if (!project) return Outcome::Failed;
    CliPlatform cli;
    cli.prompter.yesToAll = yesToAll;
    Workspace ws(cli.platform());
    if (!openProject(ws, cli.prompter, *project, shownName)) return Outcome::Failed;
    return work(ws, cli);
  });
}

bool pathAccepted(const std::string& path, const std::string& command, const char* what) {
  const std::string bad = forbiddenPathCharacter(path);
  if (bad.empty()) return true;
  printError("tamrel-cli " + command + ": " + what + " содержит " + cp1251::toUtf8(bad) +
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

void guardStandardStreams() {
  // Opened in turn, each takes the lowest free descriptor: the one that is missing. Opened
  // for reading only, so that writing to it fails and the failure is seen.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (opened >= 0 && opened != fd) ::close(opened);
    }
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
