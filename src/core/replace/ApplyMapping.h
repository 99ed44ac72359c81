// The rules of a mapping file made in one project in one command: each directory of the
// project is changed by at most one rule, the one with the longest old path it matches.
#pragma once

#include <vector>

#include "replace/PathMapping.h"

namespace tamrel {

class Workspace;

// Where a rule's old path may stand in a directory: anywhere, as the window's whole-project
// replacement finds it, or only at its start.
enum class RuleMatch { Anywhere, AtStart };

// Makes the rules in ws as directory replacements (copying as the check boxes say) and
// returns, for each rule, how many table entries it changed. Old and new paths are
// directories: each gets the closing "/" that the new-path box gives. Letter case and "\"
// against "/" are ignored in matching.
std::vector<int> applyMapping(Workspace& ws, const std::vector<MappingRule>& rules, RuleMatch match);

}  // namespace tamrel
