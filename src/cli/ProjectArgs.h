// SPDX-License-Identifier: GPL-3.0-or-later
// The projects a command names: a project file as written, or a directory standing for every
// project file below it. Shared by every command that takes projects.
#pragma once

#include <string>
#include <vector>

#include "CliPlatform.h"

namespace tamrel::cli {

struct ProjectArg {
  std::string shown;    // as the user wrote it, or the path found below a directory (UTF-8)
  std::string project;  // in the project's code page
};

struct ProjectArgs {
  std::vector<ProjectArg> projects;
  int unconvertible = 0;     // names the code page cannot hold (each said on stderr)
  int emptyDirectories = 0;  // directories without a project below them (each said)
  // Projects below a directory that cannot be done: a name the code page cannot hold, a
  // directory that cannot be read (each said).
  int unreachable = 0;
  // What the names themselves make of a command's status: refused, or a warning.
  void addTo(ExitStatus& status) const {
    if (unconvertible > 0 || unreachable > 0) status.add(Outcome::Failed);
    if (emptyDirectories > 0) status.add(Outcome::Warned);
  }
};

// Each name in turn; a directory gives every "*.apr" below it (the extension in any letter
// case), recursively, in name order, entering no directory twice, so that a symbolic link
// back up the tree ends the walk there instead of looping. Hidden entries are skipped.
ProjectArgs expandProjects(const std::string& command, const std::vector<std::string>& names);

}  // namespace tamrel::cli
