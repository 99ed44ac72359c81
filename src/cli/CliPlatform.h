// SPDX-License-Identifier: GPL-3.0-or-later
// The platform of the batch front end: message boxes become lines on stderr and are answered
// by the command's flags, the file dialog answers with the -o file, nothing is shown.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DryRunFileSystem.h"
#include "RunJournal.h"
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
  Answer ask(const Message& message, Buttons buttons, Icon icon) override;
};

// The language in which the prompters print the catalog's messages (Russian unless --lang).
void setMessageLanguage(Language language);
// A catalog text in that language, as tamrel-cli's own lines print it.
std::string said(const Message& message);
inline std::string said(MessageId id) { return said(Message(id)); }
// A failure as said there: rendered from its message, or its description in the projects' code page.
std::string said(const Failure& failure);

class CliFileDialog final : public FileDialog {
 public:
  std::optional<std::string> saveTarget;  // in the projects' code page
  std::optional<FileDialogResult> showOpen() override { return std::nullopt; }
  std::optional<FileDialogResult> showSave() override;
};

class CliChooser final : public DirectoryChooser {
 public:
  std::string choose(const ChooserPreset&) override { return {}; }
};

struct CliPlatform {
  // The file system as the run's options say: drive letters mounted, a dry run recorded.
  CliPlatform();
  CliPlatform(const CliPlatform&) = delete;
  CliPlatform& operator=(const CliPlatform&) = delete;
  CliPrompter prompter;
  CliFileDialog dialog;
  CliChooser chooser;
  CopyRecordingFileSystem fileSystem;
  std::optional<DryRunFileSystem> dryRun;  // with --dry-run: over fileSystem, changing nothing
  NoProgress progress;
  // The edit found nothing to change in this project (no replacement or rule touched it).
  bool untouched = false;
  FileSystem& files() { return dryRun ? static_cast<FileSystem&>(*dryRun) : fileSystem; }
  Platform platform() { return Platform{prompter, dialog, chooser, files(), progress}; }
};

// The code page of every project of the run and of the texts given for them on the command
// line: the one --codepage named, else Windows-1251. Set once, before any project is opened.
const CodePage& projectCodePage();
// Makes codePage the run's code page (undo reads a run's paths in the code page they had).
void setProjectCodePage(const CodePage& codePage);
// Takes "--codepage N" (or "--codepage=N") out of a command's arguments, up to a "--" and
// skipping the values of the options that take one, and makes N the run's code page; false,
// said on stderr, when the number is missing or names no code page the program knows.
bool takeCodePageOption(const std::string& command, std::vector<std::string>& args);

// The path variables of the run: the ones --var NAME=DIR gave (DIR in the projects' code
// page), the environment for the others. Every project opened takes them.
const PathVariables& runVariables();
// Takes every "--var NAME=DIR" (or "--var=NAME=DIR") out of a command's arguments, as
// takeCodePageOption takes its option; false, said on stderr, for a malformed one. Run after
// takeCodePageOption: DIR is converted into the run's code page.
bool takeVariableOptions(const std::string& command, std::vector<std::string>& args);
// Gives NAME the value DIR for the run's lookups unless --var gave it one already (the user's
// own choice of where NAME is looked up here stands).
void defineRunVariable(const std::string& name, const std::string& dir);
// The hint that goes with an entry whose variable has no value.
std::string unsetVariableText(const std::string& name);

// The exit statuses: done and nothing said; done (and written) with a warning; wrong
// arguments, nothing done; some project refused or failed and not written.
inline constexpr int kExitDone = 0;
inline constexpr int kExitWarned = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailed = 3;

// What became of one project of a command, in order of gravity.
enum class Outcome { Done, Warned, Failed };

// The exit status of a command over several projects: the gravest outcome decides.
class ExitStatus {
 public:
  void add(Outcome outcome) {
    if (outcome > m_worst) m_worst = outcome;
  }
  int code() const {
    return m_worst == Outcome::Failed ? kExitFailed : m_worst == Outcome::Warned ? kExitWarned : kExitDone;
  }

 private:
  Outcome m_worst = Outcome::Done;
};

// Runs one project's work; an exception that escaped it (memory exhausted, a failure no
// command caught) is said on stderr naming the project and `consequence`, and is Failed.
Outcome guarded(const std::string& shownName, const std::string& consequence, const std::function<Outcome()>& work);

// One project's work, guarded: the name converted from the terminal's encoding, a platform
// of its own answering questions Yes with yesToAll, the project opened; then `work`. Failed
// when the name or the opening failed (both said).
// What a command reads of a project besides its paths: the SQL grid is a sixth of the
// opening of a big project, and only the commands that print or edit it need it.
enum class SqlGrid { Skipped, Loaded };
Outcome withOpenProject(const std::string& shownName, const std::string& consequence, bool yesToAll, SqlGrid sql,
                        const std::function<Outcome(Workspace&, CliPlatform&)>& work);

// A command-line text in the terminal's encoding in the projects' code page; a message on
// stderr and nothing when the code page cannot hold it.
std::optional<std::string> fromTerminal(const std::string& utf8, MessageId what);

// Opens a project (name in the projects' code page) as the window opens a command-line name; when that
// fails without a message of its own, says so on stderr naming `shownName`.
bool openProject(Workspace& ws, const CliPrompter& prompter, const std::string& project, const std::string& shownName);

// A path given on the command line (OLD, NEW, -o) that a project cannot hold: said on
// stderr with the character, false. `what` names the argument.
bool pathAccepted(const std::string& path, const std::string& command, MessageId what);

// Writes bytes to stdout unchanged and flushes them. False when the bytes did not all get
// there (a full disk, a closed stdout): said once on stderr, and every later call is false.
bool writeOut(std::string_view bytes);
void printError(const std::string& utf8Message);

// Before anything is opened: a standard stream that the caller closed gets a descriptor
// that takes nothing, so that no file the command opens lands on it and receives output.
void guardStandardStreams();
// At the end: what is still buffered for stdout reaches it, or the failure is said; the
// exit status of the command, worsened to kExitFailed when stdout lost anything.
int finishStdout(int status);

int runList(const std::vector<std::string>& args);
int runSql(const std::vector<std::string>& args);
int runRewrite(const std::vector<std::string>& args);
int runReplace(const std::vector<std::string>& args);
int runSqlReplace(const std::vector<std::string>& args);
int runFind(const std::vector<std::string>& args);
int runCheck(const std::vector<std::string>& args);
int runJournal(const std::vector<std::string>& args);
int runUndo(const std::vector<std::string>& args);

// Opens a project, runs edit on it and saves it over itself as the batch commands do; false
// when edit declined or the project was refused (nothing is then written).
bool saveEdited(const std::string& shownName, const std::function<bool(Workspace&, CliPlatform&)>& edit);

}  // namespace tamrel::cli
