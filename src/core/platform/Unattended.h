// SPDX-License-Identifier: GPL-3.0-or-later
// The platform pieces of a run that nobody watches (benchmarks, fuzzing): a prompter that
// answers every box by a fixed rule and counts them, and dialogs that are always cancelled.
#pragma once

#include <optional>
#include <string>

#include "platform/DirectoryChooser.h"
#include "platform/FileDialog.h"
#include "platform/Prompter.h"

namespace tamrel {

// Yes to questions, Ignore to a failing step, OK otherwise.
class AnsweringPrompter final : public Prompter {
 public:
  int asked = 0;
  Answer ask(const Message&, Buttons b, Icon) override {
    ++asked;
    return b == Buttons::YesNo ? Answer::Yes : (b == Buttons::AbortRetryIgnore ? Answer::Ignore : Answer::Ok);
  }
};

class CancelledFileDialog final : public FileDialog {
 public:
  std::optional<FileDialogResult> showOpen() override { return std::nullopt; }
  std::optional<FileDialogResult> showSave() override { return std::nullopt; }
};

class CancelledChooser final : public DirectoryChooser {
 public:
  std::string choose(const ChooserPreset&) override { return {}; }
};

}  // namespace tamrel
