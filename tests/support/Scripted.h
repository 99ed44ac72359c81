// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted stand-ins for the dialogs and message boxes: they answer from a queue and record
// what they were asked, so that a test sees every box the program showed.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DirectoryChooser.h"
#include "platform/FileDialog.h"
#include "platform/NativeFileSystem.h"
#include "platform/Progress.h"
#include "platform/Prompter.h"
#include "text/CodePage.h"
#include "workspace/Workspace.h"

namespace tamrel::test {

struct Asked {
  std::string text;   // the Russian text, UTF-8, for readable assertions
  std::string title;  // UTF-8; empty for the application's own title
  Buttons buttons;
  Icon icon;
  MessageId id;
  Message message;  // for rendering it in another language
};

class ScriptedPrompter final : public Prompter {
 public:
  std::deque<Answer> answers;  // taken in order; an empty queue answers Ok / No / Abort
  std::vector<Asked> asked;
  Answer ask(const Message& message, Buttons buttons, Icon icon) override {
    asked.push_back({message.render(Language::Russian),
                     message.title() == MessageId::TitleApp ? std::string() : message.renderTitle(Language::Russian),
                     buttons, icon, message.id(), message});
    if (!answers.empty()) {
      Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    switch (buttons) {
      case Buttons::Ok: return Answer::Ok;
      case Buttons::YesNo: return Answer::No;
      case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Ok;
  }
};

class ScriptedFileDialog final : public FileDialog {
 public:
  // Each show takes the next name (Windows-1251 full path); nothing queued is a cancel.
  std::deque<std::optional<std::string>> choices;
  std::vector<FileDialogSettings> shown;  // the settings at each show
  std::optional<FileDialogResult> showOpen() override { return next(); }
  std::optional<FileDialogResult> showSave() override { return next(); }

 private:
  std::optional<FileDialogResult> next() {
    shown.push_back(settings);
    if (choices.empty() || !choices.front()) {
      if (!choices.empty()) choices.pop_front();
      return std::nullopt;
    }
    std::string name = *choices.front();
    choices.pop_front();
    auto slash = name.find_last_of("\\/");
    FileDialogResult r{name, slash == std::string::npos ? name : name.substr(slash + 1)};
    settings.fileName = name;
    return r;
  }
};

class ScriptedChooser final : public DirectoryChooser {
 public:
  std::deque<std::string> results;  // an empty queue cancels
  std::vector<ChooserPreset> presets;
  std::string choose(const ChooserPreset& preset) override {
    presets.push_back(preset);
    if (results.empty()) return {};
    std::string r = results.front();
    results.pop_front();
    return r;
  }
};

class RecordingProgress final : public Progress {
 public:
  std::int64_t maximum = 0, value = 0;
  int starts = 0, finishes = 0, sets = 0;
  bool visible = false;
  void start(std::int64_t m) override { maximum = m; value = 0; ++starts; visible = true; }
  void set(std::int64_t v) override { value = v; ++sets; }
  void finish() override { ++finishes; visible = false; }
};

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  // The directory as a project path (Windows-1251, with a closing "/").
  std::string dir() const;
  // Writes a file (bytes as given), creating its directories; returns its project path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::filesystem::path m_path;
};

// A workspace over the real file system with scripted dialogs.
struct Harness {
  ScriptedPrompter prompter;
  ScriptedFileDialog dialog;
  ScriptedChooser chooser;
  NativeFileSystem fileSystem;
  RecordingProgress progress;
  Workspace ws{Platform{prompter, dialog, chooser, fileSystem, progress}};
};

// Every name in a directory, hidden ones too, sorted: what a command left behind.
std::vector<std::string> allNames(const std::filesystem::path& dir);

// UTF-8 literal to the project's code page, for fixtures.
inline std::string cp(const std::string& utf8) { return cp1251::ru(utf8); }

// Where the real projects of ../shared/realdata are, or empty when they are not beside the checkout.
std::filesystem::path realDataDir();
// The .apr files there, in name order (none when the folder is absent).
std::vector<std::filesystem::path> realProjects();

// The bytes of a file under tests/data (a fixture or a golden file); a missing or empty file
// fails the test that asked for it.
std::string testData(const std::string& relative);

// What "Заменить" asks for with this node selected and the path that selecting it shows in the
// old-path box (a file node's file, a directory node's directory, the root's directory), to
// newPath: a directory node's directory, or the whole project with wholeProject.
ReplaceRequest nodeRequest(const Workspace& ws, int node, std::string newPath, bool wholeProject = false,
                           CopyOptions copy = {});

// Fills the table with these paths in file order and sorts it as opening does.
void setPaths(Workspace& ws, const std::vector<std::string>& paths);

// A small project whose FN objects name these paths (Windows-1251), in this order.
std::string projectWithPaths(const std::vector<std::string>& paths);
// The paths of the table, sorted by bytes, for comparing what a command left.
std::vector<std::string> sortedPaths(const Workspace& ws);

}  // namespace tamrel::test
