// SPDX-License-Identifier: GPL-3.0-or-later
// A workspace over the in-memory file system with silent dialogs, for the fuzz targets.
#pragma once

#include "MemoryFileSystem.h"
#include "platform/Unattended.h"
#include "workspace/Workspace.h"

namespace tamrel::fuzz {

inline constexpr const char* kProject = "/mem/p.apr";

struct FuzzWorkspace {
  AnsweringPrompter prompter;
  CancelledFileDialog dialog;
  CancelledChooser chooser;
  MemoryFileSystem fileSystem;
  NoProgress progress;
  Workspace ws{Platform{prompter, dialog, chooser, fileSystem, progress}};

  FuzzWorkspace(const std::uint8_t* data, std::size_t size) {
    fileSystem.files[kProject] = std::string(reinterpret_cast<const char*>(data), size);
  }
};

}  // namespace tamrel::fuzz
