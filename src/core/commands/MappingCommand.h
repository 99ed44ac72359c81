// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a mapping file made in one project in one command, as replacements of the
// workspace's table entries (with the copying of their files that the scope asks for).
#pragma once

#include <vector>

#include "replace/ApplyMapping.h"
#include "replace/PathMapping.h"

namespace tamrel {

class Workspace;

// Makes the rules in ws (copying as the scope says) and returns, for each rule, how many
// table entries it changed: together, the entries changed.
std::vector<int> applyMapping(Workspace& ws, const std::vector<MappingRule>& rules, const MappingScope& scope);

}  // namespace tamrel
