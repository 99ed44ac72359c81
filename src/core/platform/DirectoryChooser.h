// SPDX-License-Identifier: GPL-3.0-or-later
// The modal directory chooser: a list of drives (mounted volumes) and a directory list.
#pragma once

#include <optional>
#include <string>

namespace tamrel {

struct ChooserPreset {
  std::optional<std::string> drive;      // the drive or volume to show first
  std::optional<std::string> directory;  // an existing directory to open first
};

class DirectoryChooser {
 public:
  virtual ~DirectoryChooser() = default;
  // The chosen directory in the system's form (no closing separator except at a root), or
  // the empty text when the user cancelled or closed the chooser.
  virtual std::string choose(const ChooserPreset& preset) = 0;
};

}  // namespace tamrel
