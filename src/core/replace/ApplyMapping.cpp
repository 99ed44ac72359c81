#include "replace/ApplyMapping.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/Workspace.h"

namespace tamrel {

namespace {

std::string asDirectory(std::string_view path) {
  std::string dir = slashes(path);
  addClosingSlash(dir);
  return dir;
}

}  // namespace

std::vector<int> applyMapping(Workspace& ws, const std::vector<MappingRule>& rules, RuleMatch match) {
  std::vector<int> hits(rules.size(), 0);
  std::vector<std::string> oldUpper, newPaths;
  for (const MappingRule& r : rules) {
    oldUpper.push_back(ws.codePage().upper(asDirectory(r.oldPath)));
    newPaths.push_back(asDirectory(r.newPath));
  }
  // The longest old path first; of equally long ones the earlier line.
  std::vector<std::size_t> order(rules.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return oldUpper[a].size() > oldUpper[b].size(); });

  std::vector<std::pair<int, std::string>> batch;
  std::map<std::string, std::size_t> ruleOfDirectory;  // upper-cased directory text -> rule
  const int root = ws.tree.count() ? 1 : 0;
  for (int d = root ? ws.tree.firstChild(root) : 0; d; d = ws.tree.nextSibling(d)) {
    if (!ws.tree.firstChild(d)) continue;
    const std::string dir = slashes(ws.tree.node(d).text);
    const std::string dirUpper = ws.codePage().upper(dir);
    for (std::size_t i : order) {
      const std::string& old = oldUpper[i];
      const std::size_t at = dirUpper.find(old);
      if (old.empty() || at == std::string::npos || (match == RuleMatch::AtStart && at != 0)) continue;
      std::string newDir;
      try {
        newDir = match == RuleMatch::AtStart ? newPaths[i] + dir.substr(old.size())
                                             : StrTran(old, dir, newPaths[i], ws.codePage());
      } catch (const Failure&) {
        break;  // too long to build: the directory keeps its text
      }
      if (newDir == dir) break;  // the rule changes nothing here
      batch.emplace_back(d, std::move(newDir));
      ruleOfDirectory.emplace(dirUpper, i);
      break;
    }
  }
  if (batch.empty()) return hits;
  for (const PathEntry& e : ws.paths.entries) {
    if (e.empty) continue;
    const std::size_t sep = lastSeparatorAt(e.path);
    if (sep == std::string::npos) continue;
    auto it = ruleOfDirectory.find(ws.codePage().upper(e.path.substr(0, sep + 1)));
    if (it != ruleOfDirectory.end()) ++hits[it->second];
  }
  ws.changeDirectories(batch, {ws.controls.ChkCopyFile, ws.controls.ChkOverwrite});
  return hits;
}

}  // namespace tamrel
