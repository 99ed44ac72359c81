// The platform of the batch front end: message boxes become lines on stderr and are answered
// by the command's flags, the file dialog answers with the -o file, nothing is shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/DirectoryChooser.h"
#include "platform/FileDialog.h"
#include "platform/NativeFileSystem.h"
#include "platform/Progress.h"
#include "platform/Prompter.h"
#include "workspace/Workspace.h"

namespace tamrel::cli {

class CliPrompter final : public Prompter {
 public:
  // Save's own question is answered Yes; every other question Yes only with yesToAll.
  bool yesToAll = false;
  // Messages written so far, the save question and questions answered by yesToAll not
  // counted: each is a failure or refusal.
  int reported = 0;
  Answer ask(const std::string& text, const std::string& title, Buttons buttons, Icon icon) override;
};

class CliFileDialog final : public FileDialog {
 public:
  std::optional<std::string> saveTarget;  // Windows-1251
  std::optional<FileDialogResult> showOpen() override { return std::nullopt; }
  std::optional<FileDialogResult> showSave() override;
};

class CliChooser final : public DirectoryChooser {
 public:
  std::string choose(const ChooserPreset&) override { return {}; }
};

struct CliPlatform {
  CliPrompter prompter;
  CliFileDialog dialog;
  CliChooser chooser;
  NativeFileSystem fileSystem;
  NoProgress progress;
  Platform platform() { return Platform{prompter, dialog, chooser, fileSystem, progress}; }
};

// A command-line text in the terminal's encoding as Windows-1251; a message on stderr and
// nothing when the code page cannot hold it.
std::optional<std::string> fromTerminal(const std::string& utf8, const char* what);

// Opens a project (Windows-1251 name) as the window opens a command-line name; when that
// fails without a message of its own, says so on stderr naming `shownName`.
bool openProject(Workspace& ws, const CliPrompter& prompter, const std::string& project, const std::string& shownName);

// Writes bytes to stdout unchanged.
void writeOut(const std::string& bytes);
void printError(const std::string& utf8Message);

int runList(const std::vector<std::string>& args);
int runSql(const std::vector<std::string>& args);
int runRewrite(const std::vector<std::string>& args);
int runReplace(const std::vector<std::string>& args);
int runSqlReplace(const std::vector<std::string>& args);

}  // namespace tamrel::cli
