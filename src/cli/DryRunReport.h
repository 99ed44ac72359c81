// SPDX-License-Identifier: GPL-3.0-or-later
// What a dry run says of one project: the lines its save would change, the counts, the
// copies, directories and files the run would have made.
#pragma once

#include <optional>
#include <string>

#include "DryRunFileSystem.h"
#include "workspace/Workspace.h"

namespace tamrel::cli {

// Printed on stdout in the terminal's encoding. target is the file the save was to write
// (nothing when the command stopped before saving).
void printDryRun(Workspace& ws, DryRunFileSystem& fs, const std::optional<std::string>& target);

}  // namespace tamrel::cli
