// A workspace over the in-memory file system with silent dialogs, for the fuzz targets.
#pragma once

#include "MemoryFileSystem.h"
#include "workspace/Workspace.h"

namespace tamrel::fuzz {

class QuietPrompter final : public Prompter {
 public:
  Answer ask(const std::string&, const std::string&, Buttons b, Icon) override {
    return b == Buttons::YesNo ? Answer::Yes : (b == Buttons::AbortRetryIgnore ? Answer::Ignore : Answer::Ok);
  }
};
class NoDialog final : public FileDialog {
 public:
  std::optional<FileDialogResult> showOpen() override { return std::nullopt; }
  std::optional<FileDialogResult> showSave() override { return std::nullopt; }
};
class NoChooser final : public DirectoryChooser {
 public:
  std::string choose(const ChooserPreset&) override { return {}; }
};

inline constexpr const char* kProject = "/mem/p.apr";

struct FuzzWorkspace {
  QuietPrompter prompter;
  NoDialog dialog;
  NoChooser chooser;
  MemoryFileSystem fileSystem;
  NoProgress progress;
  Workspace ws{Platform{prompter, dialog, chooser, fileSystem, progress}};

  FuzzWorkspace(const std::uint8_t* data, std::size_t size) {
    fileSystem.files[kProject] = std::string(reinterpret_cast<const char*>(data), size);
  }
};

}  // namespace tamrel::fuzz
