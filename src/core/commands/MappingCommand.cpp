// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MappingCommand.h"

#include <string>
#include <utility>

#include "project/PathKind.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

// Turns mapping rules into one batch of path replacements: each eligible table entry is run
// through a single RuleSet, the change is counted for the rule that made it, and the collected
// changes go to the workspace in one call.
std::vector<int> applyMapping(Workspace& ws, const std::vector<MappingRule>& rules, const MappingScope& scope) {
  std::vector<int> hits(rules.size(), 0);
  const RuleSet ruleSet(rules, ws.codePage());
  std::vector<std::pair<std::size_t, std::string>> batch;
  for (std::size_t i = 0; i < ws.paths.size(); ++i) {
    const PathEntry& e = ws.paths[i];
    if (e.empty || (!scope.extensions && isExtensionPath(e.path, ws.codePage()))) continue;
    RuleResult r = ruleSet.apply(e.path, scope.match);
    // Comparing with the slash form keeps a mere difference in separators from counting as a hit.
    if (r.rule < 0 || r.path == slashes(e.path)) continue;
    ++hits[static_cast<std::size_t>(r.rule)];
    batch.emplace_back(i, std::move(r.path));
  }
  if (batch.empty()) return hits;
  ws.replaceEntryPaths(batch, scope.copy);
  return hits;
}

}  // namespace tamrel
