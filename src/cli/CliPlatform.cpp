#include "CliPlatform.h"

#include <cstdio>
#include <iostream>

#include "text/CodePage.h"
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

void writeOut(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void printError(const std::string& utf8Message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", utf8Message.c_str());
  std::fflush(stderr);
}

}  // namespace tamrel::cli
