// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks share: a generated project written to a temporary file, and a
// workspace with silent dialogs over the real file system.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "ProjectGenerator.h"
#include "platform/PosixFileSystem.h"
#include "platform/Unattended.h"
#include "workspace/Workspace.h"

namespace tamrel::bench {

struct BenchWorkspace {
  AnsweringPrompter prompter;
  CancelledFileDialog dialog;
  CancelledChooser chooser;
  PosixFileSystem fileSystem;
  NoProgress progress;
  Workspace ws{Platform{prompter, dialog, chooser, fileSystem, progress}};
};

// A generated project of the given number of Path: lines in the temporary directory,
// written once per size and reused.
inline std::string projectFile(int pathLines, int sqlObjects = 5000) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tamrel-bench-" + std::to_string(pathLines) + "-" + std::to_string(sqlObjects) + ".apr");
  if (!std::filesystem::exists(path)) {
    GeneratorOptions o;
    o.pathLines = pathLines;
    o.directories = pathLines >= 2000 ? 2000 : pathLines / 4 + 1;
    o.sqlObjects = sqlObjects;
    const std::string bytes = generateProject(o);
    const auto tmp = path.string() + ".tmp";
    std::ofstream(tmp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::rename(tmp, path);
  }
  return path.string();
}

}  // namespace tamrel::bench
