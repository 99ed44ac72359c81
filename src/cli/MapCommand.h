// SPDX-License-Identifier: GPL-3.0-or-later
// replace --map FILE: the rules of a mapping file made in every project of one run, with
// each rule's hits counted over the whole run.
#pragma once

#include <functional>
#include <string>

#include "CliPlatform.h"

namespace tamrel::cli {

// The check boxes of the replacement: "одинаковые имена", "Копировать файлы", "Перезаписывать".
struct ReplaceBoxes {
  bool sameNames = false, copy = false, overwrite = false;
  bool extensions = false;  // --extensions: the .avx entries too
};

// Reads the mapping file (UTF-8), then hands forEach the edit that makes its rules in one
// project; says each rule's hits after the run. The exit status of the command.
int runReplaceMap(const std::string& mapFile, bool prefix, const ReplaceBoxes& boxes,
                  const std::function<int(const std::function<bool(Workspace&, CliPlatform&)>&)>& forEach);

// Says so and is false when the copying of ws's last replacement left files behind: such a
// project is not saved (shared with the plain replacement).
bool nothingLeftBehind(const Workspace& ws);

}  // namespace tamrel::cli
